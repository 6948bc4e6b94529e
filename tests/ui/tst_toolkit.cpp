// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Toolkit.h"
#include "ui/WidgetToolkit.h"

#include "ScriptedToolkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// Exercises the toolkit's message boxes, file dialogs, unit conversion, filter lists and document
// opening, partly against a scripted backend that records calls and hands out queued answers, and
// partly against real Qt widgets. The tests that show a real dialog install a WidgetToolkit, arm
// WhenShown, make the blocking Toolkit call and restore the former backend before they compare
// anything. The callback reads the open dialog into locals of the test and then ends it, which
// lets the blocked call return. Table-driven tests take their rows from the _data slot of the same
// name.
Q_DECLARE_METATYPE(Toolkit::Icon)
Q_DECLARE_METATYPE(Toolkit::Buttons)
Q_DECLARE_METATYPE(Toolkit::Answer)

namespace {

// Runs fnAct on the modal dialog of type T once it is shown.
template <typename T> void WhenShown(std::function<void(T *)> fnAct)
{
    // Has to be armed before the call that shows the dialog. That call blocks in the dialog's own
    // event loop, which is where the zero timer fires; a line placed after the call would run only
    // once the dialog is gone.
    QTimer::singleShot(0, [fnAct] {
        T *dlg = nullptr;
        // The dialog need not be up on the first pass, so it is polled for up to five seconds. A
        // modal widget of another type casts to null and counts as not there yet. On a timeout the
        // macro records a failure and returns from this lambda, so fnAct never gets a null
        // pointer.
        QTRY_VERIFY_WITH_TIMEOUT((dlg = qobject_cast<T *>(QApplication::activeModalWidget())) != nullptr, 5000);
        fnAct(dlg);
    });
}

} // namespace

// Qt Test runs the private slots as tests, once for each row where a _data slot exists. The
// backend is shared by the whole process, so a test that replaces it has to put the old one back
// for those that follow.
class TestToolkit : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxCaptionDefaultsToTitle();
    void messageBoxPassesTextUnchanged();
    void busyPointerIsOnForItsLifetime();
    void twipsToPixels_data();
    void twipsToPixels();
    void applicationFacts();
    void nameFilters_data();
    void nameFilters();
    void consoleBackendTakesTheCautiousAnswer();
    void failedOpenShowsTheAddress_data();
    void failedOpenShowsTheAddress();
    void launcherFailureIsReported_data();
    void launcherFailureIsReported();
    void widgetMessageBox_data();
    void widgetMessageBox();
    void widgetQuestionShowsItsButtonTexts_data();
    void widgetQuestionShowsItsButtonTexts();
    void widgetFileDialog_data();
    void widgetFileDialog();
};

void TestToolkit::messageBoxCaptionDefaultsToTitle()
{
    // Creating the object is what makes it the backend: the static Toolkit calls below reach it
    // with no other link between them.
    ScriptedToolkit tk;
    // Answers are used up in call order, so OK goes to box "a" and No to box "b".
    tk.Answer(Toolkit::Answer::OK).Answer(Toolkit::Answer::No);
    QCOMPARE(Toolkit::MsgBox(QStringLiteral("a")), Toolkit::Answer::OK);
    QCOMPARE(Toolkit::MsgBox(QStringLiteral("b"), Toolkit::Buttons::YesNo, Toolkit::Icon::Question,
                             QStringLiteral("Import Failed")),
             Toolkit::Answer::No);
    // Checked before the boxes are indexed. QCOMPARE returns from the test on a mismatch, so the
    // lines below cannot read past the end.
    QCOMPARE(tk.Boxes().size(), 2);
    // The first call passed only a text, so its caption and icon show the defaults.
    QCOMPARE(tk.Boxes()[0].Caption, QStringLiteral("Quillsend"));
    QCOMPARE(tk.Boxes()[0].MsgIcon, Toolkit::Icon::None);
    QCOMPARE(tk.Boxes()[1].Caption, QStringLiteral("Import Failed"));
    QCOMPARE(tk.Boxes()[1].MsgButtons, Toolkit::Buttons::YesNo);
    QCOMPARE(tk.Boxes()[1].MsgIcon, Toolkit::Icon::Question);
}

