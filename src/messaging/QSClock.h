// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <functional>

// The one place the scheduled sends read the time from, so a test can set
// it, move it on or turn it back.
namespace QSClock {

using Source = std::function<QDateTime()>;

// Now, in UTC.
QDateTime NowUtc();
// Replaces the source of the time; an empty one goes back to the system clock.
// Returns the one it replaces.
Source SetSource(Source fnSource);

} // namespace QSClock
