// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Icons.h"

#include <QIcon>
#include <QString>

#include <optional>

// One of the named icons (Icons::Named), looked up when first asked for:
// looking one up reads and decodes image files, which the lists of a window
// made at start-up but opened later, if ever, need not pay for then.
class QSLazyIcon
{
public:
    explicit QSLazyIcon(QString strName) : m_strName(std::move(strName)) {}

    const QIcon &Icon() const
    {
        if (!m_objIcon)
            m_objIcon = Icons::Named(m_strName);
        return *m_objIcon;
    }

private:
    QString m_strName;
    mutable std::optional<QIcon> m_objIcon;
};
