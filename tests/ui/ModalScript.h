// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Runs fnAct on the modal dialog the next call opens, once it is shown; the
// dialog must be closed by fnAct. Reports whether a dialog came.
class ModalScript : public QObject
{
public:
    explicit ModalScript(std::function<void(QDialog *)> fnAct) : m_fnAct(std::move(fnAct))
    {
        QTimer::singleShot(0, this, &ModalScript::Poll);
    }
    bool m_blnShown = false;
    QString m_strTitle;

private:
    void Poll()
    {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) {
            if (++m_lngTries < 200)
                QTimer::singleShot(5, this, &ModalScript::Poll);
            return;
        }
        m_blnShown = true;
        m_strTitle = dlg->windowTitle();
        m_fnAct(dlg);
        // A script that left it open would hang the test.
        if (dlg->isVisible())
            dlg->reject();
    }

    std::function<void(QDialog *)> m_fnAct;
    int m_lngTries = 0;
};
