// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "messaging/QSSendHistory.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/ListColumns.h"
#include "ui/SendResults.h"

#include "ScriptedToolkit.h"
#include "TestFiles.h"
#include "TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <functional>

namespace {

// blnOK has three cases: true for an accepted message, false for a refused one, and empty for no
// answer, which leaves Response unset.
QSMessageRequest Request(const QString &strName, const QString &strMobile, const QString &strText,
                         std::optional<bool> blnOK)
{
    QSMessageRequest objRequest{strMobile, strName, strText, std::nullopt};
    if (blnOK)
        objRequest.Response = QSMessageResponse{1, *blnOK, QString()};
    return objRequest;
}

// One request for each outcome, in the order sent, not sent, no result; the tests rely on these
// row numbers. The texts hold what a CSV writer can get wrong: double quotes, a line break, a
// comma, an empty field and characters outside ASCII. The expected file send_results.csv is made
// from these rows, so a change here needs the same change there.
QSMessageRequests SampleRequests()
{
    return {Request(QStringLiteral("Ann \"Nan\" Smith"), QStringLiteral("+447700900001"),
                    QStringLiteral("Hi \u00A35\r\nbye"), true),
            Request(QStringLiteral("Bob"), QStringLiteral("+447700900002"), QString(), false),
            Request(QStringLiteral("C\u00E9"), QStringLiteral("+33600000003"), QStringLiteral("x,y"), std::nullopt)};
}

} // namespace

// Tests the window that lists the outcome of a send and saves it as CSV. Most tests use the window
// that init() fills with SampleRequests(); it is not yet shown, so a test that depends on layout
// or visibility shows it first. The two tests with long texts build windows of their own, because
// they need other rows or settings stored before the window exists.
class TestSendResults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsFollowTheRequests();
    void requestWithoutResultIsNotConfirmed();
    void csvQuote_data();
    void csvQuote();
    void saveAsWritesTheListAndRemembersTheName();
    void saveFailureIsReportedAndTheWindowStays();
    void cancelledDialogDoesNothing();
    void theProgramsOwnFilesAreRefusedAndKeptWhole_data();
    void theProgramsOwnFilesAreRefusedAndKeptWhole();
    void withoutADocumentsFolderTheDialogStartsAtHome();
    void csvFollowsMovedColumns();
    void layoutKeepsMinimums();
    void layoutIsStoredOnClose();
    void wholeNumbersShowAndTheTextTakesTheRest_data();
    void wholeNumbersShowAndTheTextTakesTheRest();
    void cutCellsShowTheirWholeTextAsToolTip();

private:
    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<ScriptedToolkit> m_objToolkit;
    std::unique_ptr<SendResults> m_frmResults;
    // Belongs to m_frmResults and is invalid once that is reset.
    QTreeWidget *m_lvw = nullptr;
};

void TestSendResults::init()
{
    m_objFolders = std::make_unique<TestFolders>();
    m_objToolkit = std::make_unique<ScriptedToolkit>();
    m_frmResults = std::make_unique<SendResults>();
    m_lvw = m_frmResults->findChild<QTreeWidget *>(QStringLiteral("lvwSendResults"));
    QVERIFY(m_lvw);
    m_frmResults->Results(SampleRequests());
}

void TestSendResults::cleanup()
{
    m_frmResults.reset();
    // Fails the test if a scripted answer or file choice was left over, which means an expected
    // box or dialog never came.
    if (m_objToolkit)
        m_objToolkit->VerifyAllUsed();
    m_objToolkit.reset();
    m_objFolders.reset();
}

