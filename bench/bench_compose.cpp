// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times the Compose window with 100,000 contacts and 500 groups, under the
// offscreen platform: activating the window (which rebuilds the recipient
// list) and each keystroke of recipient completion. Run by hand; it prints
// its figures.

#include "BenchSupport.h"
#include "core/Toolkit.h"
#include "numbers/QSCountryList.h"
#include "ui/Compose.h"
#include "ui/PhoneBook.h"
#include "ui/QSRecipientsModel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kContacts = 100000;
constexpr int kGroups = 500;
// Odd on purpose: in 21 sorted times the middle one, index 10, is a true median.
constexpr int kRuns = 21;

// Makes the groups first, so that each contact can join one as it is created. The raw group
// pointers are used after the handles returned by CreateGroup are gone, so they rely on the book
// holding its groups.
void Fill(QSPhoneBook &objBook)
{
    static const char *const arrFirst[] = {
        "James", "Mary",    "John",    "Patricia", "Robert", "Jennifer", "Michael", "Linda", "William", "Elizabeth",
        "David", "Barbara", "Richard", "Susan",    "Joseph", "Jessica",  "Thomas",  "Sarah", "Charles", "Karen"};
    static const char *const arrLast[] = {
        "Smith",     "Johnson", "Williams", "Brown",  "Jones",    "Garcia", "Miller", "Davis", "Rodriguez", "Martinez",
        "Hernandez", "Lopez",   "Gonzalez", "Wilson", "Anderson", "Thomas", "Taylor", "Moore", "Jackson",   "Martin"};
    std::vector<QSGroup *> colGroups;
    for (int i = 0; i < kGroups; ++i)
        colGroups.push_back(objBook.Groups().CreateGroup(QStringLiteral("Group %1").arg(i)).data());
    quint32 lngSeed = 12345;
    for (int i = 0; i < kContacts; ++i) {
        // The fixed seed gives the same book on each run, so figures can be compared. Unsigned
        // arithmetic wraps at 32 bits. The names are picked from higher bits because the low bits
        // of such a generator repeat after a few steps.
        lngSeed = lngSeed * 1103515245u + 12345u;
        const QSContactPtr objContact = QSContact::Create();
        // Mixed case, so the order must fold it.
        const QString strFirst = QLatin1String(arrFirst[(lngSeed >> 8) % 20]);
        // The two-string arg() fills %1 and %2 at once and leaves %3 for the index, which keeps
        // every name unique. For i = 0 the seed becomes 3554416254, which picks Charles and
        // Taylor, and the name is "charles Taylor 0".
        objContact->SetName(
            QStringLiteral("%1 %2 %3")
                .arg(i % 3 == 0 ? strFirst.toLower() : strFirst, QLatin1String(arrLast[(lngSeed >> 16) % 20]))
                .arg(i));
        // Pads the remainder to nine digits, so each number has eleven: the first seed gives
        // 07554416254.
        objContact->SetUserMobile(QStringLiteral("07%1").arg(lngSeed % 1000000000u, 9, 10, QLatin1Char('0')));
        objBook.AllContacts().Add(*objContact);
        // Deals the contacts out in turn, 200 to a group: 0, 500, 1000 and so on go to Group 0.
        colGroups[std::size_t(i % kGroups)]->Add(*objContact);
    }
}

// Takes the times by value, so sorting leaves the caller's list as it was. The list must not be
// empty, since front(), back() and the middle element are read unchecked.
void Report(const char *strWhat, std::vector<double> colMs)
{
    std::sort(colMs.begin(), colMs.end());
    std::printf("%-44s median %8.3f ms   min %8.3f ms   max %8.3f ms   (%zu runs)\n", strWhat, colMs[colMs.size() / 2],
                colMs.front(), colMs.back(), colMs.size());
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform and the home folders must be set before QApplication is built, which picks its
    // platform plugin at that point.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir objHome;
    qputenv("HOME", objHome.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", objHome.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", objHome.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);

    QElapsedTimer objTimer;
    objTimer.start();
    Fill(PhoneBook::Instance().ReadOnlyPhoneBook());
    std::printf("phone book of %d contacts and %d groups made in %.1f ms\n", kContacts, kGroups, Ms(objTimer));

    {
        // The list alone, without the combo box that shows it.
        QSRecipientsModel objModel;
        std::vector<double> colRebuild;
        for (int i = 0; i < kRuns; ++i) {
            objTimer.restart();
            objModel.Rebuild(PhoneBook::Instance().ReadOnlyPhoneBook());
            colRebuild.push_back(Ms(objTimer));
        }
        Report("recipient list alone", colRebuild);
    }
    {
        Compose frmCompose;
        frmCompose.show();
        if (!QTest::qWaitForWindowExposed(&frmCompose))
            return 1;
        auto *cboTo = frmCompose.findChild<QComboBox *>(QStringLiteral("cboTo"));
        QLineEdit *txtTo = cboTo->lineEdit();
        cboTo->setFocus();
        QCoreApplication::processEvents();

        std::vector<double> colActivate;
        for (int i = 0; i < kRuns; ++i) {
            QEvent objActivate(QEvent::WindowActivate);
            objTimer.restart();
            // sendEvent runs the handlers before it returns, so the time covers the whole reaction
            // to the event but no repaint queued for later.
            QApplication::sendEvent(&frmCompose, &objActivate);
            colActivate.push_back(Ms(objTimer));
        }
        std::printf("recipient list: %d items\n", cboTo->count());
        Report("activation (recipient list rebuilt)", colActivate);

        // Each prefix is typed from an empty box; the first letters match the
        // most items, the later ones land deep in the list.
        const QStringList colTyped = {QStringLiteral("jam"), QStringLiteral("Rob"), QStringLiteral("williAm Moore 99"),
                                      QStringLiteral("Group 49"), QStringLiteral("xyz")};
        // The five prefixes have 33 characters, so five rounds give 165 timed keys. Emptying the
        // box is left out of the times.
        std::vector<double> colKeys;
        for (int lngRound = 0; lngRound < 5; ++lngRound) {
            for (const QString &strTyped : colTyped) {
                txtTo->clear();
                for (QChar chr : strTyped) {
                    objTimer.restart();
                    QTest::keyClick(txtTo, chr.toLatin1());
                    colKeys.push_back(Ms(objTimer));
                }
            }
        }
        Report("keystroke with completion", colKeys);
        txtTo->clear();
        QTest::keyClicks(txtTo, QStringLiteral("Mary"));
        std::printf("\"Mary\" completes to \"%s\"\n", qPrintable(txtTo->text()));

        std::vector<double> colPopup;
        for (int i = 0; i < 5; ++i) {
            objTimer.restart();
            cboTo->showPopup();
            // Handling the pending events inside the timed part counts the painting of the list;
            // closing it again is not counted.
            QCoreApplication::processEvents();
            colPopup.push_back(Ms(objTimer));
            cboTo->hidePopup();
            QCoreApplication::processEvents();
        }
        Report("opening the drop-down list", colPopup);
    }
    // Widgets must be gone before the QApplication is, and a singleton would otherwise outlive it.
    PhoneBook::DestroyInstance();
    return 0;
}
