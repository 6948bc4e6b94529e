// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSHttpClient.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QUrl>

namespace {

// Hexadecimal chunk size up to the first ";" (extensions are ignored); -1
// when not a number or larger than lngLimit.
qint64 ParseChunkSize(const QByteArray &bytLine, qint64 lngLimit)
{
    QByteArrayView bytSize(bytLine);
    const qsizetype lngSemicolon = bytSize.indexOf(';');
    if (lngSemicolon >= 0)
        bytSize = bytSize.first(lngSemicolon);
    bytSize = bytSize.trimmed();
    if (bytSize.isEmpty())
        return -1;
    qint64 lngValue = 0;
    for (char chr : bytSize) {
        int lngDigit;
        if (chr >= '0' && chr <= '9')
            lngDigit = chr - '0';
        else if (chr >= 'a' && chr <= 'f')
            lngDigit = chr - 'a' + 10;
        else if (chr >= 'A' && chr <= 'F')
            lngDigit = chr - 'A' + 10;
        else
            return -1;
        lngValue = lngValue * 16 + lngDigit;
        if (lngValue > lngLimit)
            return lngLimit + 1;
    }
    return lngValue;
}

} // namespace

QSHttpClient::QSHttpClient(QObject *objParent) : QObject(objParent)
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
    ++m_lngExchange;
    m_lngHandedOver = 0;
    m_lngSent = 0;
    m_bytLine.clear();
    m_lngHeadBytes = 0;
    m_enmStage = Stage::Connecting;
    m_lngStatus = 0;
    m_strReason.clear();
    m_lngRemaining = 0;
    m_bytAnswer.clear();
    m_lngAnswerRead = 0;
    m_lngReceived = 0;
    m_blnAnswering = false;
    m_blnDelivered = false;
    m_blnConnectedSent = false;
    m_lngCapBytes = qMax(m_lngMaxBytes, qint64(bytBody.size()));

    const bool blnTls = m_strScheme == QLatin1String("https");
    QUrl objUrl;
    objUrl.setScheme(m_strScheme);
    objUrl.setHost(m_strHost);
    // The scheme's own port stays implicit, so the Host header is the bare name.
    const bool blnDefaultPort = (blnTls && m_lngPort == 443) || (!blnTls && m_lngPort == 80);
    objUrl.setPort(blnDefaultPort ? -1 : m_lngPort);
    // The path is sent as the caller wrote it, query included.
    const qsizetype lngQuery = strPath.indexOf(QLatin1Char('?'));
    objUrl.setPath(lngQuery < 0 ? strPath : strPath.left(lngQuery), QUrl::TolerantMode);
    if (lngQuery >= 0)
        objUrl.setQuery(strPath.mid(lngQuery + 1), QUrl::TolerantMode);
    QByteArray bytTarget = objUrl.path(QUrl::FullyEncoded).toUtf8();
    if (bytTarget.isEmpty())
        bytTarget = QByteArrayLiteral("/");
    if (objUrl.hasQuery())
        bytTarget += '?' + objUrl.query(QUrl::FullyEncoded).toUtf8();
    const bool blnProxy = !m_strProxyHost.isEmpty();
    // A plain request through a proxy names the whole address; a TLS one
    // goes through a tunnel the socket asks the proxy for.
    if (blnProxy && !blnTls)
        bytTarget = objUrl.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment) + bytTarget;

    // A fresh connection for every post, closed after it, so nothing is ever
    // sent again on a connection that went stale.
    m_bytRequest.clear();
    m_bytRequest.reserve(bytBody.size() + 512);
    m_bytRequest += QByteArrayLiteral("POST ") + bytTarget + QByteArrayLiteral(" HTTP/1.1\r\nHost: ") +
                    objUrl.authority(QUrl::FullyEncoded).toUtf8() +
                    QByteArrayLiteral("\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: ") +
                    QByteArray::number(bytBody.size()) +
                    QByteArrayLiteral("\r\nConnection: close\r\nAccept-Encoding: identity\r\n\r\n");
    m_bytRequest += bytBody;

    auto *objSocket = new QSslSocket(this);
    m_objSocket = objSocket;
    // The socket stops reading from the connection once it holds this much.
    objSocket->setReadBufferSize(SocketBufferBytes);
    connect(objSocket, &QSslSocket::bytesWritten, this, &QSHttpClient::OnBytesWritten);
    connect(objSocket, &QSslSocket::readyRead, this, &QSHttpClient::OnReadyRead);
    connect(objSocket, &QSslSocket::errorOccurred, this, &QSHttpClient::OnSocketError);
    connect(objSocket, &QSslSocket::disconnected, this,
            [this] { OnSocketError(QAbstractSocket::RemoteHostClosedError); });
    if (blnTls) {
        connect(objSocket, &QSslSocket::encrypted, this, &QSHttpClient::OnSocketReady);
        // Going direct is explicit: no application-wide or system proxy
        // applies behind the user's back.
        objSocket->setProxy(
            blnProxy ? QNetworkProxy(QNetworkProxy::HttpProxy, m_strProxyHost, static_cast<quint16>(m_lngProxyPort))
                     : QNetworkProxy(QNetworkProxy::NoProxy));
        // The certificate is checked against the gateway's name, also through a tunnel.
        objSocket->connectToHostEncrypted(m_strHost, static_cast<quint16>(m_lngPort));
    } else {
        connect(objSocket, &QSslSocket::connected, this, &QSHttpClient::OnSocketReady);
        objSocket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        if (blnProxy)
            objSocket->connectToHost(m_strProxyHost, static_cast<quint16>(m_lngProxyPort));
        else
            objSocket->connectToHost(m_strHost, static_cast<quint16>(m_lngPort));
    }
    m_tmrSilence.start(m_lngTimeoutMs);
    // The answer may take as long at that pace as the largest one accepted,
    // so an answer trickling in past 20 s is not cut off.
    m_tmrDeadline.start(int(ExchangeLimitMs(bytBody.size() + m_lngCapBytes, m_lngTimeoutMs, m_lngBytesPerSecond)));
}