void TestSendResults::rowsFollowTheRequests()
{
    QCOMPARE(m_frmResults->windowTitle(), QStringLiteral("Some Messages Not Sent"));
    QCOMPARE(m_lvw->topLevelItemCount(), 3);
    QCOMPARE(m_lvw->topLevelItem(0)->text(0), QStringLiteral("Sent"));
    // The kind of mark is also kept as a word under Qt::UserRole, which can be compared where an
    // icon can't.
    QCOMPARE(m_lvw->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("tick"));
    QCOMPARE(m_lvw->topLevelItem(1)->text(0), QStringLiteral("Not sent"));
    QCOMPARE(m_lvw->topLevelItem(1)->data(0, Qt::UserRole).toString(), QStringLiteral("cross"));
    // The cell keeps the line break as it is, so the CSV can be written from the list without
    // losing it.
    QCOMPARE(m_lvw->topLevelItem(0)->text(3), QStringLiteral("Hi \u00A35\r\nbye"));
    m_frmResults->show();
    // Showing the window must not select the first row by itself.
    QVERIFY(m_lvw->selectedItems().isEmpty());

    // A second call replaces the rows: three before, one after.
    m_frmResults->Results({Request(QStringLiteral("Z"), QStringLiteral("+1"), QStringLiteral("t"), true)});
    QCOMPARE(m_lvw->topLevelItemCount(), 1);
    QCOMPARE(m_lvw->topLevelItem(0)->text(1), QStringLiteral("Z"));
}

void TestSendResults::requestWithoutResultIsNotConfirmed()
{
    // No result from the gateway: the message may have gone out or not.
    const QTreeWidgetItem *objItem = m_lvw->topLevelItem(2);
    QCOMPARE(objItem->text(0), QStringLiteral("Not confirmed"));
    QCOMPARE(objItem->data(0, Qt::UserRole).toString(), QStringLiteral("question"));
    QVERIFY(!objItem->icon(0).isNull());
    // The row without a result comes last, so endsWith() checks its status text and also that the
    // output closes with a line break.
    QVERIFY(SendResults::WriteListViewCsv(m_lvw).endsWith(
        QStringLiteral("\"Not confirmed\",\"C\u00E9\",\"+33600000003\",\"x,y\"\r\n")));
}

// Every field gets quotes, even an empty one or a number. A quote inside is doubled: a"b" has four
// characters, becomes a""b"" with six, and ends up with eight in its outer quotes.
void TestSendResults::csvQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::newRow("number") << QStringLiteral("12") << QStringLiteral("\"12\"");
    QTest::newRow("quotes doubled") << QStringLiteral("a\"b\"") << QStringLiteral("\"a\"\"b\"\"\"");
    QTest::newRow("line break kept") << QStringLiteral("a\r\nb") << QStringLiteral("\"a\r\nb\"");
}

void TestSendResults::csvQuote()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(SendResults::CsvQuote(text), quoted);
}

