// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StoreWrites.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// Counts writes to the store with triggers that are kept in the database file, so they also fire
// for the program's own connections. Each trigger adds a row to test_writes, and Count adds up the
// rows of one kind. All queries find their connection by its unique name, so several objects can
// exist at once. Reset starts a new span by emptying the table and noting the data version, and an
// SQL error ends the test program.
StoreWrites::StoreWrites(const QString &strFileName)
    : m_strConnection(QStringLiteral("storewrites-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
    objDb.setDatabaseName(strFileName);
    // Waits up to five seconds for another connection's lock instead of failing at once.
    objDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!objDb.open())
        qFatal("the store cannot be opened: %s", qPrintable(objDb.lastError().text()));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS test_writes (what TEXT NOT NULL)"));
    // A replace fires only the insert trigger (recursive triggers are off).
    Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS test_link_insert AFTER INSERT ON carddav_links "
                        "BEGIN INSERT INTO test_writes VALUES ('write'); END"));
    Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS test_link_update AFTER UPDATE ON carddav_links "
                        "BEGIN INSERT INTO test_writes VALUES ('write'); END"));
    Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS test_link_delete AFTER DELETE ON carddav_links "
                        "BEGIN INSERT INTO test_writes VALUES ('delete'); END"));
    Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS test_token_insert AFTER INSERT ON carddav_state "
                        "BEGIN INSERT INTO test_writes VALUES ('token'); END"));
    Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS test_token_update AFTER UPDATE ON carddav_state "
                        "BEGIN INSERT INTO test_writes VALUES ('token'); END"));
    Reset();
}

StoreWrites::~StoreWrites()
{
    {
        // The handle must be out of scope before removeDatabase, which otherwise warns that the
        // connection is still in use. Passing false keeps the lookup from opening it.
        QSqlDatabase objDb = QSqlDatabase::database(m_strConnection, false);
        objDb.close();
    }
    QSqlDatabase::removeDatabase(m_strConnection);
}

bool StoreWrites::Committed() const
{
    // SQLite changes data_version for a connection only when another one commits, so this object's
    // own writes do not count. A commit to any other table does.
    return DataVersion() != m_lngDataVersion;
}

void StoreWrites::Reset()
{
    Exec(QStringLiteral("DELETE FROM test_writes"));
    m_lngDataVersion = DataVersion();
}

void StoreWrites::FailTokenWrites(bool blnFail)
{
    if (blnFail)
        Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS test_token_fail BEFORE INSERT ON carddav_state "
                            "BEGIN SELECT RAISE(ABORT, 'the test fails this write'); END"));
    else
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS test_token_fail"));
}

qint64 StoreWrites::Count(const QString &strWhat) const
{
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection));
    objQuery.prepare(QStringLiteral("SELECT count(*) FROM test_writes WHERE what = ?"));
    objQuery.addBindValue(strWhat);
    // count(*) gives a row even when nothing matches, so no writes come back as 0 and a missing
    // row is an error.
    if (!objQuery.exec() || !objQuery.next())
        qFatal("the writes cannot be counted: %s", qPrintable(objQuery.lastError().text()));
    return objQuery.value(0).toLongLong();
}

qint64 StoreWrites::DataVersion() const
{
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection));
    if (!objQuery.exec(QStringLiteral("PRAGMA data_version")) || !objQuery.next())
        qFatal("no data version: %s", qPrintable(objQuery.lastError().text()));
    return objQuery.value(0).toLongLong();
}

void StoreWrites::Exec(const QString &strSql) const
{
    QSqlQuery objQuery(QSqlDatabase::database(m_strConnection));
    if (!objQuery.exec(strSql))
        qFatal("%s: %s", qPrintable(strSql), qPrintable(objQuery.lastError().text()));
}
