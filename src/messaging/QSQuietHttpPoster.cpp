// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSQuietHttpPoster.h"

#include "messaging/QSHttpPost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <memory>

QSHttpPostResult QSQuietHttpPoster::Post(const QString &strURL, const QString &strParameters,
                                         const QString &strWindowTitle, const QString &strDescription)
{
    return PostBody(strURL, strParameters.toUtf8(), strWindowTitle, strDescription);
}

QSHttpPostResult QSQuietHttpPoster::PostBody(const QString &strURL, const QByteArray &bytBody,
                                             const QString & /*strWindowTitle*/, const QString & /*strDescription*/)
{
    // One post object for all exchanges, as the window keeps one: starting a
    // network manager for every post costs more than the post itself.
    // It lives with the application, which must exist to post at all.
    if (m_objPost.isNull())
        m_objPost = new QSHttpPost(QCoreApplication::instance());
    // A post started from inside another one's wait gets its own object.
    std::unique_ptr<QSHttpPost> objNested;
    if (m_blnBusy)
        objNested = std::make_unique<QSHttpPost>();
    QSHttpPost &objPost = objNested ? *objNested : *m_objPost;
    objPost.Reset();
    objPost.SetURL(strURL);
    const bool blnWasBusy = m_blnBusy;
    m_blnBusy = true;
    objPost.SetBody(bytBody);
    objPost.SetTimeoutMs(m_lngTimeoutMs);
    objPost.SetBytesPerSecond(m_lngBytesPerSecond);
    objPost.SetMaxResponseBytes(m_lngMaxBytes);
    QEventLoop objLoop;
    QObject::connect(&objPost, &QSHttpPost::ended, &objLoop, &QEventLoop::quit, Qt::QueuedConnection);
    objPost.Start();
    objLoop.exec();
    m_blnBusy = blnWasBusy;
    return objPost.Result();
}
