// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/EndSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace EndSignals {
namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// The handler may only write to a pipe; the event loop reads the other end.
int g_intPipe[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> g_colPrevious{};
std::unique_ptr<QSocketNotifier> g_objNotifier;
std::function<void(int)> g_fnEnd;

void OnSignal(int intSignal)
{
    const int intSavedErrno = errno;
    const unsigned char chrSignal = static_cast<unsigned char>(intSignal);
    // A full pipe already holds a signal still to be handled.
    [[maybe_unused]] const ssize_t lngWritten = ::write(g_intPipe[1], &chrSignal, 1);
    errno = intSavedErrno;
}

void ReadSignals()
{
    unsigned char chrSignal = 0;
    int intLast = 0;
    while (::read(g_intPipe[0], &chrSignal, 1) == 1)
        intLast = chrSignal;
    if (intLast != 0 && g_fnEnd)
        g_fnEnd(intLast);
}

} // namespace

bool Watch(std::function<void(int intSignal)> fnEnd)
{
    Stop();
    if (::pipe2(g_intPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_intPipe[0] = g_intPipe[1] = -1;
        return false;
    }
    g_fnEnd = std::move(fnEnd);
    g_objNotifier = std::make_unique<QSocketNotifier>(g_intPipe[0], QSocketNotifier::Read);
    QObject::connect(g_objNotifier.get(), &QSocketNotifier::activated, g_objNotifier.get(), &ReadSignals);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction objAction
        {
        };
        objAction.sa_handler = &OnSignal;
        sigemptyset(&objAction.sa_mask);
        // Restarted calls keep a read in progress from failing with EINTR;
        // the handler goes after one signal, so a second ends the program.
        objAction.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(kSignals[i], &objAction, &g_colPrevious[i]);
    }
    return true;
}

void Stop()
{
    if (!g_objNotifier)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_colPrevious[i], nullptr);
    g_objNotifier.reset();
    ::close(g_intPipe[0]);
    ::close(g_intPipe[1]);
    g_intPipe[0] = g_intPipe[1] = -1;
    g_fnEnd = nullptr;
}

} // namespace EndSignals
