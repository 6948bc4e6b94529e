// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QSslSocket;

// One HTTP/1.1 POST at a time over a socket of its own, reported through the
// notifications an event-driven client gives: connected (the request went
// out), data available, disconnected (the answer is complete), error with a
// description, and timed out.
//
// The answer is read here, from a socket whose read buffer is small: the
// socket stops taking bytes from the connection while this thread is busy,
// so no server, however fast or endless its answer, can fill memory past the
// cap below. (A network access manager reads on a thread of its own, ahead of
// any limit set on its reply.)
//
// Two limits, measured by our own timers from the bytes that really went out
// and came in: the time-out ends an exchange that stays silent that long
// (connecting included; until the answer begins it grows with the bytes
// handed to the connection, which may still wait in its buffer), and an
// overall limit that grows with the body ends one that never finishes. So a
// large send's slow upload, or an answer still arriving, is not cut off while
// bytes move: the gateway may already hold the document, and a send reported
// as failed is sent again.
//
// The answer is capped at the larger of the set maximum and the request's own
// size (the gateway answers each message in fewer bytes than the request
// spends on it, so a large send's answer is never cut off): a larger one
// fails the request rather than filling memory. An HTTP status other than 2xx
// fails the request with its reason. A request is never sent twice.
class QSHttpClient : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultMaxResponseBytes = qint64{1024} * 1024;
    static constexpr int DefaultTimeoutMs = 20000;
    // The slowest pace the limits allow for the body.
    static constexpr qint64 DefaultBytesPerSecond = qint64{16} * 1024;
    static constexpr qint64 MaxExchangeMs = qint64{30} * 60 * 1000;
    // What the socket may hold unread, and the longest answer head accepted.
    static constexpr qint64 SocketBufferBytes = qint64{64} * 1024;
    static constexpr qint64 MaxHeadBytes = qint64{64} * 1024;

    // The time lngBodyBytes take at lngBytesPerSecond, plus the silence
    // time-out, at most MaxExchangeMs. An exchange may last this long for its
    // body and largest accepted answer together.
    static qint64 ExchangeLimitMs(qint64 lngBodyBytes, int lngTimeoutMs = DefaultTimeoutMs,
                                  qint64 lngBytesPerSecond = DefaultBytesPerSecond);

    explicit QSHttpClient(QObject *objParent = nullptr);
    ~QSHttpClient() override;

    void SetProxy(const QString &strHost, qint32 lngPort); // empty host: no proxy
    void SetRemote(const QString &strScheme, const QString &strHost, qint32 lngPort);
    // The longest silence allowed; tests shorten it.
    void SetTimeoutMs(int lngTimeoutMs) { m_lngTimeoutMs = lngTimeoutMs; }
    // The pace the overall limit allows for the body; tests lower it.
    void SetBytesPerSecond(qint64 lngBytesPerSecond) { m_lngBytesPerSecond = lngBytesPerSecond; }
    void SetMaxResponseBytes(qint64 lngMax) { m_lngMaxBytes = lngMax; }

    // Starts the POST of a form-encoded body to strPath on the remote host;
    // returns at once, the outcome arrives as notifications.
    void Post(const QString &strPath, const QByteArray &bytBody);
    // Up to lngMaxLength bytes of the answer that have arrived.
    QByteArray Read(qint64 lngMaxLength);
    bool DataPending() const { return m_lngAnswerRead < m_bytAnswer.size(); }
    // Closes the exchange without further notifications; harmless when closed.
    void Disconnect();
    bool IsConnected() const { return !m_objSocket.isNull(); }
    // The whole request went to the connection, or the server has begun to
    // answer: from then on the gateway may hold the document. Kept after the
    // exchange has ended, until the next Post.
    bool BodyDelivered() const { return m_blnDelivered; }
    // Disconnects and forgets the last exchange.
    void Reset()
    {
        Disconnect();
        m_blnDelivered = false;
    }

signals:
    void connected();
    void dataAvailable();
    void disconnected();
    void errorOccurred(const QString &strDescription);
    void timedOut();

private:
    enum class Stage { Connecting, Head, Body, ToClose, ChunkSize, ChunkData, ChunkEnd, Trailer };

    void OnSocketReady();
    void OnBytesWritten(qint64 lngBytes);
    void OnReadyRead();
    void OnSocketError(QAbstractSocket::SocketError enmError);
    void WriteMore();
    // Takes what the socket holds; false once the exchange has ended.
    bool Consume();
    bool ReadLine(QByteArray &bytLine, qint64 lngMax, const QString &strTooLong);
    bool TakeHead();
    void TakeBody(qint64 lngMax);
    void Complete();
    void FailTooLarge();
    void OnDeadline();
    void NoteActivity(bool blnReceived);
    void EmitConnectedOnce();
    void Fail(const QString &strDescription);

    QPointer<QSslSocket> m_objSocket;
    QTimer m_tmrSilence;
    QTimer m_tmrDeadline;
    QString m_strScheme = QStringLiteral("http");
    QString m_strHost;
    qint32 m_lngPort = 80;
    QString m_strProxyHost;
    qint32 m_lngProxyPort = 0;
    int m_lngTimeoutMs = DefaultTimeoutMs;
    qint64 m_lngBytesPerSecond = DefaultBytesPerSecond;
    qint64 m_lngMaxBytes = DefaultMaxResponseBytes;
    qint64 m_lngCapBytes = DefaultMaxResponseBytes; // of the post under way

    QByteArray m_bytRequest;    // head and body, as they go out
    qint64 m_lngHandedOver = 0; // given to the socket
    qint64 m_lngSent = 0;       // written to the connection so far
    QByteArray m_bytLine;       // a head or chunk line still arriving
    qint64 m_lngHeadBytes = 0;  // of the answer's head so far
    Stage m_enmStage = Stage::Connecting;
    int m_lngStatus = 0;
    QString m_strReason;
    qint64 m_lngRemaining = 0;  // of the body or the chunk under way
    QByteArray m_bytAnswer;     // the body received
    qint64 m_lngAnswerRead = 0; // of it handed to the reader
    qint64 m_lngReceived = 0;   // of the body in all
    quint64 m_lngExchange = 0;  // counts posts, so a handler's new post is noticed
    bool m_blnConnectedSent = false;
    bool m_blnAnswering = false; // a byte of the answer has arrived
    bool m_blnDelivered = false;
};
