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

// Releases what Main holds; called once the event loop has ended.
void Shutdown();

} // namespace ApplicationModule