void TestToolkit::messageBoxPassesTextUnchanged()
{
    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK);
    // The line ends must reach the backend as \r\n. Turning them into \n is the widget toolkit's
    // part, which widgetMessageBox checks.
    const QString strText = QStringLiteral("line one\r\n\r\nline two");
    Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Critical);
    QCOMPARE(tk.Boxes().constFirst().Text, strText);
}

void TestToolkit::busyPointerIsOnForItsLifetime()
{
    ScriptedToolkit tk;
    {
        // The inner braces end the object's life before the next check, since its destructor is
        // what switches the pointer back.
        Toolkit::BusyPointer objBusy;
        QVERIFY(tk.Busy());
    }
    QVERIFY(!tk.Busy());
    // Still 1 after the pointer is gone: this counts how often it was switched on, not whether it
    // is on now.
    QCOMPARE(tk.BusyCount(), 1);
}

void TestToolkit::twipsToPixels_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");
    // A twip is 1/1440 inch, so pixels = twips * dpi / 1440. One pixel is 15 twips at 96 dpi and
    // 12 twips at 120 dpi.
    QTest::newRow("one pixel at 96 dpi") << 96.0 << 15.0 << 1;
    QTest::newRow("one inch at 96 dpi") << 96.0 << 1440.0 << 96;
    QTest::newRow("one inch at 120 dpi") << 120.0 << 1440.0 << 120;
    // 22 / 15 is about 1.47, which rounds to 1.
    QTest::newRow("rounds to nearest") << 96.0 << 22.0 << 1;
    QTest::newRow("negative position") << 96.0 << -150.0 << -10;
}

void TestToolkit::twipsToPixels()
{
    QFETCH(double, dpi);
    QFETCH(double, twips);
    QFETCH(int, pixels);
    ScriptedToolkit tk;
    // The conversion asks the backend for its resolution, so this has to come before it.
    tk.SetLogicalDpi(dpi);
    QCOMPARE(Toolkit::TwipsToPixels(twips), pixels);
    // The round trip starts from whole pixels because twips can lose their remainder: 22 twips
    // give 1 pixel, which is 15 twips, and those give 1 pixel again.
    QCOMPARE(Toolkit::TwipsToPixels(Toolkit::PixelsToTwips(pixels)), pixels);
}

void TestToolkit::applicationFacts()
{
    QCOMPARE(Toolkit::AppTitle(), QStringLiteral("Quillsend"));
    QCOMPARE(Toolkit::AppVersionText(), QStringLiteral("2.3.138"));
    // Ties the three numbers to the version text above: 2 * 10000 + 3 * 1000 + 138 = 23138. A
    // change of version has to change both lines.
    QCOMPARE(Toolkit::AppMajor() * 10000 + Toolkit::AppMinor() * 1000 + Toolkit::AppRevision(), 23138);
    QVERIFY(!Toolkit::AppPath().endsWith(QLatin1Char('/')));
    QCOMPARE(Toolkit::CommandLine(), Toolkit::Arguments().join(QLatin1Char(' ')));
}

void TestToolkit::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // Each pair of description and patterns becomes one Qt filter, with the semicolons between
    // patterns turned into the spaces Qt expects.
    QTest::newRow("plain description") << QStringLiteral("Text files|*.txt;*.csv|All files|*.*")
                                       << QStringList{QStringLiteral("Text files (*.txt *.csv)"),
                                                      QStringLiteral("All files (*.*)")};
    // Patterns already in the description are not added again, which would give "(*.qpb) (*.qpb)".
    QTest::newRow("description that shows its patterns")
        << QStringLiteral("Phone book files (*.qpb)|*.qpb") << QStringList{QStringLiteral("Phone book files (*.qpb)")};
    // "Odd" has no patterns to pair with, so it yields no filter.
    QTest::newRow("dangling description is dropped")
        << QStringLiteral("CSV|*.csv|Odd") << QStringList{QStringLiteral("CSV (*.csv)")};
    QTest::newRow("empty") << QString() << QStringList();
}

