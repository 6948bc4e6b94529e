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

const char *const kDropped = "qsDropped";

int Remaining(const QDeadlineTimer &objDeadline)
{
    return int(qMax<qint64>(0, objDeadline.remainingTime()));
}

} // namespace

QSInstanceChannel::QSInstanceChannel(QObject *objParent) : QObject(objParent)
{
    connect(&m_objServer, &QLocalServer::newConnection, this, &QSInstanceChannel::Accept);
}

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

bool QSInstanceChannel::Listen(const QSInstanceLock &objLock, const QString &strPath)
{
    if (!objLock.IsHeld() || strPath.isEmpty())
        return false;
    Close();
    struct stat objStat
    {
    };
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
        ++m_lngClients;
        if (m_lngClients > kMaxClients || !PeerIsSameUser(objClient->socketDescriptor())) {
            Drop(objClient);
            continue;
        }
        // One byte more than the request shows a client that sends too much
        // without letting it fill the memory.
        objClient->setReadBufferSize(Request().size() + 1);
        connect(objClient, &QLocalSocket::readyRead, this, [this, objClient] { Read(objClient); });
        connect(objClient, &QLocalSocket::disconnected, this, [this, objClient] { Drop(objClient); });
        QTimer::singleShot(kClientTimeoutMs, objClient, [this, objClient] { Drop(objClient); });
        if (objClient->bytesAvailable() > 0)
            Read(objClient);
    }
}

void QSInstanceChannel::Read(QLocalSocket *objClient)
{
    const QByteArray &bytRequest = Request();
    const QByteArray bytSoFar = objClient->peek(bytRequest.size() + 1);
    if (bytSoFar.size() > bytRequest.size() || !bytRequest.startsWith(bytSoFar)) {
        Drop(objClient);
        return;
    }
    if (bytSoFar.size() < bytRequest.size())
        return;
    objClient->read(bytRequest.size());
    // One request a connection: what follows is not read.
    disconnect(objClient, &QLocalSocket::readyRead, this, nullptr);
    objClient->write(Reply());
    objClient->disconnectFromServer();
    emit raiseRequested();
}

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

bool QSInstanceChannel::RequestRaise(const QString &strPath, int lngTimeoutMs)
{
    if (strPath.isEmpty())
        return false;
    const QDeadlineTimer objDeadline(qMax(0, lngTimeoutMs));
    QLocalSocket objSocket;
    objSocket.connectToServer(strPath);
    if (!objSocket.waitForConnected(Remaining(objDeadline)))
        return false;
    objSocket.write(Request());
    while (objSocket.bytesToWrite() > 0) {
        if (!objSocket.waitForBytesWritten(Remaining(objDeadline)))
            return false;
    }
    const QByteArray &bytExpected = Reply();
    QByteArray bytReply;
    for (;;) {
        bytReply += objSocket.read(bytExpected.size() - bytReply.size());
        if (bytReply.size() >= bytExpected.size() || !bytExpected.startsWith(bytReply))
            break;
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
    if (lngDescriptor < 0 || ::getsockopt(int(lngDescriptor), SOL_SOCKET, SO_PEERCRED, &objPeer, &lngSize) != 0 ||
        lngSize != sizeof(objPeer))
        return false;
    return objPeer.uid == ::geteuid();
}
