// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSError.h"
#include "core/Settings.h"
#include "ui/Controls.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// Gives just the names of the settings in a section. They are sorted so that a comparison does not
// depend on the order in which the store returns them.
QStringList StoredKeys(const QString &strSection)
{
    QStringList keys;
    for (const auto &[strKey, strValue] : Settings::GetAllSettings(strSection))
        keys << strKey;
    keys.sort();
    return keys;
}

// Joins pos(), which counts the window frame, with size(), which does not. These are the values
// that move() and resize() take, so a saved window can be compared with a restored one on a
// platform that draws frames.
QRect FrameGeometry(const QWidget &objWidget)
{
    return QRect(objWidget.pos(), objWidget.size());
}

// Builds a list that has no parent and belongs to the caller. The object name is the same for each
// list made here, so a list saved in a test and another one loaded later share one settings
// section. Widths are in pixels and follow the order of the headers.
std::unique_ptr<QTreeWidget> MakeList(const QStringList &headers, const QList<int> &widths)
{
    auto lvw = std::make_unique<QTreeWidget>();
    lvw->setObjectName(QStringLiteral("lvwContacts"));
    lvw->setHeaderLabels(headers);
    // A stretched last section takes its width from the view, not from us.
    lvw->header()->setStretchLastSection(false);
    for (int i = 0; i < widths.size(); ++i)
        lvw->setColumnWidth(i, widths[i]);
    return lvw;
}

// Reads the widths in column order, in pixels. Qt reports 0 for a hidden column, so a test has to
// unhide it before asking for its real width.
QList<int> Widths(const QTreeView &lvw)
{
    QList<int> widths;
    for (int i = 0; i < lvw.header()->count(); ++i)
        widths << lvw.columnWidth(i);
    return widths;
}

// A dialog backend that breaks the way a real one can.
class BrokenDialogs final : public Toolkit::Backend
{
public:
    // Installs itself on construction and puts the earlier backend back on destruction. Objects of
    // this kind must therefore end in reverse order, and before the backend they replaced does.
    BrokenDialogs() : m_objPrevious(Toolkit::SetBackend(this)) {}
    ~BrokenDialogs() override { Toolkit::SetBackend(m_objPrevious); }
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &) override { return Toolkit::Answer::OK; }
    bool ShowFileDialog(Toolkit::FileDialog &) override
    {
        // Throws in place of returning, so that a failure can be told apart from the false that
        // stands for a cancel.
        throw QSError(32755, QStringLiteral("CommonDialog"), QStringLiteral("The file dialog could not be opened"));
    }
    void SetBusy(bool) override {}
    void DoEvents() override {}
    bool OpenDocument(const QString &) override { return false; }
    double LogicalDpi() const override { return 96.0; }

private:
    // Not owned, just remembered for the destructor.
    Toolkit::Backend *m_objPrevious;
};

// Ways to limit a window's size. The first three leave the user no size to change, while the last
// two still leave at least the height free, and that decides whether a size is stored at all.
enum class Sizing { FixedSize, FixedSizeHint, FixedLayout, MinimumOnly, FixedWidthOnly };

} // namespace

// Lets the enum be used as a column of test data. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Sizing)

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formPositionIsStoredInTwips_data();
    void formPositionIsStoredInTwips();
    void formNotInNormalStateStoresNothing_data();
    void formNotInNormalStateStoresNothing();
    void fixedWindowKeepsOnlyItsPosition_data();
    void fixedWindowKeepsOnlyItsPosition();
    void formWithoutStoredValuesKeepsItsDesign();
    void unusableStoredMeasureIsIgnored_data();
    void unusableStoredMeasureIsIgnored();
    void controlPositionRoundTrips();
    void unwritableStoreDoesNotStopClosing();

    void columnWidthsRoundTripByHeaderText();
    void unusableColumnWidthLeavesOnlyThatColumn();
    void changedHeaderTextStartsANewKey();
    void columnsWithTheSameHeaderShareOneKey();
    void hiddenColumnIsLeftAlone();
    void dialogLayoutLoadsOnceUntilDone();

    void fileDialogs_data();
    void fileDialogs();
    void fileDialogFailureIsRaisedUnchanged();

    void findComboText_data();
    void findComboText();
    void findComboItemData_data();
    void findComboItemData();
    void comboSelectedIndex_data();
    void comboSelectedIndex();
    void selectAllText();
    void countSelectedItemsCountsRows();
    void maxInt_data();
    void maxInt();

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedToolkit> m_toolkit;
};

void TestControls::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_toolkit = std::make_unique<ScriptedToolkit>();
}

// The toolkit goes before the folders, the reverse of init().
void TestControls::cleanup()
{
    m_toolkit.reset();
    m_folders.reset();
}

