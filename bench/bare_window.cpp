// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick of bench_startup: the least a Qt program does to put a window
// on the screen. It ends once the window has been painted when
// QS_EXIT_AFTER_FIRST_SHOW is set, exactly as quillsend does.

#include "app/QSFirstShowMarker.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget frmWindow;
    frmWindow.setWindowTitle(QStringLiteral("Bare window"));
    QSFirstShowMarker::WatchIfAsked(&frmWindow);
    frmWindow.show();
    return QApplication::exec();
}
