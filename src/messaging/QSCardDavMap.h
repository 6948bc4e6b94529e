#pragma once

#include <QByteArray>
#include <QHash>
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
};

// The links of one address book and its sync token, in the local store
// beside the history. Its own tables, made if missing inside the same
// transaction that first writes them, so it needs no step in the history's
// schema versions. Save replaces the whole state in one transaction: a kill
// keeps either the old state or the new one.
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

    QByteArray m_bytToken;
    QHash<QString, QSCardLink> m_colLinks; // by href

private:
    QString m_strFileName;
    QString m_strCollection;
    QString m_strConnection;
};