// A twip is 1/1440 inch, so a pixel is 1440 divided by the dpi. At 96 dpi that is 15, which turns
// 100, 50, 400, 300 into 1500, 750, 6000, 4500. At 120 dpi it is 12 and at 72 dpi it is 20.
void TestControls::formPositionIsStoredInTwips_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QStringList>("twips"); // Left, Top, Width, Height

    QTest::newRow("96 dpi") << 96.0 << QRect(100, 50, 400, 300) << QStringList{"1500", "750", "6000", "4500"};
    QTest::newRow("120 dpi") << 120.0 << QRect(100, 50, 400, 300) << QStringList{"1200", "600", "4800", "3600"};
    QTest::newRow("72 dpi") << 72.0 << QRect(100, 50, 400, 300) << QStringList{"2000", "1000", "8000", "6000"};
    // 1440/110 twips a pixel: the stored text is rounded, and still reads back.
    QTest::newRow("110 dpi, off the grid")
        << 110.0 << QRect(7, -3, 401, 299) << QStringList{"92", "-39", "5249", "3914"};
}

// Saves one window, checks the stored text, then loads it into a second window with the same
// object name. That name is the settings section, which is how the second window finds the values.
void TestControls::formPositionIsStoredInTwips()
{
    QFETCH(double, dpi);
    QFETCH(QRect, geometry);
    QFETCH(QStringList, twips);
    // The dpi must be set before saving and loading, as both convert between pixels and twips with
    // it.
    m_toolkit->SetLogicalDpi(dpi);

    QWidget frmSaved;
    frmSaved.setObjectName(QStringLiteral("Compose"));
    frmSaved.move(geometry.topLeft());
    frmSaved.resize(geometry.size());
    frmSaved.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frmSaved));
    // Makes sure that the window really got the geometry asked for. Otherwise a window system that
    // moved it would look like a fault in saving.
    QCOMPARE(FrameGeometry(frmSaved), geometry);
    Controls::SaveFormPosition(&frmSaved);

    const QStringList stored{Settings::GetSetting("Compose", "Left"), Settings::GetSetting("Compose", "Top"),
                             Settings::GetSetting("Compose", "Width"), Settings::GetSetting("Compose", "Height")};
    QCOMPARE(stored, twips);

    QWidget frmLoaded;
    frmLoaded.setObjectName(QStringLiteral("Compose"));
    // Starts from different values throughout, so a load that did nothing would be noticed.
    frmLoaded.setGeometry(300, 200, 150, 120);
    Controls::LoadFormPosition(&frmLoaded);
    frmLoaded.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frmLoaded));
    // Reading back has to round and not cut off. At 110 dpi, 401 pixels are stored as 5249 twips,
    // which convert to about 400.97 pixels. Cutting that off would shrink the window by a pixel.
    QCOMPARE(FrameGeometry(frmLoaded), geometry);
}

void TestControls::formNotInNormalStateStoresNothing_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("maximised") << Qt::WindowMaximized;
    QTest::newRow("minimised") << Qt::WindowMinimized;
    QTest::newRow("full screen") << Qt::WindowFullScreen;
}

// Saves a normal window, changes its geometry and state, and saves again. The second save must
// leave the stored values alone, so that the window opens later at its last normal place and not
// at the size of the screen.
void TestControls::formNotInNormalStateStoresNothing()
{
    QFETCH(Qt::WindowState, state);
    QRect rctNormal(120, 80, 500, 350);

    QWidget frm;
    frm.setObjectName(QStringLiteral("PhoneBook"));
    frm.setGeometry(rctNormal);
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    // setGeometry() places the inner area while pos() counts the frame. The expected corner is
    // therefore taken from the window once it is on screen.
    rctNormal.moveTopLeft(frm.pos());
    Controls::SaveFormPosition(&frm);

    // Moved and resized, then closed in another state: the earlier layout stays.
    frm.setGeometry(10, 10, 700, 600);
    frm.setWindowState(state);
    // Gives the event loop a moment to carry out the change of state before the second save looks
    // at it.
    QTest::qWait(10);
    Controls::SaveFormPosition(&frm);

    QWidget frmNext;
    frmNext.setObjectName(QStringLiteral("PhoneBook"));
    Controls::LoadFormPosition(&frmNext);
    // The window was never shown, so loading is expected to work before the first show.
    QCOMPARE(FrameGeometry(frmNext), rctNormal);
}

void TestControls::fixedWindowKeepsOnlyItsPosition_data()
{
    QTest::addColumn<Sizing>("sizing");
    QTest::addColumn<bool>("resizable");
    QTest::newRow("fixed size") << Sizing::FixedSize << false;
    QTest::newRow("fixed-size dialog hint") << Sizing::FixedSizeHint << false;
    QTest::newRow("layout fixes the size, not yet shown") << Sizing::FixedLayout << false;
    QTest::newRow("only a minimum size") << Sizing::MinimumOnly << true;
    QTest::newRow("only the width fixed") << Sizing::FixedWidthOnly << true;
}

