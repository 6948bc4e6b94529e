#include "messaging/QSHttpClient.h"

#include "messaging/QSOneShotBody.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

QSHttpClient::QSHttpClient(QObject *objParent) : QObject(objParent), m_objManager(new QNetworkAccessManager(this))
{
    m_tmrSilence.setSingleShot(true);
    m_tmrDeadline.setSingleShot(true);
    connect(&m_tmrSilence, &QTimer::timeout, this, &QSHttpClient::OnDeadline);
    connect(&m_tmrDeadline, &QTimer::timeout, this, &QSHttpClient::OnDeadline);
}

qint64 QSHttpClient::ExchangeLimitMs(qint64 lngBodyBytes, int lngTimeoutMs, qint64 lngBytesPerSecond)
{
    const qint64 lngPace = qMax<qint64>(1, lngBytesPerSecond);
    const qint64 lngBody = qMax<qint64>(0, lngBodyBytes);
    // Divided first, so no body size can overflow the product.
    const qint64 lngBodyMs = lngBody / lngPace * 1000 + lngBody % lngPace * 1000 / lngPace;
    return qMin(MaxExchangeMs, qint64(qMax(0, lngTimeoutMs)) + qMin(MaxExchangeMs, lngBodyMs));
}

QSHttpClient::~QSHttpClient()
{
    Disconnect();
}

void QSHttpClient::SetProxy(const QString &strHost, qint32 lngPort)
{
    m_strProxyHost = strHost;
    m_lngProxyPort = lngPort;
}

void QSHttpClient::SetRemote(const QString &strScheme, const QString &strHost, qint32 lngPort)
{
    m_strScheme = strScheme.toLower();
    m_strHost = strHost;
    m_lngPort = lngPort;
}

void QSHttpClient::Post(const QString &strPath, const QByteArray &bytBody)
{
    Disconnect();
    m_lngSent = 0;
    m_blnAnswering = false;
    m_lngReceived = 0;
    m_lngRead = 0;
    m_blnConnectedSent = false;
    m_lngCapBytes = qMax(m_lngMaxBytes, qint64(bytBody.size()));

    // Going direct is explicit: no application-wide or system proxy applies
    // behind the user's back.
    if (m_strProxyHost.isEmpty())
        m_objManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        m_objManager->setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, m_strProxyHost, static_cast<quint16>(m_lngProxyPort)));

    QUrl objUrl;
    objUrl.setScheme(m_strScheme);
    objUrl.setHost(m_strHost);
    // The scheme's own port stays implicit, so the Host header is the bare name.
    const bool blnDefaultPort = (m_strScheme == QLatin1String("https") && m_lngPort == 443) ||
                                (m_strScheme == QLatin1String("http") && m_lngPort == 80);
    objUrl.setPort(blnDefaultPort ? -1 : m_lngPort);
    // The path is sent as the caller wrote it, query included.
    const qsizetype lngQuery = strPath.indexOf(QLatin1Char('?'));
    objUrl.setPath(lngQuery < 0 ? strPath : strPath.left(lngQuery), QUrl::TolerantMode);
    if (lngQuery >= 0)
        objUrl.setQuery(strPath.mid(lngQuery + 1), QUrl::TolerantMode);

    QNetworkRequest objRequest(objUrl);
    objRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    objRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    objRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    objRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    objRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    // A fresh connection for every post, so no retry is ever needed, and a
    // body that cannot go out twice (see QSOneShotBody). Unbuffered, so the
    // stack reads that body and not a copy of its own.
    objRequest.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    objRequest.setHeader(QNetworkRequest::ContentLengthHeader, bytBody.size());
    objRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // Every write counts as activity, not only one every 100 ms.
    objRequest.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
    auto *objBody = new QSOneShotBody(bytBody);
    QNetworkReply *objReply = m_objManager->post(objRequest, objBody);
    // The network thread reads ahead of this one without limit otherwise: a
    // flooding server would fill memory before the size check here could run.
    objReply->setReadBufferSize(m_lngCapBytes + 1);
    objBody->setParent(objReply);
    m_objBody = objBody;
    m_objReply = objReply;
    connect(objReply, &QNetworkReply::uploadProgress, this, &QSHttpClient::OnUploadProgress);
    connect(objReply, &QNetworkReply::downloadProgress, this, &QSHttpClient::OnDownloadProgress);
    connect(objReply, &QNetworkReply::readyRead, this, &QSHttpClient::OnReadyRead);
    connect(objReply, &QNetworkReply::finished, this, &QSHttpClient::OnFinished);
    m_tmrSilence.start(m_lngTimeoutMs);
    // The answer may take as long at that pace as the largest one accepted,
    // so an answer trickling in past 20 s is not cut off.
    m_tmrDeadline.start(int(ExchangeLimitMs(bytBody.size() + m_lngCapBytes, m_lngTimeoutMs, m_lngBytesPerSecond)));
}

