// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "numbers/QSCountryList.h"

class QComboBox;

// The country list shown in a combo box.
namespace CountryCombo {

// Appends one item per country in list order, text "Name (+code)" and the
// code as the item's data (Qt::UserRole) and the text as its tool tip; the
// box is not cleared first.
void FillCountryCombo(QComboBox *cboCountryCode, const QSCountryList &objCountries = gCountries);

} // namespace CountryCombo