void TestToolkit::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(WidgetToolkit::NameFilters(filter), expected);
}

void TestToolkit::consoleBackendTakesTheCautiousAnswer()
{
    // No backend is installed here, so the default one answers. This relies on the earlier tests
    // having restored it.
    QCOMPARE(Toolkit::MsgBox(QStringLiteral("Continue?"), Toolkit::Buttons::YesNo, Toolkit::Icon::Question),
             Toolkit::Answer::No);
    Toolkit::FileDialog objDialog;
    QVERIFY(!Toolkit::ShowFileDialog(objDialog));
}

void TestToolkit::widgetMessageBox_data()
{
    QTest::addColumn<Toolkit::Icon>("icon");
    QTest::addColumn<Toolkit::Buttons>("buttons");
    QTest::addColumn<QString>("press"); // the button's text; empty: the close box
    QTest::addColumn<Toolkit::Answer>("answer");
    QTest::addColumn<int>("qtIcon");

    QTest::newRow("information, OK") << Toolkit::Icon::Information << Toolkit::Buttons::OK << "OK"
                                     << Toolkit::Answer::OK << int(QMessageBox::Information);
    // With OK as the sole button, closing the box counts as OK too.
    QTest::newRow("exclamation, closed") << Toolkit::Icon::Exclamation << Toolkit::Buttons::OK << ""
                                         << Toolkit::Answer::OK << int(QMessageBox::Warning);
    // The ampersand marks the button's shortcut letter and is part of text(), so the row must
    // spell it out to match.
    QTest::newRow("critical, Yes") << Toolkit::Icon::Critical << Toolkit::Buttons::YesNo << "&Yes"
                                   << Toolkit::Answer::Yes << int(QMessageBox::Critical);
    QTest::newRow("question, No") << Toolkit::Icon::Question << Toolkit::Buttons::YesNo << "&No" << Toolkit::Answer::No
                                  << int(QMessageBox::Question);
    // Closing a question is the cautious answer.
    QTest::newRow("no icon, question closed")
        << Toolkit::Icon::None << Toolkit::Buttons::YesNo << "" << Toolkit::Answer::No << int(QMessageBox::NoIcon);
}

void TestToolkit::widgetMessageBox()
{
    QFETCH(Toolkit::Icon, icon);
    QFETCH(Toolkit::Buttons, buttons);
    QFETCH(QString, press);
    QFETCH(Toolkit::Answer, answer);
    QFETCH(int, qtIcon);

    WidgetToolkit objToolkit;
    // The former backend is kept so that it can be put back once the box has been answered.
    Toolkit::Backend *objPrevious = Toolkit::SetBackend(&objToolkit);
    QString strText, strTitle;
    QStringList strButtons;
    // Start values that the checks below reject: no message box icon is -1, and the expected
    // format is PlainText. A callback that never ran therefore shows up as a failure.
    int lngIcon = -1;
    Qt::TextFormat enmFormat = Qt::AutoText;
    // Capturing locals by reference works because MsgBox blocks in this function until the box has
    // been dealt with.
    WhenShown<QMessageBox>([&](QMessageBox *dlg) {
        strText = dlg->text();
        strTitle = dlg->windowTitle();
        lngIcon = int(dlg->icon());
        enmFormat = dlg->textFormat();
        QAbstractButton *cmdPress = nullptr;
        for (QAbstractButton *cmd : dlg->buttons()) {
            strButtons << cmd->text();
            if (cmd->text() == press)
                cmdPress = cmd;
        }
        // An empty name means the close box. A name that matches no button ends the box with
        // done(-1), so the run does not hang and the comparisons below report the mismatch.
        if (press.isEmpty())
            dlg->close();
        else if (cmdPress)
            cmdPress->click();
        else
            dlg->done(-1);
    });
    const Toolkit::Answer enmAnswer = Toolkit::MsgBox(QStringLiteral("<b>Line one</b>\r\n\r\nLine two"), buttons, icon);
    // Restored before the first comparison. A failing QCOMPARE returns at once and would leave the
    // backend pointing at objToolkit, which dies with this function.
    Toolkit::SetBackend(objPrevious);

    QCOMPARE(strTitle, QStringLiteral("Quillsend"));
    // The \r\n pairs arrive as \n, and the tags stay visible as typed because the format is plain
    // text.
    QCOMPARE(strText, QStringLiteral("<b>Line one</b>\n\nLine two"));
    QCOMPARE(enmFormat, Qt::PlainText);
    QCOMPARE(lngIcon, qtIcon);
    // The order of the buttons depends on the platform's style, so both lists are compared sorted.
    strButtons.sort();
    const QStringList strExpected = buttons == Toolkit::Buttons::YesNo ? QStringList{"&No", "&Yes"} : QStringList{"OK"};
    QCOMPARE(strButtons, strExpected);
    QCOMPARE(enmAnswer, answer);
}

