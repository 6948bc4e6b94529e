// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// The modal dialog that takes the names and mobile numbers of contacts to
// delete, one per line. The object lives for the program run and OK and
// Cancel only hide it, so it offers the lines typed last time, all selected,
// so that typing replaces them.
//
// Enter in the box starts a new line, since several lines are the point;
// Ctrl+Enter confirms.
class DeleteMany : public QDialog
{
    Q_OBJECT

public:
    explicit DeleteMany(QWidget *objParent = nullptr);
    ~DeleteMany() override;

    bool Canceled() const { return m_blnCanceled; }
    // The box's whole text, every line ended by CR LF as the lines are split
    // at CR LF pairs.
    QString ExclusionList() const;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *objEvent) override;
    bool eventFilter(QObject *objWatched, QEvent *objEvent) override;

private:
    bool m_blnCanceled = true;

    QPlainTextEdit *txtExclude = nullptr;
};
