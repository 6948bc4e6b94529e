// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

// What a crash or a power cut could otherwise cost: the new name of a file
// put in place by a rename, and the use of a lock left by a killed program.
namespace CrashSafety {

// Syncs the folder that holds strFileName (symbolic links followed, as a
// save follows them). Returns 0, or the errno of the open or sync that failed.
int SyncFolderOf(const QString &strFileName);

// Removes the lock file strLockFile when it is dead: when it names a process
// of this machine that has ended, or (if it can be read) has named no process
// for two seconds, as when a program was killed between making the lock and
// writing its name into it. QLockFile would wait for its stale time, or for ever, to take
// such a lock over, and when it is killed while it takes one over it leaves
// behind the lock it holds meanwhile ("<lock>.rmlock"). true when one was
// removed.
bool RemoveDeadLock(const QString &strLockFile);

// Called after every folder sync with the folder and the result; tests watch
// the syncs through it. An empty function (the default) watches nothing.
void SetWatcher(std::function<void(const QString &strFolder, int lngError)> fnWatcher);

} // namespace CrashSafety
