// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSDoNotText.h"

#include "core/QSError.h"
#include "messaging/QSSendHistory.h"
#include "messaging/Recipients.h"
#include "phonebook/QSContact.h"
#include "phonebook/SafeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QVariant>
#include <atomic>

namespace {

// Keeps a list of mobile numbers in a database table and fills it from single numbers or from text
// files. Import reads and decodes a file, NumbersInText picks the numbers out through
// International, and AddMany stamps them with one time and hands them to AddEntries, which writes
// them in a transaction; Add joins that path at AddMany. List reads the table back and All reduces
// it to a set. The methods that touch the table call Open themselves, and a failure leaves its
// reason in m_strError.
QString Why(const QSqlError &objError)
{
    // The database's own message is preferred, being the more specific one; the result is never
    // empty.
    const QString strText = objError.databaseText().isEmpty() ? objError.text() : objError.databaseText();
    return strText.isEmpty() ? QStringLiteral("Unknown error") : strText;
}

// One value of a line: spaces around it and one pair of double quotes off.
QString Value(QStringView strField)
{
    QStringView strValue = strField.trimmed();
    // The size check keeps a lone quote from being taken as both the opening and the closing one.
    if (strValue.size() >= 2 && strValue.startsWith(u'"') && strValue.endsWith(u'"'))
        strValue = strValue.sliced(1, strValue.size() - 2).trimmed();
    return strValue.toString();
}

// The first separator found, in the order tab, semicolon, comma, splits the whole line: "a;b,c"
// gives "a" and "b,c". The views point into the caller's text, which must outlive them.
QList<QStringView> Fields(QStringView strLine)
{
    for (const QChar chrSeparator : {QChar(u'\t'), QChar(u';'), QChar(u',')}) {
        if (strLine.contains(chrSeparator))
            return strLine.split(chrSeparator);
    }
    return {strLine};
}

// Why the history could not be opened, as far as the file itself tells.
QString WhyUnreadable(const QString &strFileName)
{
    const QFileInfo objInfo(strFileName);
    if (objInfo.isDir())
        return QStringLiteral("It is a folder, not a file.");
    // Asked of the file's mode, not by opening it: closing any descriptor of the
    // file drops the locks this process's database connections hold on it.
    if (objInfo.exists() && !objInfo.isReadable())
        return QStringLiteral("Permission denied");
    return QStringLiteral("It is damaged, or it is not a history of sent messages.");
}

} // namespace

QSDoNotText::QSDoNotText(const QString &strFileName) : m_strFileName(strFileName)
{
    // Qt registers connections by name for the whole process, so each object takes a fresh number
    // and never shares or closes another's connection.
    static std::atomic<qint64> s_lngNext{0};
    m_strConnection = QStringLiteral("qs_donottext_") + QString::number(++s_lngNext);
}

QSDoNotText::~QSDoNotText()
{
    if (!QSqlDatabase::contains(m_strConnection))
        return;
    // The false keeps Qt from opening the connection just to close it. The handle is a temporary,
    // gone before removeDatabase, which needs the connection to be out of use.
    QSqlDatabase::database(m_strConnection, false).close();
    QSqlDatabase::removeDatabase(m_strConnection);
}

QString QSDoNotText::DefaultFileName()
{
    return QSSendHistory::DefaultFileName();
}

// Digits are counted before the contact is made; a throwaway contact then does the conversion, so
// numbers here take the same form as those in the phone book.
QString QSDoNotText::International(const QString &strText)
{
    const QString strClean = Recipients::TypedNumber(strText.trimmed());
    if (strClean.isEmpty() || Recipients::HasTooManyDigits(strClean))
        return {};
    try {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetMobile(strClean);
        return objContact->InternationalMobile();
    } catch (const QSError &) {
        // A "+" number whose code is no country's.
        return {};
    }
}