void TestToolkit::widgetQuestionShowsItsButtonTexts_data()
{
    QTest::addColumn<QString>("press"); // the button's text; empty: the close box
    QTest::addColumn<Toolkit::Answer>("answer");
    QTest::newRow("Send") << "Send" << Toolkit::Answer::Yes;
    QTest::newRow("Cancel") << "Cancel" << Toolkit::Answer::No;
    // Closing gives the same answer as the second button.
    QTest::newRow("closed") << "" << Toolkit::Answer::No;
}

void TestToolkit::widgetQuestionShowsItsButtonTexts()
{
    QFETCH(QString, press);
    QFETCH(Toolkit::Answer, answer);
    WidgetToolkit objToolkit;
    Toolkit::Backend *objPrevious = Toolkit::SetBackend(&objToolkit);
    QStringList strButtons;
    int lngIcon = -1;
    WhenShown<QMessageBox>([&](QMessageBox *dlg) {
        lngIcon = int(dlg->icon());
        QAbstractButton *cmdPress = nullptr;
        for (QAbstractButton *cmd : dlg->buttons()) {
            strButtons << cmd->text();
            if (cmd->text() == press)
                cmdPress = cmd;
        }
        // A label that is not found also ends in close() and so in No. The comparison of the
        // button texts below tells that apart from a real "Cancel".
        if (cmdPress)
            cmdPress->click();
        else
            dlg->close();
    });
    // The first label stands for Yes and the second for No.
    const Toolkit::Answer enmAnswer =
        Toolkit::Ask(QStringLiteral("Go on?"), QStringLiteral("Send"), QStringLiteral("Cancel"));
    Toolkit::SetBackend(objPrevious);

    strButtons.sort();
    QCOMPARE(strButtons, (QStringList{"Cancel", "Send"}));
    QCOMPARE(lngIcon, int(QMessageBox::Question));
    QCOMPARE(enmAnswer, answer);
}

void TestToolkit::widgetFileDialog_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("mustExist");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("choose"); // a name in the dialog's folder; empty: cancel

    // The dialog accepts only a file that exists in this mode, so the row names the one the test
    // creates.
    QTest::newRow("open, second filter, existing file chosen") << false << true << 2 << "contacts.csv";
    QTest::newRow("open, cancelled") << false << true << 1 << "";
    // This file does not exist, so the dialog has no overwrite question to raise. That would be a
    // second modal box with nothing to answer it.
    QTest::newRow("save, new file chosen") << true << false << 1 << "Send Results.csv";
    QTest::newRow("save, cancelled") << true << false << 1 << "";
}

