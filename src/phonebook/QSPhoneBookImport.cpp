// The text import and the export of QSPhoneBook.
#include "phonebook/QSPhoneBook.h"

#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Toolkit.h"
#include "numbers/PhoneNumbers.h"
#include "numbers/QSCountryList.h"
#include "phonebook/SafeFiles.h"
#include "phonebook/TrimSpaces.h"

#include <QDateTime>
#include <QLocale>

namespace {

const QString kSource = QStringLiteral("Orvanto.PhoneBook");

QString QuoteDoubled(const QString &strText)
{
    QString strOut = strText;
    strOut.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + strOut + QLatin1Char('"');
}

} // namespace

void QSPhoneBook::ParseContacts(const QString &strContactData)
{
    BulkChange objBulk(*this);
    NameIndex objNames(*this);
    // Only CR LF ends a line here; a lone CR or LF stays in it.
    for (QStringView strLine : QStringView(strContactData).tokenize(u"\r\n")) {
        const qsizetype lngComment = strLine.indexOf(u'#');
        if (lngComment >= 0)
            strLine = strLine.first(lngComment);
        strLine = TrimSpaces(strLine);
        bool blnTabsOnly = true;
        for (QChar chrText : strLine) {
            if (chrText != u'\t') {
                blnTabsOnly = false;
                break;
            }
        }
        if (blnTabsOnly)
            continue;
        try {
            ParseContactLine(strLine);
        } catch (const QSError &) {
            // A line that gives no contact is skipped without a message.
        }
    }
}

void QSPhoneBook::ParseContactLine(QStringView strLine)
{
    QString strName;
    QString strMobile;
    QString strGroups;
    qint16 intCountryCode = 0;
    bool blnAnyField = false;
    QString strUnquoted;
    // Each field is looked at through a view; only what is kept is copied.
    const auto fnTakeField = [&](QStringView strRaw) {
        blnAnyField = true;
        QStringView strField = strRaw;
        if (strRaw.contains(u'"')) {
            // Quotes mean nothing in imported text, wherever they stand.
            strUnquoted = strRaw.toString();
            strUnquoted.remove(u'"');
            strField = strUnquoted;
        }
        strField = TrimSpaces(strField);
        const QString strText = QString::fromRawData(strField.data(), strField.size());
        if (strMobile.isEmpty() && PhoneNumbers::IsMobileNumber(PhoneNumbers::CleanMobile(strText))) {
            strMobile = strField.toString();
        } else if (PhoneNumbers::IsShortNumber(strText) && intCountryCode == 0) {
            const qint16 intCode = strField.toShort();
            if (gCountries.CountryExists(intCode))
                intCountryCode = intCode;
        } else if (strName.isEmpty()) {
            strName = strField.toString();
        } else if (strGroups.isEmpty()) {
            strGroups = strField.toString();
        }
    };
    // Tabs separate fields as commas do.
    qsizetype lngStart = 0;
    for (qsizetype i = 0; i <= strLine.size(); ++i) {
        if (i == strLine.size() || strLine[i] == u',' || strLine[i] == u'\t') {
            fnTakeField(strLine.sliced(lngStart, i - lngStart));
            lngStart = i + 1;
        }
    }
    if (!blnAnyField)
        throw QSError(QSError::InvalidProcedureCall, kSource, QStringLiteral("Line appears blank"));
    if (strMobile.isEmpty())
        throw QSError(QSError::InvalidProcedureCall, kSource, QStringLiteral("No mobile number found"));
    if (strName.isEmpty())
        strName = strMobile;

    const QSContactPtr objContact = QSContact::Create();
    objContact->SetName(strName);
    if (intCountryCode != 0)
        objContact->SetCountryCode(intCountryCode);
    objContact->SetMobile(strMobile);
    m_objAllContacts->Add(*objContact);
    AddToNamedGroups(*objContact, strGroups);
}

void QSPhoneBook::Import(const QSPhoneBook &objPhoneBook, QSGroup *objGroup)
{
    BulkChange objBulk(*this);
    // A copy: importing a phone book into itself must not see its own clones.
    const std::vector<QSContactPtr> colContacts = objPhoneBook.AllContacts().Contacts();
    for (const QSContactPtr &objContact : colContacts) {
        const QSContactPtr objClone = objContact->Clone();
        m_objAllContacts->Add(*objClone);
        if (objGroup)
            objGroup->Add(*objClone);
    }
}

QString QSPhoneBook::WriteExportHeader(qint32 lngCount) const
{
    const QLocale objLocale;
    const QDateTime datNow = QDateTime::currentDateTime();
    const QString strWhen = objLocale.toString(datNow.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                            objLocale.toString(datNow.time(), QLocale::LongFormat);
    QString strOut;
    strOut += QStringLiteral("\"# %1 contacts exported from %2 v%3.%4 on %5\"\r\n")
                  .arg(lngCount)
                  .arg(Toolkit::AppTitle())
                  .arg(Toolkit::AppMajor())
                  .arg(Toolkit::AppMinor())
                  .arg(strWhen);
    strOut += QStringLiteral("\"#\"\r\n");
    strOut += QStringLiteral("\"# Hint: To format mobile numbers in Excel, use \"Format Cells\" with \"Number\" "
                             "and zero decimal places\"\r\n");
    strOut += QStringLiteral("\"#\"\r\n");
    strOut += QStringLiteral("\"# Name\",\"Mobile\"\r\n");
    return strOut;
}

QString QSPhoneBook::WriteExportContacts() const
{
    QString strOut;
    strOut.reserve(static_cast<qsizetype>(m_objAllContacts->Count()) * 40);
    for (const QSContactPtr &objContact : *m_objAllContacts) {
        strOut += QuoteDoubled(objContact->Name());
        strOut += u',';
        strOut += u'"';
        strOut += objContact->InternationalMobile();
        strOut += u"\"\r\n";
    }
    return strOut;
}

void QSPhoneBook::Export(const QString &strFileName) const
{
    const QString strText = WriteExportHeader(m_objAllContacts->Count()) + WriteExportContacts();
    SafeFiles::WriteAll(strFileName, Encodings::EncodeText(strText), kSource, false);
}