QByteArray QSHttpClient::Read(qint64 lngMaxLength)
{
    const qint64 lngCount = qMin(lngMaxLength, m_bytAnswer.size() - m_lngAnswerRead);
    if (lngCount <= 0)
        return QByteArray();
    QByteArray bytData = m_bytAnswer.mid(m_lngAnswerRead, lngCount);
    m_lngAnswerRead += lngCount;
    if (m_lngAnswerRead == m_bytAnswer.size()) {
        // All taken: the buffer starts over, so it never holds what was read.
        m_bytAnswer.clear();
        m_lngAnswerRead = 0;
    }
    return bytData;
}

void QSHttpClient::Disconnect()
{
    m_tmrSilence.stop();
    m_tmrDeadline.stop();
    if (m_objSocket.isNull())
        return;
    QSslSocket *objSocket = m_objSocket;
    m_objSocket.clear();
    objSocket->disconnect(this);
    objSocket->abort();
    // Deleted later: this may run inside one of its own notifications.
    objSocket->deleteLater();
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
    if (m_objSocket.isNull())
        return;
    m_blnAnswering = m_blnAnswering || blnReceived;
    // Bytes handed to the connection may wait in its buffer (the kernel takes
    // megabytes) while the gateway reads slowly: until the answer begins,
    // the silence may also last the time they take at the slowest pace allowed.
    m_tmrSilence.start(int(ExchangeLimitMs(m_blnAnswering ? 0 : m_lngSent, m_lngTimeoutMs, m_lngBytesPerSecond)));
}

void QSHttpClient::OnSocketReady()
{
    if (m_objSocket.isNull())
        return;
    m_enmStage = Stage::Head;
    WriteMore();
}

void QSHttpClient::WriteMore()
{
    // Handed over a piece at a time, so what counts as sent has left the
    // program, and the silence allowed follows the connection's real pace.
    while (!m_objSocket.isNull() && m_lngHandedOver < m_bytRequest.size() &&
           m_objSocket->bytesToWrite() < SocketBufferBytes) {
        const qint64 lngPiece = qMin<qint64>(SocketBufferBytes, m_bytRequest.size() - m_lngHandedOver);
        const qint64 lngWritten = m_objSocket->write(m_bytRequest.constData() + m_lngHandedOver, lngPiece);
        if (lngWritten <= 0)
            return;
        m_lngHandedOver += lngWritten;
    }
}

void QSHttpClient::OnBytesWritten(qint64 lngBytes)
{
    if (m_objSocket.isNull())
        return;
    m_lngSent += lngBytes;
    NoteActivity(false);
    if (m_lngSent >= m_bytRequest.size()) {
        m_blnDelivered = true;
        // The request is out; its bytes are not needed again.
        m_bytRequest = QByteArray();
        m_lngHandedOver = 0;
        EmitConnectedOnce();
        return;
    }
    WriteMore();
}

void QSHttpClient::Fail(const QString &strDescription)
{
    Disconnect();
    emit errorOccurred(strDescription);
}

void QSHttpClient::FailTooLarge()
{
    Fail(QStringLiteral("The answer is larger than %1 bytes").arg(m_lngCapBytes));
}

