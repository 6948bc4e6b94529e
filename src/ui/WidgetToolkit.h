// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Toolkit.h"

// The toolkit backend of the running program: Qt message boxes, file
// dialogs, the wait cursor and the desktop's default handlers.
class WidgetToolkit final : public Toolkit::Backend
{
public:
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &objBox) override;
    bool ShowFileDialog(Toolkit::FileDialog &objDialog) override;
    void SetBusy(bool blnBusy) override;
    void DoEvents() override;
    bool OpenDocument(const QString &strTarget) override;
    double LogicalDpi() const override;

    // "desc|pattern|desc|pattern" as Qt name filters.
    static QStringList NameFilters(const QString &strFilter);
    // Launchers started by OpenDocument that have not ended yet.
    static int WatchedOpens();

private:
    bool m_blnBusy = false;
};