// Covers a save and a load for each way of limiting the size. A window the user cannot resize
// stores its left and top alone, and a resizable one stores its width and height too.
void TestControls::fixedWindowKeepsOnlyItsPosition()
{
    QFETCH(Sizing, sizing);
    QFETCH(bool, resizable);

    // The saved and the loaded dialog come from the same recipe, so a difference between them is
    // the work of the load.
    const auto makeDialog = [sizing] {
        auto dlg = std::make_unique<QDialog>();
        dlg->setObjectName(QStringLiteral("ChooseGroup"));
        switch (sizing) {
        case Sizing::FixedSize: dlg->setFixedSize(300, 200); break;
        case Sizing::FixedSizeHint:
            dlg->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
            dlg->resize(300, 200);
            break;
        case Sizing::FixedLayout: {
            auto *objLayout = new QVBoxLayout(dlg.get());
            objLayout->addWidget(new QLabel(QStringLiteral("Choose a group")));
            // The layout applies this limit when it is activated, which has not happened yet for a
            // dialog that is still unshown. Comparing the minimum and maximum size would miss it,
            // so the layout's constraint has to be looked at.
            objLayout->setSizeConstraint(QLayout::SetFixedSize);
            break;
        }
        case Sizing::MinimumOnly:
            dlg->setMinimumSize(100, 100);
            dlg->resize(300, 200);
            break;
        case Sizing::FixedWidthOnly:
            // Fixing one direction is not enough to count as a fixed window. The height can still
            // change, so the size is stored as usual.
            dlg->setFixedWidth(300);
            dlg->resize(300, 200);
            break;
        }
        dlg->move(40, 30);
        return dlg;
    };

    const auto dlgSaved = makeDialog();
    Controls::SaveFormPosition(dlgSaved.get());
    const QStringList expectedKeys =
        resizable ? QStringList{"Height", "Left", "Top", "Width"} : QStringList{"Left", "Top"};
    // The expected names are in alphabetical order because StoredKeys() sorts them.
    QCOMPARE(StoredKeys("ChooseGroup"), expectedKeys);

    // Sizes left by an older layout of the window are not read for a fixed one.
    Settings::SaveSetting("ChooseGroup", "Left", "1500");
    Settings::SaveSetting("ChooseGroup", "Top", "3000");
    // Planted for both kinds of window. At 15 twips a pixel it means 400 pixels, which a resizable
    // dialog must take and a fixed one must ignore.
    Settings::SaveSetting("ChooseGroup", "Height", "6000");
    const auto dlgLoaded = makeDialog();
    // Read before the load, since afterwards the design size could no longer be told from a loaded
    // one.
    const QSize sizDesign = dlgLoaded->size();
    Controls::LoadFormPosition(dlgLoaded.get());
    QCOMPARE(dlgLoaded->pos(), QPoint(100, 200));
    QCOMPARE(dlgLoaded->height(), resizable ? 400 : sizDesign.height());
    // The width is the design width in both cases. A resizable dialog stored its own 300 pixels
    // earlier, and a fixed one has no width to read.
    QCOMPARE(dlgLoaded->width(), sizDesign.width());
}

void TestControls::formWithoutStoredValuesKeepsItsDesign()
{
    // A window that was never moved or resized is placed by the window
    // manager and sized by its layout; loading nothing must not change that.
    const auto makeWindow = [] {
        auto frm = std::make_unique<QWidget>();
        frm->setObjectName(QStringLiteral("Import"));
        auto *objLayout = new QVBoxLayout(frm.get());
        objLayout->addWidget(new QLabel(QStringLiteral("A rather long line of text to size the window by")));
        return frm;
    };
    // Another window's section holds a value, so the test would also notice a load that looked in
    // the wrong section.
    Settings::SaveSetting("Other", "Left", "1500");

    // This twin is never loaded and shows what the layout does when left to itself.
    const auto frmDesign = makeWindow();
    const auto frmLoaded = makeWindow();
    Controls::LoadFormPosition(frmLoaded.get());
    // Qt sets these two marks when a window is moved or resized by code, even to the values it
    // already has. Once set, the window is no longer placed by the window manager or sized by its
    // layout, so a load with nothing stored must not make those calls at all.
    QVERIFY(!frmLoaded->testAttribute(Qt::WA_Moved));
    QVERIFY(!frmLoaded->testAttribute(Qt::WA_Resized));

    frmDesign->show();
    frmLoaded->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmLoaded.get()));
    QCOMPARE(frmLoaded->size(), frmDesign->size());
}

