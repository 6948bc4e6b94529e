// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// A contact's content as the sync compares it: the name, the international
// number and the group names (sorted).
struct QSSyncContent
{
    QString strName;
    QString strMobile;
    QStringList lstGroups;
    bool operator==(const QSSyncContent &) const = default;
};

// The link between one card and the local contact last synced with it.
struct QSCardLink
{
    QString strHref;
    QString strUID;
    QByteArray bytETag; // empty: fetch the card again on the next sync
    QByteArray bytCard; // the card as the server last gave or took it
    QSSyncContent objContent;
    bool operator==(const QSCardLink &) const = default;
};

// The links of one address book and its sync token, in the local store
// beside the history. Its own tables, made if missing inside the same
// transaction that first writes them, so it needs no step in the history's
// schema versions. Save writes only the links set or removed since Load (and
// the token if it changed), in one transaction: a kill keeps either the old
// state or the new one, and a sync that changed nothing writes nothing.
class QSCardDavMap
{
public:
    QSCardDavMap(const QString &strFileName, const QString &strCollection);
    ~QSCardDavMap();
    QSCardDavMap(const QSCardDavMap &) = delete;
    QSCardDavMap &operator=(const QSCardDavMap &) = delete;

    // Raise QSError when the store cannot be read or written.
    void Load();
    void Save();

    const QByteArray &Token() const { return m_bytToken; }
    void SetToken(const QByteArray &bytToken) { m_bytToken = bytToken; }
    const QHash<QString, QSCardLink> &Links() const { return m_colLinks; } // by href
    void SetLink(const QSCardLink &objLink);
    void RemoveLink(const QString &strHref);

private:
    QString m_strFileName;
    QString m_strCollection;
    QString m_strConnection;
    QByteArray m_bytToken;
    QByteArray m_bytStoredToken;
    QHash<QString, QSCardLink> m_colLinks;
    QSet<QString> m_setChanged; // hrefs set or removed since Load or the last Save
};