bool QSHttpClient::ReadLine(QByteArray &bytLine, qint64 lngMax, const QString &strTooLong)
{
    // Lines of the head and of the chunk framing, up to LF; a CR before it goes.
    while (m_objSocket->bytesAvailable() > 0) {
        char chr = 0;
        if (!m_objSocket->getChar(&chr))
            return false;
        if (chr == '\n') {
            bytLine = m_bytLine;
            if (bytLine.endsWith('\r'))
                bytLine.chop(1);
            m_bytLine.clear();
            return true;
        }
        m_bytLine += chr;
        if (m_bytLine.size() > lngMax) {
            Fail(strTooLong);
            return false;
        }
    }
    return false;
}

void QSHttpClient::TakeBody(qint64 lngMax)
{
    const qint64 lngTake = qMin(lngMax, m_objSocket->bytesAvailable());
    if (lngTake <= 0)
        return;
    if (m_lngReceived + lngTake > m_lngCapBytes) {
        FailTooLarge();
        return;
    }
    const qsizetype lngOld = m_bytAnswer.size();
    m_bytAnswer.resize(lngOld + lngTake);
    const qint64 lngRead = m_objSocket->read(m_bytAnswer.data() + lngOld, lngTake);
    m_bytAnswer.resize(lngOld + qMax<qint64>(0, lngRead));
    m_lngReceived += qMax<qint64>(0, lngRead);
    if (m_enmStage != Stage::ToClose)
        m_lngRemaining -= qMax<qint64>(0, lngRead);
}

bool QSHttpClient::TakeHead()
{
    const QString strTooLong = QStringLiteral("The answer's head is longer than %1 bytes").arg(MaxHeadBytes);
    QByteArray bytLine;
    while (!m_objSocket.isNull()) {
        if (!ReadLine(bytLine, MaxHeadBytes, strTooLong))
            return false;
        m_lngHeadBytes += bytLine.size() + 1;
        if (m_lngHeadBytes > MaxHeadBytes) {
            Fail(strTooLong);
            return false;
        }
        if (m_lngStatus == 0) {
            // "HTTP/1.1 200 OK"
            const QList<QByteArray> aParts = bytLine.split(' ');
            bool blnNumber = false;
            const int lngStatus = aParts.size() >= 2 ? aParts.at(1).toInt(&blnNumber) : 0;
            if (!bytLine.startsWith("HTTP/1.") || !blnNumber || lngStatus < 100 || lngStatus > 999) {
                Fail(QStringLiteral("The answer is not HTTP"));
                return false;
            }
            m_lngStatus = lngStatus;
            const qsizetype lngReason = bytLine.indexOf(' ', bytLine.indexOf(' ') + 1);
            m_strReason = lngReason < 0 ? QString() : QString::fromLatin1(bytLine.mid(lngReason + 1)).trimmed();
            m_lngRemaining = -1; // no length yet
            continue;
        }
        if (!bytLine.isEmpty()) {
            const qsizetype lngColon = bytLine.indexOf(':');
            if (lngColon <= 0)
                continue;
            const QByteArray bytName = bytLine.left(lngColon).trimmed().toLower();
            const QByteArray bytValue = bytLine.mid(lngColon + 1).trimmed();
            if (bytName == "content-length" && m_enmStage == Stage::Head) {
                bool blnNumber = false;
                const qint64 lngLength = bytValue.toLongLong(&blnNumber);
                if (!blnNumber || lngLength < 0 || (m_lngRemaining >= 0 && m_lngRemaining != lngLength)) {
                    Fail(QStringLiteral("The answer's length is not valid"));
                    return false;
                }
                m_lngRemaining = lngLength;
            } else if (bytName == "transfer-encoding") {
                // Chunked framing wins over any length given with it.
                if (bytValue.toLower().endsWith("chunked"))
                    m_enmStage = Stage::ChunkSize;
            }
            continue;
        }
        // The end of the head. An interim answer ("100 Continue") is followed by the real one.
        if (m_lngStatus < 200) {
            m_lngStatus = 0;
            m_enmStage = Stage::Head;
            m_lngHeadBytes = 0;
            continue;
        }
        if (m_lngStatus > 299) {
            Fail(QStringLiteral("HTTP error %1 %2").arg(m_lngStatus).arg(m_strReason).trimmed());
            return false;
        }
        if (m_enmStage == Stage::ChunkSize)
            return true;
        if (m_lngRemaining > m_lngCapBytes) {
            FailTooLarge();
            return false;
        }
        m_enmStage = m_lngRemaining < 0 ? Stage::ToClose : Stage::Body;
        return true;
    }
    return false;
}

