// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QSTestGateway.h"

#include "core/Encodings.h"

#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// Plays a message gateway over HTTP or HTTPS on the loopback address, to show clients good answers
// and many kinds of bad ones. Bytes reach Consume through OnReadyRead or, at a slow pace,
// ReadSlowly; it gathers a request per socket and hands the finished body to Respond. The mode
// then decides between a proper answer and a cut, spoiled, endless or absent one. m_buffers holds
// the live sockets, and whoever takes a socket out of it also sees to its deletion. SetTls and
// SetSlowRead belong before Listen, which reads their values.
struct Message
{
    QString Text;
    QString Receiver;
    QString Name;
};

// A parsed request. When Error is not empty, the other fields hold only what was read before the
// fault, so callers look at Error first.
struct Session
{
    QString Client;
    QString Password;
    QList<Message> Messages;
    QString Error;
};

// Walks the document once, whatever the order of its elements, and collects a message from its MSG
// start tag to its end tag.
Session ReadSession(const QString &strDocument)
{
    Session objSession;
    QXmlStreamReader objReader(strDocument);
    Message objMessage;
    QString strElement;
    while (!objReader.atEnd()) {
        const QXmlStreamReader::TokenType enmToken = objReader.readNext();
        if (enmToken == QXmlStreamReader::StartElement) {
            strElement = objReader.name().toString();
            // A fresh message at every MSG, so that a field missing from one is not carried over
            // from the one before.
            if (strElement == QLatin1String("MSG"))
                objMessage = Message();
            else if (strElement == QLatin1String("CLIENT"))
                objSession.Client = objReader.readElementText();
            else if (strElement == QLatin1String("PW"))
                objSession.Password = objReader.readElementText();
            else if (strElement == QLatin1String("TEXT"))
                objMessage.Text = objReader.readElementText();
            else if (strElement == QLatin1String("RCV"))
                objMessage.Receiver = objReader.readElementText();
            else if (strElement == QLatin1String("NAME"))
                objMessage.Name = objReader.readElementText();
        } else if (enmToken == QXmlStreamReader::EndElement && objReader.name() == QLatin1String("MSG")) {
            // readElementText() has already taken the end tags of the fields, so what arrives here
            // is the end of the message itself, with its fields filled in.
            objSession.Messages.append(objMessage);
        }
    }
    if (objReader.hasError())
        objSession.Error = objReader.errorString();
    return objSession;
}

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit, which PercentDecode uses to
// tell a real escape from a plain percent sign.
int HexValue(char chr)
{
    if (chr >= '0' && chr <= '9')
        return chr - '0';
    if (chr >= 'A' && chr <= 'F')
        return chr - 'A' + 10;
    if (chr >= 'a' && chr <= 'f')
        return chr - 'a' + 10;
    return -1;
}

QByteArray PercentDecode(QByteArrayView bytText)
{
    QByteArray bytOut;
    // Decoding never lengthens the text, so the input's size is enough.
    bytOut.reserve(bytText.size());
    for (qsizetype i = 0; i < bytText.size(); ++i) {
        const char chr = bytText[i];
        if (chr == '+') {
            bytOut.append(' ');
        } else if (chr == '%' && i + 2 < bytText.size() && HexValue(bytText[i + 1]) >= 0 &&
                   HexValue(bytText[i + 2]) >= 0) {
            // "%3C" gives 3 * 16 + 12 = 60, the character '<'. An escape that is cut off or has
            // wrong digits fails the test above and is copied as it stands.
            bytOut.append(char(HexValue(bytText[i + 1]) * 16 + HexValue(bytText[i + 2])));
            // Skips the two digits; the loop itself steps over the percent sign.
            i += 2;
        } else {
            bytOut.append(chr);
        }
    }
    return bytOut;
}

} // namespace

QSTestGateway::QSTestGateway(QObject *objParent) : QObject(objParent) {}

QSTestGateway::~QSTestGateway()
{
    // A copy of the keys. The sockets have no parent, so they are deleted here by hand.
    const QList<QTcpSocket *> aSockets = m_buffers.keys();
    for (QTcpSocket *objSocket : aSockets) {
        // Comes before abort(), which emits disconnected(): the handler would otherwise change
        // m_buffers and schedule a second deletion of the socket.
        objSocket->disconnect(this);
        objSocket->abort();
        delete objSocket;
    }
}

