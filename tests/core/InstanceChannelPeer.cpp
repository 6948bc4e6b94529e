// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A running copy's side of the instance channel in a process of its own:
// listens at the socket named on the command line and prints "raised" for
// every request. With "--as-nobody" a root process first becomes the user
// nobody, so a test can ask it as another user.
#include "core/QSInstanceChannel.h"
#include "core/QSInstanceLock.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    if (argc > 2 && std::strcmp(argv[2], "--as-nobody") == 0 && geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            return 3;
    }
    QCoreApplication app(argc, argv);
    const QString strSocket = QString::fromLocal8Bit(argv[1]);
    QSInstanceLock objLock(QFileInfo(strSocket).absolutePath() + QStringLiteral("/quillsend.lock"));
    QSInstanceChannel objChannel;
    if (!objLock.TryAcquire() || !objChannel.Listen(objLock, strSocket))
        return 4;
    QObject::connect(&objChannel, &QSInstanceChannel::raiseRequested, [] {
        std::fputs("raised\n", stdout);
        std::fflush(stdout);
    });
    std::fputs("listening\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}