QStringList QSDoNotText::NumbersInText(const QString &strText, QList<qint32> &aSkipped)
{
    QList<QList<QStringView>> aRows;
    for (const QStringView strLine : QStringView(strText).split(u'\n'))
        aRows.append(Fields(strLine.endsWith(u'\r') ? strLine.chopped(1) : strLine));
    if (!aRows.isEmpty() && aRows.last().size() == 1 && aRows.last().first().trimmed().isEmpty())
        aRows.removeLast(); // the line break that ends the file
    // The column with the most numbers; the first of equals.
    QList<qint32> aCounts;
    for (const QList<QStringView> &aFields : aRows) {
        // Rows may differ in length, so the counts grow to the widest one met.
        if (aCounts.size() < aFields.size())
            aCounts.resize(aFields.size());
        for (qsizetype i = 0; i < aFields.size(); ++i)
            aCounts[i] += International(Value(aFields[i])).isEmpty() ? 0 : 1;
    }
    qsizetype lngColumn = 0;
    for (qsizetype i = 1; i < aCounts.size(); ++i) {
        if (aCounts[i] > aCounts[lngColumn])
            lngColumn = i;
    }
    QStringList aNumbers;
    for (qsizetype lngRow = 0; lngRow < aRows.size(); ++lngRow) {
        const QList<QStringView> &aFields = aRows[lngRow];
        // A row too short to have the column counts as one without a number.
        const QString strNumber = lngColumn < aFields.size() ? International(Value(aFields[lngColumn])) : QString();
        if (strNumber.isEmpty()) {
            // Blank lines are not reported, yet they still count, so the reported numbers match
            // the lines of the file.
            if (!(aFields.size() == 1 && aFields.first().trimmed().isEmpty()))
                aSkipped.append(qint32(lngRow + 1));
        } else {
            aNumbers.append(strNumber);
        }
    }
    return aNumbers;
}

bool QSDoNotText::Open()
{
    if (m_blnOpen)
        return true;
    if (!QSSendHistory::OpenStoreConnection(
            m_strFileName, m_strConnection, [this] { return WhyUnreadable(m_strFileName); }, m_strError))
        return false;
    m_blnOpen = true;
    return true;
}

bool QSDoNotText::Add(const QString &strNumber)
{
    const QString strMobile = International(strNumber);
    if (strMobile.isEmpty()) {
        m_strError = QStringLiteral("\"") + strNumber.left(40) + QStringLiteral("\" is not a mobile number.");
        return false;
    }
    // The counts are dropped: a number already listed is a success here too.
    ImportResult objResult;
    return AddMany({strMobile}, objResult);
}

bool QSDoNotText::AddMany(const QStringList &aNumbers, ImportResult &objResult)
{
    // One time for the whole batch, so List orders the numbers of one import by the number itself.
    const QDateTime objNow = QDateTime::currentDateTime();
    QList<Entry> aEntries;
    aEntries.reserve(aNumbers.size());
    for (const QString &strMobile : aNumbers)
        aEntries.append({strMobile, objNow});
    return AddEntries(aEntries, objResult);
}

// The counts are added to whatever objResult holds, and they run up before the commit, so they
// describe stored rows only when this returns true.
bool QSDoNotText::AddEntries(const QList<Entry> &aEntries, ImportResult &objResult)
{
    if (!Open())
        return false;
    QSqlDatabase objDatabase = QSqlDatabase::database(m_strConnection, false);
    if (!objDatabase.transaction()) {
        m_strError = Why(objDatabase.lastError());
        return false;
    }
    QSqlQuery objQuery(objDatabase);
    objQuery.prepare(QStringLiteral("INSERT OR IGNORE INTO do_not_text (mobile, added_at) VALUES (?, ?)"));
    for (const Entry &objEntry : aEntries) {
        objQuery.addBindValue(objEntry.Mobile);
        objQuery.addBindValue(objEntry.AddedAt.toMSecsSinceEpoch());
        if (!objQuery.exec()) {
            m_strError = Why(objQuery.lastError());
            objDatabase.rollback();
            return false;
        }
        // An ignored insert affects no row, which is how a number already listed is told from a
        // new one. A number twice in one batch counts once as each.
        if (objQuery.numRowsAffected() > 0)
            ++objResult.Added;
        else
            ++objResult.AlreadyListed;
    }
    if (!objDatabase.commit()) {
        m_strError = Why(objDatabase.lastError());
        objDatabase.rollback();
        return false;
    }
    return true;
}

