// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/CountryCombo.h"

#include <QComboBox>
#include <QTest>

// Checks that filling a combo box from a country list appends after the rows already there, keeps
// the list's order and stores each numeric code under Qt::UserRole beside the visible text. The
// test builds its list and its widget locally, so no state outlives it.
class TestCountryCombo : public QObject
{
    Q_OBJECT

private slots:
    void appendsCountriesInOrder();
};

void TestCountryCombo::appendsCountriesInOrder()
{
    QSCountryList objList;
    objList.Add(QStringLiteral("Utopia"), 44, true);
    objList.Add(QStringLiteral("Utopia, North"), 1876, false);
    objList.Add(QStringLiteral("Test Country"), 99, false);

    QComboBox cboCountryCode;
    // The row added before the call would expose a fill that clears the box or writes from row 0.
    cboCountryCode.addItem(QStringLiteral("Already there"), 7);
    CountryCombo::FillCountryCombo(&cboCountryCode, objList);

    // One existing row plus three countries gives 4. QCOMPARE leaves the test on a mismatch, so
    // the loops below cannot index past the four expected entries.
    QCOMPARE(cboCountryCode.count(), 4);
    const QStringList lstTexts{"Already there", "Utopia (+44)", "Utopia, North (+1876)", "Test Country (+99)"};
    const QList<int> lstCodes{7, 44, 1876, 99};
    for (int i = 0; i < cboCountryCode.count(); ++i) {
        QCOMPARE(cboCountryCode.itemText(i), lstTexts.at(i));
        QCOMPARE(cboCountryCode.itemData(i, Qt::UserRole).toInt(), lstCodes.at(i));
    }
    // The list may be narrower than an entry; the tip shows all of it.
    for (int i = 1; i < cboCountryCode.count(); ++i)
        QCOMPARE(cboCountryCode.itemData(i, Qt::ToolTipRole).toString(), lstTexts.at(i));
}

QTEST_MAIN(TestCountryCombo)
#include "tst_countrycombo.moc"
