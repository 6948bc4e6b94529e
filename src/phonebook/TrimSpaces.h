// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringView>

// The text without its leading and trailing spaces. Spaces only: a tab in a
// search text or an imported field is kept, as users type and files hold it.
inline QStringView TrimSpaces(QStringView strText)
{
    qsizetype lngStart = 0;
    qsizetype lngEnd = strText.size();
    while (lngStart < lngEnd && strText[lngStart] == u' ')
        ++lngStart;
    while (lngEnd > lngStart && strText[lngEnd - 1] == u' ')
        --lngEnd;
    return strText.sliced(lngStart, lngEnd - lngStart);
}