// Spoils one measure a row. Words and units fail as numbers, but "nan" and "inf" can be read as
// floating point and "1e30" is a finite number too large for a pixel value. A check that the text
// converts is therefore not enough.
void TestControls::unusableStoredMeasureIsIgnored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("Left as a word") << "Left"
                                    << "abc";
    QTest::newRow("Top empty") << "Top"
                               << "";
    QTest::newRow("Width with a unit") << "Width"
                                       << "6000px";
    QTest::newRow("Height not a number") << "Height"
                                         << "nan";
    QTest::newRow("Left infinite") << "Left"
                                   << "inf";
    QTest::newRow("Width beyond any screen") << "Width"
                                             << "1e30";
}

// Stores three good measures and a bad one. The bad one must leave its own design value in place
// and must not keep the other three from loading.
void TestControls::unusableStoredMeasureIsIgnored()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QStringList keys{"Left", "Top", "Width", "Height"};
    const QStringList twips{"1500", "3000", "4500", "6000"}; // 100, 200, 300, 400 pixels
    for (int i = 0; i < keys.size(); ++i)
        Settings::SaveSetting("SendResults", keys[i], keys[i] == key ? value : twips[i]);

    const QRect rctDesign(11, 22, 333, 444);
    QRect rctExpected(100, 200, 300, 400);
    // Moves the edge instead of setting it, because setLeft() and setTop() would change the width
    // or height as well. For a bad Left the result is 11, 200, 300, 400.
    if (key == "Left")
        rctExpected.moveLeft(rctDesign.left());
    else if (key == "Top")
        rctExpected.moveTop(rctDesign.top());
    else if (key == "Width")
        rctExpected.setWidth(rctDesign.width());
    else
        rctExpected.setHeight(rctDesign.height());

    QWidget frm;
    frm.setObjectName(QStringLiteral("SendResults"));
    frm.move(rctDesign.topLeft());
    frm.resize(rctDesign.size());
    Controls::LoadFormPosition(&frm);
    QCOMPARE(FrameGeometry(frm), rctExpected);

    // The same rule holds for a control within a window.
    QWidget frmParent;
    // Has the same object name as the window above, so it reads the same stored values through the
    // function for controls.
    auto *ctl = new QWidget(&frmParent);
    ctl->setObjectName(QStringLiteral("SendResults"));
    ctl->setGeometry(rctDesign);
    Controls::LoadControlPosition(ctl);
    QCOMPARE(ctl->geometry(), rctExpected);
}

// Two panes of one window are saved and restored side by side. Each uses its own object name as
// the section, so their values must not mix.
void TestControls::controlPositionRoundTrips()
{
    QWidget frm;
    frm.resize(800, 600);
    auto *picContacts = new QWidget(&frm);
    picContacts->setObjectName(QStringLiteral("picContactsContainer"));
    picContacts->setGeometry(200, 8, 590, 580);
    auto *picGroups = new QWidget(&frm);
    picGroups->setObjectName(QStringLiteral("picGroupsContainer"));
    picGroups->setGeometry(8, 8, 184, 580);
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));

    Controls::SaveControlPosition(picContacts);
    Controls::SaveControlPosition(picGroups);
    // At 15 twips a pixel, the left edge of 200 gives 3000, and the other pane's width of 184
    // gives 2760.
    QCOMPARE(Settings::GetSetting("picContactsContainer", "Left"), QStringLiteral("3000"));
    QCOMPARE(Settings::GetSetting("picGroupsContainer", "Width"), QStringLiteral("2760"));

    // Both panes are squeezed to the same small rectangle, so a pane that loaded nothing, or the
    // other's values, would be noticed.
    picContacts->setGeometry(0, 0, 10, 10);
    picGroups->setGeometry(0, 0, 10, 10);
    Controls::LoadControlPosition(picContacts);
    Controls::LoadControlPosition(picGroups);
    QCOMPARE(picContacts->geometry(), QRect(200, 8, 590, 580));
    QCOMPARE(picGroups->geometry(), QRect(8, 8, 184, 580));
}

// Layout is saved while a window closes, and an error raised there would stop the closing. The
// save functions must therefore swallow a failed write, although Settings itself raises it.
void TestControls::unwritableStoreDoesNotStopClosing()
{
    // A folder where the settings file belongs fails every write, even for root.
    QVERIFY(QDir().mkpath(Settings::FilePath()));
    // Proves that writing really fails in this setup. Without this check the test could pass on a
    // store that works.
    QVERIFY_THROWS_EXCEPTION(QSError, Settings::SaveSetting("Compose", "Left", "0"));

    QWidget frm;
    frm.setObjectName(QStringLiteral("Compose"));
    auto *picPane = new QWidget(&frm);
    picPane->setObjectName(QStringLiteral("picGroupsContainer"));
    const auto lvw = MakeList({"Name", "Mobile"}, {100, 80});
    // Catches the error to put its description in the test report. Passing means that none of the
    // three calls raised.
    try {
        Controls::SaveFormPosition(&frm);
        Controls::SaveControlPosition(picPane);
        Controls::SaveColumnWidths(lvw.get());
    } catch (const QSError &objError) {
        QFAIL(qPrintable(QStringLiteral("a layout save raised: ") + objError.Description()));
    }
}

