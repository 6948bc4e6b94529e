// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSCardDavMap.h"

#include "core/QSError.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
// Holds one address book's links and sync token in memory and mirrors them to an SQLite file. Load
// comes first, because it clears whatever is in memory before it reads the rows of its collection.
// After that, SetLink and RemoveLink change only the memory and note the href, and Save turns the
// noted hrefs into row writes. The helpers here turn a failed statement into a QSError with the
// driver's text.
const QString strSource = QStringLiteral("Quillsend.SharedPhoneBook");

[[noreturn]] void Raise(const QString &strWhat, const QSqlError &objError)
{
    throw QSError(5, strSource, strWhat + QStringLiteral(": ") + objError.text());
}

const QString strCannotStore = QStringLiteral("The shared phone book's links cannot be stored");

// Qt reports a failed statement only by its return value; raising here lets Save's catch block
// roll the transaction back.
void Exec(QSqlQuery &objQuery, const QString &strSql)
{
    if (!objQuery.exec(strSql))
        Raise(strCannotStore, objQuery.lastError());
}

void Prepare(QSqlQuery &objQuery, const QString &strSql)
{
    if (!objQuery.prepare(strSql))
        Raise(strCannotStore, objQuery.lastError());
}

// Runs a prepared statement with the values bound so far. Afterwards addBindValue starts again at
// the first placeholder, which lets Save reuse one statement for many links.
void Exec(QSqlQuery &objQuery)
{
    if (!objQuery.exec())
        Raise(strCannotStore, objQuery.lastError());
}

// A null text binds as NULL; the columns hold empty texts instead.
QString Text(const QString &strText)
{
    return strText.isNull() ? QStringLiteral("") : strText;
}

void CreateTables(QSqlDatabase &objDb)
{
    QSqlQuery objQuery(objDb);
    Exec(objQuery, QStringLiteral("CREATE TABLE IF NOT EXISTS carddav_state (collection TEXT PRIMARY KEY, "
                                  "sync_token BLOB NOT NULL)"));
    // Several collections can share the table, so the key pairs collection and href. The name,
    // mobile and groups columns keep the last synced content, the groups as one text with a line
    // for each.
    Exec(objQuery, QStringLiteral("CREATE TABLE IF NOT EXISTS carddav_links (collection TEXT NOT NULL, "
                                  "href TEXT NOT NULL, uid TEXT NOT NULL, etag BLOB NOT NULL, card BLOB NOT NULL, "
                                  "name TEXT NOT NULL, mobile TEXT NOT NULL, groups TEXT NOT NULL, "
                                  "PRIMARY KEY (collection, href))"));
}
} // namespace