bool QSHttpClient::Consume()
{
    const quint64 lngExchange = m_lngExchange;
    const auto blnGone = [this, lngExchange] { return m_objSocket.isNull() || m_lngExchange != lngExchange; };
    const qsizetype lngAnswerBefore = m_bytAnswer.size() - m_lngAnswerRead;
    bool blnComplete = false;
    QByteArray bytLine;
    while (!blnGone() && !blnComplete && m_objSocket->bytesAvailable() > 0) {
        switch (m_enmStage) {
        case Stage::Connecting:
        case Stage::Head:
            if (!TakeHead())
                return !blnGone();
            break;
        case Stage::Body: TakeBody(m_lngRemaining); break;
        case Stage::ToClose: TakeBody(m_objSocket->bytesAvailable()); break;
        case Stage::ChunkSize:
            if (!ReadLine(bytLine, 1024, QStringLiteral("The answer is not valid chunked data")))
                return !blnGone();
            m_lngRemaining = ParseChunkSize(bytLine, m_lngCapBytes);
            if (m_lngRemaining < 0) {
                Fail(QStringLiteral("The answer is not valid chunked data"));
                return false;
            }
            if (m_lngRemaining > m_lngCapBytes) {
                FailTooLarge();
                return false;
            }
            m_enmStage = m_lngRemaining == 0 ? Stage::Trailer : Stage::ChunkData;
            break;
        case Stage::ChunkData:
            TakeBody(m_lngRemaining);
            if (!blnGone() && m_lngRemaining == 0)
                m_enmStage = Stage::ChunkEnd;
            break;
        case Stage::ChunkEnd:
            if (!ReadLine(bytLine, 2, QStringLiteral("The answer is not valid chunked data")))
                return !blnGone();
            if (!bytLine.isEmpty()) {
                Fail(QStringLiteral("The answer is not valid chunked data"));
                return false;
            }
            m_enmStage = Stage::ChunkSize;
            break;
        case Stage::Trailer:
            if (!ReadLine(bytLine, MaxHeadBytes, QStringLiteral("The answer is not valid chunked data")))
                return !blnGone();
            blnComplete = bytLine.isEmpty();
            break;
        }
        if (!blnGone() && m_enmStage == Stage::Body && m_lngRemaining == 0)
            blnComplete = true;
    }
    if (blnGone())
        return false;
    // A length of 0 ends the answer with its head.
    if (m_enmStage == Stage::Body && m_lngRemaining == 0)
        blnComplete = true;
    if (m_bytAnswer.size() - m_lngAnswerRead > lngAnswerBefore) {
        emit dataAvailable();
        if (blnGone())
            return false;
    }
    if (blnComplete) {
        Complete();
        return false;
    }
    return true;
}

void QSHttpClient::Complete()
{
    EmitConnectedOnce();
    if (m_objSocket.isNull())
        return;
    Disconnect();
    emit disconnected();
}

void QSHttpClient::OnReadyRead()
{
    if (m_objSocket.isNull() || m_objSocket->bytesAvailable() <= 0)
        return;
    if (m_lngStatus == 0 && m_enmStage == Stage::Connecting)
        m_enmStage = Stage::Head;
    // An answer means the server has the request, whatever it made of it.
    m_blnDelivered = true;
    NoteActivity(true);
    EmitConnectedOnce();
    Consume();
}

void QSHttpClient::OnSocketError(QAbstractSocket::SocketError enmError)
{
    if (m_objSocket.isNull())
        return;
    // What arrived before the end is read first.
    if (m_objSocket->bytesAvailable() > 0) {
        OnReadyRead();
        if (m_objSocket.isNull())
            return;
    }
    const bool blnClosed = enmError == QAbstractSocket::RemoteHostClosedError;
    if (blnClosed && m_enmStage == Stage::ToClose) {
        // An answer without a length ends with its connection.
        Complete();
        return;
    }
    if (blnClosed && m_enmStage != Stage::Connecting && m_lngStatus == 0 && m_lngHeadBytes == 0 &&
        m_bytLine.isEmpty()) {
        // A server that closes the connection without answering has given an
        // empty answer; the caller reports that as such.
        Complete();
        return;
    }
    if (blnClosed && m_enmStage != Stage::Connecting) {
        Fail(QStringLiteral("The answer was cut short"));
        return;
    }
    const QString strError = m_objSocket->errorString();
    Fail(strError.isEmpty() ? QStringLiteral("Connection failed") : strError);
}

void QSHttpClient::OnDeadline()
{
    if (m_objSocket.isNull())
        return;
    Disconnect();
    emit timedOut();
}
