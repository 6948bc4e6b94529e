// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSDoNotText.h"
#include "messaging/QSSendHistory.h"
#include "ui/Icons.h"
#include "ui/PhoneBook.h"
#include "ui/QSContactsModel.h"

#include "ModalScript.h"
#include "PhoneBookWindowTest.h"
#include "ScriptedToolkit.h"
#include "TestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

// The phone book window fixture's numbers.
const QString kAnn = QStringLiteral("+447971001234");
const QString kCy = QStringLiteral("+12025550123");
const QString kDee = QStringLiteral("+447700900123");

// Reads the stored list through an object of its own, not through the window. A failed read
// becomes a set holding the error text, which cannot equal an expected set of numbers. Error() is
// evaluated after All() has run.
QSet<QString> Listed()
{
    QSDoNotText objList(QSDoNotText::DefaultFileName());
    return objList.All().value_or(QSet<QString>{QStringLiteral("unreadable: ") + objList.Error()});
}

// Stores the numbers in the given order. The tests call this after init() has loaded the window
// but before showing it, so the marks they check depend on the window picking up the list after
// LoadData().
void List(const QStringList &aNumbers)
{
    QSDoNotText objList(QSDoNotText::DefaultFileName());
    for (const QString &strNumber : aNumbers)
        QVERIFY2(objList.Add(strNumber), qPrintable(objList.Error()));
}

// QIcon has no equality operator, so icons are compared by the pixels they draw at one fixed size.
QImage Picture(const QIcon &objIcon)
{
    return objIcon.pixmap(16, 16).toImage();
}

} // namespace

// Drives the phone book window and its list dialog with scripted answers. The usual order in a
// test is List(), OpenWindow(), Select(), then Trigger() or OpenList(). QObject has to stay the
// first base class, as moc requires.
class TestDoNotTextList : public QObject, public PhoneBookWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listedContactsAreMarkedAndFollowTheMenus();
    void menuItemsAreEnabledForWhatTheSelectionAllows_data();
    void menuItemsAreEnabledForWhatTheSelectionAllows();
    void theListShowsNamesRemovesAndImports();
    void oddImportFilesChangeNothingAndSayWhy_data();
    void oddImportFilesChangeNothingAndSayWhy();
    void aListThatCannotBeReadIsSaidSoAndNotShownEmpty();

private:
    void OpenWindow();
    void Select(const QStringList &aNames);
    // Brings the menu's items up to date as opening it would; false when the item is disabled.
    bool Enabled(const char *strName);
    void Trigger(const char *strName);
    int RowOf(const QString &strName) const;
    QVariant RowData(const QString &strName, int lngRole, int lngColumn = QSContactsModel::ColName) const;
    QTreeWidget *OpenList(std::function<void(QDialog *, QTreeWidget *)> fnAct);
};

// Qt Test runs this before each test function and again before each data row, so rows of one test
// do not share a window setup. The window is loaded but not yet shown, which leaves a test time to
// prepare the list file.
void TestDoNotTextList::init()
{
    StartWindow(WindowFixture());
    m_frm->LoadData();
}

// Qt Test also calls this when a check has failed and the test returned early, so tests need no
// closing code of their own.
void TestDoNotTextList::cleanup()
{
    StopWindow();
}

void TestDoNotTextList::OpenWindow()
{
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
}

// Gives the row in the model that the view shows, or -1 when the name is absent. It is looked up
// at each use, so no row number is kept across a change to the model.
int TestDoNotTextList::RowOf(const QString &strName) const
{
    return int(Column(*Contacts()->model(), QSContactsModel::ColName).indexOf(strName));
}

// A missing row gives a text and not an invalid QVariant. Several checks expect QVariant() for an
// unmarked contact, and they would otherwise pass for a contact that is not there at all.
QVariant TestDoNotTextList::RowData(const QString &strName, int lngRole, int lngColumn) const
{
    const int lngRow = RowOf(strName);
    if (lngRow < 0)
        return QStringLiteral("no row for ") + strName;
    return Contacts()->model()->index(lngRow, lngColumn).data(lngRole);
}

