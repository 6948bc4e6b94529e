// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <vector>

// What reading a contact file found, for the preview shown before any of it
// joins the phone book.
struct QSImportReport
{
    enum class Format { Guessed, Header, VCard };

    struct Skipped
    {
        qint64 lngLine = 0; // 1-based
        QString strText;    // the line, or the name of a vCard entry
        QString strReason;
    };

    Format enmFormat = Format::Guessed;
    qint64 lngContacts = 0;
    // Contacts that had more numbers than the one imported.
    qint64 lngOtherNumbers = 0;
    std::vector<Skipped> colSkipped;

    static QString NoMobileReason() { return QStringLiteral("no mobile number"); }
    static QString UnknownCountryReason() { return QStringLiteral("country code not in the table"); }
    static QString RefusedNumberReason() { return QStringLiteral("number not accepted"); }
};
