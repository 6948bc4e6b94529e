// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <memory>

class QTcpSocket;

// A local stand-in for the Orvanto gateway, on loopback only. It decodes the
// form field, reads the request document with a real XML parser, checks the
// credentials against its accounts and answers as the gateway does; on
// request it misbehaves in the ways a real network can. It also answers
// requests sent to it as an HTTP proxy (absolute request targets), so a test
// can check that a client went through its proxy.
class QSTestGateway : public QObject
{
    Q_OBJECT

public:
    enum class Mode {
        Normal,
        Instant,
        Empty,
        Garbage,
        Trickle,
        NoAnswer,
        Close,
        Reset,
        Huge,
        Http500,
        CutClose,
        CutReset,
        ResetEarly,
        Drip,
        Flood,
        Chunked,
        Nul,
        BadUtf8,
        Tags,
        Redirect
    };

    struct Account
    {
        QString Password;
        int Balance = 100;
    };

    explicit QSTestGateway(QObject *objParent = nullptr);
    ~QSTestGateway() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool Listen(quint16 intPort = 0);
    quint16 Port() const { return m_objServer ? m_objServer->serverPort() : 0; }
    // Serve https with this certificate and key; call before Listen.
    void SetTls(const QSslCertificate &objCertificate, const QSslKey &objKey);
    QString BaseURL() const;

    void AddAccount(const QString &strUsername, const QString &strPassword, int lngBalance);
    int Balance(const QString &strUsername) const { return m_accounts.value(strUsername).Balance; }
    // Messages to these numbers (as in RCV) are refused.
    void AddFailingNumber(const QString &strNumber) { m_failing.insert(strNumber); }
    void RemoveFailingNumber(const QString &strNumber) { m_failing.remove(strNumber); }
    void SetMode(Mode enmMode) { m_enmMode = enmMode; }
    void SetTrickleDelayMs(int lngMs) { m_lngTrickleMs = lngMs; }
    void SetHugeBytes(qint64 lngBytes) { m_lngHugeBytes = lngBytes; }
    // The length Flood announces and streams.
    void SetFloodBytes(qint64 lngBytes) { m_lngFloodBytes = lngBytes; }
    // About how many bytes of stray tags Tags puts before the results.
    void SetTagsBytes(qint64 lngBytes) { m_lngTagsBytes = lngBytes; }
    // Where Redirect sends the client.
    void SetRedirectTarget(const QString &strURL) { m_strRedirect = strURL; }
    // Answers with at most this many message results (-1: one per message),
    // as a gateway that drops some would; the messages are still taken.
    void SetResultLimit(int lngLimit) { m_lngResultLimit = lngLimit; }
    // Reads each request lngBytes at a time, one piece every lngIntervalMs, as
    // a slow link or a busy gateway does; 0 bytes reads at full speed. Call
    // before Listen.
    void SetSlowRead(qint64 lngBytes, int lngIntervalMs);
    // Appends every document received to this file.
    void SetLogFile(const QString &strPath) { m_strLogFile = strPath; }

    static bool ParseMode(const QString &strName, Mode &enmMode);

    // What arrived, in order: the request targets, raw bodies and decoded documents.
    const QStringList &Targets() const { return m_targets; }
    const QList<QByteArray> &Bodies() const { return m_bodies; }
    const QStringList &Documents() const { return m_documents; }
    // Requests whose head arrived, whether or not their body followed: a
    // client that posts again after a broken connection shows here.
    int RequestCount() const { return m_lngRequests; }
    // Bytes of the answers written to the connections so far.
    qint64 BytesAnswered() const { return m_lngAnswered; }

    // The answer the gateway gives to one decoded document.
    QString Answer(const QString &strDocument);
    // The same answer, read straight from the form body the way our client
    // encodes it: the credentials from the decoded head of the document, the
    // messages and their numbers from their encoded tags, no XML parse.
    QByteArray InstantAnswer(const QByteArray &bytBody);
    // The document inside a form body ("XML=" + percent-encoded Windows-1252).
    static QString DecodeForm(const QByteArray &bytBody);

signals:
    void RequestReceived();

private:
    struct Connection
    {
        QByteArray Buffer;
        qsizetype HeaderEnd = -1;
        qint64 Length = 0;
        QString Target;
    };

    void OnNewConnection();
    void OnReadyRead(QTcpSocket *objSocket);
    void ReadSlowly(QTcpSocket *objSocket);
    void Consume(QTcpSocket *objSocket, const QByteArray &bytData);
    void Respond(QTcpSocket *objSocket, const QByteArray &bytBody);
    void Reply(QTcpSocket *objSocket, const QByteArray &bytStatus, const QByteArray &bytBody, bool blnLength);
    void Trickle(QTcpSocket *objSocket, const QByteArray &bytBody, qsizetype lngPiece);
    void CutShort(QTcpSocket *objSocket, const QByteArray &bytBody, bool blnReset);
    void ResetNow(QTcpSocket *objSocket);
    void Stream(QTcpSocket *objSocket, const QByteArray &bytHead, const QByteArray &bytFirst, qint64 lngTotal,
                bool blnChunked);
    QByteArray Spoil(const QByteArray &bytAnswer) const;
    void Log(const QString &strDocument);

    std::unique_ptr<QTcpServer> m_objServer;
    QSslCertificate m_objCertificate;
    QSslKey m_objKey;
    QHash<QTcpSocket *, Connection> m_buffers;
    QHash<QString, Account> m_accounts;
    QSet<QString> m_failing;
    Mode m_enmMode = Mode::Normal;
    int m_lngTrickleMs = 50;
    qint64 m_lngHugeBytes = 2 * 1024 * 1024;
    qint64 m_lngFloodBytes = 100 * 1000 * 1000;
    qint64 m_lngTagsBytes = 1000 * 1000;
    QString m_strRedirect;
    int m_lngRequests = 0;
    qint64 m_lngAnswered = 0;
    int m_lngResultLimit = -1;
    qint64 m_lngSlowReadBytes = 0;
    int m_lngSlowReadMs = 100;
    QString m_strLogFile;
    QStringList m_targets;
    QList<QByteArray> m_bodies;
    QStringList m_documents;
    int m_lngNextID = 1;
};
