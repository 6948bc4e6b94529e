// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSHttpClient.h"
#include "messaging/QSHttpPoster.h"

#include <QPointer>

class QSHttpPost;

// Posts without a window, waiting in a local event loop.
class QSQuietHttpPoster final : public QSHttpPoster
{
public:
    // The three limits are only stored here. PostBody hands them to the post object as each
    // exchange begins, so a change made during a wait counts from the next post.
    void SetTimeoutMs(int lngTimeoutMs) { m_lngTimeoutMs = lngTimeoutMs; }
    void SetBytesPerSecond(qint64 lngBytesPerSecond) { m_lngBytesPerSecond = lngBytesPerSecond; }
    void SetMaxResponseBytes(qint64 lngMax) { m_lngMaxBytes = lngMax; }

    QSHttpPostResult Post(const QString &strURL, const QString &strParameters, const QString &strWindowTitle,
                          const QString &strDescription) override;
    QSHttpPostResult PostBody(const QString &strURL, const QByteArray &bytBody, const QString &strWindowTitle,
                              const QString &strDescription) override;

private:
    // Becomes null when the application, its parent, deletes the object; PostBody then creates a
    // new one.
    QPointer<QSHttpPost> m_objPost;
    // True while PostBody waits; PostBody puts back the earlier value, so a nested post ending
    // leaves the outer one marked busy.
    bool m_blnBusy = false;
    int m_lngTimeoutMs = QSHttpClient::DefaultTimeoutMs;
    qint64 m_lngBytesPerSecond = QSHttpClient::DefaultBytesPerSecond;
    qint64 m_lngMaxBytes = QSHttpClient::DefaultMaxResponseBytes;
};
