// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Toolkit.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <optional>

// A toolkit backend for tests. It records every box and dialog exactly as the
// user would see it and gives the answers queued by the test, one per call.
// A box or dialog without a queued answer fails the test, and so do answers
// left unused when the object goes away.
class ScriptedToolkit final : public Toolkit::Backend
{
public:
    ScriptedToolkit();
    ~ScriptedToolkit() override;

    // Queue the answer to the next message box.
    ScriptedToolkit &Answer(Toolkit::Answer enmAnswer);
    // Queue the answer to the next file dialog: a chosen path, or a cancel.
    ScriptedToolkit &ChooseFile(const QString &strPath);
    ScriptedToolkit &CancelFile();
    // Whether documents open, as on a desktop with a browser (the default),
    // or fail, as where no browser or launcher is set up.
    void SetOpensDocuments(bool blnOpens) { m_blnOpens = blnOpens; }

    const QList<Toolkit::MessageBox> &Boxes() const { return m_boxes; }
    const QList<Toolkit::FileDialog> &Dialogs() const { return m_dialogs; }
    const QStringList &OpenedDocuments() const { return m_opened; }
    bool Busy() const { return m_blnBusy; }
    int BusyCount() const { return m_lngBusyOn; }
    // Forget what was recorded (queued answers stay).
    void Clear();
    // Fails the test when queued answers were not used; returns true when all were.
    bool VerifyAllUsed();

    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &objBox) override;
    bool ShowFileDialog(Toolkit::FileDialog &objDialog) override;
    void SetBusy(bool blnBusy) override;
    void DoEvents() override;
    bool OpenDocument(const QString &strTarget) override;
    double LogicalDpi() const override { return m_dblDpi; }
    void SetLogicalDpi(double dblDpi) { m_dblDpi = dblDpi; }

private:
    Toolkit::Backend *m_objPrevious = nullptr;
    QQueue<Toolkit::Answer> m_answers;
    QQueue<std::optional<QString>> m_files;
    QList<Toolkit::MessageBox> m_boxes;
    QList<Toolkit::FileDialog> m_dialogs;
    QStringList m_opened;
    bool m_blnBusy = false;
    bool m_blnOpens = true;
    int m_lngBusyOn = 0;
    double m_dblDpi = 96.0;
};

// "Caption | icon | buttons | text" of a box, for readable failure output.
QString Describe(const Toolkit::MessageBox &objBox);
