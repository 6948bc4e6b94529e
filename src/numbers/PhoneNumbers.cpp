// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "numbers/PhoneNumbers.h"

#include "numbers/QSCountryList.h"

#include <algorithm>

namespace PhoneNumbers {
namespace {

constexpr bool IsDigit(QChar chrText)
{
    return chrText.unicode() >= u'0' && chrText.unicode() <= u'9';
}

bool AllDigits(QStringView strText)
{
    for (QChar chrText : strText) {
        if (!IsDigit(chrText))
            return false;
    }
    return true;
}

constexpr bool IsSeparator(char16_t chrText)
{
    // Digits, the common case, are told apart by one comparison.
    return chrText < u'0' ? (chrText == u'-' || chrText == u' ' || chrText == u'.')
                          : (chrText == u'[' || chrText == u']');
}

} // namespace

QString CleanMobile(const QString &strMobile)
{
    const qsizetype lngLength = strMobile.size();
    qsizetype i = 0;
    // Most stored numbers are already clean: hand them back without a copy.
    while (i < lngLength) {
        const char16_t chrText = strMobile.at(i).unicode();
        if (IsSeparator(chrText) || chrText == u'(' || chrText == u')')
            break;
        ++i;
    }
    if (i == lngLength && !strMobile.startsWith(QLatin1String("00")))
        return strMobile;
    QString strResult(lngLength, Qt::Uninitialized);
    strResult.truncate(CleanMobileInto(strMobile, reinterpret_cast<char16_t *>(strResult.data())));
    return strResult;
}

qsizetype CleanMobileInto(QStringView strMobile, char16_t *pOut)
{
    qsizetype lngOut = 0;
    bool blnBrackets = false;
    for (QChar chrText : strMobile) {
        const char16_t chrCode = chrText.unicode();
        if (!IsSeparator(chrCode))
            pOut[lngOut++] = chrCode;
        blnBrackets = blnBrackets || chrCode == u'(' || chrCode == u')';
    }
    if (blnBrackets) {
        // "(0)" is taken as a whole before the single brackets, and only after
        // the separators, so "( 0 )" is too. After a dialling code ("+44 (0)",
        // "0044 (0)", "44 (0)") it is the trunk zero one leaves out when
        // dialling from abroad, and goes; at the start of a number nothing
        // comes before it, so it is the trunk zero itself and stays a "0": the
        // number is national, not one beginning with a dialling code. One
        // left-to-right pass, in place.
        qsizetype lngKept = 0;
        for (qsizetype j = 0; j < lngOut;) {
            const char16_t chrText = pOut[j];
            if (chrText == u'(' && j + 2 < lngOut && pOut[j + 1] == u'0' && pOut[j + 2] == u')') {
                if (lngKept == 0)
                    pOut[lngKept++] = u'0';
                j += 3;
            } else if (chrText == u'(' || chrText == u')') {
                ++j;
            } else {
                pOut[lngKept++] = pOut[j++];
            }
        }
        lngOut = lngKept;
    }
    if (lngOut >= 2 && pOut[0] == u'0' && pOut[1] == u'0') {
        pOut[0] = u'+';
        std::copy(pOut + 2, pOut + lngOut, pOut + 1);
        --lngOut;
    }
    return lngOut;
}

bool IsInternationalMobile(const QString &strMobile)
{
    return strMobile.size() >= 2 && strMobile.at(0) == u'+' && strMobile.at(1) != u'0' &&
           AllDigits(QStringView(strMobile).sliced(1));
}

bool IsMobileNumber(const QString &strMobile)
{
    QStringView strRest(strMobile);
    if (strRest.startsWith(u'+'))
        strRest = strRest.sliced(1);
    return strRest.size() >= 4 && AllDigits(strRest);
}

bool IsShortNumber(const QString &strText)
{
    return strText.size() < 4 && IsAllDigits(strText);
}

bool IsLocalNumber(QStringView strMobile)
{
    return IsAllDigits(strMobile) && strMobile.at(0) != u'0';
}

bool IsAllDigits(QStringView strText)
{
    return !strText.isEmpty() && AllDigits(strText);
}

QString StripLeadingZero(const QString &strMobile)
{
    return strMobile.startsWith(u'0') ? strMobile.sliced(1) : strMobile;
}

QString StripPlus(const QString &strMobile)
{
    return strMobile.startsWith(u'+') ? strMobile.sliced(1) : strMobile;
}

QStringView CountryCodeText(qint16 intCountryCode, std::array<char16_t, 6> &arrBuffer)
{
    qint32 lngValue = intCountryCode < 0 ? -qint32(intCountryCode) : intCountryCode;
    std::size_t lngStart = arrBuffer.size();
    do {
        arrBuffer[--lngStart] = char16_t(u'0' + lngValue % 10);
        lngValue /= 10;
    } while (lngValue > 0);
    if (intCountryCode < 0)
        arrBuffer[--lngStart] = u'-';
    return QStringView(arrBuffer.data() + lngStart, qsizetype(arrBuffer.size() - lngStart));
}

QString MakeInternationalMobile(qint16 intCountryCode, const QString &strLocalMobile)
{
    std::array<char16_t, 6> arrCode;
    const QStringView strCode = CountryCodeText(intCountryCode, arrCode);
    QString strResult;
    strResult.reserve(1 + strCode.size() + strLocalMobile.size());
    strResult.append(QLatin1Char('+')).append(strCode).append(strLocalMobile);
    return strResult;
}

bool FindCountryCode(const QString &strMobile, qint16 &intCountryCode, QString &strLocalMobile)
{
    // The countries whose "+code" prefixes the number are exactly those whose
    // code's decimal text is a prefix of the rest, at most 6 characters
    // ("-32768"). Looking those few prefixes up finds the same countries as
    // walking the whole list, and the one latest in the list wins.
    if (!strMobile.startsWith(u'+'))
        return false;
    const QStringView strRest = QStringView(strMobile).sliced(1);
    const bool blnNegative = strRest.startsWith(u'-');
    const qsizetype lngFirstDigit = blnNegative ? 1 : 0;

    qsizetype lngBest = -1;
    qsizetype lngBestLength = 0;
    qint32 lngValue = 0;
    for (qsizetype i = lngFirstDigit; i < strRest.size() && i < lngFirstDigit + 5; ++i) {
        if (!IsDigit(strRest.at(i)))
            break;
        lngValue = lngValue * 10 + (strRest.at(i).unicode() - u'0');
        if (blnNegative && lngValue == 0)
            break; // no code is written "-0"
        const qint32 lngCode = blnNegative ? -lngValue : lngValue;
        if (lngCode < -32768 || lngCode > 32767)
            break;
        const qsizetype lngIndex = gCountries.IndexOf(static_cast<qint16>(lngCode));
        if (lngIndex > lngBest) {
            lngBest = lngIndex;
            lngBestLength = i + 1;
        }
        // A decimal code never starts with "0" unless it is 0 itself.
        if (lngValue == 0)
            break;
    }
    if (lngBest < 0)
        return false;
    const qint16 intFound = gCountries.Countries().at(lngBest).CountryCode;
    if (intFound == 0)
        return false;
    intCountryCode = intFound;
    strLocalMobile = strMobile.sliced(1 + lngBestLength);
    return true;
}

} // namespace PhoneNumbers