void TestDoNotTextList::Select(const QStringList &aNames)
{
    QItemSelectionModel *objSelection = Contacts()->selectionModel();
    // The selection below only adds rows, so an earlier selection has to go first. With an empty
    // list of names, this leaves nothing selected.
    objSelection->clearSelection();
    for (const QString &strName : aNames) {
        const int lngRow = RowOf(strName);
        QVERIFY2(lngRow >= 0, qPrintable(strName));
        // The Rows flag widens the index in column 0 to the whole row.
        objSelection->select(Contacts()->model()->index(lngRow, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

bool TestDoNotTextList::Enabled(const char *strName)
{
    auto *mnuItem = m_frm->findChild<QAction *>(QLatin1String(strName));
    // Ends the whole run with the misspelt name, where going on would use a null pointer.
    if (!mnuItem)
        qFatal("no item %s", strName);
    // Emits the signal by name without popping a menu up. Receivers in this thread run before the
    // call returns, so isEnabled() below sees the refreshed state.
    for (QMenu *mnuMenu : m_frm->findChildren<QMenu *>())
        if (mnuMenu->actions().contains(mnuItem))
            QMetaObject::invokeMethod(mnuMenu, "aboutToShow");
    return mnuItem->isEnabled();
}

void TestDoNotTextList::Trigger(const char *strName)
{
    // QAction::trigger() does nothing on a disabled item, so without this check a test would go on
    // as if the command had run. Enabled() has also proved that the name exists.
    QVERIFY2(Enabled(strName), strName);
    m_frm->findChild<QAction *>(QLatin1String(strName))->trigger();
}

// Opens the dialog from its menu item and hands it to fnAct. The script must exist before
// Trigger(), because the dialog is worked while that call runs. Callers copy what they want to
// check into their own variables inside fnAct.
QTreeWidget *TestDoNotTextList::OpenList(std::function<void(QDialog *, QTreeWidget *)> fnAct)
{
    QTreeWidget *lvwSeen = nullptr;
    ModalScript objScript([&](QDialog *dlg) {
        lvwSeen = dlg->findChild<QTreeWidget *>(QStringLiteral("lvwNumbers"));
        QVERIFY(lvwSeen);
        fnAct(dlg, lvwSeen);
        // Closes the dialog so that Trigger() can return. This is reached even when a check inside
        // fnAct fails, since QVERIFY returns only from the lambda it stands in.
        dlg->accept();
    });
    Trigger("mnuDoNotTextList");
    // If the dialog never shows, the callers' variables keep starting values that their later
    // checks reject, such as -1 for the row count.
    if (!objScript.m_blnShown)
        qWarning("the Do Not Text List dialog did not show");
    return lvwSeen;
}

void TestDoNotTextList::listedContactsAreMarkedAndFollowTheMenus()
{
    List({kAnn});
    // Taken before the window is shown, so the comparison at the end covers everything done in
    // between.
    const QByteArray bytPhoneBook = ReadFile(m_strFile);
    OpenWindow();
    const QString strTip = QSContactsModel::DoNotTextTip();
    QCOMPARE(RowData(QStringLiteral("Ann Archer"), Qt::ToolTipRole).toString(), strTip);
    QCOMPARE(RowData(QStringLiteral("Ann Archer"), Qt::ToolTipRole, QSContactsModel::ColMobile).toString(), strTip);
    QCOMPARE(RowData(QStringLiteral("Ann Archer"), Qt::AccessibleDescriptionRole).toString(), strTip);
    QCOMPARE(Picture(RowData(QStringLiteral("Ann Archer"), Qt::DecorationRole).value<QIcon>()),
             Picture(Icons::Named(QStringLiteral("do-not-text"))));
    // Compared with QVariant() itself, because going through toString() would accept an empty tip
    // as well.
    QCOMPARE(RowData(QStringLiteral("Cy Carter"), Qt::ToolTipRole), QVariant());
    QCOMPARE(RowData(QStringLiteral("Cy Carter"), Qt::AccessibleDescriptionRole), QVariant());
    QCOMPARE(Picture(RowData(QStringLiteral("Cy Carter"), Qt::DecorationRole).value<QIcon>()),
             Picture(Icons::Named(QStringLiteral("contact"))));

    // The Contacts menu puts Cy and Dee on the list, and their rows show it at once.
    Select({QStringLiteral("Cy Carter"), QStringLiteral("Dee Dunn")});
    Trigger("mnuAddToDoNotText");
    QCOMPARE(Listed(), QSet<QString>({kAnn, kCy, kDee}));
    QCOMPARE(RowData(QStringLiteral("Cy Carter"), Qt::ToolTipRole).toString(), strTip);
    QCOMPARE(RowData(QStringLiteral("Dee Dunn"), Qt::AccessibleDescriptionRole).toString(), strTip);

    // The popup takes Ann off.
    Select({QStringLiteral("Ann Archer")});
    // Select() dropped Cy and Dee from the selection, so only Ann may leave the list.
    Trigger("mnuPopupRemoveFromDoNotText");
    QCOMPARE(Listed(), QSet<QString>({kCy, kDee}));
    QCOMPARE(RowData(QStringLiteral("Ann Archer"), Qt::ToolTipRole), QVariant());
    QCOMPARE(RowData(QStringLiteral("Cy Carter"), Qt::ToolTipRole).toString(), strTip);

    // None of it touched the phone book file.
    QCOMPARE(ReadFile(m_strFile), bytPhoneBook);
    // The menu items act without asking, unlike the Remove button in the list dialog.
    QVERIFY(m_toolkit->Boxes().isEmpty());
}

void TestDoNotTextList::menuItemsAreEnabledForWhatTheSelectionAllows_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("canAdd");
    QTest::addColumn<bool>("canRemove");
    QTest::newRow("nothing") << QStringList{} << false << false;
    QTest::newRow("one not listed") << QStringList{"Cy Carter"} << true << false;
    QTest::newRow("one listed") << QStringList{"Ann Archer"} << false << true;
    // Only Ann is listed, so Cy can be added and Ann removed: one fitting contact in the selection
    // is enough to enable an item.
    QTest::newRow("listed and not") << QStringList{"Ann Archer", "Cy Carter"} << true << true;
}

void TestDoNotTextList::menuItemsAreEnabledForWhatTheSelectionAllows()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, canAdd);
    QFETCH(bool, canRemove);
    List({kAnn});
    OpenWindow();
    Select(selected);
    // The menu bar and the popup have separate actions, so each is refreshed and checked by
    // itself.
    QCOMPARE(Enabled("mnuAddToDoNotText"), canAdd);
    QCOMPARE(Enabled("mnuPopupAddToDoNotText"), canAdd);
    QCOMPARE(Enabled("mnuRemoveFromDoNotText"), canRemove);
    QCOMPARE(Enabled("mnuPopupRemoveFromDoNotText"), canRemove);
    // The text keeps its ampersand, which sets the mnemonic: x for adding, T for removing.
    QCOMPARE(m_frm->findChild<QAction *>(QStringLiteral("mnuAddToDoNotText"))->text(),
             QStringLiteral("Add to Do Not Te&xt List"));
    QCOMPARE(m_frm->findChild<QAction *>(QStringLiteral("mnuRemoveFromDoNotText"))->text(),
             QStringLiteral("Remove from Do Not &Text List"));
}

void TestDoNotTextList::theListShowsNamesRemovesAndImports()
{
    // Listed oldest first, then by number: added in the numbers' order, so
    // that two added within one millisecond keep it.
    List({QStringLiteral("+447700900002"), QStringLiteral("+447700900999"), kAnn});
    OpenWindow();
    const QString strCsv = FixtureFolder(QStringLiteral("messaging")).Path(QStringLiteral("donottext_latin1.csv"));
    QStringList aBefore;
    QStringList aAfter;
    QString strCount;
    // Removing the unknown number asks first; the import reports what it did.
    m_toolkit->Answer(Toolkit::Answer::Yes).ChooseFile(strCsv).Answer(Toolkit::Answer::OK);
    // The answers queued above follow the clicks below: Yes for the removal, the path for the file
    // chooser, OK for the import report. Changing the order of the clicks means changing the queue
    // too.
    OpenList([&](QDialog *dlg, QTreeWidget *lvwNumbers) {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Do Not Text List"));
        for (int lngRow = 0; lngRow < lvwNumbers->topLevelItemCount(); ++lngRow) {
            const QTreeWidgetItem *objItem = lvwNumbers->topLevelItem(lngRow);
            // Column 0 holds the number and column 1 the contact's name. A number without a
            // contact has an empty name, so its entry ends in the bare bar.
            aBefore << objItem->text(0) + u'|' + objItem->text(1);
            QVERIFY(!objItem->text(2).isEmpty());
        }
        auto *cmdRemove = dlg->findChild<QPushButton *>(QStringLiteral("cmdRemove"));
        QVERIFY(!cmdRemove->isEnabled());
        // Row 1 is +447700900999, which belongs to no contact, so the question has to show the
        // number itself.
        lvwNumbers->topLevelItem(1)->setSelected(true);
        QVERIFY(cmdRemove->isEnabled());
        cmdRemove->click();
        dlg->findChild<QPushButton *>(QStringLiteral("cmdImport"))->click();
        // Read from the same open dialog, so the rows must have been brought up to date in place
        // after both clicks.
        for (int lngRow = 0; lngRow < lvwNumbers->topLevelItemCount(); ++lngRow)
            aAfter << lvwNumbers->topLevelItem(lngRow)->text(0);
        strCount = dlg->findChild<QLabel *>(QStringLiteral("lblCount"))->text();
    });
    QCOMPARE(aBefore, QStringList({QStringLiteral("+447700900002|"), QStringLiteral("+447700900999|"),
                                   kAnn + QStringLiteral("|Ann Archer")}));
    // The question and the report are the two boxes. The file chooser is recorded apart from them,
    // under Dialogs().
    QCOMPARE(m_toolkit->Boxes().size(), 2);
    QCOMPARE(m_toolkit->Boxes()[0].Text,
             QStringLiteral("Remove +447700900999 from the do-not-text list? Sends will text it again."));
    QCOMPARE(m_toolkit->Boxes()[0].YesText, QStringLiteral("Remove"));
    QCOMPARE(m_toolkit->Boxes()[1].Text, QStringLiteral("2 numbers were added to the do-not-text list. 1 was on it "
                                                        "already.\r\n\r\nLines 1 and 4 hold no mobile number and "
                                                        "were skipped."));
    QCOMPARE(m_toolkit->Dialogs().size(), 1);
    QCOMPARE(m_toolkit->Dialogs().first().Title, QStringLiteral("Import Numbers"));
    QVERIFY(!m_toolkit->Dialogs().first().Save);
    // Three numbers at the start, less the one removed, plus the two imported: 3 - 1 + 2 = 4. The
    // one already listed adds no second row.
    QCOMPARE(aAfter.size(), 4);
    QCOMPARE(strCount, QStringLiteral("4 numbers are on the list."));
    QCOMPARE(Listed(), QSet<QString>({kAnn, QStringLiteral("+447700900001"), QStringLiteral("+447700900002"),
                                      QStringLiteral("+447700900003")}));
}

// The kind tells the test what to create at the path. The reason is matched against the end of the
// message only, so it may be a fragment, as for the folder.
void TestDoNotTextList::oddImportFilesChangeNothingAndSayWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("binary") << QStringLiteral("binary") << QStringLiteral("It is not a text file.");
    QTest::newRow("huge") << QStringLiteral("huge")
                          << QStringLiteral("The file is larger than 4 MB, too large to be a list of numbers.");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("is a folder, not a file");
    QTest::newRow("pipe") << QStringLiteral("pipe")
                          << QStringLiteral("It is not an ordinary file but a pipe, a socket or a device.");
}

