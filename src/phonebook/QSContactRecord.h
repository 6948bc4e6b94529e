// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// One contact as a contact file gives it, before it becomes a QSContact: the
// mobile as written, the dialling code of a country column (0 for none) and
// the names of its groups.
struct QSContactRecord
{
    QString strName;
    QString strMobile;
    qint16 intCountryCode = 0;
    QStringList colGroups;
    // Where it starts in the file, 1-based, for the report of a refused number.
    qint64 lngLine = 0;
    // The text the report shows for it should it be refused.
    QString strText;
    // More numbers than the one taken.
    bool blnOtherNumbers = false;
};
