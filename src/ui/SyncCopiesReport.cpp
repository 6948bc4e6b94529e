// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SyncCopiesReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Lists the names of contacts a sync kept as copies, in a window that stays open beside the
// others. SharedPhoneBookSync keeps one instance and adds to it after each sync that made copies.
// The list widget is the only store: Copies reads the names back from it and Clear empties it.
SyncCopiesReport::SyncCopiesReport(QWidget *objParent) : QDialog(objParent)
{
    setObjectName(QStringLiteral("SyncCopiesReport"));
    setWindowTitle(QStringLiteral("Shared Phone Book: Copies Kept"));
    // A modal window would also count as a reason to hold in SharedPhoneBookSync, keeping later
    // outcomes back while it was open.
    setModal(false);
    auto *objLayout = new QVBoxLayout(this);
    lblExplain = new QLabel(QStringLiteral("These contacts were changed both here and in the shared address book "
                                           "since the last sync. The shared version was kept, and your version is "
                                           "kept beside it as a contact of its own, so nothing is lost. Delete the "
                                           "copies you do not need."),
                            this);
    lblExplain->setObjectName(QStringLiteral("lblExplain"));
    lblExplain->setWordWrap(true);
    objLayout->addWidget(lblExplain);
    lstNames = new QListWidget(this);
    lstNames->setObjectName(QStringLiteral("lstNames"));
    lstNames->setAccessibleName(QStringLiteral("Copies kept"));
    objLayout->addWidget(lstNames, 1);
    auto *objButtons = new QHBoxLayout;
    auto *cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    objButtons->addStretch(1);
    objButtons->addWidget(cmdClose);
    objLayout->addLayout(objButtons);
    // Closing only hides the window, so its names are still there when it is shown again.
    connect(cmdClose, &QPushButton::clicked, this, &SyncCopiesReport::close);
    resize(440, 300);
}

SyncCopiesReport::~SyncCopiesReport() = default;

// Names are appended unchecked, so a contact copied in two syncs is listed twice; the scroll
// brings the newest into view.
void SyncCopiesReport::AddCopies(const QStringList &lstCopies)
{
    for (const QString &strName : lstCopies)
        lstNames->addItem(strName);
    lstNames->scrollToBottom();
}

QStringList SyncCopiesReport::Copies() const
{
    QStringList lstOut;
    for (int i = 0; i < lstNames->count(); ++i)
        lstOut.append(lstNames->item(i)->text());
    return lstOut;
}

void SyncCopiesReport::Clear()
{
    lstNames->clear();
}
