#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;
class QSOneShotBody;

// One HTTP POST at a time over QNetworkAccessManager, reported through the
// notifications an event-driven client gives: connected (the request went
// out), data available, disconnected (the answer is complete), error with a
// description, and timed out.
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
// fails the request with its reason.
class QSHttpClient : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultMaxResponseBytes = qint64{1024} * 1024;
    static constexpr int DefaultTimeoutMs = 20000;
    // The slowest pace the limits allow for the body.
    static constexpr qint64 DefaultBytesPerSecond = qint64{16} * 1024;
    static constexpr qint64 MaxExchangeMs = qint64{30} * 60 * 1000;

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
    bool DataPending() const;
    // Closes the exchange without further notifications; harmless when closed.
    void Disconnect();
    bool IsConnected() const { return !m_objReply.isNull(); }

signals:
    void connected();
    void dataAvailable();
    void disconnected();
    void errorOccurred(const QString &strDescription);
    void timedOut();

private:
    void OnReadyRead();
    void OnFinished();
    void OnDownloadProgress(qint64 lngReceived, qint64 lngTotal);
    void FailTooLarge();
    void OnUploadProgress(qint64 lngSent, qint64 lngTotal);
    void OnDeadline();
    void NoteActivity(bool blnReceived);
    void EmitConnectedOnce();
    bool StatusFailed(QString &strReason) const;
    void Fail(const QString &strDescription);

    QNetworkAccessManager *m_objManager;
    QPointer<QNetworkReply> m_objReply;
    QPointer<QSOneShotBody> m_objBody; // owned by the reply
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
    qint64 m_lngSent = 0;                           // written to the connection so far
    qint64 m_lngReceived = 0;                       // arrived so far
    qint64 m_lngRead = 0;                           // handed to the reader so far
    bool m_blnConnectedSent = false;
    bool m_blnAnswering = false; // a byte of the answer has arrived
};