void TestToolkit::widgetFileDialog()
{
    QFETCH(bool, save);
    QFETCH(bool, mustExist);
    QFETCH(int, filterIndex);
    QFETCH(QString, choose);

    QTemporaryDir objDir;
    QFile objExisting(objDir.filePath(QStringLiteral("contacts.csv")));
    QVERIFY(objExisting.open(QIODevice::WriteOnly));
    objExisting.close();

    WidgetToolkit objToolkit;
    Toolkit::Backend *objPrevious = Toolkit::SetBackend(&objToolkit);
    Toolkit::FileDialog objDialog;
    objDialog.Save = save;
    objDialog.Title = QStringLiteral("Import Contacts");
    objDialog.Filter = QStringLiteral("All files (*.*)|*.*|Text files (*.txt;*.csv)|*.txt;*.csv");
    objDialog.FilterIndex = filterIndex;
    // A full path gives the dialog both its start folder and its suggested name; the name field
    // then shows only "start.csv".
    objDialog.FileName = objDir.filePath(QStringLiteral("start.csv"));
    objDialog.FileMustExist = mustExist;

    QString strTitle, strFilter, strName;
    QStringList strFilters;
    QFileDialog::AcceptMode enmAccept = QFileDialog::AcceptOpen;
    QFileDialog::FileMode enmMode = QFileDialog::AnyFile;
    WhenShown<QFileDialog>([&](QFileDialog *dlg) {
        strTitle = dlg->windowTitle();
        strFilters = dlg->nameFilters();
        strFilter = dlg->selectedNameFilter();
        enmAccept = dlg->acceptMode();
        enmMode = dlg->fileMode();
        // The name field is found by the object name it has in Qt's own dialog. Without such a
        // child strName stays empty and the check below fails.
        if (auto *txtName = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            strName = txtName->text();
        if (choose.isEmpty()) {
            dlg->reject();
        } else {
            dlg->selectFile(objDir.filePath(choose));
            // accept() is protected in QFileDialog but is a slot, so it can be called by name. It
            // checks the chosen name as a click on the button would.
            QMetaObject::invokeMethod(dlg, "accept");
        }
    });
    const bool blnChosen = Toolkit::ShowFileDialog(objDialog);
    Toolkit::SetBackend(objPrevious);

    QCOMPARE(strTitle, QStringLiteral("Import Contacts"));
    QCOMPARE(strFilters, (QStringList{"All files (*.*)", "Text files (*.txt *.csv)"}));
    // FilterIndex counts from 1 and the list from 0: index 2 picks item 1, "Text files (*.txt
    // *.csv)".
    QCOMPARE(strFilter, strFilters.value(filterIndex - 1));
    QCOMPARE(enmAccept, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(enmMode, mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QCOMPARE(strName, QStringLiteral("start.csv"));
    QCOMPARE(blnChosen, !choose.isEmpty());
    // After a cancel only the false result is checked, not what the fields of objDialog hold.
    if (blnChosen) {
        QCOMPARE(objDialog.FileName, objDir.filePath(choose));
        QCOMPARE(objDialog.FilterIndex, filterIndex);
    }
}

void TestToolkit::failedOpenShowsTheAddress_data()
{
    QTest::addColumn<QString>("strTarget");
    QTest::addColumn<QString>("strText");
    QTest::newRow("web page") << "https://www.orvanto.example/quillsend/help.html"
                              << "No web browser could be started to show this page.\r\n\r\nPlease open this "
                                 "address in your browser:\r\nhttps://www.orvanto.example/quillsend/help.html";
    QTest::newRow("local help page") << "file:///usr/share/doc/quillsend/help/index.html"
                                     << "No web browser could be started to show this page.\r\n\r\nPlease open "
                                        "this address in your browser:\r\nfile:///usr/share/doc/quillsend/help/"
                                        "index.html";
    // The box shows the bare address: "mailto:" and everything from the question mark on are cut
    // off.
    QTest::newRow("mail link with subject") << "mailto:quillsend@orvanto.example?subject=Hello"
                                            << "No mail program could be started to write this message.\r\n\r\n"
                                               "Please write to this address from your mail program:\r\n"
                                               "quillsend@orvanto.example";
    QTest::newRow("document") << "/home/ann/Send Results.csv"
                              << "No program could be started to open this file.\r\n\r\nPlease open it by "
                                 "hand:\r\n/home/ann/Send Results.csv";
}

void TestToolkit::failedOpenShowsTheAddress()
{
    QFETCH(QString, strTarget);
    QFETCH(QString, strText);
    ScriptedToolkit objToolkit;
    // The scripted toolkit lets documents open until told otherwise, and a successful opening must
    // show no box.
    QVERIFY(Toolkit::OpenDocument(strTarget));
    QVERIFY(objToolkit.Boxes().isEmpty());
    // From here on opening fails, and the box that reports it needs an answer waiting.
    objToolkit.SetOpensDocuments(false);
    objToolkit.Answer(Toolkit::Answer::OK);
    QVERIFY(!Toolkit::OpenDocument(strTarget));
    QCOMPARE(objToolkit.Boxes().size(), 1);
    QCOMPARE(objToolkit.Boxes().first().Text, strText);
    QCOMPARE(objToolkit.Boxes().first().MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(objToolkit.Boxes().first().MsgButtons, Toolkit::Buttons::OK);
    // Both attempts are recorded, the failed one too, and the target reaches the backend uncut,
    // even for the mail link.
    QCOMPARE(objToolkit.OpenedDocuments(), (QStringList{strTarget, strTarget}));
}

void TestToolkit::launcherFailureIsReported_data()
{
    QTest::addColumn<int>("lngExitCode");
    QTest::addColumn<bool>("blnReported");
    QTest::newRow("page opened") << 0 << false;
    // What xdg-open answers where no browser is set up.
    QTest::newRow("no browser") << 3 << true;
    QTest::newRow("action failed") << 4 << true;
}

void TestToolkit::launcherFailureIsReported()
{
    QFETCH(int, lngExitCode);
    QFETCH(bool, blnReported);
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    // A stand-in for the desktop's launcher, first on the path.
    QFile objLauncher(objDir.filePath(QStringLiteral("xdg-open")));
    QVERIFY(objLauncher.open(QIODevice::WriteOnly));
    // The script stores its first argument in "opened" and ends with the row's exit code. arg()
    // fills %1 with the path and %2 with the code; it leaves '%s' alone, as that is not a numbered
    // marker.
    objLauncher.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"%1\"\nexit %2\n")
                          .arg(objDir.filePath(QStringLiteral("opened")))
                          .arg(lngExitCode)
                          .toUtf8());
    // Closing writes the script out, and Linux refuses to run a file that is still open for
    // writing.
    objLauncher.close();
    QVERIFY(objLauncher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray bytPath = qgetenv("PATH");
    // A guard rather than a last line, since a failing check returns early and later tests would
    // otherwise inherit the changed path.
    const auto objRestore = qScopeGuard([bytPath] { qputenv("PATH", bytPath); });
    qputenv("PATH", objDir.path().toLocal8Bit() + ':' + bytPath);

    ScriptedToolkit objToolkit;
    if (blnReported)
        objToolkit.Answer(Toolkit::Answer::OK);
    const QString strTarget = QStringLiteral("http://www.orvanto.example/quillsend/help.html");
    WidgetToolkit objWidgets;
    // objWidgets is called directly and not installed, so the launcher really runs while the
    // failure box lands in objToolkit. The result is true even in the failing rows: the exit code
    // is known only once the launcher has ended.
    QVERIFY(objWidgets.OpenDocument(strTarget));
    // Nothing is watched any more once the launcher has ended, so the file and the boxes are
    // looked at only after this.
    QTRY_COMPARE(WidgetToolkit::WatchedOpens(), 0);
    QFile objOpened(objDir.filePath(QStringLiteral("opened")));
    QVERIFY(objOpened.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(objOpened.readAll()), strTarget);
    QCOMPARE(objToolkit.Boxes().size(), blnReported ? 1 : 0);
    if (blnReported)
        QVERIFY(objToolkit.Boxes().first().Text.endsWith(QStringLiteral("\r\n") + strTarget));
}

// Provides the application object that the widget tests need.
QTEST_MAIN(TestToolkit)
#include "tst_toolkit.moc"
