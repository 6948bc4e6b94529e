#pragma once

#include <QString>

// One destination country of the country table.
struct QSCountry
{
    QString CountryName;
    qint16 CountryCode = 0; // international dialling code without "+", e.g. 44
    bool Guaranteed = false;
};
