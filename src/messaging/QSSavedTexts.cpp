// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSSavedTexts.h"

#include "messaging/QSMessage.h"
#include "messaging/QSSendHistory.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

namespace {

// Prefers the database's own message to Qt's combined one and never returns an empty text, so a
// failed query always leaves a reason in m_strError.
QString Why(const QSqlError &objError)
{
    const QString strText = objError.databaseText().isEmpty() ? objError.text() : objError.databaseText();
    return strText.isEmpty() ? QStringLiteral("Unknown error") : strText;
}

// The text as the message box holds it: line breaks CR LF.
QString WithCrLf(QString strText)
{
    // Everything goes down to LF before going up to CR LF; expanding at once would turn an
    // existing CR LF into CR CR LF. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    strText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    strText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    strText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return strText;
}

} // namespace

QSSavedTexts::QSSavedTexts(const QString &strFileName) : m_strFileName(strFileName)
{
    // Qt registers connections by name for the whole process, so two objects sharing a name would
    // replace each other's connection. The atomic counter keeps the names distinct even when
    // objects are made on several threads.
    static std::atomic<qint64> s_lngNext{0};
    m_strConnection = QStringLiteral("qs_saved_texts_") + QString::number(++s_lngNext);
}

QSSavedTexts::~QSSavedTexts()
{
    // An object that was never opened may have no connection registered, and then there is nothing
    // to remove.
    if (!QSqlDatabase::contains(m_strConnection))
        return;
    // The false keeps Qt from opening a closed connection just to close it. The handle is a
    // temporary that is gone before the next line, because removeDatabase expects no handle or
    // query on the connection to remain.
    QSqlDatabase::database(m_strConnection, false).close();
    QSqlDatabase::removeDatabase(m_strConnection);
}

QString QSSavedTexts::DefaultFileName()
{
    return QSSendHistory::DefaultFileName();
}

QString QSSavedTexts::CleanName(const QString &strName, QString &strError)
{
    QString strClean = strName.simplified();
    if (strClean.isEmpty()) {
        strError = QStringLiteral("Please enter a name for the text.");
        return {};
    }
    // Measured after white space is collapsed, in UTF-16 units: 60 passes, 61 is refused rather
    // than cut.
    if (strClean.size() > MaxNameLength) {
        strError = QStringLiteral("A name has at most %1 characters.").arg(MaxNameLength);
        return {};
    }
    return strClean;
}

std::optional<QString> QSSavedTexts::CleanText(const QString &strText, QString &strError)
{
    QString strRejected;
    // Line breaks are converted before the length is checked, so each one counts as two characters
    // towards the limit. Characters that are not allowed are dropped without an error, and a text
    // made only of them ends as no text at all.
    const QString strClean = QSMessage::RemoveInvalidChars(WithCrLf(strText), strRejected);
    if (strClean.isEmpty()) {
        strError = QStringLiteral("There is no text to save.");
        return std::nullopt;
    }
    // Cutting would keep less than the user saw: refused instead.
    if (strClean.size() > QSMessage::MaxLength()) {
        strError = QStringLiteral("The text has %1 characters; a message holds at most %2.")
                       .arg(strClean.size())
                       .arg(QSMessage::MaxLength());
        return std::nullopt;
    }
    return strClean;
}

// Opens the store on first use; later calls return at once. After a failure m_blnOpen stays false,
// so the next call tries again.
bool QSSavedTexts::Open()
{
    if (m_blnOpen)
        return true;
    if (!QSSendHistory::OpenStoreConnection(
            m_strFileName, m_strConnection, [] { return QStringLiteral("The program's store cannot be read."); },
            m_strError))
        return false;
    m_blnOpen = true;
    return true;
}

// Needs an open connection, since it does not call Open itself. No such row and a failed query
// both give nullopt, but only the failed query sets m_strError.
std::optional<qint64> QSSavedTexts::Find(const QString &strName)
{
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.prepare(QStringLiteral("SELECT id FROM saved_texts WHERE name = ?"));
    objQuery.addBindValue(strName);
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return std::nullopt;
    }
    if (!objQuery.next())
        return std::nullopt;
    return objQuery.value(0).toLongLong();
}

