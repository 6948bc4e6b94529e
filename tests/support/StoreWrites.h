// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSqlDatabase>
#include <QString>

// Watches the local store from a connection of its own: how many rows of the
// shared phone book's links were written, whether anything was committed at
// all, and on request makes the next write of a sync token fail. Counting
// triggers go into the file, so the store must already hold the links' tables
// (after a map's first Load).
class StoreWrites
{
public:
    explicit StoreWrites(const QString &strFileName);
    ~StoreWrites();
    StoreWrites(const StoreWrites &) = delete;
    StoreWrites &operator=(const StoreWrites &) = delete;

    // Rows of links inserted or replaced, and deleted, since the last Reset.
    qint64 Written() const { return Count(QStringLiteral("write")); }
    qint64 Deleted() const { return Count(QStringLiteral("delete")); }
    qint64 TokensWritten() const { return Count(QStringLiteral("token")); }
    // Whether another connection committed to the file since the last Reset.
    bool Committed() const;
    void Reset();
    void FailTokenWrites(bool blnFail);

private:
    qint64 Count(const QString &strWhat) const;
    qint64 DataVersion() const;
    void Exec(const QString &strSql) const;

    QString m_strConnection;
    qint64 m_lngDataVersion = 0;
};