void TestSendResults::saveAsWritesTheListAndRemembersTheName()
{
    const QString strFile = m_objFolders->Path(QStringLiteral("results.csv"));
    // The choice is scripted before the click, as the dialog takes its answer from the toolkit at
    // once.
    m_objToolkit->ChooseFile(strFile);
    m_frmResults->show();
    auto *cmdSave = m_frmResults->findChild<QPushButton *>(QStringLiteral("cmdSave"));
    QCOMPARE(cmdSave->text(), QStringLiteral("Save &As..."));
    QVERIFY(cmdSave->isDefault());
    cmdSave->click();

    QCOMPARE(m_objToolkit->Dialogs().size(), 1);
    const Toolkit::FileDialog &dlgFirst = m_objToolkit->Dialogs().first();
    QVERIFY(dlgFirst.Save);
    QCOMPARE(dlgFirst.Title, QStringLiteral("Save Results As"));
    QCOMPARE(dlgFirst.Filter, QStringLiteral("CSV (Comma delimited) (*.csv)|*.csv"));
    // Filters are counted from 1, so this is the first and only one.
    QCOMPARE(dlgFirst.FilterIndex, 1);
    QVERIFY(dlgFirst.HideReadOnly);
    // Without this prompt an existing file is replaced silently. The second save below relies on
    // it, and so does the refusal of the program's own files.
    QVERIFY(!dlgFirst.OverwritePrompt);
    // Nothing has been saved yet, so the dialog offers a default name without an extension.
    QVERIFY2(dlgFirst.FileName.endsWith(QStringLiteral("/Send Results")), qPrintable(dlgFirst.FileName));
    // Compared byte for byte, so encoding and line ends count as well as the text.
    QCOMPARE(ReadFile(strFile), FixtureFolder(QStringLiteral("messaging")).Read(QStringLiteral("send_results.csv")));
    QCOMPARE(Settings::GetSetting(QStringLiteral("Send Results"), QStringLiteral("File")), strFile);

    // The second save offers the same name and replaces the file without asking.
    m_frmResults->Results({Request(QStringLiteral("Z"), QStringLiteral("+1"), QStringLiteral("t"), true)});
    m_objToolkit->ChooseFile(strFile);
    cmdSave->click();
    QCOMPARE(m_objToolkit->Dialogs().last().FileName, strFile);
    // The whole file is compared. The first save wrote three rows and this one writes one, so a
    // leftover tail of the longer file would show up.
    QCOMPARE(ReadFile(strFile),
             QByteArray("\"Status\",\"Name\",\"Mobile\",\"Message\"\r\n\"Sent\",\"Z\",\"+1\",\"t\"\r\n"));
    QVERIFY(m_objToolkit->Boxes().isEmpty());
}

void TestSendResults::saveFailureIsReportedAndTheWindowStays()
{
    // The folder does not exist, which makes the write fail.
    m_objToolkit->ChooseFile(m_objFolders->Path(QStringLiteral("no such folder/results.csv")));
    m_objToolkit->Answer(Toolkit::Answer::OK);
    m_frmResults->show();
    m_frmResults->findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    const Toolkit::MessageBox &objBox = m_objToolkit->Boxes().first();
    QCOMPARE(objBox.Caption, QStringLiteral("Save Results Failed"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Information);
    // The fixed opening is 42 characters long, so a longer text proves that a reason follows it.
    QVERIFY2(objBox.Text.startsWith(QStringLiteral("The results could not be saved to a file: ")) &&
                 objBox.Text.size() > 42,
             qPrintable(objBox.Text));
    QVERIFY(m_frmResults->isVisible());
    QCOMPARE(m_lvw->topLevelItemCount(), 3);

    // Called directly, the same failure comes out as a QSError; it is the button's handler that
    // turns it into a message box.
    try {
        m_frmResults->SaveResultsToFile(m_objFolders->Path(QStringLiteral("no such folder/x.csv")));
        QFAIL("no error raised");
    } catch (const QSError &objError) {
        QVERIFY(!objError.Description().isEmpty());
    }
}

// Qt Test calls this function before init(), so the test folders for the row do not exist yet. The
// rows therefore carry functions that give the path, not the paths themselves.
void TestSendResults::theProgramsOwnFilesAreRefusedAndKeptWhole_data()
{
    // The paths are asked for in the test: only there do they lie in the test's own folders.
    QTest::addColumn<std::function<QString()>>("path");
    // The words the message uses for the file, placed between "keeps" and "in".
    QTest::addColumn<QString>("what");
    QTest::newRow("phone book") << std::function<QString()>(&QSPhoneBook::DefaultFileName)
                                << QStringLiteral("your phone book");
    QTest::newRow("history") << std::function<QString()>(&QSSendHistory::DefaultFileName)
                             << QStringLiteral("the history of sent messages");
    QTest::newRow("settings") << std::function<QString()>(&Settings::FilePath) << QStringLiteral("its settings");
}

void TestSendResults::theProgramsOwnFilesAreRefusedAndKeptWhole()
{
    QFETCH(std::function<QString()>, path);
    QFETCH(QString, what);
    const QString strPath = path();
    // Must stay ahead of the writing below. If a path lay outside the test folders, the test would
    // overwrite the real phone book, history or settings of whoever runs it.
    QVERIFY(strPath.startsWith(m_objFolders->Root()));
    // Saving asks nothing before it replaces a file.
    const QByteArray bytOwn("the program's own data\r\n");
    // The folder may not exist before the program has saved anything there.
    QVERIFY(QDir().mkpath(QFileInfo(strPath).path()));
    QVERIFY(WriteFile(strPath, bytOwn));
    m_objToolkit->ChooseFile(strPath);
    m_objToolkit->Answer(Toolkit::Answer::OK);
    m_frmResults->show();
    m_frmResults->findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
    QCOMPARE(m_objToolkit->Boxes().size(), 1);
    QCOMPARE(m_objToolkit->Boxes().first().Caption, QStringLiteral("Save Results Failed"));
    QCOMPARE(m_objToolkit->Boxes().first().Text, QStringLiteral("The results could not be saved to a file: ") +
                                                     strPath + QStringLiteral(" is the file Quillsend keeps ") + what +
                                                     QStringLiteral(" in. Please choose another file."));
    // The refusal has to come before the file is opened for writing, since opening it could
    // already empty it.
    QCOMPARE(ReadFile(strPath), bytOwn);
    QVERIFY(m_frmResults->isVisible());
}

void TestSendResults::withoutADocumentsFolderTheDialogStartsAtHome()
{
    // Deletes the folder with all its contents, so it depends on the test folders that init() sets
    // up.
    QVERIFY(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).removeRecursively());
    // Only the offered name matters here, so the dialog is canceled and nothing is written.
    m_objToolkit->CancelFile();
    m_frmResults->findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
    QCOMPARE(m_objToolkit->Dialogs().size(), 1);
    QCOMPARE(m_objToolkit->Dialogs().first().FileName, QDir::homePath() + QStringLiteral("/Send Results"));
}

