#include "messaging/QSQuietHttpPoster.h"

#include "messaging/QSHttpPost.h"

#include <QCoreApplication>
#include <QEventLoop>

QSHttpPostResult QSQuietHttpPoster::Post(const QString &strURL, const QString &strParameters,
                                         const QString & /*strWindowTitle*/, const QString & /*strDescription*/)
{
    // One post object for all exchanges, as the window keeps one: starting a
    // network manager for every post costs more than the post itself.
    // It lives with the application, which must exist to post at all.
    if (m_objPost.isNull())
        m_objPost = new QSHttpPost(QCoreApplication::instance());
    QSHttpPost &objPost = *m_objPost;
    objPost.Reset();
    objPost.SetURL(strURL);
    objPost.SetParameters(strParameters);
    objPost.SetTimeoutMs(m_intTimeoutMs);
    objPost.SetMaxResponseBytes(m_lngMaxBytes);
    QEventLoop objLoop;
    QObject::connect(&objPost, &QSHttpPost::Ended, &objLoop, &QEventLoop::quit, Qt::QueuedConnection);
    objPost.Start();
    objLoop.exec();
    return objPost.Result();
}
