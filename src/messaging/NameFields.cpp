// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/NameFields.h"

#include "messaging/QSMessage.h"

#include <algorithm>

namespace NameFields {
namespace {

// Letters with a stroke or bar have no decomposition, but an obvious base letter.
char16_t StrokeBase(char16_t c)
{
    switch (c) {
    case u'\u0141': return u'L';
    case u'\u0142': return u'l';
    case u'\u0110': return u'D';
    case u'\u0111': return u'd';
    case u'\u0126': return u'H';
    case u'\u0127': return u'h';
    case u'\u0131': return u'i';
    case u'\u0166': return u'T';
    case u'\u0167': return u't';
    case u'\u0180': return u'b';
    case u'\u01B6': return u'z';
    case u'\u01B5': return u'Z';
    default: return 0;
    }
}

void AppendAllowed(QString &strOut, QChar chr, int intDepth)
{
    if (chr == u'\r' || chr == u'\n' || chr == u'\t') {
        strOut += u' ';
        return;
    }
    if (QSMessage::IsAllowedChar(chr)) {
        strOut += chr;
        return;
    }
    if (const char16_t cBase = StrokeBase(chr.unicode())) {
        strOut += QChar(cBase);
        return;
    }
    if (intDepth > 3)
        return;
    // The base letters of the decomposition, without its accents; a
    // decomposed base that is itself not allowed is decomposed in turn.
    const QString strParts = chr.decomposition();
    for (QChar chrPart : strParts) {
        if (chrPart.isMark())
            continue;
        AppendAllowed(strOut, chrPart, intDepth + 1);
    }
}

bool IsLineBreak(QChar chr)
{
    return chr == u'\r' || chr == u'\n';
}

bool ClosesAPhrase(QChar chr)
{
    return chr == u' ' || IsLineBreak(chr) || chr == u',' || chr == u'.' || chr == u'!' || chr == u'?' || chr == u';' ||
           chr == u':';
}

// Which field strText holds at lngAt, and its length; 0 for none.
qsizetype FieldAt(QStringView strText, qsizetype lngAt, bool &blnFirstName)
{
    if (strText[lngAt] != u'<')
        return 0;
    const QStringView strRest = strText.sliced(lngAt);
    if (strRest.startsWith(Name, Qt::CaseInsensitive)) {
        blnFirstName = false;
        return Name.size();
    }
    if (strRest.startsWith(FirstName, Qt::CaseInsensitive)) {
        blnFirstName = true;
        return FirstName.size();
    }
    return 0;
}

} // namespace

bool HasFields(QStringView strText)
{
    return strText.contains(Name, Qt::CaseInsensitive) || strText.contains(FirstName, Qt::CaseInsensitive);
}

QString AllowedName(QStringView strName)
{
    // Most names pass as they are.
    const bool blnAsIs = !strName.isEmpty() && strName.front() != u' ' && strName.back() != u' ' &&
                         !strName.contains(u"  ") && std::all_of(strName.begin(), strName.end(), [](QChar chr) {
                             return QSMessage::IsAllowedChar(chr) && chr != u'\r' && chr != u'\n';
                         });
    if (blnAsIs)
        return strName.toString();
    QString strOut;
    strOut.reserve(strName.size());
    for (qsizetype i = 0; i < strName.size(); ++i) {
        const QChar chr = strName[i];
        // A character beyond U+FFFF has no base letter the filter allows.
        if (chr.isSurrogate())
            continue;
        AppendAllowed(strOut, chr, 0);
    }
    return strOut.simplified();
}

bool IsNumberName(QStringView strName)
{
    bool blnDigit = false;
    for (QChar chr : strName) {
        if (chr.isLetter())
            return false;
        blnDigit = blnDigit || chr.isDigit();
    }
    return blnDigit;
}

QString Fill(QStringView strText, const QString &strName)
{
    QString strFull;
    QString strFirst;
    if (!IsNumberName(strName)) {
        strFull = AllowedName(strName);
        strFirst = strFull.left(strFull.indexOf(u' '));
    }
    QString strOut;
    strOut.reserve(strText.size() + 2 * strFull.size());
    qsizetype i = 0;
    while (i < strText.size()) {
        bool blnFirstName = false;
        const qsizetype lngField = FieldAt(strText, i, blnFirstName);
        if (lngField == 0) {
            strOut += strText[i++];
            continue;
        }
        i += lngField;
        const QString &strValue = blnFirstName ? strFirst : strFull;
        if (!strValue.isEmpty()) {
            strOut += strValue;
            continue;
        }
        const bool blnLineStart = strOut.isEmpty() || IsLineBreak(strOut.back());
        if (blnLineStart) {
            // "<name>, your table is ready" reads "your table is ready".
            while (i < strText.size() && (strText[i] == u',' || strText[i] == u';' || strText[i] == u':'))
                ++i;
            while (i < strText.size() && strText[i] == u' ')
                ++i;
        } else if (strOut.back() == u' ' && (i == strText.size() || ClosesAPhrase(strText[i]))) {
            // "Dear <name>, " reads "Dear, "; "Hello <name> and" reads "Hello and".
            while (!strOut.isEmpty() && strOut.back() == u' ')
                strOut.chop(1);
        }
    }
    return strOut;
}

} // namespace NameFields