void TestSendResults::cancelledDialogDoesNothing()
{
    m_objToolkit->CancelFile();
    m_frmResults->findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
    QCOMPARE(m_objToolkit->Dialogs().size(), 1);
    QVERIFY(m_objToolkit->Boxes().isEmpty());
    // The default "none" comes back only if the setting was never written; without it, a missing
    // value and an empty one would look alike.
    QCOMPARE(Settings::GetSetting(QStringLiteral("Send Results"), QStringLiteral("File"), QStringLiteral("none")),
             QStringLiteral("none"));
}

void TestSendResults::csvFollowsMovedColumns()
{
    // Moves the message column to the front on screen. Its logical index stays 3, so this shows
    // that the CSV goes by the visible order, for the headings and for the rows.
    m_lvw->header()->moveSection(3, 0);
    const QString strCsv = SendResults::WriteListViewCsv(m_lvw);
    QVERIFY2(strCsv.startsWith(QStringLiteral("\"Message\",\"Status\",\"Name\",\"Mobile\"\r\n"
                                              "\"Hi \u00A35\r\nbye\",\"Sent\",")),
             qPrintable(strCsv));
    // With the header hidden, the line of headings is left out and the output starts with the
    // first row.
    m_lvw->setHeaderHidden(true);
    QVERIFY(SendResults::WriteListViewCsv(m_lvw).startsWith(QStringLiteral("\"Hi")));
}

