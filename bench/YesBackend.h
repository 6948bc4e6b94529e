// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Toolkit.h"

#include <QCoreApplication>

// Answers every question Yes and every other box OK, so commands run unattended.
class YesBackend final : public Toolkit::Backend
{
public:
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &objBox) override
    {
        ++m_lngBoxes;
        return objBox.MsgButtons == Toolkit::Buttons::YesNo ? Toolkit::Answer::Yes : Toolkit::Answer::OK;
    }
    bool ShowFileDialog(Toolkit::FileDialog &) override { return false; }
    void SetBusy(bool) override {}
    void DoEvents() override { QCoreApplication::processEvents(); }
    bool OpenDocument(const QString &) override { return false; }
    double LogicalDpi() const override { return 96.0; }
    int m_lngBoxes = 0;
};
