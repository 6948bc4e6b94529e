// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "numbers/QSCountry.h"

#include <QHash>
#include <QList>
#include <QString>

// The destination countries, in the order they were added and keyed by their
// dialling code, so no two countries share a code. Filled once at start-up
// from countries.csv and only read afterwards.
class QSCountryList
{
public:
    // In insertion order: the number rules rely on it (the last matching
    // country wins).
    const QList<QSCountry> &Countries() const { return m_countries; }
    qsizetype Count() const { return m_countries.size(); }

    bool CountryExists(qint16 intCountryCode) const { return m_index.contains(intCountryCode); }
    // Raises QSError 5 (invalid argument) when no country has the code.
    const QSCountry &Lookup(qint16 intCountryCode) const;
    // The position in Countries(), or -1.
    qsizetype IndexOf(qint16 intCountryCode) const { return m_index.value(intCountryCode, -1); }

    // false, and nothing added, when the code is already in the list.
    bool Add(const QSCountry &objCountry);
    bool Add(const QString &strCountryName, qint16 intCountryCode, bool blnGuaranteed);
    void Clear();

    // Reads countries.csv from the program's folder (or, installed, from its
    // data folder) and tells the user about every problem itself.
    void LoadCountries();
    // The same from a given file, with the command line taken from the
    // program's own arguments or given.
    void LoadCountries(const QString &strPath);
    void LoadCountries(const QString &strPath, const QString &strCommandLine);

    // Where LoadCountries() looks for the table.
    static QString DefaultCountriesFile();

private:
    QList<QSCountry> m_countries;
    QHash<qint16, qsizetype> m_index;
};

// The application-wide country list.
extern QSCountryList gCountries;