// The random connection name keeps two maps apart even on the same file, since Qt looks
// connections up by name. Nothing is opened yet; Load does that.
QSCardDavMap::QSCardDavMap(const QString &strFileName, const QString &strCollection)
    : m_strFileName(strFileName), m_strCollection(strCollection),
      m_strConnection(QStringLiteral("carddav-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
    objDb.setDatabaseName(m_strFileName);
    // The history writes to the same file from another thread while a sync
    // runs in the background: wait for its lock rather than fail at once.
    objDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
}

QSCardDavMap::~QSCardDavMap()
{
    {
        // False fetches the connection without opening it. The inner block ends this handle before
        // removeDatabase, which must not run while a handle to the connection is alive.
        QSqlDatabase objDb = QSqlDatabase::database(m_strConnection, false);
        objDb.close();
    }
    QSqlDatabase::removeDatabase(m_strConnection);
}

void QSCardDavMap::Load()
{
    m_bytToken.clear();
    m_bytStoredToken.clear();
    m_colLinks.clear();
    m_setChanged.clear();
    // SQLite creates a missing file but not the directory it is in.
    QDir().mkpath(QFileInfo(m_strFileName).absolutePath());
    QSqlDatabase objDb = QSqlDatabase::database(m_strConnection);
    if (!objDb.isOpen())
        Raise(QStringLiteral("The local store cannot be opened"), objDb.lastError());
    if (!objDb.transaction())
        Raise(QStringLiteral("The local store cannot be opened"), objDb.lastError());
    CreateTables(objDb);
    QSqlQuery objQuery(objDb);
    objQuery.setForwardOnly(true);
    objQuery.prepare(QStringLiteral("SELECT sync_token FROM carddav_state WHERE collection = ?"));
    objQuery.addBindValue(m_strCollection);
    if (!objQuery.exec())
        Raise(QStringLiteral("The shared phone book's links cannot be read"), objQuery.lastError());
    // No row leaves the token empty, which Changes answers with the complete list of cards.
    if (objQuery.next())
        m_bytToken = objQuery.value(0).toByteArray();
    m_bytStoredToken = m_bytToken;
    objQuery.prepare(
        QStringLiteral("SELECT href, uid, etag, card, name, mobile, groups FROM carddav_links WHERE collection = ?"));
    objQuery.addBindValue(m_strCollection);
    if (!objQuery.exec())
        Raise(QStringLiteral("The shared phone book's links cannot be read"), objQuery.lastError());
    while (objQuery.next()) {
        QSCardLink objLink;
        objLink.strHref = objQuery.value(0).toString();
        objLink.strUID = objQuery.value(1).toString();
        objLink.bytETag = objQuery.value(2).toByteArray();
        objLink.bytCard = objQuery.value(3).toByteArray();
        objLink.objContent.strName = objQuery.value(4).toString();
        objLink.objContent.strMobile = objQuery.value(5).toString();
        const QString strGroups = objQuery.value(6).toString();
        // Splitting an empty text would give a list with one empty name, which would not equal the
        // empty list of a contact without groups.
        if (!strGroups.isEmpty())
            objLink.objContent.lstGroups = strGroups.split(QLatin1Char('\n'));
        m_colLinks.insert(objLink.strHref, objLink);
    }
    objDb.commit();
}

void QSCardDavMap::SetLink(const QSCardLink &objLink)
{
    const auto itLink = m_colLinks.constFind(objLink.strHref);
    if (itLink != m_colLinks.cend() && *itLink == objLink)
        return;
    m_colLinks.insert(objLink.strHref, objLink);
    m_setChanged.insert(objLink.strHref);
}

void QSCardDavMap::RemoveLink(const QString &strHref)
{
    // A href set and removed again before a Save is noted although it may have no row; its DELETE
    // then just matches nothing.
    if (m_colLinks.remove(strHref))
        m_setChanged.insert(strHref);
}

void QSCardDavMap::Save()
{
    if (m_setChanged.isEmpty() && m_bytToken == m_bytStoredToken)
        return;
    QSqlDatabase objDb = QSqlDatabase::database(m_strConnection);
    if (!objDb.isOpen() || !objDb.transaction())
        Raise(QStringLiteral("The local store cannot be opened"), objDb.lastError());
    try {
        CreateTables(objDb);
        // Both by the primary key (collection, href).
        QSqlQuery objReplace(objDb);
        Prepare(objReplace, QStringLiteral("INSERT OR REPLACE INTO carddav_links (collection, href, uid, etag, card, "
                                           "name, mobile, groups) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery objDelete(objDb);
        Prepare(objDelete, QStringLiteral("DELETE FROM carddav_links WHERE collection = ? AND href = ?"));
        // The present state of each noted href decides: still linked means replace, gone means
        // delete. A link set three times since Load is thus written once.
        for (const QString &strHref : std::as_const(m_setChanged)) {
            const auto itLink = m_colLinks.constFind(strHref);
            if (itLink == m_colLinks.cend()) {
                objDelete.addBindValue(m_strCollection);
                objDelete.addBindValue(Text(strHref));
                Exec(objDelete);
                continue;
            }
            objReplace.addBindValue(m_strCollection);
            objReplace.addBindValue(Text(itLink->strHref));
            objReplace.addBindValue(Text(itLink->strUID));
            objReplace.addBindValue(itLink->bytETag.isNull() ? QByteArray("") : itLink->bytETag);
            objReplace.addBindValue(itLink->bytCard.isNull() ? QByteArray("") : itLink->bytCard);
            objReplace.addBindValue(Text(itLink->objContent.strName));
            objReplace.addBindValue(Text(itLink->objContent.strMobile));
            objReplace.addBindValue(Text(itLink->objContent.lstGroups.join(QLatin1Char('\n'))));
            Exec(objReplace);
        }
        // The token goes into the same transaction as the links: stored without them, it would
        // make the next sync ask only for later changes and miss these.
        if (m_bytToken != m_bytStoredToken) {
            QSqlQuery objQuery(objDb);
            Prepare(objQuery,
                    QStringLiteral("INSERT OR REPLACE INTO carddav_state (collection, sync_token) VALUES (?, ?)"));
            objQuery.addBindValue(m_strCollection);
            objQuery.addBindValue(m_bytToken.isNull() ? QByteArray("") : m_bytToken);
            Exec(objQuery);
        }
        if (!objDb.commit())
            Raise(strCannotStore, objDb.lastError());
    } catch (...) {
        // The noted hrefs and the stored token stay as they were, so a later Save writes all of it
        // again.
        objDb.rollback();
        throw;
    }
    m_setChanged.clear();
    m_bytStoredToken = m_bytToken;
}
