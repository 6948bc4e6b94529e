#include "ui/CountryCombo.h"

#include <QComboBox>

namespace CountryCombo {

void FillCountryCombo(QComboBox *cboCountryCode, const QSCountryList &objCountries)
{
    for (const QSCountry &objCountry : objCountries.Countries())
        cboCountryCode->addItem(objCountry.CountryName + QStringLiteral(" (+") +
                                    QString::number(objCountry.CountryCode) + QLatin1Char(')'),
                                int(objCountry.CountryCode));
}

} // namespace CountryCombo
