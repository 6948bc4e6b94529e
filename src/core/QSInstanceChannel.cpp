// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSInstanceChannel.h"
#include "core/QSInstanceLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lets a second start of the program ask the running one to raise its window, over a local socket.
// The side that holds the instance lock listens; each accepted client is checked for its user, and
// its bytes are parsed anew from the start whenever more arrive. A complete request gets the reply
// and is passed on as a signal, while a bad, late or closed client ends in Drop, which keeps the
// client count right. The asking side blocks on its socket under one deadline shared by
// connecting, writing and reading.
const char *const kDropped = "qsDropped";

// Clamped at 0 because the socket's wait functions take -1 as "wait forever".
int Remaining(const QDeadlineTimer &objDeadline)
{
    return int(qMax<qint64>(0, objDeadline.remainingTime()));
}

// "RAISE" + " " + the longest token + "\n".
constexpr int kMaxRequestBytes = 5 + 1 + QSInstanceChannel::kMaxTokenBytes + 1;

enum class Parsed { Incomplete, Bad, Complete };

// What a client has sent so far: the whole request (its token, if any, into
// bytToken), the beginning of one, or anything else.
Parsed ParseRequest(const QByteArray &bytSoFar, QByteArray &bytToken)
{
    // "RAISE" without its line end is the beginning common to both forms, so up to five bytes can
    // only be incomplete or bad; no bytes at all count as incomplete.
    const QByteArray bytPlain = QSInstanceChannel::Request();
    const QByteArray bytVerb = bytPlain.left(bytPlain.size() - 1);
    if (bytSoFar.size() <= bytVerb.size())
        return bytVerb.startsWith(bytSoFar) ? Parsed::Incomplete : Parsed::Bad;
    if (!bytSoFar.startsWith(bytVerb))
        return Parsed::Bad;
    if (bytSoFar.startsWith(bytPlain))
        return bytSoFar.size() == bytPlain.size() ? Parsed::Complete : Parsed::Bad;
    if (bytSoFar.at(bytVerb.size()) != ' ')
        return Parsed::Bad;
    // For "RAISE abc\n" the token starts at 6 and the line end is at 9, which gives the three
    // bytes "abc".
    const qsizetype lngStart = bytVerb.size() + 1;
    const qsizetype lngEnd = bytSoFar.indexOf('\n', lngStart);
    const QByteArray bytCandidate = bytSoFar.mid(lngStart, lngEnd < 0 ? -1 : lngEnd - lngStart);
    if (lngEnd < 0) {
        // Unfinished: bad as soon as it cannot become a valid token.
        if (bytCandidate.size() > QSInstanceChannel::kMaxTokenBytes ||
            (!bytCandidate.isEmpty() && !QSInstanceChannel::IsValidToken(bytCandidate)))
            return Parsed::Bad;
        return Parsed::Incomplete;
    }
    // The line end must be the last byte sent, and "RAISE \n" is bad because an empty token is not
    // valid.
    if (lngEnd + 1 != bytSoFar.size() || !QSInstanceChannel::IsValidToken(bytCandidate))
        return Parsed::Bad;
    bytToken = bytCandidate;
    return Parsed::Complete;
}

} // namespace

QSInstanceChannel::QSInstanceChannel(QObject *objParent) : QObject(objParent)
{
    connect(&m_objServer, &QLocalServer::newConnection, this, &QSInstanceChannel::Accept);
}

// Closes while the members still exist, so that no client's signal reaches a half-destroyed
// channel.
QSInstanceChannel::~QSInstanceChannel()
{
    Close();
}

const QByteArray &QSInstanceChannel::Request()
{
    static const QByteArray bytRequest = QByteArrayLiteral("RAISE\n");
    return bytRequest;
}

const QByteArray &QSInstanceChannel::Reply()
{
    static const QByteArray bytReply = QByteArrayLiteral("OK\n");
    return bytReply;
}

bool QSInstanceChannel::IsValidToken(const QByteArray &bytToken)
{
    if (bytToken.isEmpty() || bytToken.size() > kMaxTokenBytes)
        return false;
    for (const char chr : bytToken) {
        // Keeps out the space and the line end, which divide the request, and bytes above 0x7F
        // whether char is signed or not.
        if (chr < '!' || chr > '~')
            return false;
    }
    return true;
}

// Needs the held lock, since a socket found under the name is then taken as a leftover and
// removed. An earlier listener is closed first, and stays closed when this returns false.
bool QSInstanceChannel::Listen(const QSInstanceLock &objLock, const QString &strPath)
{
    if (!objLock.IsHeld() || strPath.isEmpty())
        return false;
    Close();
    struct stat objStat
    {
    };
    // lstat does not follow a symbolic link, so a link under the name counts as something else and
    // is kept.
    if (::lstat(QFile::encodeName(strPath).constData(), &objStat) == 0) {
        // Whatever else lies under the name was not left by us: keep it.
        if (!S_ISSOCK(objStat.st_mode) || !QLocalServer::removeServer(strPath))
            return false;
    }
    m_objServer.setSocketOptions(QLocalServer::UserAccessOption);
    return m_objServer.listen(strPath);
}

void QSInstanceChannel::Close()
{
    for (QLocalSocket *objClient : m_objServer.findChildren<QLocalSocket *>())
        Drop(objClient);
    // Removes the socket file as well.
    m_objServer.close();
}

