#pragma once

#include <QString>

#include <functional>

// Makes a file's new name durable. A rename reaches the disk only with its
// folder, so after replacing a file the folder itself is synced.
namespace FolderSync {

// Syncs the folder that holds strFileName (symbolic links followed, as a
// save follows them). Returns 0, or the errno of the open or sync that failed.
int SyncFolderOf(const QString &strFileName);

// Called after every folder sync with the folder and the result; tests watch
// the syncs through it. An empty function (the default) watches nothing.
void SetWatcher(std::function<void(const QString &strFolder, int intError)> fnWatcher);

} // namespace FolderSync