QByteArray QSHttpClient::Read(qint64 lngMaxLength)
{
    if (m_objReply.isNull())
        return QByteArray();
    QByteArray bytData = m_objReply->read(lngMaxLength);
    m_lngRead += bytData.size();
    return bytData;
}

bool QSHttpClient::DataPending() const
{
    return !m_objReply.isNull() && m_objReply->bytesAvailable() > 0;
}

void QSHttpClient::Disconnect()
{
    m_tmrSilence.stop();
    m_tmrDeadline.stop();
    if (m_objReply.isNull())
        return;
    QNetworkReply *objReply = m_objReply;
    m_objReply.clear();
    objReply->disconnect(this);
    objReply->abort();
    objReply->deleteLater();
}

void QSHttpClient::EmitConnectedOnce()
{
    if (m_blnConnectedSent)
        return;
    m_blnConnectedSent = true;
    emit connected();
}

void QSHttpClient::NoteActivity(bool blnReceived)
{
    if (m_objReply.isNull())
        return;
    m_blnAnswering = m_blnAnswering || blnReceived;
    // Bytes handed to the connection may wait in its buffer (the kernel takes
    // megabytes) while the gateway reads slowly: until the answer begins,
    // the silence may also last the time they take at the slowest pace allowed.
    m_tmrSilence.start(int(ExchangeLimitMs(m_blnAnswering ? 0 : m_lngSent, m_lngTimeoutMs, m_lngBytesPerSecond)));
}

void QSHttpClient::OnUploadProgress(qint64 lngSent, qint64 lngTotal)
{
    if (lngSent > m_lngSent) {
        m_lngSent = lngSent;
        NoteActivity(false);
    }
    if (lngSent > 0 && !m_objBody.isNull())
        m_objBody->MarkSent();
    if (lngTotal > 0 && lngSent >= lngTotal)
        EmitConnectedOnce();
}

bool QSHttpClient::StatusFailed(QString &strReason) const
{
    const QVariant varStatus = m_objReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!varStatus.isValid())
        return false;
    const int lngStatus = varStatus.toInt();
    if (lngStatus >= 200 && lngStatus <= 299)
        return false;
    const QString strPhrase =
        QString::fromLatin1(m_objReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    strReason = QStringLiteral("HTTP error %1 %2").arg(lngStatus).arg(strPhrase).trimmed();
    return true;
}

void QSHttpClient::Fail(const QString &strDescription)
{
    Disconnect();
    emit errorOccurred(strDescription);
}

void QSHttpClient::OnReadyRead()
{
    if (m_objReply.isNull())
        return;
    NoteActivity(true);
    EmitConnectedOnce();
    QString strReason;
    if (StatusFailed(strReason)) {
        Fail(strReason);
        return;
    }
    const qint64 lngLength = m_objReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (lngLength > m_lngCapBytes || m_lngRead + m_objReply->bytesAvailable() > m_lngCapBytes) {
        FailTooLarge();
        return;
    }
    emit dataAvailable();
}

void QSHttpClient::OnDownloadProgress(qint64 lngReceived, qint64 /*lngTotal*/)
{
    if (lngReceived > m_lngReceived)
        NoteActivity(true);
    m_lngReceived = lngReceived;
    if (!m_objReply.isNull() && m_lngReceived > m_lngCapBytes)
        FailTooLarge();
}

void QSHttpClient::FailTooLarge()
{
    Fail(QStringLiteral("The answer is larger than %1 bytes").arg(m_lngCapBytes));
}

void QSHttpClient::OnFinished()
{
    if (m_objReply.isNull())
        return;
    QString strReason;
    if (StatusFailed(strReason)) {
        Fail(strReason);
        return;
    }
    // A server that closes the connection without answering has given an
    // empty answer; the caller reports that as such. The stack may instead
    // report the failure of its attempt to post again (see QSOneShotBody).
    const QNetworkReply::NetworkError enmError = m_objReply->error();
    const bool blnNoAnswer =
        enmError != QNetworkReply::NoError &&
        (enmError == QNetworkReply::RemoteHostClosedError || (!m_objBody.isNull() && m_objBody->Spent())) &&
        !m_objReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (enmError != QNetworkReply::NoError && !blnNoAnswer) {
        Fail(m_objReply->errorString());
        return;
    }
    EmitConnectedOnce();
    if (blnNoAnswer) {
        Disconnect();
        emit disconnected();
        return;
    }
    // Whatever the handlers have not read yet is still theirs to read.
    if (m_objReply->bytesAvailable() > 0)
        OnReadyRead();
    if (m_objReply.isNull())
        return;
    Disconnect();
    emit disconnected();
}

void QSHttpClient::OnDeadline()
{
    if (m_objReply.isNull())
        return;
    Disconnect();
    emit timedOut();
}