void QSInstanceChannel::Accept()
{
    while (QLocalSocket *objClient = m_objServer.nextPendingConnection()) {
        // Counted before the check because Drop counts down again, for a refused client too.
        ++m_lngClients;
        if (m_lngClients > kMaxClients || !PeerIsSameUser(objClient->socketDescriptor())) {
            Drop(objClient);
            continue;
        }
        // One byte more than the request shows a client that sends too much
        // without letting it fill the memory.
        objClient->setReadBufferSize(kMaxRequestBytes + 1);
        connect(objClient, &QLocalSocket::readyRead, this, [this, objClient] { Read(objClient); });
        connect(objClient, &QLocalSocket::disconnected, this, [this, objClient] { Drop(objClient); });
        // The socket is the timer's context, so the timer ends with it. It also cuts off a client
        // that has its reply but does not close.
        QTimer::singleShot(kClientTimeoutMs, objClient, [this, objClient] { Drop(objClient); });
        // Bytes that came before readyRead was connected give no further signal.
        if (objClient->bytesAvailable() > 0)
            Read(objClient);
    }
}

void QSInstanceChannel::Read(QLocalSocket *objClient)
{
    // Peeking leaves an unfinished request in the buffer, to be seen whole next time. A full
    // buffer is never incomplete: without a line end its token is already too long.
    const QByteArray bytSoFar = objClient->peek(kMaxRequestBytes + 1);
    QByteArray bytToken;
    const Parsed enmParsed = ParseRequest(bytSoFar, bytToken);
    if (enmParsed == Parsed::Bad) {
        Drop(objClient);
        return;
    }
    if (enmParsed == Parsed::Incomplete)
        return;
    objClient->read(bytSoFar.size());
    // One request a connection: what follows is not read.
    disconnect(objClient, &QLocalSocket::readyRead, this, nullptr);
    objClient->write(Reply());
    // Closes once the reply is written; the disconnected signal, still connected, then leads to
    // Drop.
    objClient->disconnectFromServer();
    emit raiseRequested(bytToken);
}

// May be reached by the timeout, a disconnect, a bad request or Close, so the mark makes a second
// call do nothing. It is set before abort, which can itself signal a disconnect. Deletion is put
// off because the call may come from one of the socket's own signals.
void QSInstanceChannel::Drop(QLocalSocket *objClient)
{
    if (objClient->property(kDropped).toBool())
        return;
    objClient->setProperty(kDropped, true);
    disconnect(objClient, nullptr, this, nullptr);
    --m_lngClients;
    objClient->abort();
    objClient->deleteLater();
}

bool QSInstanceChannel::RequestRaise(const QString &strPath, int lngTimeoutMs, const QByteArray &bytActivationToken)
{
    if (strPath.isEmpty())
        return false;
    // A negative timeout becomes 0, as QDeadlineTimer would take -1 as no limit.
    const QDeadlineTimer objDeadline(qMax(0, lngTimeoutMs));
    QLocalSocket objSocket;
    objSocket.connectToServer(strPath);
    if (!objSocket.waitForConnected(Remaining(objDeadline)))
        return false;
    // An unfit token is left out and the plain request sent, so the window can still be raised.
    if (IsValidToken(bytActivationToken))
        objSocket.write(Request().chopped(1) + ' ' + bytActivationToken + '\n');
    else
        objSocket.write(Request());
    while (objSocket.bytesToWrite() > 0) {
        if (!objSocket.waitForBytesWritten(Remaining(objDeadline)))
            return false;
    }
    const QByteArray &bytExpected = Reply();
    QByteArray bytReply;
    for (;;) {
        bytReply += objSocket.read(bytExpected.size() - bytReply.size());
        // Stops at the full reply or at the first byte that departs from it: "O" reads on, "N"
        // does not.
        if (bytReply.size() >= bytExpected.size() || !bytExpected.startsWith(bytReply))
            break;
        // The other side closes after replying, so a failed wait may still have left bytes to
        // read.
        if (objDeadline.hasExpired() || !objSocket.waitForReadyRead(Remaining(objDeadline))) {
            bytReply += objSocket.read(bytExpected.size() - bytReply.size());
            break;
        }
    }
    return bytReply == bytExpected;
}

QString QSInstanceChannel::PathIn(const QString &strFolder)
{
    if (!QSInstanceLock::IsPrivateFolder(strFolder))
        return QString();
    return strFolder + QStringLiteral("/quillsend.socket");
}

// Uses the lock's folder, so that lock and socket are found together; "" when there is no lock
// path or the folder is not private.
QString QSInstanceChannel::DefaultPath()
{
    const QString strLock = QSInstanceLock::DefaultPath();
    return strLock.isEmpty() ? QString() : PathIn(QFileInfo(strLock).absolutePath());
}

bool QSInstanceChannel::PeerIsSameUser(qintptr lngDescriptor)
{
    struct ucred objPeer
    {
    };
    socklen_t lngSize = sizeof(objPeer);
    // The kernel supplies the peer's user, not the client itself; any failure to get it counts as
    // another user.
    if (lngDescriptor < 0 || ::getsockopt(int(lngDescriptor), SOL_SOCKET, SO_PEERCRED, &objPeer, &lngSize) != 0 ||
        lngSize != sizeof(objPeer))
        return false;
    return objPeer.uid == ::geteuid();
}