// Name and text are checked before the store is opened, so refused input never touches the file.
// The strings bound to the query are the cleaned ones, and the error message quotes the cleaned
// name too.
QSSavedTexts::Result QSSavedTexts::Save(const QString &strName, const QString &strText, bool blnReplace)
{
    m_strError.clear();
    const QString strClean = CleanName(strName, m_strError);
    if (strClean.isEmpty())
        return Result::Refused;
    const std::optional<QString> strKept = CleanText(strText, m_strError);
    if (!strKept)
        return Result::Refused;
    if (!Open())
        return Result::Failed;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    // One statement: a name taken meanwhile by another process is still found.
    objQuery.prepare(blnReplace ? QStringLiteral("INSERT INTO saved_texts (name, text) VALUES (?, ?) "
                                                 "ON CONFLICT (name) DO UPDATE SET name = excluded.name, "
                                                 "text = excluded.text")
                                : QStringLiteral("INSERT INTO saved_texts (name, text) VALUES (?, ?) "
                                                 "ON CONFLICT (name) DO NOTHING"));
    objQuery.addBindValue(strClean);
    objQuery.addBindValue(*strKept);
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return Result::Failed;
    }
    // Only the DO NOTHING form gets here with zero rows: the name was taken and its row left
    // alone. With blnReplace a conflict updates the row, which counts as affected even when the
    // text is the same, and the row keeps its id while taking the new spelling of the name.
    if (objQuery.numRowsAffected() == 0) {
        m_strError = QStringLiteral("A text called \"%1\" is already saved.").arg(strClean);
        return Result::NameInUse;
    }
    return Result::Done;
}

QStringList QSSavedTexts::Names()
{
    QStringList aNames;
    if (!Open())
        return aNames;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    // The rows are read once from first to last, so Qt need not cache them for moving back.
    objQuery.setForwardOnly(true);
    // Bounded here: a name written by hand into the file may be of any length.
    objQuery.prepare(QStringLiteral("SELECT substr(name, 1, %1) FROM saved_texts ORDER BY name, id LIMIT %2")
                         .arg(MaxNameLength)
                         .arg(MaxCount));
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return aNames;
    }
    while (objQuery.next())
        aNames << objQuery.value(0).toString();
    return aNames;
}

std::optional<QString> QSSavedTexts::Text(const QString &strName)
{
    QString strIgnored;
    const QString strClean = CleanName(strName, strIgnored);
    if (strClean.isEmpty() || !Open())
        return std::nullopt;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    // One character more than a message holds shows a text too long for one.
    objQuery.prepare(
        QStringLiteral("SELECT substr(text, 1, %1) FROM saved_texts WHERE name = ?").arg(QSMessage::MaxLength() + 1));
    objQuery.addBindValue(strClean);
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return std::nullopt;
    }
    if (!objQuery.next()) {
        m_strError = QStringLiteral("No text is saved as \"%1\".").arg(strClean);
        return std::nullopt;
    }
    // A text changed outside the program reaches a send only as typed text would.
    QString strError;
    // The stored text passes the same filter and limit as in Save. The reason goes to a local
    // string first, so that m_strError can name the saved text and quote the reason after it.
    std::optional<QString> strText = CleanText(objQuery.value(0).toString(), strError);
    if (!strText)
        m_strError = QStringLiteral("The text saved as \"%1\" cannot be sent: %2").arg(strClean, strError);
    return strText;
}

QSSavedTexts::Result QSSavedTexts::Rename(const QString &strOldName, const QString &strNewName)
{
    m_strError.clear();
    const QString strNew = CleanName(strNewName, m_strError);
    if (strNew.isEmpty())
        return Result::Refused;
    if (!Open())
        return Result::Failed;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    // A name in use by another text fails the unique index, found in the
    // same statement; a change of case only is the same text's own name.
    objQuery.prepare(QStringLiteral("UPDATE OR IGNORE saved_texts SET name = ? WHERE name = ?"));
    objQuery.addBindValue(strNew);
    // The old name only has its white space collapsed, as CleanName would do. It is not held to
    // the 60 characters, because it only has to match a row.
    objQuery.addBindValue(strOldName.simplified());
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return Result::Failed;
    }
    if (objQuery.numRowsAffected() > 0)
        return Result::Done;
    // No row changed, for one of two reasons: the old name does not exist, or the new one belongs
    // to another text. Looking up the old name tells them apart.
    if (!Find(strOldName.simplified())) {
        m_strError = QStringLiteral("No text is saved as \"%1\".").arg(strOldName.simplified());
        return Result::NotFound;
    }
    m_strError = QStringLiteral("A text called \"%1\" is already saved.").arg(strNew);
    return Result::NameInUse;
}

QSSavedTexts::Result QSSavedTexts::Remove(const QString &strName)
{
    m_strError.clear();
    if (!Open())
        return Result::Failed;
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection, false));
    objQuery.prepare(QStringLiteral("DELETE FROM saved_texts WHERE name = ?"));
    objQuery.addBindValue(strName.simplified());
    if (!objQuery.exec()) {
        m_strError = Why(objQuery.lastError());
        return Result::Failed;
    }
    // The count from the DELETE itself shows whether the text existed, so no separate look-up is
    // needed beforehand.
    if (objQuery.numRowsAffected() == 0) {
        m_strError = QStringLiteral("No text is saved as \"%1\".").arg(strName.simplified());
        return Result::NotFound;
    }
    return Result::Done;
}
