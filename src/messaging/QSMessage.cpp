// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSMessage.h"

namespace {

// Its two characters come out of PartSize, so a cut part carries 158 characters of the remainder.
const QString kMarker = QStringLiteral("..");

// Exact code points: no case folding, no normalisation.
constexpr char16_t kFurtherAllowed[] = u"\u00E4\u00F6\u00FC\u00C4\u00D6\u00DC\u00E0\u00F9\u00F2\u00EC\u00E8\u00E9"
                                       u"\u00A7\u00E7\u00D1\u00F1 \n"
                                       u"\u00A3$@/?!\"#%&'()*+,-\r"
                                       u":;<=>.\u00E6\u00C6\u00A5\u00D8\u00F8\u00C5\u00E5\u00DF\u00C9\u00A4\u00BF";

} // namespace

bool QSMessage::IsAllowedChar(QChar chr)
{
    const char16_t c = chr.unicode();
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    for (char16_t allowed : kFurtherAllowed) {
        // The array ends in a terminating null, which the loop also visits; without the first test
        // U+0000 would count as allowed.
        if (allowed != 0 && allowed == c)
            return true;
    }
    return false;
}

QString QSMessage::RemoveInvalidChars(const QString &strText, QString &strInvalidChars)
{
    strInvalidChars.clear();
    QString strResult;
    strResult.reserve(strText.size());
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const QChar chr = strText[i];
        if (IsAllowedChar(chr)) {
            strResult.append(chr);
            continue;
        }
        // A character beyond U+FFFF is two halves; naming one half alone would show garbage.
        const qsizetype lngLength =
            chr.isHighSurrogate() && i + 1 < strText.size() && strText[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView strChar = QStringView(strText).mid(i, lngLength);
        if (!strInvalidChars.contains(strChar))
            strInvalidChars.append(strChar);
        // The loop's own ++i steps over one unit; this adds one more for a surrogate pair and
        // nothing for a single character.
        i += lngLength - 1;
    }
    return strResult;
}

void QSMessage::SetText(const QString &strText)
{
    QString strIgnored;
    m_strText = RemoveInvalidChars(strText, strIgnored);
}

QStringList QSMessage::MessageParts() const
{
    QStringList aParts;
    QString strRemainder = m_strText;
    // Tested at the end, so an empty text still passes through once and yields its one part.
    do {
        // Exactly 160 still fits whole: 472 characters leave 316 after the first cut and 160 after
        // the second, which makes three parts.
        if (strRemainder.size() <= PartSize) {
            aParts.append(strRemainder);
            strRemainder.clear();
        } else {
            // With 400 characters the first part takes 158 and leaves ".." + 242 = 244. The second
            // takes 158 of those, 156 of them new, and leaves ".." + 86 = 88, the last part. The
            // remainder shrinks by 156 each time, so the loop ends.
            aParts.append(strRemainder.left(PartSize - kMarker.size()) + kMarker);
            strRemainder = kMarker + strRemainder.mid(PartSize - kMarker.size());
        }
    } while (!strRemainder.isEmpty());
    return aParts;
}
