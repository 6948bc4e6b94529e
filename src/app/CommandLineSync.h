#pragma once

// "quillsend --sync": one sync of the phone book with the shared address
// book, then exit, so a send from cron can sync first. No window, never asks:
// more new contacts than a sync uploads unasked stay local (the window
// program asks).
namespace CommandLineSync {

constexpr int ExitSynced = 0;   // the phone book and the address book are in step
constexpr int ExitFailed = 1;   // the sync failed (network, server, store); the phone book is whole
constexpr int ExitNotSetUp = 4; // nothing done: no shared phone book set up, or it is off
constexpr int ExitInUse = 6;    // nothing done: the phone book is open in the window program

bool IsAsked(int argc, char *argv[]);
const char *Usage();
// Needs a QCoreApplication; returns the exit code.
int Run();

} // namespace CommandLineSync