void TestSendResults::layoutKeepsMinimums()
{
    m_frmResults->show();
    // The smallest width and height the layout gives the list, and the smallest width of the
    // label. Sizes are set in twips, 1440 to the inch, and compared in pixels.
    const int lngMin = Toolkit::TwipsToPixels(400);
    auto *lbl = m_frmResults->findChild<QLabel *>(QStringLiteral("lblWhatHappened"));
    auto *cmdSave = m_frmResults->findChild<QPushButton *>(QStringLiteral("cmdSave"));
    auto *cmdClose = m_frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"));

    m_frmResults->resize(Toolkit::TwipsToPixels(9000), Toolkit::TwipsToPixels(6000));
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge. The
    // same holds for bottom() below.
    QCOMPARE(m_lvw->geometry().right() + 1, m_frmResults->width() - Toolkit::TwipsToPixels(120));
    QCOMPARE(cmdClose->geometry().right() + 1, m_frmResults->width() - Toolkit::TwipsToPixels(120));
    QCOMPARE(cmdSave->y(), m_lvw->geometry().bottom() + 1 + Toolkit::TwipsToPixels(120));
    QCOMPARE(cmdClose->y(), cmdSave->y());

    // Lifts the window's own minimum, or the resize to 20 by 20 would stop short. At that size the
    // margins alone take up the room, and the sizes left over for the list would fall below the
    // minimum.
    m_frmResults->setMinimumSize(1, 1);
    m_frmResults->resize(20, 20);
    QCOMPARE(m_lvw->width(), lngMin);
    QCOMPARE(m_lvw->height(), lngMin);
    QCOMPARE(lbl->width(), lngMin);
    // The buttons keep their order and the gap between them, even if Close then lies outside the
    // window.
    QVERIFY(cmdClose->x() >= cmdSave->geometry().right() + 1 + Toolkit::TwipsToPixels(120));
}

void TestSendResults::layoutIsStoredOnClose()
{
    m_frmResults->show();
    // An arbitrary width, followed through the settings into a second window.
    m_lvw->setColumnWidth(1, 123);
    m_frmResults->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    QVERIFY(!m_frmResults->isVisible());
    QVERIFY(!Settings::GetSetting(QStringLiteral("SendResults"), QStringLiteral("Width")).isEmpty());
    // Stored in twips under the column's heading and not its number. Rounding must not lose a
    // pixel on the way back, as the new window has to show 123 again.
    QCOMPARE(Settings::GetSetting(QStringLiteral("lvwSendResults Column Widths"), QStringLiteral("Name")),
             QString::number(qRound(Toolkit::PixelsToTwips(123))));

    SendResults frmAgain;
    frmAgain.show();
    QCOMPARE(frmAgain.findChild<QTreeWidget *>(QStringLiteral("lvwSendResults"))->columnWidth(1), 123);
}

namespace {

// Long enough to be cut at the default window size, which the tooltip test needs. A wider default
// layout would call for a longer name.
const QString kLongName = QStringLiteral("Wolfgang Amadeus Hieronymus von Brandenburg-Ost");
const QString kLongNumber = QStringLiteral("+491512345678901");

// Row 0 is short enough for its name to fit, row 1 is long in name, number and text, so the two
// show what the layout cuts and what it keeps whole.
QSMessageRequests LongRequests()
{
    return {Request(QStringLiteral("Ann"), QStringLiteral("+447700900001"), QStringLiteral("Team meeting at 9"), true),
            Request(kLongName, kLongNumber,
                    QStringLiteral("Team meeting moves to Thursday at nine in the big room upstairs"), false)};
}

// Whether the cell shows its whole text.
bool Whole(const QTreeWidget *lvw, int lngRow, int lngColumn)
{
    // Compares the width the cell has on screen with the width its content needs. The window must
    // be laid out before this is asked.
    const QModelIndex objIndex = lvw->model()->index(lngRow, lngColumn);
    return lvw->visualRect(objIndex).width() >= ListColumns::CellWidth(lvw, objIndex);
}

} // namespace

void TestSendResults::wholeNumbersShowAndTheTextTakesTheRest_data()
{
    QTest::addColumn<int>("lngStoredMobileWidth");
    // 0 means that nothing is stored, so the window picks its own widths.
    QTest::newRow("first layout") << 0;
    // A width stored by an older layout that cut the numbers.
    QTest::newRow("narrow stored layout") << 40;
}

