// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;

// The short report of the contacts a sync kept as "<name> (my copy)": the
// contact changed here and in the shared address book since the last sync,
// the shared version was taken, and this desk's version kept beside it. Not
// modal: it waits beside the windows until the user has read it.
class SyncCopiesReport : public QDialog
{
    Q_OBJECT

public:
    explicit SyncCopiesReport(QWidget *objParent = nullptr);
    ~SyncCopiesReport() override;

    // Adds the copies of one sync to the list (those still listed stay).
    void AddCopies(const QStringList &lstCopies);
    QStringList Copies() const;
    void Clear();

private:
    QLabel *lblExplain = nullptr;
    QListWidget *lstNames = nullptr;
};
