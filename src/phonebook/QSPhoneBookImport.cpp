// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The text import and the export of QSPhoneBook.
#include "phonebook/QSPhoneBook.h"

#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Toolkit.h"
#include "core/Utils.h"
#include "numbers/PhoneNumbers.h"
#include "numbers/QSCountryList.h"
#include "phonebook/HeaderImport.h"
#include "phonebook/SafeFiles.h"
#include "phonebook/TrimSpaces.h"
#include "phonebook/VCard.h"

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

// The preview's word for why a line gave no contact.
QString SkipReason(const QSError &objError)
{
    if (objError.Description() == u"No mobile number found")
        return QSImportReport::NoMobileReason();
    if (objError.Description().contains(u"Unrecognised country code"))
        return QSImportReport::UnknownCountryReason();
    return QSImportReport::RefusedNumberReason();
}

} // namespace

void QSPhoneBook::ParseContacts(const QString &strContactData)
{
    ParseLines(strContactData, nullptr);
}

void QSPhoneBook::ParseLines(const QString &strContactData, QSImportReport *objReport)
{
    BulkChange objBulk(*this);
    NameIndex objNames(*this);
    qint64 lngLine = 0;
    const auto fnParseLine = [this, objReport, &lngLine](QStringView strLine) {
        ++lngLine;
        const QStringView strWhole = strLine;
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
            return;
        try {
            ParseContactLine(strLine);
            if (objReport)
                ++objReport->lngContacts;
        } catch (const QSError &objError) {
            // A line that gives no contact is skipped; only a preview says so.
            if (objReport)
                objReport->colSkipped.push_back({lngLine, strWhole.toString(), SkipReason(objError)});
        }
    };
    // A line ends at CR LF, or at an LF outside double quotes, as the phone
    // book reader has it: a text saved on Linux is lines, and a spreadsheet
    // cell holding a line break is quoted. A lone CR stays in its line.
    const QStringView strText(strContactData);
    const qsizetype lngLength = strText.size();
    qsizetype lngStart = 0;
    bool blnQuoted = false;
    qsizetype i = 0;
    while (i < lngLength) {
        const char16_t chrText = strText[i].unicode();
        qsizetype lngBreak = 0;
        if (chrText == u'\r' && i + 1 < lngLength && strText[i + 1] == u'\n')
            lngBreak = 2;
        else if (chrText == u'\n' && !blnQuoted)
            lngBreak = 1;
        else if (chrText == u'"')
            blnQuoted = !blnQuoted;
        if (lngBreak == 0) {
            ++i;
            continue;
        }
        fnParseLine(strText.sliced(lngStart, i - lngStart));
        i += lngBreak;
        lngStart = i;
        blnQuoted = false;
    }
    fnParseLine(strText.sliced(lngStart));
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
    // A number read as international keeps its national part unchecked. One
    // the user mobile setter refuses ("70000" read as 7 and "0000") would be
    // dropped by the next open of the saved file, and no copy of it could be
    // made to import it: such a line gives no contact.
    objContact->SetUserMobile(objContact->UserMobile());
    m_objAllContacts->Add(*objContact);
    if (!strGroups.isEmpty())
        AddToNamedGroups(*objContact, strGroups);
}

QString QSPhoneBook::ReadContactFile(const QString &strFileName)
{
    return Encodings::DecodeImportedText(VCard::MendSplitCharacters(Utils::ReadTextFileBytes(strFileName)));
}

QSImportReport QSPhoneBook::ReadContacts(const QString &strContactData)
{
    QSImportReport objReport;
    std::vector<QSContactRecord> colRecords;
    if (VCard::IsVCard(strContactData)) {
        objReport.enmFormat = QSImportReport::Format::VCard;
        colRecords = VCard::Read(strContactData, objReport);
    } else if (std::optional<std::vector<QSContactRecord>> colByColumn =
                   HeaderImport::Read(strContactData, objReport)) {
        objReport.enmFormat = QSImportReport::Format::Header;
        colRecords = std::move(*colByColumn);
    } else {
        ParseLines(strContactData, &objReport);
        return objReport;
    }
    BulkChange objBulk(*this);
    NameIndex objNames(*this);
    for (const QSContactRecord &objRecord : colRecords)
        AddRecord(objRecord, objReport);
    // Rows without a number were noted while reading, refused numbers after.
    std::stable_sort(objReport.colSkipped.begin(), objReport.colSkipped.end(),
                     [](const QSImportReport::Skipped &objA, const QSImportReport::Skipped &objB) {
                         return objA.lngLine < objB.lngLine;
                     });
    return objReport;
}

void QSPhoneBook::AddRecord(const QSContactRecord &objRecord, QSImportReport &objReport)
{
    // As ParseContactLine makes a contact of a line.
    const QSContactPtr objContact = QSContact::Create();
    try {
        objContact->SetName(objRecord.strName.isEmpty() ? objRecord.strMobile : objRecord.strName);
        if (objRecord.intCountryCode != 0)
            objContact->SetCountryCode(objRecord.intCountryCode);
        objContact->SetMobile(objRecord.strMobile);
        objContact->SetUserMobile(objContact->UserMobile());
    } catch (const QSError &objError) {
        objReport.colSkipped.push_back({objRecord.lngLine, objRecord.strText, SkipReason(objError)});
        return;
    }
    m_objAllContacts->Add(*objContact);
    for (const QString &strGroup : objRecord.colGroups) {
        QSGroup *objGroup = NamedGroup(strGroup);
        // Two names may be one group once cut to the stored length.
        if (!objGroup->IsMember(*objContact))
            objGroup->Add(*objContact);
    }
    ++objReport.lngContacts;
    if (objRecord.blnOtherNumbers)
        ++objReport.lngOtherNumbers;
}

void QSPhoneBook::Import(const QSPhoneBook &objPhoneBook, QSGroup *objGroup, bool blnOwnGroups)
{
    BulkChange objBulk(*this);
    // A copy: importing a phone book into itself must not see its own clones.
    const std::vector<QSContactPtr> colContacts = objPhoneBook.AllContacts().Contacts();
    const QSGroup *objSourceAll = &objPhoneBook.AllContacts();
    for (const QSContactPtr &objContact : colContacts) {
        const QSContactPtr objClone = objContact->Clone();
        m_objAllContacts->Add(*objClone);
        if (objGroup)
            objGroup->Add(*objClone);
        if (!blnOwnGroups)
            continue;
        // A snapshot: joining a group of this book changes the membership walked.
        const QSGroupList colGroups(objContact->GroupMembership());
        for (QSGroup *objSourceGroup : colGroups) {
            if (objSourceGroup == objSourceAll)
                continue;
            const QSGroupPtr objOwn = m_objGroups.CreateGroup(objSourceGroup->Name());
            if (objOwn.data() != m_objAllContacts.data() && objOwn.data() != objGroup)
                objOwn->Add(*objClone);
        }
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

void QSPhoneBook::ExportVCard(const QString &strFileName) const
{
    SafeFiles::WriteAll(strFileName, VCard::Write(*this), kSource, false);
}
