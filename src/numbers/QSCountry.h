// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// One destination country of the country table.
struct QSCountry
{
    QString CountryName;
    qint16 CountryCode = 0; // international dialling code without "+", e.g. 44
    bool Guaranteed = false;
};