// Stores widths under the header text, then loads them into a list with the same headers in
// another order. The widths have to follow their headers.
void TestControls::columnWidthsRoundTripByHeaderText()
{
    const auto lvwSaved = MakeList({"Name", "Mobile", "Group"}, {120, 80, 200});
    Controls::SaveColumnWidths(lvwSaved.get());
    QCOMPARE(StoredKeys("lvwContacts Column Widths"), (QStringList{"Group", "Mobile", "Name"}));
    // 120 pixels at 15 twips each give 1800, and 80 give 1200.
    QCOMPARE(Settings::GetSetting("lvwContacts Column Widths", "Name"), QStringLiteral("1800"));
    QCOMPARE(Settings::GetSetting("lvwContacts Column Widths", "Mobile"), QStringLiteral("1200"));

    // The key follows the header, not the column's place.
    const auto lvwLoaded = MakeList({"Group", "Name", "Mobile"}, {50, 50, 50});
    Controls::LoadColumnWidths(lvwLoaded.get());
    // Group gets 200, Name 120 and Mobile 80. Loading by column number would have given 120, 80,
    // 200.
    QCOMPARE(Widths(*lvwLoaded), (QList<int>{200, 120, 80}));
}

// Follows a window through show, second show, close and a further show. A flag owned by the caller
// records that the layout is loaded: ShowLayout() loads when it is false, and DoneLayout() saves
// and sets it back to false.
void TestControls::dialogLayoutLoadsOnceUntilDone()
{
    Settings::SaveSetting("dlgResults", "Width", "6000");
    Settings::SaveSetting("lvwContacts Column Widths", "Name", "1800");
    QDialog frm;
    frm.setObjectName(QStringLiteral("dlgResults"));
    frm.resize(300, 200);
    const auto lvw = MakeList({"Name", "Mobile"}, {60, 70});
    // Must start as false and be the same variable in each call, as both functions change it for
    // the caller.
    bool blnLoaded = false;

    Controls::ShowLayout(&frm, lvw.get(), blnLoaded);
    // The stored 6000 twips give 400 pixels, and the 1800 of the column give 120.
    QCOMPARE(frm.width(), 400);
    QCOMPARE(lvw->columnWidth(0), 120);

    // Shown again while open (restored from the task bar): what the user
    // changed meanwhile stays.
    frm.resize(500, 200);
    lvw->setColumnWidth(0, 90);
    Controls::ShowLayout(&frm, lvw.get(), blnLoaded);
    QCOMPARE(frm.width(), 500);
    QCOMPARE(lvw->columnWidth(0), 90);

    Controls::DoneLayout(&frm, lvw.get(), blnLoaded);
    // Without this reset the next show would take the layout as loaded and skip the values just
    // saved.
    QVERIFY(!blnLoaded);
    // What is saved is the user's state at closing: 500 pixels give 7500 twips and 90 give 1350.
    QCOMPARE(Settings::GetSetting("dlgResults", "Width"), QStringLiteral("7500"));
    QCOMPARE(Settings::GetSetting("lvwContacts Column Widths", "Name"), QStringLiteral("1350"));

    // Shown after closing: what was saved comes back.
    frm.resize(300, 200);
    // Sets the first values again, so that the widths checked below can only come from the store.
    lvw->setColumnWidth(0, 60);
    Controls::ShowLayout(&frm, lvw.get(), blnLoaded);
    QCOMPARE(frm.width(), 500);
    QCOMPARE(lvw->columnWidth(0), 90);
}

// Puts two bad values between two good ones. Mobile and Group keep their 70 and 90 pixels, while
// Name becomes 120 and Country, which comes after the bad ones, still becomes 200.
void TestControls::unusableColumnWidthLeavesOnlyThatColumn()
{
    Settings::SaveSetting("lvwContacts Column Widths", "Name", "1800");
    Settings::SaveSetting("lvwContacts Column Widths", "Mobile", "wide");
    // A proper number, but it would mean a width of minus 100 pixels, so the sign has to be
    // checked apart from the conversion.
    Settings::SaveSetting("lvwContacts Column Widths", "Group", "-1500");
    Settings::SaveSetting("lvwContacts Column Widths", "Country", "3000");

    const auto lvw = MakeList({"Name", "Mobile", "Group", "Country"}, {60, 70, 90, 50});
    Controls::LoadColumnWidths(lvw.get());
    QCOMPARE(Widths(*lvw), (QList<int>{120, 70, 90, 200}));
}

