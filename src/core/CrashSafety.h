#pragma once

#include <QString>

#include <functional>

// What a crash or a power cut could otherwise cost: the new name of a file
// put in place by a rename, and the use of a lock left by a killed program.
namespace CrashSafety {

// Syncs the folder that holds strFileName (symbolic links followed, as a
// save follows them). Returns 0, or the errno of the open or sync that failed.
int SyncFolderOf(const QString &strFileName);

// Removes the lock file strLockFile when it can be read and names no process:
// a program writes its name into the lock as soon as it makes it, so such a
// lock was left by one killed in between, and QLockFile would never (or only
// after its stale time) take it over. true when one was removed.
bool RemoveLockNamingNoProcess(const QString &strLockFile);

// Called after every folder sync with the folder and the result; tests watch
// the syncs through it. An empty function (the default) watches nothing.
void SetWatcher(std::function<void(const QString &strFolder, int intError)> fnWatcher);

} // namespace CrashSafety
