#include "messaging/QSQuietHttpPoster.h"

#include "messaging/QSHttpPost.h"

#include <QEventLoop>

QSHttpPostResult QSQuietHttpPoster::Post(const QString &strURL, const QString &strParameters,
                                         const QString & /*strWindowTitle*/, const QString & /*strDescription*/)
{
    QSHttpPost objPost;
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