void TestDoNotTextList::oddImportFilesChangeNothingAndSayWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    List({kAnn});
    const QString strPath = m_folders->Path(QStringLiteral("numbers.txt"));
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(strPath));
    } else if (kind == QStringLiteral("pipe")) {
        // Opening a pipe that has no writer normally blocks the reader, so an import that simply
        // opened the path would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(strPath).constData(), 0600), 0);
    } else {
        // The binary text needs its length spelled out, as the array would otherwise end at the
        // zero byte: 12 bytes of number and newline plus 3 make 15. The huge file is cut to pass
        // the limit by less than one line: a limit of 100 would give 100 / 12 + 1 = 9 lines, or
        // 108 bytes. Both begin with a valid number, so importing just the readable start would
        // show up as a second entry.
        QVERIFY(WriteFile(strPath, kind == QStringLiteral("binary")
                                       ? QByteArray("07700900001\n\x00\x01\x02", 15)
                                       : QByteArray("07700900001\n").repeated(QSDoNotText::MaxImportBytes / 12 + 1)));
    }
    OpenWindow();
    m_toolkit->ChooseFile(strPath).Answer(Toolkit::Answer::OK);
    int lngRows = -1;
    OpenList([&](QDialog *dlg, QTreeWidget *lvwNumbers) {
        dlg->findChild<QPushButton *>(QStringLiteral("cmdImport"))->click();
        lngRows = lvwNumbers->topLevelItemCount();
    });
    QCOMPARE(lngRows, 1);
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const QString strText = m_toolkit->Boxes().first().Text;
    // The start and the end are checked separately, which leaves any wording between them free.
    QVERIFY2(strText.startsWith(QStringLiteral("No numbers were imported from ") + QDir::toNativeSeparators(strPath) +
                                QStringLiteral(":\r\n\r\n")),
             qPrintable(strText));
    QVERIFY2(strText.endsWith(reason), qPrintable(strText));
    QCOMPARE(m_toolkit->Boxes().first().MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(Listed(), QSet<QString>({kAnn}));
}

