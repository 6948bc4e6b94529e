// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <algorithm>

// What the name setters of contacts and groups store. A name is one line in
// every list, and the phone book reader ends a line at a CR or an LF, so a
// name holding one would not read back as it was saved.
namespace NameText {

// Each CR, LF or CR LF pair as one space.
inline QString OneLine(const QString &strName)
{
    // One look at each character, as every name read from a file is asked.
    const auto fnBreak = [](QChar chrText) { return chrText == u'\r' || chrText == u'\n'; };
    if (std::none_of(strName.cbegin(), strName.cend(), fnBreak))
        return strName;
    QString strOut;
    strOut.reserve(strName.size());
    const qsizetype lngLength = strName.size();
    for (qsizetype i = 0; i < lngLength; ++i) {
        const QChar chrText = strName.at(i);
        if (chrText == u'\r' || chrText == u'\n') {
            if (chrText == u'\r' && i + 1 < lngLength && strName.at(i + 1) == u'\n')
                ++i;
            strOut += u' ';
        } else {
            strOut += chrText;
        }
    }
    return strOut;
}

// The first lngMax characters, never half a surrogate pair: no file could
// store one.
inline QString Cut(const QString &strName, qsizetype lngMax)
{
    if (strName.size() <= lngMax)
        return strName;
    const bool blnSplitsPair = strName.at(lngMax - 1).isHighSurrogate();
    return strName.first(blnSplitsPair ? lngMax - 1 : lngMax);
}

} // namespace NameText
