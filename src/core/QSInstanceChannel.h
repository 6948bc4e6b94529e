// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;
class QSInstanceLock;

// How a second copy asks the running one to bring its window to the front: a
// local socket beside the instance lock, in the user's private runtime folder.
// The running copy listens; the second copy connects, sends the one fixed
// request and waits briefly for the answer. Only the same user may ask: the
// folder is the user's alone and the peer's user id is checked on every
// connection. Anything but the exact request is dropped, and a client that
// dawdles is cut off, so no client can hold the running copy up.
//
// The request is "RAISE\n", or "RAISE <token>\n" with the activation token
// the second copy was started with (XDG_ACTIVATION_TOKEN): on Wayland only a
// window shown with that token may take the focus from the one in front.
class QSInstanceChannel : public QObject
{
    Q_OBJECT

public:
    explicit QSInstanceChannel(QObject *objParent = nullptr);
    ~QSInstanceChannel() override;

    // Starts listening at strPath. A socket left there by a copy that ended is
    // removed first, which is safe only while objLock is ours: without it
    // nothing is removed and false is returned.
    bool Listen(const QSInstanceLock &objLock, const QString &strPath);
    void Close();
    bool IsListening() const { return m_objServer.isListening(); }

    // The second copy's side: asks the copy listening at strPath to raise its
    // window, handing on bytActivationToken when it is a valid token (else
    // the request goes without one). true when it confirmed within
    // lngTimeoutMs; never waits longer.
    static bool RequestRaise(const QString &strPath, int lngTimeoutMs = kRequestTimeoutMs,
                             const QByteArray &bytActivationToken = QByteArray());
    // A token that may go in a request: 1 to kMaxTokenBytes printable ASCII
    // characters without blanks.
    static bool IsValidToken(const QByteArray &bytToken);

    // The socket beside QSInstanceLock::DefaultPath(), or "" when the lock
    // does not lie in a folder only this user may enter.
    static QString DefaultPath();
    // strFolder + "/quillsend.socket" when strFolder is a real folder owned by
    // this user that nobody else may enter; else "".
    static QString PathIn(const QString &strFolder);
    // true when the process at the other end of the connected local socket
    // lngDescriptor runs as this user.
    static bool PeerIsSameUser(qintptr lngDescriptor);

    static constexpr int kRequestTimeoutMs = 1000;
    // How long a client may take to send its request.
    static constexpr int kClientTimeoutMs = 2000;
    // Clients served at once; more are turned away until one is done.
    static constexpr int kMaxClients = 8;
    // Compositors' tokens are a few dozen characters.
    static constexpr int kMaxTokenBytes = 512;
    static const QByteArray &Request();
    static const QByteArray &Reply();

signals:
    // bytActivationToken is empty when the second copy had none.
    void raiseRequested(const QByteArray &bytActivationToken);

private:
    void Accept();
    void Read(QLocalSocket *objClient);
    void Drop(QLocalSocket *objClient);

    QLocalServer m_objServer;
    int m_lngClients = 0;
};
