#pragma once

// The program's start and end.
namespace ApplicationModule {

// Runs the start-up: refuses a second copy, brings the settings up to date
// and shows the main window. false when the program must end at once.
bool Main();

// Releases what Main holds; called once the event loop has ended.
void Shutdown();

} // namespace ApplicationModule
