// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The start-up yardstick with the main window's widgets: a menu bar of three
// menus, an editable combo box, a text box, two buttons and a status label,
// laid out plainly, with nothing read or set up behind them. It ends once
// the window has been painted when QS_EXIT_AFTER_FIRST_SHOW is set, exactly
// as quillsend does.

#include "app/QSFirstShowMarker.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow frmWindow;
    frmWindow.setWindowTitle(QStringLiteral("Bare compose"));
    QMenu *mnuFile = frmWindow.menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->addAction(QStringLiteral("&Send"));
    mnuFile->addAction(QStringLiteral("E&xit"));
    QMenu *mnuTools = frmWindow.menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->addAction(QStringLiteral("&Phone Book..."));
    mnuTools->addAction(QStringLiteral("&Account Details..."));
    mnuTools->addAction(QStringLiteral("&History..."));
    QMenu *mnuHelp = frmWindow.menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->addAction(QStringLiteral("&Online Help"));
    mnuHelp->addAction(QStringLiteral("&About..."));

    auto *picClient = new QWidget(&frmWindow);
    auto *objLayout = new QGridLayout(picClient);
    auto *cboTo = new QComboBox(picClient);
    cboTo->setEditable(true);
    objLayout->addWidget(new QLabel(QStringLiteral("To:"), picClient), 0, 0);
    objLayout->addWidget(cboTo, 0, 1);
    objLayout->addWidget(new QPushButton(QStringLiteral("&Phone Book..."), picClient), 0, 2);
    objLayout->addWidget(new QPlainTextEdit(picClient), 1, 0, 1, 3);
    objLayout->addWidget(new QLabel(QStringLiteral("Ready"), picClient), 2, 0, 1, 2);
    objLayout->addWidget(new QPushButton(QStringLiteral("Send"), picClient), 2, 2);
    frmWindow.setCentralWidget(picClient);
    frmWindow.resize(480, 320);

    QSFirstShowMarker::WatchIfAsked(&frmWindow);
    frmWindow.show();
    return QApplication::exec();
}
