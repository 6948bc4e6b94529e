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
// The deadline is a hard limit on the whole exchange, measured by our own
// timer (Qt's transfer time-out only measures silence). The answer is capped
// at the larger of the set maximum and the request's own size (the gateway
// answers each message in fewer bytes than the request spends on it, so a
// large send's answer is never cut off): a larger one fails the request
// rather than filling memory. An HTTP status
// other than 2xx fails the request with its reason.
class QSHttpClient : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultMaxResponseBytes = 1024 * 1024;
    static constexpr int DefaultTimeoutMs = 20000;

    explicit QSHttpClient(QObject *objParent = nullptr);
    ~QSHttpClient() override;

    void SetProxy(const QString &strHost, qint32 lngPort); // empty host: no proxy
    void SetRemote(const QString &strScheme, const QString &strHost, qint32 lngPort);
    void SetTimeoutMs(int intTimeoutMs) { m_intTimeoutMs = intTimeoutMs; }
    void SetMaxResponseBytes(qint64 lngMax) { m_lngMaxBytes = lngMax; }

    // Starts the POST of a form-encoded body to strPath on the remote host;
    // returns at once, the outcome arrives as notifications.
    void Post(const QString &strPath, const QByteArray &bytBody);
    // Up to intMaxLength bytes of the answer that have arrived.
    QByteArray Read(qint64 intMaxLength);
    bool DataPending() const;
    // Closes the exchange without further notifications; harmless when closed.
    void Disconnect();
    bool IsConnected() const { return !m_objReply.isNull(); }

signals:
    void Connected();
    void DataAvailable();
    void Disconnected();
    void Error(const QString &strDescription);
    void TimedOut();

private:
    void OnReadyRead();
    void OnFinished();
    void OnDownloadProgress(qint64 lngReceived, qint64 lngTotal);
    void FailTooLarge();
    void OnUploadProgress(qint64 lngSent, qint64 lngTotal);
    void OnDeadline();
    void EmitConnectedOnce();
    bool StatusFailed(QString &strReason) const;
    void Fail(const QString &strDescription);

    QNetworkAccessManager *m_objManager;
    QPointer<QNetworkReply> m_objReply;
    QPointer<QSOneShotBody> m_objBody; // owned by the reply
    QTimer m_tmrDeadline;
    QString m_strScheme = QStringLiteral("http");
    QString m_strHost;
    qint32 m_lngPort = 80;
    QString m_strProxyHost;
    qint32 m_lngProxyPort = 0;
    int m_intTimeoutMs = DefaultTimeoutMs;
    qint64 m_lngMaxBytes = DefaultMaxResponseBytes;
    qint64 m_lngCapBytes = DefaultMaxResponseBytes; // of the post under way
    qint64 m_lngReceived = 0;                       // arrived so far
    qint64 m_lngRead = 0;                           // handed to the reader so far
    bool m_blnConnectedSent = false;
};
