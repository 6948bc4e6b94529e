// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/CountryCombo.h"

#include <QComboBox>

namespace CountryCombo {

void FillCountryCombo(QComboBox *cboCountryCode, const QSCountryList &objCountries)
{
    for (const QSCountry &objCountry : objCountries.Countries()) {
        const QString strText =
            objCountry.CountryName + QStringLiteral(" (+") + QString::number(objCountry.CountryCode) + QLatin1Char(')');
        cboCountryCode->addItem(strText, int(objCountry.CountryCode));
        // The list may be narrower than its longest entries.
        cboCountryCode->setItemData(cboCountryCode->count() - 1, strText, Qt::ToolTipRole);
    }
}

} // namespace CountryCombo