// Because the header text is the key, a renamed column finds no stored width and keeps its own,
// here 100. The same would happen to a header in another language.
void TestControls::changedHeaderTextStartsANewKey()
{
    const auto lvwOld = MakeList({"Name", "Mobile"}, {120, 80});
    Controls::SaveColumnWidths(lvwOld.get());

    const auto lvwNew = MakeList({"Name", "Mobile number"}, {100, 100});
    Controls::LoadColumnWidths(lvwNew.get());
    QCOMPARE(Widths(*lvwNew), (QList<int>{120, 100}));

    lvwNew->setColumnWidth(1, 140);
    Controls::SaveColumnWidths(lvwNew.get());
    QCOMPARE(Settings::GetSetting("lvwContacts Column Widths", "Mobile number"), QStringLiteral("2100"));
    // The entry of the old header stays in the store. Saving writes the present columns and does
    // not clear away the others.
    QCOMPARE(Settings::GetSetting("lvwContacts Column Widths", "Mobile"), QStringLiteral("1200"));
}

// Two columns with one header write to the same key in turn, so the later one wins. Of 50 and 70
// the 70 remains, and loading gives it to both columns.
void TestControls::columnsWithTheSameHeaderShareOneKey()
{
    const auto lvwSaved = MakeList({"Name", "Name"}, {50, 70});
    Controls::SaveColumnWidths(lvwSaved.get());
    QCOMPARE(StoredKeys("lvwContacts Column Widths"), QStringList{"Name"});

    const auto lvwLoaded = MakeList({"Name", "Name"}, {100, 100});
    Controls::LoadColumnWidths(lvwLoaded.get());
    QCOMPARE(Widths(*lvwLoaded), (QList<int>{70, 70}));
}

// Checks both directions: saving skips a hidden column, and loading does not apply a stored 0 to
// one.
void TestControls::hiddenColumnIsLeftAlone()
{
    // A hidden column reports width 0; storing that would show it empty once unhidden.
    const auto lvwSaved = MakeList({"Name", "Mobile"}, {120, 80});
    lvwSaved->setColumnHidden(1, true);
    Controls::SaveColumnWidths(lvwSaved.get());
    QCOMPARE(StoredKeys("lvwContacts Column Widths"), QStringList{"Name"});

    // Planted by hand, since the save above rightly leaves no entry for this column.
    Settings::SaveSetting("lvwContacts Column Widths", "Mobile", "0");
    const auto lvwLoaded = MakeList({"Name", "Mobile"}, {50, 90});
    lvwLoaded->setColumnHidden(1, true);
    Controls::LoadColumnWidths(lvwLoaded.get());
    // Shown again before measuring, because a hidden column would be reported as 0 whatever its
    // real width is.
    lvwLoaded->setColumnHidden(1, false);
    QCOMPARE(Widths(*lvwLoaded), (QList<int>{120, 90}));
}

// Covers opening and saving, each with a cancel and with a chosen file. The empty choice stands
// for the cancel and is turned into the matching script step by the test.
void TestControls::fileDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("choice"); // empty: the user cancels
    QTest::newRow("open, cancelled") << false << QString();
    QTest::newRow("save, cancelled") << true << QString();
    QTest::newRow("open, chosen") << false << QStringLiteral("/home/ann/contacts.csv");
    QTest::newRow("save, chosen") << true << QStringLiteral("/home/ann/Backup of Quillsend phonebook.qpb");
}

// Checks the answer given to the caller as well as the request that reached the toolkit.
void TestControls::fileDialogs()
{
    QFETCH(bool, save);
    QFETCH(QString, choice);
    if (choice.isEmpty())
        m_toolkit->CancelFile();
    else
        m_toolkit->ChooseFile(choice);

    Toolkit::FileDialog dlg;
    dlg.Save = !save; // the helper decides, whatever was left here
    dlg.Title = QStringLiteral("Import Contacts");
    dlg.Filter = QStringLiteral("Text files (*.txt;*.csv)|*.txt;*.csv|All files (*.*)|*.*");
    dlg.FileName = QStringLiteral("start.txt");
    const bool blnChosen = save ? Controls::ShowSaveDialog(dlg) : Controls::ShowOpenDialog(dlg);

    QCOMPARE(blnChosen, !choice.isEmpty());
    // After a cancel the name in the request must be the one the caller put there, so the caller
    // can ask again with it.
    QCOMPARE(dlg.FileName, choice.isEmpty() ? QStringLiteral("start.txt") : choice);
    QCOMPARE(m_toolkit->Dialogs().size(), 1);
    const Toolkit::FileDialog &objShown = m_toolkit->Dialogs().constFirst();
    QCOMPARE(objShown.Save, save);
    QCOMPARE(objShown.Title, dlg.Title);
    QCOMPARE(objShown.Filter, dlg.Filter);
    // The toolkit recorded the request as it was when the dialog opened, so it still has the
    // suggested name even where the caller's copy now holds the chosen one.
    QCOMPARE(objShown.FileName, QStringLiteral("start.txt"));
}