bool QSTestGateway::Listen(quint16 intPort)
{
    // The certificate alone decides between http and https, here and in BaseURL, so SetTls has no
    // effect on a server that already listens.
    if (m_objCertificate.isNull()) {
        m_objServer = std::make_unique<QTcpServer>();
    } else {
        auto objSslServer = std::make_unique<QSslServer>();
        QSslConfiguration objConfig = QSslConfiguration::defaultConfiguration();
        objConfig.setLocalCertificate(m_objCertificate);
        objConfig.setPrivateKey(m_objKey);
        // Clients are not asked for a certificate of their own.
        objConfig.setPeerVerifyMode(QSslSocket::VerifyNone);
        objSslServer->setSslConfiguration(objConfig);
        m_objServer = std::move(objSslServer);
    }
    // Ready connections only: for https, once the handshake has succeeded.
    connect(m_objServer.get(), &QTcpServer::pendingConnectionAvailable, this, &QSTestGateway::OnNewConnection);
    // Listens on the loopback address only. Fails, for instance, when the port is taken.
    if (!m_objServer->listen(QHostAddress::LocalHost, intPort))
        return false;
    // So that the client feels the slow pace instead of filling megabytes of
    // buffer at once: a small kernel buffer, and the segment size of a real
    // link (the sender's kernel sizes its own buffer by loopback's 64 KiB
    // segments otherwise). Every connection inherits both.
    if (m_lngSlowReadBytes > 0) {
        const int lngDescriptor = int(m_objServer->socketDescriptor());
        // Capped at 1 MiB, which also keeps the value within an int.
        const int lngSize = int(qMin<qint64>(m_lngSlowReadBytes, 1024 * 1024));
        const int lngSegment = 1400;
        ::setsockopt(lngDescriptor, SOL_SOCKET, SO_RCVBUF, &lngSize, sizeof(lngSize));
        ::setsockopt(lngDescriptor, IPPROTO_TCP, TCP_MAXSEG, &lngSegment, sizeof(lngSegment));
    }
    return true;
}

void QSTestGateway::SetSlowRead(qint64 lngBytes, int lngIntervalMs)
{
    // A negative count becomes 0, which means full speed. The interval is at least 1 ms, as a
    // timer of 0 would fire on every pass of the event loop.
    m_lngSlowReadBytes = qMax<qint64>(0, lngBytes);
    m_lngSlowReadMs = qMax(1, lngIntervalMs);
}

QString QSTestGateway::BaseURL() const
{
    return (m_objCertificate.isNull() ? QStringLiteral("http://127.0.0.1:%1") : QStringLiteral("https://127.0.0.1:%1"))
        .arg(Port());
}

void QSTestGateway::SetTls(const QSslCertificate &objCertificate, const QSslKey &objKey)
{
    m_objCertificate = objCertificate;
    m_objKey = objKey;
}

void QSTestGateway::AddAccount(const QString &strUsername, const QString &strPassword, int lngBalance)
{
    // Adding a name again replaces its password and balance.
    m_accounts.insert(strUsername, Account{strPassword, lngBalance});
}

bool QSTestGateway::ParseMode(const QString &strName, Mode &enmMode)
{
    static const QHash<QString, Mode> kModes = {{QStringLiteral("normal"), Mode::Normal},
                                                {QStringLiteral("instant"), Mode::Instant},
                                                {QStringLiteral("empty"), Mode::Empty},
                                                {QStringLiteral("garbage"), Mode::Garbage},
                                                {QStringLiteral("trickle"), Mode::Trickle},
                                                {QStringLiteral("noanswer"), Mode::NoAnswer},
                                                {QStringLiteral("close"), Mode::Close},
                                                {QStringLiteral("reset"), Mode::Reset},
                                                {QStringLiteral("huge"), Mode::Huge},
                                                {QStringLiteral("http500"), Mode::Http500},
                                                {QStringLiteral("cutclose"), Mode::CutClose},
                                                {QStringLiteral("cutreset"), Mode::CutReset},
                                                {QStringLiteral("resetearly"), Mode::ResetEarly},
                                                {QStringLiteral("drip"), Mode::Drip},
                                                {QStringLiteral("flood"), Mode::Flood},
                                                {QStringLiteral("chunked"), Mode::Chunked},
                                                {QStringLiteral("nul"), Mode::Nul},
                                                {QStringLiteral("badutf8"), Mode::BadUtf8},
                                                {QStringLiteral("tags"), Mode::Tags},
                                                {QStringLiteral("redirect"), Mode::Redirect}};
    // Case does not matter, as the table's keys are all lower case. For an unknown name the result
    // is false and enmMode keeps its value.
    const auto it = kModes.constFind(strName.toLower());
    if (it == kModes.constEnd())
        return false;
    enmMode = *it;
    return true;
}

