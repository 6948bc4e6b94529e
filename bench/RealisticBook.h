// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A phone book file as users' files look: 20 groups, 1 to 5 memberships a
// contact besides Everyone, names with accented letters saved as
// Windows-1252 (so the file is not UTF-8 and each line's encoding is
// decided on its own), about 60 bytes a line, mostly British numbers with
// some French, German and Irish ones. The same count always gives the same
// bytes, so runs and programs compare.

#include "numbers/QSCountryList.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cstdio>

namespace RealisticBook {

constexpr int kGroups = 20;

inline const std::array<const char *, kGroups> &GroupNames()
{
    static const std::array<const char *, kGroups> arrNames = {
        "Friends", "Family",    "Work",   "Football", "Choir",     "Neighbours", "School",
        "Gym",     "Book club", "Church", "Clients",  "Suppliers", "Drivers",    "Volunteers",
        "Tennis",  "Parents",   "Staff",  "Board",    "Café",      "Ski trip"};
    return arrNames;
}

// Windows-1252 bytes: é is 0xE9, ö 0xF6, ü 0xFC, ç 0xE7, ñ 0xF1.
inline const char *FirstName(quint32 lngPick)
{
    static const char *const arrFirst[] = {"James",    "Mary",     "Ren\xE9",   "Chlo\xE9",    "Robert",
                                           "Jennifer", "Bj\xF6rn", "Linda",     "Fran\xE7ois", "Elizabeth",
                                           "David",    "Barbara",  "J\xFCrgen", "Susan",       "Joseph",
                                           "Jessica",  "Thomas",   "Sarah",     "Nu\xF1o",     "Karen"};
    return arrFirst[lngPick % 20];
}

inline const char *LastName(quint32 lngPick)
{
    static const char *const arrLast[] = {"Smith",
                                          "Johnson",
                                          "Williams",
                                          "Brown",
                                          "Jones",
                                          "Garc\xED"
                                          "a",
                                          "Miller",
                                          "Davis",
                                          "M\xFCller",
                                          "Martinez",
                                          "Dubois",
                                          "Lopez",
                                          "Gonzalez",
                                          "Wilson",
                                          "Anderson",
                                          "Thomas",
                                          "Taylor",
                                          "Moore",
                                          "Jackson",
                                          "O'Brien"};
    return arrLast[lngPick % 20];
}

// The file's bytes for lngContacts contacts.
inline QByteArray FileBytes(int lngContacts)
{
    QByteArray bytOut;
    bytOut.reserve(static_cast<qsizetype>(lngContacts) * 64);
    quint32 lngSeed = 20261218u;
    const auto fnNext = [&lngSeed] {
        lngSeed = lngSeed * 1664525u + 1013904223u;
        return lngSeed >> 8;
    };
    char arrLine[256];
    for (int i = 0; i < lngContacts; ++i) {
        const quint32 lngKind = fnNext() % 20;
        const char *strCode = "44";
        char arrMobile[32];
        if (lngKind == 0) {
            strCode = "33";
            std::snprintf(arrMobile, sizeof arrMobile, "06 %02u %02u %02u %02u", fnNext() % 100, fnNext() % 100,
                          fnNext() % 100, fnNext() % 100);
        } else if (lngKind == 1) {
            strCode = "49";
            std::snprintf(arrMobile, sizeof arrMobile, "0151 %08u", fnNext() % 100000000u);
        } else if (lngKind == 2) {
            strCode = "353";
            std::snprintf(arrMobile, sizeof arrMobile, "087 %07u", fnNext() % 10000000u);
        } else {
            // Half typed with a space, half without: both are common.
            std::snprintf(arrMobile, sizeof arrMobile, lngKind % 2 ? "07700 %06u" : "07700%06u", fnNext() % 1000000u);
        }
        // 1 to 5 distinct groups, in the order the contact joined them.
        std::array<int, 5> arrChosen{};
        const int lngCount = 1 + static_cast<int>(fnNext() % 5);
        for (int k = 0; k < lngCount;) {
            const int lngGroup = static_cast<int>(fnNext() % kGroups);
            bool blnSeen = false;
            for (int m = 0; m < k; ++m)
                blnSeen = blnSeen || arrChosen[m] == lngGroup;
            if (!blnSeen)
                arrChosen[k++] = lngGroup;
        }
        QByteArray bytGroups;
        for (int k = 0; k < lngCount; ++k) {
            if (k)
                bytGroups += ';';
            // "Café" as Windows-1252 too.
            bytGroups += QByteArray(GroupNames()[arrChosen[k]]).replace("\xC3\xA9", "\xE9");
        }
        const int lngLength =
            std::snprintf(arrLine, sizeof arrLine, "\"%s %s\",%s,\"%s\",\"%s\"\r\n", FirstName(fnNext()),
                          LastName(fnNext()), strCode, arrMobile, bytGroups.constData());
        bytOut.append(arrLine, lngLength);
    }
    return bytOut;
}

// Loads the country table at strPath (the project's own has every code the
// book uses); false, saying which, when one is missing.
inline bool LoadCountries(const QString &strPath)
{
    gCountries.LoadCountries(strPath);
    for (const qint16 intCode : {44, 33, 49, 353}) {
        if (!gCountries.CountryExists(intCode)) {
            std::printf("WRONG: the country table has no code %d\n", intCode);
            return false;
        }
    }
    return true;
}

// Writes the file; false when it could not be written whole.
inline bool WriteFile(const QString &strPath, int lngContacts)
{
    const QByteArray bytText = FileBytes(lngContacts);
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(bytText) == bytText.size() && objFile.flush();
}

} // namespace RealisticBook
