// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSClock.h"

#include <utility>

namespace QSClock {
namespace {

// Holds one process-wide, replaceable time source that NowUtc asks on each call, converting its
// answer to UTC, and uses the system clock while none is set.
Source &Installed()
{
    static Source s_fnSource;
    return s_fnSource;
}

} // namespace

QDateTime NowUtc()
{
    const Source &fnSource = Installed();
    return fnSource ? fnSource().toUTC() : QDateTime::currentDateTimeUtc();
}

Source SetSource(Source fnSource)
{
    return std::exchange(Installed(), std::move(fnSource));
}

} // namespace QSClock
