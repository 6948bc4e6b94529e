// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

#include <array>

// The rules that clean, classify and internationalise mobile numbers. Digits
// are the ten ASCII characters "0" to "9" only. Called for every contact of
// large phone books, so they avoid needless copies.
namespace PhoneNumbers {

// Removes "-", " ", ".", "[", "]", "(0)", "(" and ")" (in that order) and
// turns a leading "00" into "+". A "(0)" that begins the number is its trunk
// zero and leaves its "0": "(0)7700 900321" is "07700900321".
QString CleanMobile(const QString &strMobile);
// The same into pOut, which has room for strMobile.size() characters; returns
// the length of the clean number.
qsizetype CleanMobileInto(QStringView strMobile, char16_t *pOut);
// "+" and digits only, the first digit not "0".
bool IsInternationalMobile(const QString &strMobile);
// At least 4 digits after one optional leading "+".
bool IsMobileNumber(const QString &strMobile);
// 1 to 3 digits: a dialling code.
bool IsShortNumber(const QString &strText);
// Digits only, not beginning with "0".
bool IsLocalNumber(QStringView strMobile);
// Not empty and digits only.
bool IsAllDigits(QStringView strText);
QString StripLeadingZero(const QString &strMobile);
QString StripPlus(const QString &strMobile);
// The decimal text of a code ("-" only when negative), written into the
// caller's buffer: a save and a search need it for every contact.
QStringView CountryCodeText(qint16 intCountryCode, std::array<char16_t, 6> &arrBuffer);
// "+" + code + number, unchecked.
QString MakeInternationalMobile(qint16 intCountryCode, const QString &strLocalMobile);
// true when strMobile begins with "+" and the dialling code of a country in
// gCountries (the last such country in list order wins, and code 0 never
// does); only then are the out-arguments set.
bool FindCountryCode(const QString &strMobile, qint16 &intCountryCode, QString &strLocalMobile);

} // namespace PhoneNumbers