QString QSTestGateway::DecodeForm(const QByteArray &bytBody)
{
    // Split before decoding, so an ampersand inside the document, sent as %26, does not end the
    // field.
    const QList<QByteArray> aFields = bytBody.split('&');
    for (const QByteArray &bytField : aFields) {
        if (bytField.startsWith("XML="))
            return Encodings::FromWindows1252(PercentDecode(QByteArrayView(bytField).sliced(4)));
    }
    // No XML field was sent.
    return QString();
}

// Checks the logon, charges the account for each message it accepts and lists the results.
// InstantAnswer follows the same rules on the raw bytes, so a change to either belongs in both.
QString QSTestGateway::Answer(const QString &strDocument)
{
    const Session objSession = ReadSession(strDocument);
    if (!objSession.Error.isEmpty())
        return QStringLiteral("<LOGON>FAIL</LOGON><ERR>10</ERR><REASON>Malformed request: %1</REASON>")
            .arg(objSession.Error.toHtmlEscaped());
    // Not a const lookup: the balance is lowered in the stored account and so carries over to
    // later requests.
    const auto it = m_accounts.find(objSession.Client);
    if (it == m_accounts.end() || it->Password != objSession.Password)
        return QStringLiteral("<LOGON>FAIL</LOGON><ERR>3</ERR><REASON>Invalid username or password</REASON>");

    QString strAnswer = QStringLiteral("<LOGON>OK</LOGON>");
    int lngResults = 0;
    for (const Message &objMessage : objSession.Messages) {
        // A message is refused when its receiver is on the failing list or the balance is used up.
        // With a balance of 2, the third good message fails.
        const bool blnOK = !m_failing.contains(objMessage.Receiver) && it->Balance > 0;
        if (blnOK)
            --it->Balance;
        // Tested after the charge, so messages beyond the limit are paid for but not listed. With
        // a limit of 2, a balance of 5 and three good messages, the answer has two results and a
        // balance of 2. A negative limit lists them all.
        if (m_lngResultLimit >= 0 && lngResults++ >= m_lngResultLimit)
            continue;
        strAnswer += QStringLiteral("<MSG><ID>%1</ID><STATUS>%2</STATUS><INFO>%3</INFO></MSG>")
                         .arg(m_lngNextID++)
                         .arg(blnOK ? QStringLiteral("OK") : QStringLiteral("FAIL"))
                         .arg(blnOK ? QStringLiteral("Queued") : QStringLiteral("Number refused"));
    }
    strAnswer += QStringLiteral("<BAL>%1</BAL>").arg(it->Balance);
    return strAnswer;
}

