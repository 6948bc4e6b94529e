// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

// The signals by which a desktop session, a terminal or a service manager
// ends a program (SIGTERM, SIGINT, SIGHUP). Watched, each arrives as a call on
// the thread that started the watch, from whichever event loop runs then, a
// modal dialog's included. The first signal is handed over; a second of the
// same kind ends the program at once, as if nothing watched it.
namespace EndSignals {

// Starts watching; fnEnd is called with the signal's number. false when the
// watch could not be set up (the signals then end the program as before).
bool Watch(std::function<void(int intSignal)> fnEnd);
// Puts the signals' handling back as it was before Watch.
void Stop();

} // namespace EndSignals
