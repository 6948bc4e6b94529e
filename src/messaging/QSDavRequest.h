// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <atomic>

class QNetworkAccessManager;

// The outcome of one WebDAV exchange: the status and the answer's body, or why
// it failed before an answer was complete (lngStatus 0).
struct QSDavAnswer
{
    int lngStatus = 0;
    QByteArray bytBody;
    QByteArray bytETag;
    QString strError;
    bool Succeeded() const { return lngStatus >= 200 && lngStatus < 300; }
};

// Runs one WebDAV request (any method) to completion under the gateway's
// bounds: a silence time-out, an overall limit, a cap on the answer's size
// enforced as it arrives, no redirects followed, no proxy behind the user's
// back, and the platform's certificate checks (no TLS error is ever ignored).
// The caller's event loop keeps running while it waits.
namespace QSDavRequest {
struct Limits
{
    int lngTimeoutMs = 20000;
    qint64 lngMaxAnswerBytes = qint64{32} * 1024 * 1024;
    qint64 lngMaxExchangeMs = qint64{10} * 60 * 1000;
    // When given and set (from any thread), the exchange stops within a
    // moment: a sync in the background must not hold up the program's end.
    const std::atomic_bool *pblnCancel = nullptr;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// pobjManager, when given, sends it (its connections kept open for the next
// request); it must have no proxy and live on the calling thread.
QSDavAnswer Run(const QByteArray &bytMethod, const QUrl &objUrl, const Headers &lstHeaders, const QByteArray &bytBody,
                const Limits &objLimits, QNetworkAccessManager *pobjManager = nullptr);
} // namespace QSDavRequest