// Both helpers must let an error from the backend through with number, source and text as they
// were. Turning it into false would look like a cancel to the caller.
void TestControls::fileDialogFailureIsRaisedUnchanged()
{
    // Takes the place of the scripted toolkit until the end of this function, when its destructor
    // puts that one back.
    BrokenDialogs objBroken;
    for (const bool blnSave : {false, true}) {
        Toolkit::FileDialog dlg;
        try {
            blnSave ? Controls::ShowSaveDialog(dlg) : Controls::ShowOpenDialog(dlg);
            // Reached just when nothing was thrown. QFAIL leaves the test function at once.
            QFAIL("a failing dialog was reported as a choice or a cancel");
        } catch (const QSError &objError) {
            QCOMPARE(objError.Number(), 32755);
            QCOMPARE(objError.Source(), QStringLiteral("CommonDialog"));
            QCOMPARE(objError.Description(), QStringLiteral("The file dialog could not be opened"));
        }
    }
}

// The search ignores case, compares whole texts and gives the caller's default when nothing fits.
void TestControls::findComboText_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("defaultIndex");
    QTest::addColumn<int>("expected");
    const QStringList people{"Ann Smith", "Bob", "", "ann smith"};
    QTest::newRow("exact") << people << "Bob" << -1 << 1;
    // Both the first and the last item match when case is ignored, and the lower index has to win.
    QTest::newRow("differs in case only") << people << "ANN SMITH" << -1 << 0;
    // Comparing case for plain ASCII letters alone would miss this pair.
    QTest::newRow("non-ASCII letters in another case") << QStringList{"Zoë", "ÉMILE"} << "émile" << -1 << 1;
    QTest::newRow("empty text finds the empty item") << people << "" << -1 << 2;
    // The default comes back as given. Here it is 7 for a box with two items, so it is not limited
    // to valid indexes.
    QTest::newRow("empty text without an empty item") << QStringList{"Ann", "Bob"} << "" << 7 << 7;
    QTest::newRow("a prefix is no match") << people << "Ann" << -1 << -1;
    QTest::newRow("no match gives the default") << people << "Carol" << 3 << 3;
    QTest::newRow("empty box") << QStringList{} << "Bob" << -1 << -1;
}

void TestControls::findComboText()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(int, defaultIndex);
    QFETCH(int, expected);
    QComboBox cbo;
    cbo.addItems(items);
    // The helper takes its default as a 16-bit number, while the test data uses int.
    QCOMPARE(Controls::FindComboText(&cbo, text, qint16(defaultIndex)), expected);
}

void TestControls::findComboItemData_data()
{
    QTest::addColumn<qint32>("data");
    QTest::addColumn<int>("defaultIndex");
    QTest::addColumn<int>("expected");
    // Code 44 is at index 1 and again at index 5, and the search stops at the first.
    QTest::newRow("first of two equal numbers") << qint32(44) << -1 << 1;
    QTest::newRow("negative number") << qint32(-7) << -1 << 3;
    QTest::newRow("beyond 16 bits") << qint32(100000) << -1 << 4;
    // The item at index 2 has no data at all. Converted to a number that gives 0, so a search for
    // 0 finds it rather than the default.
    QTest::newRow("item without a number counts as 0") << qint32(0) << -1 << 2;
    QTest::newRow("absent gives the default") << qint32(99) << 5 << 5;
}

void TestControls::findComboItemData()
{
    QFETCH(qint32, data);
    QFETCH(int, defaultIndex);
    QFETCH(int, expected);
    QComboBox cbo;
    cbo.addItem(QStringLiteral("Ireland"), 353);
    cbo.addItem(QStringLiteral("United Kingdom"), 44);
    cbo.addItem(QStringLiteral("(none)"));
    cbo.addItem(QStringLiteral("Minus"), -7);
    cbo.addItem(QStringLiteral("Large"), 100000);
    cbo.addItem(QStringLiteral("Guernsey"), 44);
    QCOMPARE(Controls::FindComboItemData(&cbo, data, qint16(defaultIndex)), expected);
}

