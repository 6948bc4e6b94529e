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
const QString strSource = QStringLiteral("Quillsend.SharedPhoneBook");

[[noreturn]] void Raise(const QString &strWhat, const QSqlError &objError)
{
    throw QSError(5, strSource, strWhat + QStringLiteral(": ") + objError.text());
}

void Exec(QSqlQuery &objQuery, const QString &strSql)
{
    if (!objQuery.exec(strSql))
        Raise(QStringLiteral("The shared phone book's links cannot be stored"), objQuery.lastError());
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
    Exec(objQuery, QStringLiteral("CREATE TABLE IF NOT EXISTS carddav_links (collection TEXT NOT NULL, "
                                  "href TEXT NOT NULL, uid TEXT NOT NULL, etag BLOB NOT NULL, card BLOB NOT NULL, "
                                  "name TEXT NOT NULL, mobile TEXT NOT NULL, groups TEXT NOT NULL, "
                                  "PRIMARY KEY (collection, href))"));
}
} // namespace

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
        QSqlDatabase objDb = QSqlDatabase::database(m_strConnection, false);
        objDb.close();
    }
    QSqlDatabase::removeDatabase(m_strConnection);
}

void QSCardDavMap::Load()
{
    m_bytToken.clear();
    m_colLinks.clear();
    QDir().mkpath(QFileInfo(m_strFileName).absolutePath());
    QSqlDatabase objDb = QSqlDatabase::database(m_strConnection);
    if (!objDb.isOpen())
        Raise(QStringLiteral("The local store cannot be opened"), objDb.lastError());
    if (!objDb.transaction())
        Raise(QStringLiteral("The local store cannot be opened"), objDb.lastError());
    CreateTables(objDb);
    QSqlQuery objQuery(objDb);
    objQuery.prepare(QStringLiteral("SELECT sync_token FROM carddav_state WHERE collection = ?"));
    objQuery.addBindValue(m_strCollection);
    if (!objQuery.exec())
        Raise(QStringLiteral("The shared phone book's links cannot be read"), objQuery.lastError());
    if (objQuery.next())
        m_bytToken = objQuery.value(0).toByteArray();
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
        if (!strGroups.isEmpty())
            objLink.objContent.lstGroups = strGroups.split(QLatin1Char('\n'));
        m_colLinks.insert(objLink.strHref, objLink);
    }
    objDb.commit();
}

void QSCardDavMap::Save()
{
    QSqlDatabase objDb = QSqlDatabase::database(m_strConnection);
    if (!objDb.isOpen() || !objDb.transaction())
        Raise(QStringLiteral("The local store cannot be opened"), objDb.lastError());
    try {
        CreateTables(objDb);
        QSqlQuery objQuery(objDb);
        objQuery.prepare(QStringLiteral("DELETE FROM carddav_links WHERE collection = ?"));
        objQuery.addBindValue(m_strCollection);
        if (!objQuery.exec())
            Raise(QStringLiteral("The shared phone book's links cannot be stored"), objQuery.lastError());
        objQuery.prepare(QStringLiteral("INSERT INTO carddav_links (collection, href, uid, etag, card, name, mobile, "
                                        "groups) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QSCardLink &objLink : std::as_const(m_colLinks)) {
            objQuery.addBindValue(m_strCollection);
            objQuery.addBindValue(Text(objLink.strHref));
            objQuery.addBindValue(Text(objLink.strUID));
            objQuery.addBindValue(objLink.bytETag.isNull() ? QByteArray("") : objLink.bytETag);
            objQuery.addBindValue(objLink.bytCard.isNull() ? QByteArray("") : objLink.bytCard);
            objQuery.addBindValue(Text(objLink.objContent.strName));
            objQuery.addBindValue(Text(objLink.objContent.strMobile));
            objQuery.addBindValue(Text(objLink.objContent.lstGroups.join(QLatin1Char('\n'))));
            if (!objQuery.exec())
                Raise(QStringLiteral("The shared phone book's links cannot be stored"), objQuery.lastError());
        }
        objQuery.prepare(QStringLiteral("INSERT OR REPLACE INTO carddav_state (collection, sync_token) VALUES (?, ?)"));
        objQuery.addBindValue(m_strCollection);
        objQuery.addBindValue(m_bytToken.isNull() ? QByteArray("") : m_bytToken);
        if (!objQuery.exec())
            Raise(QStringLiteral("The shared phone book's links cannot be stored"), objQuery.lastError());
        if (!objDb.commit())
            Raise(QStringLiteral("The shared phone book's links cannot be stored"), objDb.lastError());
    } catch (...) {
        objDb.rollback();
        throw;
    }
}