void TestSendResults::wholeNumbersShowAndTheTextTakesTheRest()
{
    QFETCH(int, lngStoredMobileWidth);
    // Stored before the window is created, in twips as the window itself stores it. At 40 pixels
    // the numbers would be cut, so the window has to widen the column and not simply take over the
    // value.
    if (lngStoredMobileWidth > 0)
        Settings::SaveSetting(QStringLiteral("lvwSendResults Column Widths"), QStringLiteral("Mobile"),
                              QString::number(qRound(Toolkit::PixelsToTwips(lngStoredMobileWidth))));
    SendResults frm;
    frm.Results(LongRequests());
    frm.show();
    // Column widths are final only after the window has been laid out and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    auto *lvw = frm.findChild<QTreeWidget *>(QStringLiteral("lvwSendResults"));
    // Number and status must be whole in both rows. The name is checked below for row 0 alone,
    // because the long one may be cut.
    for (int lngRow = 0; lngRow < 2; ++lngRow) {
        QVERIFY2(Whole(lvw, lngRow, 2), qPrintable(lvw->topLevelItem(lngRow)->text(2)));
        QVERIFY(Whole(lvw, lngRow, 0));
    }
    QVERIFY(Whole(lvw, 0, 1));
    // The status column has no room to spare, and the message fills the rest.
    QCOMPARE(lvw->columnWidth(0), ListColumns::ContentWidth(lvw, 0));
    const QRect rctMessage = lvw->visualRect(lvw->model()->index(0, 3));
    // The message column ends exactly at the edge of the visible area, with no gap and nothing to
    // scroll to.
    QCOMPARE(rctMessage.right() + 1, lvw->viewport()->width());
    QVERIFY(rctMessage.width() > lvw->columnWidth(0));
    // At double width the message column must grow along and reach the new edge.
    frm.resize(frm.width() * 2, frm.height());
    QCOMPARE(lvw->visualRect(lvw->model()->index(0, 3)).right() + 1, lvw->viewport()->width());
}

void TestSendResults::cutCellsShowTheirWholeTextAsToolTip()
{
    SendResults frm;
    frm.Results(LongRequests());
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    auto *lvw = frm.findChild<QTreeWidget *>(QStringLiteral("lvwSendResults"));
    // The longest name shows its start only, at the default size.
    const QModelIndex objLongName = lvw->model()->index(1, 1);
    // Makes sure that the name really is cut; otherwise the checks below would prove nothing.
    QVERIFY(!Whole(lvw, 1, 1));
    QCOMPARE(ListColumns::CutCellToolTip(lvw, objLongName), kLongName);
    // A cell that shows its whole text gives an empty string, which means no tooltip.
    QCOMPARE(ListColumns::CutCellToolTip(lvw, lvw->model()->index(0, 1)), QString());

    // What the pointer resting on the cells shows.
    const auto Hover = [lvw](const QModelIndex &objIndex) {
        // Sends the tooltip event straight to the viewport, where item views receive it, instead
        // of moving the pointer and waiting. The event needs the point twice, in viewport and in
        // screen coordinates.
        const QPoint ptAt = lvw->visualRect(objIndex).center();
        QHelpEvent objEvent(QEvent::ToolTip, ptAt, lvw->viewport()->mapToGlobal(ptAt));
        QApplication::sendEvent(lvw->viewport(), &objEvent);
    };
    Hover(objLongName);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), kLongName);
    Hover(lvw->model()->index(0, 2));
    // Resting on a whole cell takes the old tooltip away, but Qt may hide it after a short delay,
    // so this waits and does not check just once.
    QTRY_VERIFY(!QToolTip::isVisible());
    // While the last section stretches, it fills the rest and a width set by hand does not hold.
    // With stretching off, 30 pixels cut even the short message.
    lvw->header()->setStretchLastSection(false);
    lvw->setColumnWidth(3, 30);
    Hover(lvw->model()->index(0, 3));
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Team meeting at 9"));
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestSendResults)
#include "tst_sendresults.moc"