// Works out the answer from the encoded bytes, parsing only the part before the message list as
// XML. Large requests are thus spared the decoding and a string for every field.
QByteArray QSTestGateway::InstantAnswer(const QByteArray &bytBody)
{
    // Tags as our client percent-encodes them: every character but letters
    // and digits, in upper-case hexadecimal. Message texts and names are
    // XML-escaped, so these never occur inside them.
    static const QByteArray kList = QByteArrayLiteral("%3CMSGLST%3E");
    // Does not match the start of the list, where "LST" follows "MSG" in place of the encoded
    // bracket.
    static const QByteArray kOpen = QByteArrayLiteral("%3CMSG%3E");
    static const QByteArray kClose = QByteArrayLiteral("%3C%2FMSG%3E");
    static const QByteArray kReceiver = QByteArrayLiteral("%3CRCV%3E");
    static const QByteArray kReceiverEnd = QByteArrayLiteral("%3C%2FRCV%3E");

    // The head with the logon data ends where the list begins. Without a list the whole body is
    // parsed.
    const qsizetype lngList = bytBody.indexOf(kList);
    // Cutting at the list leaves the outer element open, so its end tag is added below to make the
    // head well-formed.
    QString strHead = DecodeForm(lngList < 0 ? bytBody : bytBody.left(lngList));
    if (lngList >= 0)
        strHead += QStringLiteral("</SESSION>");
    const Session objSession = ReadSession(strHead);
    if (!objSession.Error.isEmpty())
        return Encodings::EncodeText(
            QStringLiteral("<LOGON>FAIL</LOGON><ERR>10</ERR><REASON>Malformed request: %1</REASON>")
                .arg(objSession.Error.toHtmlEscaped()));
    const auto it = m_accounts.find(objSession.Client);
    if (it == m_accounts.end() || it->Password != objSession.Password)
        return QByteArrayLiteral("<LOGON>FAIL</LOGON><ERR>3</ERR><REASON>Invalid username or password</REASON>");

    QByteArray bytAnswer = QByteArrayLiteral("<LOGON>OK</LOGON>");
    bytAnswer.reserve(bytBody.size() / 8);
    int lngResults = 0;
    // indexOf() gives -1 when there is no list; the scan then starts at the front.
    qsizetype lngScan = qMax<qsizetype>(0, lngList);
    for (;;) {
        const qsizetype lngOpen = bytBody.indexOf(kOpen, lngScan);
        if (lngOpen < 0)
            break;
        // A message without its end tag stops the scan and gets no result.
        const qsizetype lngClose = bytBody.indexOf(kClose, lngOpen);
        if (lngClose < 0)
            break;
        // Set before anything can skip the rest of the round, so the scan always moves on.
        lngScan = lngClose + kClose.size();
        QByteArrayView bytReceiver;
        const qsizetype lngReceiver = bytBody.indexOf(kReceiver, lngOpen);
        // The search runs to the end of the body, so a hit counts only inside this message. One
        // that lacks a receiver would otherwise borrow the next one's.
        if (lngReceiver >= 0 && lngReceiver < lngClose) {
            const qsizetype lngStart = lngReceiver + kReceiver.size();
            const qsizetype lngEnd = bytBody.indexOf(kReceiverEnd, lngStart);
            if (lngEnd >= 0 && lngEnd < lngClose)
                bytReceiver = QByteArrayView(bytBody).sliced(lngStart, lngEnd - lngStart);
        }
        // Numbers are digits, which the encoding leaves as they are.
        const bool blnOK =
            it->Balance > 0 && (m_failing.isEmpty() || !m_failing.contains(QString::fromLatin1(bytReceiver)));
        if (blnOK)
            --it->Balance;
        // Same order as in Answer(): charged first, then left out of the list.
        if (m_lngResultLimit >= 0 && lngResults++ >= m_lngResultLimit)
            continue;
        bytAnswer += "<MSG><ID>";
        bytAnswer += QByteArray::number(m_lngNextID++);
        bytAnswer += blnOK ? QByteArrayView("</ID><STATUS>OK</STATUS><INFO>Queued</INFO></MSG>")
                           : QByteArrayView("</ID><STATUS>FAIL</STATUS><INFO>Number refused</INFO></MSG>");
    }
    bytAnswer += "<BAL>" + QByteArray::number(it->Balance) + "</BAL>";
    return bytAnswer;
}

void QSTestGateway::OnNewConnection()
{
    // Several connections may be waiting by the time this runs, so it takes them until none is
    // left.
    while (QTcpSocket *objSocket = m_objServer->nextPendingConnection()) {
        // Sockets start out as children of the server. From here on m_buffers keeps track of them
        // and the gateway deletes them.
        objSocket->setParent(nullptr);
        m_buffers.insert(objSocket, Connection());
        if (m_lngSlowReadBytes > 0) {
            // What the socket holds unread stays in the kernel, which then slows the sender down.
            objSocket->setReadBufferSize(m_lngSlowReadBytes);
            // A child of the socket, so it ends with it. readyRead is left unconnected at this
            // pace, since reading at once would defeat it.
            auto *tmrRead = new QTimer(objSocket);
            connect(tmrRead, &QTimer::timeout, this, [this, objSocket] { ReadSlowly(objSocket); });
            tmrRead->start(m_lngSlowReadMs);
        } else {
            connect(objSocket, &QTcpSocket::readyRead, this, [this, objSocket] { OnReadyRead(objSocket); });
        }
        connect(objSocket, &QTcpSocket::disconnected, this, [this, objSocket] {
            // Does nothing if a reset has already taken the socket out and scheduled its deletion.
            if (m_buffers.remove(objSocket))
                objSocket->deleteLater();
        });
    }
}