// Matches the stored text exactly, so the number must already be in international form. Removing
// one that is not listed also returns true.
bool QSDoNotText::Remove(const QString &strInternational)
{
    if (!Open())
        return false;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.prepare(QStringLiteral("DELETE FROM do_not_text WHERE mobile = ?"));
    objQuery.addBindValue(strInternational);
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return false;
    }
    return true;
}

std::optional<QList<QSDoNotText::Entry>> QSDoNotText::List()
{
    QList<Entry> aEntries;
    // Must come before Open, so that merely reading the list makes no file.
    if (!QFileInfo::exists(m_strFileName))
        return aEntries;
    if (!Open())
        return std::nullopt;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.setForwardOnly(true);
    // A number is at most 16 characters ("+" and 15 digits); one written in
    // from outside is read no longer than that.
    if (!objQuery.exec(QStringLiteral("SELECT substr(mobile, 1, 16), added_at FROM do_not_text "
                                      "ORDER BY added_at, mobile"))) {
        m_strError = Why(objQuery.lastError());
        return std::nullopt;
    }
    while (objQuery.next())
        aEntries.append({objQuery.value(0).toString(), QDateTime::fromMSecsSinceEpoch(objQuery.value(1).toLongLong())});
    // A damaged page met part way ends the rows early.
    if (objQuery.lastError().isValid()) {
        m_strError = Why(objQuery.lastError());
        return std::nullopt;
    }
    return aEntries;
}

std::optional<QSet<QString>> QSDoNotText::All()
{
    const std::optional<QList<Entry>> aEntries = List();
    // The failure is passed on rather than turned into an empty set, which would read as nobody
    // being listed.
    if (!aEntries)
        return std::nullopt;
    QSet<QString> colNumbers;
    colNumbers.reserve(aEntries->size());
    for (const Entry &objEntry : *aEntries)
        colNumbers.insert(objEntry.Mobile);
    return colNumbers;
}

bool QSDoNotText::Import(const QString &strFileName, ImportResult &objResult)
{
    const QFileInfo objInfo(strFileName);
    // A pipe would never end and a device might not; neither is a list.
    if (objInfo.exists() && !objInfo.isFile() && !objInfo.isDir()) {
        m_strError = QStringLiteral("It is not an ordinary file but a pipe, a socket or a device.");
        return false;
    }
    if (objInfo.isFile() && objInfo.size() > MaxImportBytes) {
        m_strError = QStringLiteral("The file is larger than %1 MB, too large to be a list of numbers.")
                         .arg(MaxImportBytes / (qint64{1024} * 1024));
        return false;
    }
    QByteArray bytText;
    try {
        // The limit is given again because the file can grow after the size check above. A missing
        // file or a folder also gets this far and is reported from here.
        bytText = SafeFiles::ReadAll(strFileName, QStringLiteral("Import"), MaxImportBytes);
    } catch (const QSError &objError) {
        m_strError = objError.Description();
        return false;
    }
    // This also turns away UTF-16 text, where each ASCII digit carries a zero byte.
    if (bytText.contains('\0')) {
        m_strError = QStringLiteral("It is not a text file.");
        return false;
    }
    // Taken off by hand because the Latin-1 reading below would turn the mark into three
    // characters in front of the first value.
    if (bytText.startsWith("\xEF\xBB\xBF"))
        bytText.remove(0, 3);
    // Numbers are plain ASCII; text that is not UTF-8 is read as Latin-1 so
    // the names beside them cannot stop the import.
    QStringDecoder objUtf8(QStringDecoder::Utf8);
    QString strText = objUtf8(bytText);
    if (objUtf8.hasError())
        strText = QString::fromLatin1(bytText);
    QList<qint32> aSkipped;
    const QStringList aNumbers = NumbersInText(strText, aSkipped);
    if (aNumbers.isEmpty()) {
        m_strError = QStringLiteral("The file holds no mobile numbers: one a line, or a column of them.");
        return false;
    }
    // Reset only once there are numbers to add, as AddEntries just adds to the counts; the
    // failures above leave the caller's result untouched.
    objResult = ImportResult{};
    objResult.SkippedLines = aSkipped;
    return AddMany(aNumbers, objResult);
}
