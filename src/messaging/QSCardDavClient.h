// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSDavRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// A card on the server: its href (the path, as the server spells it), its
// ETag, and the vCard when it was fetched.
struct QSDavCard
{
    QString strHref;
    QByteArray bytETag;
    QByteArray bytData;
};

// What changed in the collection since a sync token. blnComplete means the
// list holds every card the collection has (no usable token): a card known
// locally and missing from it was deleted.
struct QSDavChanges
{
    QList<QSDavCard> lstChanged; // href and ETag only
    QStringList lstRemoved;
    QByteArray bytToken;
    bool blnComplete = false;
};

struct QSDavCollectionInfo
{
    QString strName;
    qint64 lngCards = 0;
    QByteArray bytToken; // empty when the server offers no sync-collection
};

// The few CardDAV exchanges a two-way sync needs, against one address book
// collection. Every href the server names is checked to lie inside that
// collection before anything is fetched, written or deleted there, so a
// server cannot steer a write elsewhere. Calls block (the event loop runs)
// and return false with LastError() set when they fail.
class QSCardDavClient
{
public:
    QSCardDavClient();
    ~QSCardDavClient();
    QSCardDavClient(QSCardDavClient &&) noexcept;
    QSCardDavClient &operator=(QSCardDavClient &&) noexcept;

    // Why strURL cannot serve as the address book, or empty: https, or http
    // only to a loopback host (the password would travel in the clear).
    static QString CheckURL(const QString &strURL);

    bool SetCollection(const QString &strURL);
    void SetCredentials(const QString &strUser, const QString &strPassword);
    void SetLimits(const QSDavRequest::Limits &objLimits) { m_objLimits = objLimits; }
    const QUrl &Collection() const { return m_objCollection; }

    bool Probe(QSDavCollectionInfo &objInfo);
    // Changes since bytToken; an empty token, or one the server no longer
    // accepts, gives the complete list of cards with their ETags. With
    // blnWithCards (a first sync, which needs every card) the complete list
    // may bring each card's data too, sparing the fetches.
    bool Changes(const QByteArray &bytToken, QSDavChanges &objChanges, bool blnWithCards = false);
    // The cards with these hrefs, in batches (addressbook-multiget); a card
    // gone in between is simply absent from the result.
    bool Fetch(const QStringList &lstHrefs, QList<QSDavCard> &lstCards);
    // Creates a card (bytETag empty: only if none is there) or replaces one
    // only if it still has bytETag. A card changed in between gives false
    // with Conflict() set. The new ETag is in bytNewETag (empty when the
    // server does not say).
    bool Put(const QString &strHref, const QByteArray &bytCard, const QByteArray &bytETag, QByteArray &bytNewETag);
    bool Delete(const QString &strHref, const QByteArray &bytETag);
    // A new href for a card this program creates.
    QString NewHref(const QString &strUID) const;

    const QString &LastError() const { return m_strError; }
    bool Conflict() const { return m_blnConflict; }
    // Requests sent so far (the benchmark counts them).
    qint64 Requests() const { return m_lngRequests; }

    static constexpr int MultigetBatch = 200;
    // How many times the silence limit a request about every card may stay
    // silent: the server answers it only once it has read them all.
    static constexpr int kListingSilenceFactor = 6;
    // And how many times the cap of an answer's size it may take.
    static constexpr int kListingSizeFactor = 4;

private:
    QSDavAnswer Send(const QByteArray &bytMethod, const QString &strHref, const QSDavRequest::Headers &lstHeaders,
                     const QByteArray &bytBody, bool blnWholeCollection = false);
    bool Fail(const QString &strError);
    bool ListAll(QSDavChanges &objChanges);
    // Every card with its data in one addressbook-query, and the token from
    // just before; false (nothing failed) when the server will not give them.
    bool QueryAll(QSDavChanges &objChanges);
    // A sync-collection REPORT since bytToken (empty: every card); lngStatus
    // kRefused when the server has none or refuses the token.
    QSDavAnswer SyncCollection(const QByteArray &bytToken);
    // False when the answer is no multistatus with a token.
    bool ReadChanges(const QSDavAnswer &objAnswer, QSDavChanges &objChanges);
    static constexpr int kRefused = -1;
    // The href as a path inside the collection, or empty when it lies outside.
    QString Inside(const QString &strHref) const;

    QUrl m_objCollection;
    QByteArray m_bytAuth;
    QSDavRequest::Limits m_objLimits;
    QString m_strError;
    bool m_blnConflict = false;
    // The server refused a sync-collection without a token: it gets PROPFIND.
    bool m_blnNoInitialSync = false;
    bool m_blnNoQuery = false;
    qint64 m_lngRequests = 0;
    // Made at the first request, on the thread that sends them all: one
    // connection serves a whole sync.
    std::unique_ptr<QNetworkAccessManager> m_objManager;
};
