// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times the phone book window with a large phone book, under the offscreen
// platform: the book is a file as users' look (20 groups, 1 to 5 memberships
// a contact, Windows-1252 names) opened the way the program opens it, then
// opening the window, each keystroke in the search box, choosing a group,
// deleting 1,000 selected contacts, and the editing commands as the user
// gives them (select all and delete, select all and add to a group, renaming
// and deleting a large group, commands on one contact). Run by hand; it
// prints its figures. "--runs N" sets how often each command is timed (3).
// The exit code is 1 when a command left the wrong contacts.

#include "core/Toolkit.h"

#include "BenchFigures.h"
#include "BenchSupport.h"
#include "RealisticBook.h"
#include "YesBackend.h"
#include "numbers/QSCountryList.h"
#include "ui/PhoneBook.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Used to build the file and to check every load and the deletes; the "50,000 members" label
// further down is plain text that fits only this value.
constexpr int kContacts = 100000;
// Also the divisor for the row step when the rows to delete are picked, so it must not exceed the
// number of rows listed.
constexpr int kDeleted = 1000;

// Puts the realistic file in place of the program's phone book file and has
// the window open it as at start-up; the time it took.
double LoadRealisticBook(PhoneBook &frmPhoneBook, const QByteArray &bytFile)
{
    const QString strPath = QSPhoneBook::DefaultFileName();
    QDir().mkpath(QFileInfo(strPath).path());
    QFile objFile(strPath);
    // flush() is part of the test because write() may only fill the buffer: a full disk can show
    // up as late as here.
    if (!objFile.open(QIODevice::WriteOnly) || objFile.write(bytFile) != bytFile.size() || !objFile.flush()) {
        std::printf("WRONG: %s could not be written\n", qPrintable(strPath));
        std::exit(1);
    }
    objFile.close();
    // Started once the file is closed, so writing it is not counted, only LoadData.
    QElapsedTimer objTimer;
    objTimer.start();
    frmPhoneBook.LoadData();
    const double dblMs = Ms(objTimer);
    // Checked after the time is taken. A book that did not load whole would make every later
    // figure meaningless, so the program ends here rather than going on.
    if (frmPhoneBook.ReadOnlyPhoneBook().AllContacts().Count() != kContacts ||
        frmPhoneBook.ReadOnlyPhoneBook().Groups().Count() != RealisticBook::kGroups + 1) {
        std::printf("WRONG: the phone book file gave %d contacts and %d groups\n",
                    frmPhoneBook.ReadOnlyPhoneBook().AllContacts().Count(),
                    frmPhoneBook.ReadOnlyPhoneBook().Groups().Count());
        std::exit(1);
    }
    return dblMs;
}

// Picks the named group in the group chooser that the next command opens.
void ChooseInDialog(const QString &strGroup)
{
    // Call this before the command, not after: the command does not return while its modal dialog
    // is open, so the choice has to run from the dialog's own event loop. If no dialog is up yet,
    // the function queues itself again, and it goes on doing so until one appears. The group must
    // already be in the chooser, and the combo box is found by its object name.
    QTimer::singleShot(0, qApp, [strGroup] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg) {
            ChooseInDialog(strGroup);
            return;
        }
        auto *cboGroup = dlg->findChild<QComboBox *>(QStringLiteral("cboGroup"));
        cboGroup->setCurrentIndex(cboGroup->findText(strGroup));
        dlg->accept();
    });
}