// Compares what Qt calls the current index with the item whose text is really in the box. In an
// editable box the two can differ.
void TestControls::comboSelectedIndex_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("typed"); // null: nothing typed
    QTest::addColumn<int>("expected");
    QTest::newRow("list, selected") << false << 2 << QString() << 2;
    QTest::newRow("list, nothing selected") << false << -1 << QString() << -1;
    QTest::newRow("editable, selected item shown") << true << 1 << QString() << 1;
    QTest::newRow("editable, typed text matches in another case") << true << -1 << "family" << 2;
    QTest::newRow("editable, typed text matches nothing") << true << -1 << "Carol" << -1;
    // The empty literal makes an empty string that is not null. The test therefore clears the box
    // and types nothing, unlike the rows with QString(), where the text is left alone.
    QTest::newRow("editable, nothing typed") << true << -1 << "" << -1;
    // Qt keeps the current index while the user types over it.
    QTest::newRow("editable, typed over a selection, matching another") << true << 0 << "Bob" << 1;
    QTest::newRow("editable, typed over a selection, matching nothing") << true << 0 << "Carol" << -1;
}

void TestControls::comboSelectedIndex()
{
    QFETCH(bool, editable);
    QFETCH(int, current);
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QComboBox cbo;
    cbo.setEditable(editable);
    cbo.addItems({"Ann", "Bob", "Family"});
    // Needed even for -1, because filling an empty combo box selects its first item.
    cbo.setCurrentIndex(current);
    if (!typed.isNull()) {
        // Cleared first so that the typed text replaces the shown item and is not added to it.
        cbo.lineEdit()->clear();
        QTest::keyClicks(cbo.lineEdit(), typed);
        // Confirms that Qt still reports the old index, for example 0 while "Bob" is in the box.
        // This is why the helper has to compare the text and answer 1.
        QCOMPARE(cbo.currentIndex(), current);
    }
    QCOMPARE(Controls::ComboSelectedIndex(&cbo), expected);
}

void TestControls::selectAllText()
{
    QLineEdit txt(QStringLiteral("07700 900123"));
    // Puts the cursor in the middle with nothing selected, so a helper that selects just from the
    // cursor on would fail.
    txt.setCursorPosition(3);
    Controls::SelectAllText(&txt);
    QCOMPARE(txt.selectionStart(), 0);
    QCOMPARE(txt.selectedText(), txt.text());
}

// Counts rows and not cells. The test selects whole rows at first and then single cells, as the
// two look different in the selection model.
void TestControls::countSelectedItemsCountsRows()
{
    QTreeWidget lvw;
    lvw.setHeaderLabels({"Name", "Mobile", "Group"});
    for (int i = 0; i < 4; ++i)
        lvw.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i), "07700", "Family"}));
    lvw.setSelectionMode(QAbstractItemView::ExtendedSelection);
    QCOMPARE(Controls::CountSelectedItems(&lvw), 0);

    lvw.topLevelItem(0)->setSelected(true);
    lvw.topLevelItem(2)->setSelected(true);
    // Two selected rows of three columns make six selected cells, so the length of this list is
    // not the count wanted.
    QCOMPARE(lvw.selectionModel()->selectedIndexes().size(), 6);
    QCOMPARE(Controls::CountSelectedItems(&lvw), 2);

    // Cells selected one by one still count once a row.
    lvw.clearSelection();
    lvw.setSelectionBehavior(QAbstractItemView::SelectItems);
    const QAbstractItemModel *objModel = lvw.model();
    // Selects two cells in row 1 and one in row 3, which must count as 2. Neither row is selected
    // in full, so Qt's selectedRows() would list none of them.
    lvw.selectionModel()->select(objModel->index(1, 1), QItemSelectionModel::Select);
    lvw.selectionModel()->select(objModel->index(1, 2), QItemSelectionModel::Select);
    lvw.selectionModel()->select(objModel->index(3, 2), QItemSelectionModel::Select);
    QCOMPARE(Controls::CountSelectedItems(&lvw), 2);
}

// Both orders of unequal values are covered, and equal values too.
void TestControls::maxInt_data()
{
    QTest::addColumn<qint16>("a");
    QTest::addColumn<qint16>("b");
    QTest::addColumn<qint16>("expected");
    QTest::newRow("-5 and 0") << qint16(-5) << qint16(0) << qint16(0);
    QTest::newRow("0 and -5") << qint16(0) << qint16(-5) << qint16(0);
    QTest::newRow("3 and 3") << qint16(3) << qint16(3) << qint16(3);
    // The two ends are 65535 apart, which does not fit in 16 bits. A result worked out from a
    // 16-bit difference would come out wrong here.
    QTest::newRow("the 16-bit ends") << qint16(-32768) << qint16(32767) << qint16(32767);
}

void TestControls::maxInt()
{
    QFETCH(qint16, a);
    QFETCH(qint16, b);
    QFETCH(qint16, expected);
    QCOMPARE(Controls::MaxInt(a, b), expected);
}

// Supplies main() with an application object, which widgets need before they can be created.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
