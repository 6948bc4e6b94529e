// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

// The program's start and end.
namespace ApplicationModule {

// Runs the start-up: refuses a second copy, brings the settings up to date
// and shows the main window. false when the program must end at once.
bool Main();

// Brings the main window to the front, or the dialog that keeps it waiting;
// what a second copy asks of the running one.
void RaiseMainWindow(const QByteArray &bytActivationToken = QByteArray());

// Whether a signal (SIGTERM, SIGINT, SIGHUP) has asked the program to end;
// the event loop must then not be started, or ends.
bool EndRequested();
// 128 and the signal's number once one asked the program to end, else 0.
int EndExitCode();

// Releases what Main holds, after saving what the user would lose when a
// signal ended the run; called once the event loop has ended.
void Shutdown();

} // namespace ApplicationModule
