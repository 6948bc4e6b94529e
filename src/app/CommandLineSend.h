// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

// "quillsend --send": one send from the command line, with the user's
// account, phone book and send rules, and no window. It never asks: where the
// Compose window would ask about the cost, --yes must say so beforehand. It
// takes no one-copy lock and only reads the phone book, so it runs beside the
// window program.
namespace CommandLineSend {

// Exit codes.
constexpr int ExitSent = 0;         // every message was sent
constexpr int ExitNotSent = 1;      // at least one message was not sent
constexpr int ExitBadArguments = 2; // nothing posted: the command line does not make a send
constexpr int ExitNotConfirmed = 3; // none refused, but the answer confirmed not every message
constexpr int ExitNoAccount = 4;    // nothing posted: no account set up
constexpr int ExitNeedsYes = 5;     // nothing posted: the cost needs --yes
constexpr int ExitNoSchedule = 6;   // --send-due: the scheduled sends cannot be read
constexpr int ExitNoOneLeft = 7;    // nothing posted: every recipient asked not to be texted
constexpr int ExitNoList = 8;       // nothing posted: the do-not-text list cannot be read

// Whether the arguments (without the program name) ask for a send.
bool IsAsked(const QStringList &aArguments);
// Whether they ask for the scheduled sends that are due ("--send-due").
bool IsDueAsked(const QStringList &aArguments);
// The lines --help shows for it.
const char *Usage();
// Runs the send; needs a QCoreApplication and returns the exit code.
int Run();

} // namespace CommandLineSend
