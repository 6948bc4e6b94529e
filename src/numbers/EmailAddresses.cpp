// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "numbers/EmailAddresses.h"

namespace EmailAddresses {
namespace {

bool IsAllowed(char16_t chrText)
{
    return (chrText >= u'a' && chrText <= u'z') || (chrText >= u'0' && chrText <= u'9') || chrText == u'@' ||
           chrText == u'_' || chrText == u'-' || chrText == u'\'' || chrText == u'.';
}

} // namespace

bool IsValidEmailAddress(const QString &strEmail)
{
    if (strEmail.size() < 3)
        return false;
    qsizetype lngAt = -1;
    qsizetype lngLastDot = -1;
    for (qsizetype i = 0; i < strEmail.size(); ++i) {
        char16_t chrText = strEmail.at(i).unicode();
        // Only A to Z fold to lower case: full Unicode folding would let
        // look-alikes such as the Kelvin sign pass as plain letters.
        if (chrText >= u'A' && chrText <= u'Z')
            chrText = char16_t(chrText - u'A' + u'a');
        if (!IsAllowed(chrText))
            return false;
        if (chrText == u'@') {
            if (lngAt >= 0)
                return false;
            lngAt = i;
        } else if (chrText == u'.') {
            lngLastDot = i;
        }
    }
    // At least one character between the "@" and the last dot, and the
    // address does not end in that dot; nothing is needed before the "@".
    return lngAt >= 0 && lngLastDot > lngAt + 1 && lngLastDot < strEmail.size() - 1;
}

} // namespace EmailAddresses