// Chooses a group by a real mouse click on the first row with that name, so the window reacts as
// it does to the user. A name that is not in the list clicks nothing and reports nothing.
void ClickGroup(QListView *lvwGroups, const QString &strName)
{
    const QAbstractItemModel *objModel = lvwGroups->model();
    for (int lngRow = 0; lngRow < objModel->rowCount(); ++lngRow) {
        if (objModel->index(lngRow, 0).data().toString() != strName)
            continue;
        // visualRect() answers in the viewport's coordinates, which is why the click goes to the
        // viewport and not to the list itself.
        const QRect objRect = lvwGroups->visualRect(objModel->index(lngRow, 0));
        QTest::mouseClick(lvwGroups->viewport(), Qt::LeftButton, {}, objRect.center());
        return;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the QApplication is made, which picks its platform then; it replaces
    // whatever the caller had set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Line buffering, so that each figure appears as it is made even when the output goes to a
    // pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int lngRuns = 3;
    // Adding to a group with the list sorted by groups moves each row on its
    // own, so it grows with the square of the selection: by default it is
    // timed on this many rows, not all.
    int lngGroupedRows = 2000;
    // An option counts only with a value after it, so a trailing "--runs" is ignored. Text that is
    // no number reads as 0 and is raised to 1 for either option; "--grouped-rows 500000" is cut to
    // 100,000.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0)
            lngRuns = std::max(1, QByteArray(argv[i + 1]).toInt());
        if (qstrcmp(argv[i], "--grouped-rows") == 0)
            lngGroupedRows = std::clamp(QByteArray(argv[i + 1]).toInt(), 1, kContacts);
    }
    // Declared before the application, so the folder is removed only after the application has
    // gone.
    QTemporaryDir objHome;
    UseThrowAwayProfile(objHome);
    QApplication app(argc, argv);
    QApplication::setApplicationName(Toolkit::AppTitle());

    // Every question is answered Yes from here on, as the user who gives
    // the commands below would.
    YesBackend objYes;
    // The backend in use before is kept, to be put back before objYes goes out of scope.
    Toolkit::Backend *objBefore = Toolkit::SetBackend(&objYes);
    if (!RealisticBook::LoadCountries(QStringLiteral(QS_SOURCE_DIR "/data/countries.csv")))
        return 1;
    bool blnRight = true;

    // Built once and written out again for every refill, so each starts from the same book.
    const QByteArray bytFile = RealisticBook::FileBytes(kContacts);
    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    // Gathers the time of this load and of every refill; printed at the very end.
    BenchFigures objLoad;
    objLoad.Add(LoadRealisticBook(frmPhoneBook, bytFile));
    std::printf("phone book file of %d contacts in %d groups (%.1f MB) opened through LoadData in %.0f ms\n", kContacts,
                RealisticBook::kGroups, bytFile.size() / 1e6, objLoad.colMs.back());
    QElapsedTimer objTimer;

    // The clock is read after Settle, so that work show() leaves for the event loop is counted
    // too.
    objTimer.restart();
    frmPhoneBook.show();
    Settle();
    const double dblOpen = Ms(objTimer);
    // The widgets are found by object name: after renaming one in the window, change it here as
    // well, or findChild gives null.
    auto *lvwContacts = frmPhoneBook.findChild<QTreeView *>(QStringLiteral("lvwContacts"));
    auto *lvwGroups = frmPhoneBook.findChild<QListView *>(QStringLiteral("lvwGroups"));
    auto *txtFind = frmPhoneBook.findChild<QLineEdit *>(QStringLiteral("txtFind"));
    std::printf("open the window: %.1f ms (goal < 300), %d rows\n", dblOpen, lvwContacts->model()->rowCount());

    // What the model's own match costs, for comparison with the keystrokes.
    for (const char *strSearch : {"m", "mary", "07", "077001"}) {
        objTimer.restart();
        int lngFound = 0;
        for (const QSContactPtr &objContact : frmPhoneBook.ReadOnlyPhoneBook().AllContacts())
            lngFound += objContact->Match(QLatin1String(strSearch), false) ? 1 : 0;
        std::printf("  Match(\"%s\") over every contact alone: %.1f ms, %d found\n", strSearch, Ms(objTimer), lngFound);
    }
    {
        // With its signals blocked the box changes without telling the window, so the explicit
        // RefreshContactList below is the one that gets timed.
        const QSignalBlocker objBlock(txtFind);
        txtFind->setText(QStringLiteral("m"));
    }
    objTimer.restart();
    frmPhoneBook.RefreshContactList();
    std::printf("  RefreshContactList(\"m\") alone: %.1f ms\n", Ms(objTimer));
    objTimer.restart();
    Settle();
    std::printf("  and the repaint after it: %.1f ms\n", Ms(objTimer));
    {
        const QSignalBlocker objBlock(txtFind);
        txtFind->clear();
    }
    // The box was cleared silently, so the list still shows the matches for "m"; this brings all
    // rows back before the keystrokes start.
    frmPhoneBook.RefreshContactList();
    Settle();

    txtFind->setFocus();
    double dblWorstKey = 0;
    // Sends chrKey when it is not 0 and enmKey otherwise; the characters below therefore pass
    // Key_unknown, and Backspace passes 0.
    const auto fnKey = [&](Qt::Key enmKey, char chrKey, const char *strWhat) {
        objTimer.restart();
        if (chrKey)
            QTest::keyClick(txtFind, chrKey);
        else
            QTest::keyClick(txtFind, enmKey);
        Settle();
        const double dblMs = Ms(objTimer);
        dblWorstKey = std::max(dblWorstKey, dblMs);
        std::printf("  key %-10s -> \"%s\": %6.1f ms, %6d rows\n", strWhat, qPrintable(txtFind->text()), dblMs,
                    lvwContacts->model()->rowCount());
    };
    std::printf("search box keystrokes (goal < 30 ms each):\n");
    // Eight characters, taken back by the eight Backspaces that follow; the six digits after them
    // are undone likewise. The loops must match in length, or the box does not end up empty and
    // the later steps work on a filtered list.
    for (const char chrKey : QByteArray("mary smi"))
        fnKey(Qt::Key_unknown, chrKey, QByteArray(1, chrKey).constData());
    for (int i = 0; i < 8; ++i)
        fnKey(Qt::Key_Backspace, 0, "Backspace");
    // Most numbers in the book start 07700: the rows thin out only at the end.
    for (const char chrKey : QByteArray("077001"))
        fnKey(Qt::Key_unknown, chrKey, QByteArray(1, chrKey).constData());
    for (int i = 0; i < 6; ++i)
        fnKey(Qt::Key_Backspace, 0, "Backspace");
    std::printf("  worst keystroke: %.1f ms\n", dblWorstKey);

    std::printf("choosing a group (goal < 30 ms):\n");
    double dblWorstGroup = 0;
    // Ends on Everyone, so that the delete below picks its rows from the whole book.
    for (const char *strGroup : {"Work", "Friends", "Family", "Everyone", "Work", "Everyone"}) {
        objTimer.restart();
        ClickGroup(lvwGroups, QLatin1String(strGroup));
        Settle();
        const double dblMs = Ms(objTimer);
        dblWorstGroup = std::max(dblWorstGroup, dblMs);
        std::printf("  %-8s: %6.1f ms, %6d rows\n", strGroup, dblMs, lvwContacts->model()->rowCount());
    }
    std::printf("  worst group: %.1f ms\n", dblWorstGroup);

    // 1,000 rows spread over the list, selected as the user would with Ctrl.
    QItemSelection objSelection;
    const QAbstractItemModel *objModel = lvwContacts->model();
    for (int i = 0; i < kDeleted; ++i) {
        // With 100,000 rows the step is 100, giving rows 0, 100, 200 and so on up to 99,900.
        const int lngRow = i * (objModel->rowCount() / kDeleted);
        objSelection.select(objModel->index(lngRow, 0), objModel->index(lngRow, objModel->columnCount() - 1));
    }
    lvwContacts->selectionModel()->select(objSelection, QItemSelectionModel::ClearAndSelect);
    Settle();
    {
        // The Delete key, confirmed Yes, as the user deletes them.
        const int lngBoxes = objYes.m_lngBoxes;
        lvwContacts->setFocus();
        objTimer.restart();
        QTest::keyClick(lvwContacts, Qt::Key_Delete);
        Settle();
        std::printf("delete %d selected contacts (Delete key, confirmed), with the list and the save: %.1f ms "
                    "(goal < 200), %d rows left\n",
                    kDeleted, Ms(objTimer), lvwContacts->model()->rowCount());
        // One question for the whole selection, not one per contact, and 99,000 contacts left.
        if (objYes.m_lngBoxes != lngBoxes + 1 ||
            frmPhoneBook.ReadOnlyPhoneBook().AllContacts().Count() != kContacts - kDeleted) {
            std::printf("WRONG: %d questions asked, %d contacts left\n", objYes.m_lngBoxes - lngBoxes,
                        frmPhoneBook.ReadOnlyPhoneBook().AllContacts().Count());
            blnRight = false;
        }
    }

    // Timed alone so that it can be set against the commands, whose figures include a save.
    objTimer.restart();
    frmPhoneBook.Autosave();
    std::printf("  (one save of the phone book alone: %.1f ms)\n", Ms(objTimer));

    // The editing commands, each given as the user gives it.
    QSPhoneBook &objBook = frmPhoneBook.ReadOnlyPhoneBook();
    const auto fnItem = [&](const char *strName) { return frmPhoneBook.findChild<QAction *>(QLatin1String(strName)); };
    // The order matters: trigger() does nothing on a disabled action, so the menu must first have
    // had its chance to enable the item for the present selection.
    const auto fnRun = [&](const char *strMenu, const char *strItem) {
        // As when chosen: the menu works out its items as it opens.
        QMetaObject::invokeMethod(frmPhoneBook.findChild<QMenu *>(QLatin1String(strMenu)), "aboutToShow");
        fnItem(strItem)->trigger();
    };
    // Undoes all earlier edits: the file is written afresh, read again, and the click on Everyone
    // puts the whole book in the list.
    const auto fnRefill = [&] {
        objLoad.Add(LoadRealisticBook(frmPhoneBook, bytFile));
        frmPhoneBook.RefreshLists();
        ClickGroup(lvwGroups, QStringLiteral("Everyone"));
        Settle();
    };
    const auto fnSortBy = [&](int lngColumn) {
        // A header click sorts; a second click on the same one would reverse.
        if (frmPhoneBook.SortBy() != lngColumn || frmPhoneBook.ReverseSort()) {
            // SortBy counts columns from 1 and the header from 0, so column 3 is section 2. If the
            // first click leaves the order reversed, the second turns it round.
            lvwContacts->header()->sectionClicked(lngColumn - 1);
            if (frmPhoneBook.ReverseSort())
                lvwContacts->header()->sectionClicked(lngColumn - 1);
        }
    };
    std::printf("editing commands at %d contacts:\n", kContacts);

    BenchFigures objDeleteAll;
    for (int i = 0; i < lngRuns; ++i) {
        // Needed in every round, since the one before left the book empty.
        fnRefill();
        lvwContacts->setFocus();
        QTest::keyClick(lvwContacts, Qt::Key_A, Qt::ControlModifier);
        // Started after Ctrl+A, so selecting is not part of the figure.
        objTimer.restart();
        QTest::keyClick(lvwContacts, Qt::Key_Delete);
        Settle();
        objDeleteAll.Add(Ms(objTimer));
        if (objBook.AllContacts().Count() != 0) {
            std::printf("WRONG: select all and delete left %d contacts\n", objBook.AllContacts().Count());
            blnRight = false;
        }
    }
    objDeleteAll.Print("select all and delete, with the save", 1000);

    for (const int lngColumn : {1, 3}) {
        fnRefill();
        fnSortBy(lngColumn);
        Settle();
        BenchFigures objAddAll;
        for (int i = 0; i < lngRuns; ++i) {
            // A new group each round, so that it starts empty and its count must equal the rows
            // added. The names can be used again for the second sort order because the refill
            // drops them.
            const QString strTarget = QStringLiteral("Target %1").arg(i);
            objBook.Groups().CreateGroup(strTarget);
            // The group was made directly in the book, so the window has to be told.
            frmPhoneBook.RefreshLists();
            lvwContacts->setFocus();
            const int lngRows = lngColumn == 1 ? kContacts : lngGroupedRows;
            if (lngRows == kContacts) {
                QTest::keyClick(lvwContacts, Qt::Key_A, Qt::ControlModifier);
            } else {
                const QAbstractItemModel *objRows = lvwContacts->model();
                // NoUpdate moves the current row without touching the selection, which the next
                // call then replaces.
                lvwContacts->selectionModel()->setCurrentIndex(objRows->index(0, 0), QItemSelectionModel::NoUpdate);
                lvwContacts->selectionModel()->select(
                    QItemSelection(objRows->index(0, 0), objRows->index(lngRows - 1, objRows->columnCount() - 1)),
                    QItemSelectionModel::ClearAndSelect);
            }
            // Queued before the command is run, which blocks in the chooser; the chooser's own
            // time is in the figure.
            ChooseInDialog(strTarget);
            objTimer.restart();
            fnRun("mnuContacts", "mnuAddContactsToExistingGroup");
            Settle();
            objAddAll.Add(Ms(objTimer));
            if (objBook.Groups().Lookup(strTarget)->Count() != lngRows) {
                std::printf("WRONG: the group got %d members\n", objBook.Groups().Lookup(strTarget)->Count());
                blnRight = false;
            }
        }
        const QByteArray strWhat =
            lngColumn == 1 || lngGroupedRows == kContacts
                ? QByteArray("select all and add to a group, sorted by ") + (lngColumn == 1 ? "name" : "groups")
                : QByteArray("select ") + QByteArray::number(lngGroupedRows) + " and add to a group, sorted by groups";
        objAddAll.Print(strWhat.constData(), 1000);
    }

    for (const int lngColumn : {1, 3}) {
        fnRefill();
        fnSortBy(lngColumn);
        BenchFigures objRename;
        // Held by pointer because the name changes below; the label can still ask it for its count
        // when no group is called "Work" any more.
        const QSGroupPtr objWork = objBook.Groups().Lookup(QStringLiteral("Work"));
        frmPhoneBook.SelectGroup(*objWork);
        Settle();
        // The selected row is fetched anew each round, as a QModelIndex must not be kept across
        // changes to the model. The number in the name makes each rename a real change.
        for (int i = 0; i < lngRuns; ++i) {
            // As the in-place editor hands the typed name over.
            const QModelIndex objRow = lvwGroups->selectionModel()->selectedRows().value(0);
            objTimer.restart();
            lvwGroups->model()->setData(objRow, QStringLiteral("Work %1").arg(i));
            Settle();
            objRename.Add(Ms(objTimer));
        }
        const QByteArray strWhat = "rename a group of " + QByteArray::number(objWork->Count()) +
                                   " members, sorted by " + (lngColumn == 1 ? "name" : "groups");
        objRename.Print(strWhat.constData(), 300);
    }

    fnSortBy(1);
    BenchFigures objDeleteGroup;
    for (int i = 0; i < lngRuns; ++i) {
        QSGroup &objBig = *objBook.Groups().CreateGroup(QStringLiteral("Big %1").arg(i));
        int lngAdded = 0;
        // Takes the contacts at odd positions, 1, 3, 5 and so on: half of 100,000, spread over the
        // book.
        for (const QSContactPtr &objContact : objBook.AllContacts())
            if (lngAdded++ % 2 == 1)
                objBig.Add(*objContact);
        frmPhoneBook.SelectGroup(objBig);
        Settle();
        objTimer.restart();
        QTest::keyClick(lvwGroups, Qt::Key_Delete);
        Settle();
        objDeleteGroup.Add(Ms(objTimer));
        // Looked up by name, as objBig may no longer be used once its group is deleted. The
        // contacts themselves must all remain.
        if (objBook.Groups().Lookup(QStringLiteral("Big %1").arg(i)) || objBook.AllContacts().Count() != kContacts) {
            std::printf("WRONG: the group delete left the group or %d contacts\n", objBook.AllContacts().Count());
            blnRight = false;
        }
    }
    objDeleteGroup.Print("delete a group of 50,000 members, with the save", 500);

    ClickGroup(lvwGroups, QStringLiteral("Everyone"));
    Settle();
    BenchFigures objRenameOne, objRemoveOne, objAddOne, objDeleteOne;
    // Single commands are short, so they get at least five rounds even with a lower --runs.
    const int lngSingleRuns = std::max(lngRuns, 5);
    for (int i = 0; i < lngSingleRuns; ++i) {
        // The middle of the list, row 50,000 in the first round; the count is read again each time
        // because every round deletes a contact.
        const QModelIndex objRow = lvwContacts->model()->index(lvwContacts->model()->rowCount() / 2, 0);
        lvwContacts->selectionModel()->setCurrentIndex(objRow,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        lvwContacts->setFocus();
        Settle();
        objTimer.restart();
        lvwContacts->model()->setData(lvwContacts->currentIndex(), QStringLiteral("Renamed %1").arg(i));
        Settle();
        objRenameOne.Add(Ms(objTimer));

        // Adding comes before removing from all groups, so that the removal has at least this
        // membership to take away. Nothing is selected again between the commands of a round.
        ChooseInDialog(QStringLiteral("Friends"));
        objTimer.restart();
        fnRun("mnuPopupContacts", "mnuPopupAddContactsToExistingGroup");
        Settle();
        objAddOne.Add(Ms(objTimer));

        objTimer.restart();
        fnRun("mnuPopupContacts", "mnuPopupRemoveContactsFromAllGroups");
        Settle();
        objRemoveOne.Add(Ms(objTimer));

        objTimer.restart();
        QTest::keyClick(lvwContacts, Qt::Key_Delete);
        Settle();
        objDeleteOne.Add(Ms(objTimer));
    }
    objRenameOne.Print("rename one contact in place, with the save", 30);
    objAddOne.Print("add one contact to a group (chooser shown), with the save", 30);
    objRemoveOne.Print("remove one contact from all groups, with the save", 30);
    objDeleteOne.Print("delete one contact, with the save", 30);
    std::printf("  (one save of the phone book alone: see above)\n");
    // The last refill gave the full book and each round deletes one contact: five rounds leave
    // 99,995.
    if (objBook.AllContacts().Count() != kContacts - lngSingleRuns) {
        std::printf("WRONG: deleting one contact at a time left %d contacts\n", objBook.AllContacts().Count());
        blnRight = false;
    }
    objLoad.Print("LoadData, the realistic file (window open after the first)", 0);
    // Done while objYes still exists, so the toolkit is not left pointing at a destroyed object.
    Toolkit::SetBackend(objBefore);

    frmPhoneBook.close();
    // The window must be destroyed before the QApplication, which ends with main.
    PhoneBook::DestroyInstance();
    return blnRight ? 0 : 1;
}