void QSTestGateway::OnReadyRead(QTcpSocket *objSocket)
{
    Consume(objSocket, objSocket->readAll());
}

void QSTestGateway::ReadSlowly(QTcpSocket *objSocket)
{
    // The timer can still fire between the socket's removal and its actual deletion. Without this
    // check, Consume would add a new entry for it.
    if (!m_buffers.contains(objSocket))
        return;
    const QByteArray bytPiece = objSocket->read(m_lngSlowReadBytes);
    if (!bytPiece.isEmpty())
        Consume(objSocket, bytPiece);
}

// Takes a request in pieces of any size. It returns early until the head is complete, and then
// until the body is; the state in between stays in the socket's Connection.
void QSTestGateway::Consume(QTcpSocket *objSocket, const QByteArray &bytData)
{
    Connection &objConnection = m_buffers[objSocket];
    QByteArray &bytBuffer = objConnection.Buffer;
    bytBuffer.append(bytData);
    // The head is read once; after that only the body's length is watched.
    if (objConnection.HeaderEnd < 0) {
        const qsizetype lngHeaderEnd = bytBuffer.indexOf("\r\n\r\n");
        if (lngHeaderEnd < 0)
            return;
        objConnection.HeaderEnd = lngHeaderEnd;
        const QList<QByteArray> aLines = bytBuffer.left(lngHeaderEnd).split('\n');
        // The second word of the request line, as in "POST /path HTTP/1.1". value() gives an empty
        // result for a line too short to have one.
        objConnection.Target = QString::fromLatin1(aLines.value(0).trimmed().split(' ').value(1));
        bool blnExpectContinue = false;
        for (const QByteArray &bytLine : aLines) {
            const QByteArray bytTrimmed = bytLine.trimmed().toLower();
            if (bytTrimmed.startsWith("content-length:"))
                objConnection.Length = bytTrimmed.mid(15).trimmed().toLongLong();
            else if (bytTrimmed.startsWith("expect:") && bytTrimmed.contains("100-continue"))
                blnExpectContinue = true;
        }
        // Counted as soon as the head is in, so a request reset early counts here but is not added
        // to the targets or bodies and emits no signal.
        ++m_lngRequests;
        // Before a byte of the body is taken in: the client is still sending, or thinks so.
        if (m_enmMode == Mode::ResetEarly) {
            ResetNow(objSocket);
            return;
        }
        // Clients that ask first (curl with large bodies) wait for this.
        if (blnExpectContinue && bytBuffer.size() < lngHeaderEnd + 4 + objConnection.Length)
            objSocket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    // The 4 is the blank line's "\r\n\r\n". With the head ending at 120 and a length of 30, the
    // request is complete at 154 bytes.
    if (bytBuffer.size() < objConnection.HeaderEnd + 4 + objConnection.Length)
        return;
    // A copy, because the buffer is emptied two lines further on.
    const QByteArray bytBody = bytBuffer.mid(objConnection.HeaderEnd + 4, objConnection.Length);
    m_targets.append(objConnection.Target);
    // Cleared before Respond, which may remove the socket's entry and with it what this reference
    // points to. It must not be used after that call.
    objConnection = Connection();
    m_bodies.append(bytBody);
    Respond(objSocket, bytBody);
    // Comes last, so that listeners find the request recorded and the answer already under way.
    emit RequestReceived();
}

void QSTestGateway::Log(const QString &strDocument)
{
    if (m_strLogFile.isEmpty())
        return;
    // The documents carry passwords: the log is for its owner's eyes only,
    // from the moment it is created.
    const QFileDevice::Permissions enmOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile objFile(m_strLogFile);
    if (objFile.open(QIODevice::Append, enmOwnerOnly)) {
        // The permissions given to open() apply only to a file it creates; this covers one that
        // was there before.
        objFile.setPermissions(enmOwnerOnly);
        objFile.write(strDocument.toUtf8());
        objFile.write("\r\n");
    }
}

// Modes that call Answer() charge the account even when the client gets to see only part of the
// answer, as in CutClose. Modes such as Empty, Garbage or Http500 leave the balance alone.
void QSTestGateway::Respond(QTcpSocket *objSocket, const QByteArray &bytBody)
{
    const QByteArray bytOK = QByteArrayLiteral("200 OK");
    // Neither decoded nor logged: only what the answer needs is read.
    if (m_enmMode == Mode::Instant) {
        Reply(objSocket, bytOK, InstantAnswer(bytBody), true);
        return;
    }
    const QString strDocument = DecodeForm(bytBody);
    m_documents.append(strDocument);
    Log(strDocument);
    switch (m_enmMode) {
    case Mode::Instant:
    case Mode::Normal: Reply(objSocket, bytOK, Encodings::EncodeText(Answer(strDocument)), true); break;
    case Mode::Empty: Reply(objSocket, bytOK, QByteArray(), true); break;
    case Mode::Garbage:
        Reply(objSocket, bytOK, QByteArrayLiteral("\x01\x02 <<<not a gateway answer>>> #%&"), true);
        break;
    case Mode::Trickle: Trickle(objSocket, Encodings::EncodeText(Answer(strDocument)), 4); break;
    // The connection stays open with nothing sent, so ending the wait is up to the client.
    case Mode::NoAnswer: break;
    case Mode::Close: objSocket->disconnectFromHost(); break;
    case Mode::Reset:
    case Mode::ResetEarly: ResetNow(objSocket); break;
    // Sent without a length, so the client learns the size only when the connection closes.
    case Mode::Huge: Reply(objSocket, bytOK, QByteArray(m_lngHugeBytes, 'X'), false); break;
    case Mode::Http500:
        Reply(objSocket, QByteArrayLiteral("500 Internal Server Error"), QByteArrayLiteral("Server trouble"), true);
        break;
    case Mode::CutClose: CutShort(objSocket, Encodings::EncodeText(Answer(strDocument)), false); break;
    case Mode::CutReset: CutShort(objSocket, Encodings::EncodeText(Answer(strDocument)), true); break;
    case Mode::Drip: Trickle(objSocket, Encodings::EncodeText(Answer(strDocument)), 1); break;
    // A single answer of a fixed size that is announced up front and written in pieces, not built
    // in memory.
    case Mode::Flood:
        Stream(objSocket,
               "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(m_lngFloodBytes) + "\r\n\r\n",
               QByteArray(), m_lngFloodBytes, false);
        break;
    // The real answer comes as the first chunk, then filler chunks follow for as long as the
    // client stays connected.
    case Mode::Chunked:
        Stream(objSocket,
               "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nTransfer-Encoding: "
               "chunked\r\n\r\n",
               Encodings::EncodeText(Answer(strDocument)), -1, true);
        break;
    case Mode::Nul:
    case Mode::BadUtf8:
    case Mode::Tags: Reply(objSocket, bytOK, Spoil(Encodings::EncodeText(Answer(strDocument))), true); break;
    case Mode::Redirect: {
        const QString strTarget = m_strRedirect.isEmpty()
                                      ? QStringLiteral("http://127.0.0.2:%1/quillsend/gateway/gateway.php").arg(Port())
                                      : m_strRedirect;
        const QByteArray bytAnswer = "HTTP/1.1 302 Found\r\nLocation: " + strTarget.toUtf8() +
                                     "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        objSocket->write(bytAnswer);
        objSocket->disconnectFromHost();
        break;
    }
    }
}

void QSTestGateway::ResetNow(QTcpSocket *objSocket)
{
    // Linger 0 makes the close a reset rather than an orderly end.
    const linger objLinger{1, 0};
    ::setsockopt(int(objSocket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &objLinger, sizeof(objLinger));
    // Removed before abort(), so the disconnected() handler finds nothing to do. Deletion is
    // deferred because this can run inside one of the socket's own signals.
    m_buffers.remove(objSocket);
    objSocket->abort();
    objSocket->deleteLater();
}

QByteArray QSTestGateway::Spoil(const QByteArray &bytAnswer) const
{
    // Tags: stray closes and unknown tags between the logon and the results,
    // none of which a reader by the rules takes for a result.
    if (m_enmMode == Mode::Tags) {
        static const QByteArray kUnit = QByteArrayLiteral("</MSG><Q><MSG/></Q><");
        const qsizetype lngLogon = bytAnswer.indexOf("</LOGON>");
        // The 8 is the length of "</LOGON>", which puts the junk right behind it, or at the very
        // front if there is no such tag.
        const qsizetype lngAt = lngLogon < 0 ? 0 : lngLogon + 8;
        // Whole units only, and at least one. The unit has 20 bytes, so 1010 bytes asked for give
        // 50 units, or 1000 bytes.
        const QByteArray bytJunk = kUnit.repeated(qMax<qint64>(1, m_lngTagsBytes / kUnit.size()));
        return bytAnswer.left(lngAt) + bytJunk + bytAnswer.mid(lngAt);
    }
    // Nul and BadUtf8: the bytes before the answer and after every closing
    // tag, where they touch the next tag but split none.
    const QByteArray bytBad = m_enmMode == Mode::Nul ? QByteArray(2, '\0') : QByteArrayLiteral("\xFF\x80\xC3\xE2\x82");
    // With two zero bytes as the filling, "<BAL>5</BAL>" gets two in front and two behind, and
    // none after the opening tag.
    QByteArray bytOut = bytBad;
    bytOut.reserve(bytAnswer.size() * 2);
    bool blnInClose = false;
    for (qsizetype i = 0; i < bytAnswer.size(); ++i) {
        bytOut.append(bytAnswer[i]);
        // Remembers that a closing tag has begun, so that only its own '>' is followed by the
        // extra bytes.
        if (bytAnswer[i] == '<' && i + 1 < bytAnswer.size() && bytAnswer[i + 1] == '/')
            blnInClose = true;
        else if (bytAnswer[i] == '>' && blnInClose) {
            blnInClose = false;
            bytOut.append(bytBad);
        }
    }
    return bytOut;
}

// Sends the head, an optional first chunk and then filler up to lngTotal bytes, or without end if
// lngTotal is negative. The first chunk does not count towards lngTotal.
void QSTestGateway::Stream(QTcpSocket *objSocket, const QByteArray &bytHead, const QByteArray &bytFirst,
                           qint64 lngTotal, bool blnChunked)
{
    // Written as the connection takes it, never more than a few pieces ahead:
    // the gateway holds no more of a 100 MB or endless answer than that.
    static constexpr qint64 kPiece = 64 * 1024;
    // At most four pieces, 256 KiB, are waiting when another one is added.
    static constexpr qint64 kAhead = 4 * kPiece;
    static const QByteArray kFiller(kPiece, 'X');
    objSocket->write(bytHead);
    // An empty first part is skipped, because a chunk of size 0 would mark the end of the body.
    if (blnChunked && !bytFirst.isEmpty()) {
        // Chunk sizes are written in hexadecimal: 300 bytes are announced as "12c".
        objSocket->write(QByteArray::number(bytFirst.size(), 16) + "\r\n" + bytFirst + "\r\n");
        m_lngAnswered += bytFirst.size();
    }
    // Turns null when the socket is deleted, which can happen while the connection is still being
    // filled.
    QPointer<QTcpSocket> objGuard(objSocket);
    // Shared, because connect() stores its own copy of the lambda. With a plain captured number,
    // that copy and the direct call below would count separately.
    auto lngSent = std::make_shared<qint64>(0);
    auto fnFill = [this, objGuard, lngSent, lngTotal, blnChunked] {
        // Also ends the filling after disconnectFromHost(): the socket is then closing and must
        // not be given more.
        if (objGuard.isNull() || objGuard->state() != QAbstractSocket::ConnectedState)
            return;
        while (objGuard->bytesToWrite() < kAhead) {
            if (lngTotal >= 0 && *lngSent >= lngTotal) {
                objGuard->disconnectFromHost();
                return;
            }
            // The last piece is cut to fit. A total of 100000 bytes goes out as 65536 and then
            // 34464.
            const qint64 lngCount = lngTotal < 0 ? kPiece : qMin(kPiece, lngTotal - *lngSent);
            if (blnChunked)
                objGuard->write(QByteArray::number(lngCount, 16) + "\r\n");
            objGuard->write(kFiller.constData(), lngCount);
            if (blnChunked)
                objGuard->write("\r\n");
            *lngSent += lngCount;
            m_lngAnswered += lngCount;
        }
    };
    // Each time the socket has passed some data on, the queue is topped up again. The direct call
    // below puts in the first pieces.
    connect(objSocket, &QTcpSocket::bytesWritten, this, fnFill);
    fnFill();
}

void QSTestGateway::Reply(QTcpSocket *objSocket, const QByteArray &bytStatus, const QByteArray &bytBody, bool blnLength)
{
    QByteArray bytHead = "HTTP/1.1 " + bytStatus + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    // Without this line the body ends where the connection does, and the client cannot check it
    // for completeness.
    if (blnLength)
        bytHead += "Content-Length: " + QByteArray::number(bytBody.size()) + "\r\n";
    objSocket->write(bytHead + "\r\n" + bytBody);
    // Counts the body only, not the head.
    m_lngAnswered += bytBody.size();
    // Closes only after the data still waiting has been written.
    objSocket->disconnectFromHost();
}

// Sends the body lngPiece bytes per timer tick and closes one tick after the last piece. Ten bytes
// in pieces of 4 go out as 4, 4 and 2, and the fourth tick closes.
void QSTestGateway::Trickle(QTcpSocket *objSocket, const QByteArray &bytBody, qsizetype lngPiece)
{
    objSocket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
    auto *tmrTrickle = new QTimer(this);
    // The timer belongs to the gateway and can outlive the socket, so every tick checks that it is
    // still there.
    QPointer<QTcpSocket> objGuard(objSocket);
    auto lngSent = std::make_shared<qsizetype>(0);
    connect(tmrTrickle, &QTimer::timeout, this, [tmrTrickle, objGuard, bytBody, lngSent, lngPiece] {
        if (objGuard.isNull() || *lngSent >= bytBody.size()) {
            if (!objGuard.isNull())
                objGuard->disconnectFromHost();
            tmrTrickle->deleteLater();
            // Deletion waits for the event loop; stopping keeps the timer from firing again before
            // then.
            tmrTrickle->stop();
            return;
        }
        objGuard->write(bytBody.mid(*lngSent, lngPiece));
        *lngSent += lngPiece;
    });
    tmrTrickle->start(m_lngTrickleMs);
}

void QSTestGateway::CutShort(QTcpSocket *objSocket, const QByteArray &bytBody, bool blnReset)
{
    // Without a length the client cannot tell the answer ended early: it gets
    // the logon and the first result, then the connection ends.
    const qsizetype lngFirstEnd = bytBody.indexOf("</MSG>");
    // The 6 is the length of "</MSG>", so the first result is kept whole. An answer without
    // results, such as a refused logon, is cut in half.
    const QByteArray bytPart = lngFirstEnd < 0 ? bytBody.left(bytBody.size() / 2) : bytBody.left(lngFirstEnd + 6);
    objSocket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + bytPart);
    if (!blnReset) {
        objSocket->disconnectFromHost();
        return;
    }
    // Hands the part to the kernel now, because the reset drops whatever is still queued in the
    // socket.
    objSocket->flush();
    // The reset follows once the client has had the part, as after a crash.
    QPointer<QTcpSocket> objGuard(objSocket);
    QTimer::singleShot(100, this, [this, objGuard] {
        if (objGuard.isNull())
            return;
        const linger objLinger{1, 0};
        ::setsockopt(int(objGuard->socketDescriptor()), SOL_SOCKET, SO_LINGER, &objLinger, sizeof(objLinger));
        // Same order as in ResetNow: out of m_buffers first, so that the disconnected() handler
        // does not schedule a second deletion.
        m_buffers.remove(objGuard.data());
        objGuard->abort();
        objGuard->deleteLater();
    });
}