void TestDoNotTextList::aListThatCannotBeReadIsSaidSoAndNotShownEmpty()
{
    // A history file from a newer program: its list is not ours to read.
    QByteArray bytNewer = FixtureFolder(QStringLiteral("messaging")).Read(QStringLiteral("history_v1.sqlite"));
    // Byte 63 is the lowest of the four version bytes. Counting up from SchemaVersion keeps the
    // file one step too new when the schema moves on.
    bytNewer[63] = char(QSSendHistory::SchemaVersion + 1); // user_version, big-endian at offset 60
    // This test does not call List(), so the folder may not exist yet. mkpath() also succeeds when
    // it does.
    QVERIFY(QDir().mkpath(QFileInfo(QSDoNotText::DefaultFileName()).path()));
    QVERIFY(WriteFile(QSDoNotText::DefaultFileName(), bytNewer));
    OpenWindow();
    const QString strReason = QStringLiteral("It was written by a newer version of Quillsend.");
    QCOMPARE(StatusText(), QStringLiteral("The do-not-text list cannot be read: ") + strReason);
    QString strCount;
    // Starts as true so that a dialog that never showed fails the check below.
    bool blnImport = true;
    OpenList([&](QDialog *dlg, QTreeWidget *lvwNumbers) {
        QCOMPARE(lvwNumbers->topLevelItemCount(), 0);
        strCount = dlg->findChild<QLabel *>(QStringLiteral("lblCount"))->text();
        blnImport = dlg->findChild<QPushButton *>(QStringLiteral("cmdImport"))->isEnabled();
    });
    QCOMPARE(strCount, QStringLiteral("The do-not-text list cannot be read from ") +
                           QDir::toNativeSeparators(QSDoNotText::DefaultFileName()) + QStringLiteral(": ") + strReason);
    QVERIFY(!blnImport);
    // Neither showing the window nor opening the dialog may write to a file it cannot read, so the
    // bytes must match those put there.
    QCOMPARE(ReadFile(QSDoNotText::DefaultFileName()), bytNewer);
}

// The tests use widgets, so this main creates a QApplication. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDoNotTextList)
#include "tst_donottextlist.moc"
