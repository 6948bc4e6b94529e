// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSError.h"
#include "core/Settings.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSImportReport.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/ChooseGroup.h"
#include "ui/DeleteMany.h"
#include "ui/Import.h"
#include "ui/ImportPreview.h"
#include "ui/PhoneBook.h"

#include "ScriptedToolkit.h"
#include "TestFiles.h"
#include "TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <unistd.h>

namespace {

// Drives the import, bulk delete, group choice and import preview dialogs through their real
// widgets, and checks what they show, return and store. For every test and data row, init builds
// fresh folders, a scripted toolkit and the Import and DeleteMany dialogs, and cleanup takes them
// down in reverse. A test queues the answers to file dialogs and message boxes on the toolkit
// first, because these open and return within the click that causes them. It then clicks or types,
// reads the result from the dialog object, and looks at the toolkit's record of what was asked.
// Files that a test changes or removes are copied into the test's own folder beforehand.
const FixtureFolder kFixtures(QStringLiteral("ui"));

// Pairs of label and pattern, split by bars, with semicolons between the patterns of one pair. It
// is compared as one string both for the Import dialog and for
// PhoneBook::AskImportContactsFilename, so the two have to offer the same list in the same order.
const QString kImportFilter = QStringLiteral(
    "All contact files (*.csv, *.txt, *.qpb, *.vcf)|*.csv;*.txt;*.qpb;*.vcf|CSV (Comma delimited) (*.csv)|*.csv|Text "
    "(Tab delimited) (*.txt)|*.txt|Quillsend phonebook (*.qpb)|*.qpb|vCard (*.vcf)|*.vcf|All files (*.*)|*.*");
// The fixed end of the message for a file that cannot be opened. The reason stands before it, so a
// test can check the end even when the reason's wording comes from the platform.
const QString kNotAvailableEnd =
    QStringLiteral("\r\n\r\nPlease ensure the file is not in use in another application, and try again.");

// Finds a control by type and object name, at any depth below the dialog. A missing control ends
// the whole run through qFatal, so callers use the pointer without a null check. Renaming a
// control in a dialog therefore stops the run here instead of failing one test.
template <typename T> T *Child(const QWidget *objDialog, const char *strName)
{
    T *objChild = objDialog->findChild<T *>(QLatin1String(strName));
    if (!objChild)
        qFatal("no control %s", strName);
    return objChild;
}

// A file dialog that fails in a way other than a cancel.
class FailingDialogs final : public Toolkit::Backend
{
public:
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &) override { return Toolkit::Answer::OK; }
    bool ShowFileDialog(Toolkit::FileDialog &objDialog) override
    {
        // Set before the throw on purpose: a caller that read the name back in spite of the error
        // would return this path, and the test would notice because it expects the default.
        objDialog.FileName = QStringLiteral("/somewhere/else.csv");
        throw QSError(QSError::DeviceIoError, QStringLiteral("FileDialog"), QStringLiteral("Device I/O error"));
    }
    void SetBusy(bool) override {}
    void DoEvents() override {}
    bool OpenDocument(const QString &) override { return false; }
    double LogicalDpi() const override { return 96.0; }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. It
// treats init, cleanup and names ending in _data specially: a _data slot fills the table for the
// test of the same name, which then runs once for each row.
class TestSmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void importTexts();
    void importFirstOpeningAsksForAFile();
    void importStoredFolderOnlyStartsTheBrowsing();
    void importOffersTheLastFileAgain_data();
    void importOffersTheLastFileAgain();
    void importBrowseStartsFromTheCurrentFile();
    void importRefusesFilesWithoutText_data();
    void importRefusesFilesWithoutText();
    void importReportsFilesThatCannotBeRead_data();
    void importReportsFilesThatCannotBeRead();
    void importReadsOddFilesAsText_data();
    void importReadsOddFilesAsText();
    void importReadsUnicodeText();
    void importKeepsDataThroughTheUnload();
    void importRunsModally();
    void importMoreHelpOpensThePage();

    void importPreviewRowsShowTheAccentsOfCapitals();
    void chooseGroupIsWideEnoughForItsTitle();

    void askImportFileDialog_data();
    void askImportFileDialog();
    void askImportKeepsDefaultOnFailure();

    void deleteManyFirstShowsSamplesSelected();
    void deleteManyKeepsLinesAndSelectsThemAgain();
    void deleteManyCancelAndCloseBox_data();
    void deleteManyCancelAndCloseBox();
    void deleteManyEnterAndCtrlEnter_data();
    void deleteManyEnterAndCtrlEnter();

private:
    // A copy of a fixture in the test folder, so a test may change or remove it.
    QString CopyFixture(const QString &strName);
    // A failing QVERIFY in here returns from this helper only. The failure is recorded, but the
    // calling test goes on to its next line.
    void ShowImport()
    {
        m_import->show();
        QVERIFY(m_import->isVisible());
    }
    QString ShownFileTitle() const { return Child<QLineEdit>(m_import.get(), "txtFileTitle")->text(); }
    QPushButton *ImportOK() const { return Child<QPushButton>(m_import.get(), "cmdOK"); }
    // The click returns only after the file dialog has been answered, so ChooseFile or CancelFile
    // has to be queued before this is called.
    void Browse() { QTest::mouseClick(Child<QPushButton>(m_import.get(), "cmdBrowse"), Qt::LeftButton); }
    QPlainTextEdit *Box() const { return Child<QPlainTextEdit>(m_deleteMany.get(), "txtExclude"); }

    // Declared in the order init creates them. Should cleanup not run, the members would still be
    // destroyed in reverse, dialogs before the toolkit and the toolkit before the folders.
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedToolkit> m_toolkit;
    std::unique_ptr<Import> m_import;
    std::unique_ptr<DeleteMany> m_deleteMany;
};

// Runs before every data row too, so nothing carries over between rows. Tests rely on this:
// importFirstOpeningAsksForAFile expects no stored file name, although other tests save one.
void TestSmallDialogs::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_toolkit = std::make_unique<ScriptedToolkit>();
    m_import = std::make_unique<Import>();
    m_deleteMany = std::make_unique<DeleteMany>();
}

void TestSmallDialogs::cleanup()
{
    // The dialogs go first, while the toolkit and the folders they were used with still exist.
    m_deleteMany.reset();
    m_import.reset();
    // Checked after the dialogs are gone, so their whole life is covered, and before the reset,
    // which ends the toolkit. The condition lets cleanup run when init made no toolkit.
    if (m_toolkit)
        m_toolkit->VerifyAllUsed();
    m_toolkit.reset();
    m_folders.reset();
}

QString TestSmallDialogs::CopyFixture(const QString &strName)
{
    const QString strPath = m_folders->Path(QStringLiteral("home/Documents/") + strName);
    // QFile::copy does not overwrite, so an older copy has to go first. The result is ignored
    // because usually there is nothing to remove.
    QFile::remove(strPath);
    if (!QFile::copy(kFixtures.Path(strName), strPath))
        qFatal("cannot copy %s", qPrintable(strName));
    // QFile::copy takes over the permissions of its source. Setting them here gives a readable and
    // writable copy even when the fixture itself is read-only.
    QFile::setPermissions(strPath, QFile::ReadOwner | QFile::WriteOwner);
    return strPath;
}

// Neither dialog is shown here, so every text, the default buttons and the read-only state have to
// be in place once the constructors have run.
void TestSmallDialogs::importTexts()
{
    QCOMPARE(m_import->windowTitle(), QStringLiteral("Import Contacts from CSV File"));
    QCOMPARE(Child<QLabel>(m_import.get(), "lblHelp")->text(),
             QStringLiteral("You can import contacts from text files and Excel CSV files. Each line should contain a "
                            "mobile and optionally a name."));
    QCOMPARE(Child<QLabel>(m_import.get(), "lblFilePrompt")->text(), QStringLiteral("File to import:"));
    QCOMPARE(Child<QPushButton>(m_import.get(), "cmdBrowse")->text(), QStringLiteral("&Browse..."));
    QCOMPARE(ImportOK()->text(), QStringLiteral("OK"));
    QVERIFY(ImportOK()->isDefault());
    QCOMPARE(Child<QPushButton>(m_import.get(), "cmdCancel")->text(), QStringLiteral("Cancel"));
    // The label holds markup around the link, so only the visible words between the angle brackets
    // are looked for, not the whole text.
    QVERIFY(Child<QLabel>(m_import.get(), "lblHelpLink")->text().contains(QLatin1String(">More help<")));
    QVERIFY(Child<QLineEdit>(m_import.get(), "txtFileTitle")->isReadOnly());

    QCOMPARE(m_deleteMany->windowTitle(), QStringLiteral("Delete Multiple"));
    QCOMPARE(Child<QLabel>(m_deleteMany.get(), "lblHeading")->text(),
             QStringLiteral("To delete mutliple contacts from the phone book, enter their names or mobile numbers "
                            "below, one per line."));
    QCOMPARE(Child<QPushButton>(m_deleteMany.get(), "cmdOK")->text(), QStringLiteral("OK"));
    QVERIFY(Child<QPushButton>(m_deleteMany.get(), "cmdOK")->isDefault());
    QCOMPARE(Child<QPushButton>(m_deleteMany.get(), "cmdCancel")->text(), QStringLiteral("Cancel"));
}

void TestSmallDialogs::importFirstOpeningAsksForAFile()
{
    ShowImport();
    QCOMPARE(ShownFileTitle(), QStringLiteral("Please browse for a file"));
    QVERIFY(!ImportOK()->isEnabled());
    // Canceled starts out true and turns false only through a successful OK, so a caller may read
    // it at any time, even when the dialog was never answered.
    QVERIFY(m_import->Canceled());
    QCOMPARE(m_import->FileName(), QString());
    QCOMPARE(m_import->ContactData(), QString());
    // Cancelling the file dialog leaves nothing to read.
    m_toolkit->CancelFile();
    Browse();
    QCOMPARE(ShownFileTitle(), QStringLiteral("Please browse for a file"));
    QVERIFY(!ImportOK()->isEnabled());
}

void TestSmallDialogs::importStoredFolderOnlyStartsTheBrowsing()
{
    const QString strPath = CopyFixture(QStringLiteral("import_contacts.csv"));
    // The setting is written before the dialog is shown, because the stored name is read when it
    // loads.
    Settings::SaveSetting("Import Contacts", "FileName", strPath);
    ShowImport();
    QCOMPARE(ShownFileTitle(), QStringLiteral("import_contacts.csv"));
    m_import->reject();
    // A stored folder names no file: the next load shows the prompt again,
    // not the name shown last, and browsing starts in that folder.
    const QString strFolder = m_folders->Path(QStringLiteral("home/Documents/"));
    Settings::SaveSetting("Import Contacts", "FileName", strFolder);
    ShowImport();
    QCOMPARE(ShownFileTitle(), QStringLiteral("Please browse for a file"));
    QVERIFY(!ImportOK()->isEnabled());
    m_toolkit->CancelFile();
    Browse();
    QCOMPARE(m_toolkit->Dialogs().size(), 1);
    // The stored value goes into InitDir and leaves FileName empty. A value naming a file goes
    // into FileName instead.
    QCOMPARE(m_toolkit->Dialogs().first().InitDir, strFolder);
    QCOMPARE(m_toolkit->Dialogs().first().FileName, QString());
    // FileName still returns the stored folder after the cancelled browse, although the title
    // shows the prompt and OK is disabled. A non-empty FileName alone does not mean that a file
    // was chosen.
    QCOMPARE(m_import->FileName(), strFolder);
    QVERIFY(!ImportOK()->isEnabled());
    m_import->reject();
}

void TestSmallDialogs::importOffersTheLastFileAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("close box") << "close box";
    QTest::newRow("Escape") << "Escape";
}

// Closes the dialog in each of the four ways after a file was chosen. The file name is remembered
// every time, while the contents are read only for OK.
void TestSmallDialogs::importOffersTheLastFileAgain()
{
    QFETCH(QString, how);
    const QString strPath = CopyFixture(QStringLiteral("import_contacts.csv"));
    ShowImport();
    m_toolkit->ChooseFile(strPath);
    Browse();
    QCOMPARE(ShownFileTitle(), QStringLiteral("import_contacts.csv"));
    QVERIFY(ImportOK()->isEnabled());
    QCOMPARE(m_import->FileName(), strPath);

    if (how == QLatin1String("OK"))
        QTest::mouseClick(ImportOK(), Qt::LeftButton);
    else if (how == QLatin1String("Cancel"))
        QTest::mouseClick(Child<QPushButton>(m_import.get(), "cmdCancel"), Qt::LeftButton);
    else if (how == QLatin1String("close box"))
        m_import->close();
    else
        QTest::keyClick(m_import.get(), Qt::Key_Escape);
    // The last branch above is Escape, sent to the dialog itself. All four ways must hide the
    // dialog, and only OK may leave Canceled false.
    QVERIFY(!m_import->isVisible());
    QCOMPARE(m_import->Canceled(), how != QLatin1String("OK"));
    // Reading the file as Latin-1 gives the expected text because this fixture holds plain ASCII,
    // where Latin-1, Windows-1252 and UTF-8 agree. A fixture with accents would need another
    // comparison.
    QCOMPARE(m_import->ContactData(), how == QLatin1String("OK") ? QString::fromLatin1(ReadFile(strPath)) : QString());
    QCOMPARE(Settings::GetSetting("Import Contacts", "FileName"), strPath);
    // A fixed dialog stores its place only.
    QVERIFY(!Settings::GetSetting("Import", "Left").isEmpty());
    QVERIFY(!Settings::GetSetting("Import", "Top").isEmpty());
    // The third argument is the value returned for a missing entry, so getting "absent" back
    // proves that no width was written. An empty result would not tell a missing entry from an
    // empty one.
    QCOMPARE(Settings::GetSetting("Import", "Width", "absent"), QStringLiteral("absent"));

    // The same object opened again, and a new one as in the next run.
    ShowImport();
    QCOMPARE(ShownFileTitle(), QStringLiteral("import_contacts.csv"));
    QVERIFY(ImportOK()->isEnabled());
    // Showing the dialog again sets Canceled back to true, also in the OK row, where it was false
    // a moment ago.
    QVERIFY(m_import->Canceled());
    m_import->reject();
    // A second object shares no members with m_import, so the name it shows can only have come
    // from the settings.
    Import objNextRun;
    objNextRun.show();
    QCOMPARE(Child<QLineEdit>(&objNextRun, "txtFileTitle")->text(), QStringLiteral("import_contacts.csv"));
    QCOMPARE(objNextRun.FileName(), strPath);
    QVERIFY(Child<QPushButton>(&objNextRun, "cmdOK")->isEnabled());
    objNextRun.reject();
}

void TestSmallDialogs::importBrowseStartsFromTheCurrentFile()
{
    const QString strFirst = CopyFixture(QStringLiteral("import_contacts.csv"));
    const QString strSecond = CopyFixture(QStringLiteral("import_utf16.txt"));
    ShowImport();
    // The answers are used up in this order, one for each Browse: the first file, a cancel, the
    // second file.
    m_toolkit->ChooseFile(strFirst).CancelFile().ChooseFile(strSecond);
    Browse();
    Browse(); // cancelled: the file stays
    QCOMPARE(m_import->FileName(), strFirst);
    QCOMPARE(ShownFileTitle(), QStringLiteral("import_contacts.csv"));
    Browse();
    QCOMPARE(m_import->FileName(), strSecond);
    QCOMPARE(ShownFileTitle(), QStringLiteral("import_utf16.txt"));

    const QList<Toolkit::FileDialog> &aDialogs = m_toolkit->Dialogs();
    QCOMPARE(aDialogs.size(), 3);
    // Each entry keeps the dialog as it was asked for, not as it was answered. The first one stays
    // empty although strFirst was chosen in it. The second offers strFirst, and so does the third,
    // because the cancel between them changed nothing.
    QCOMPARE(aDialogs[0].FileName, QString());
    QCOMPARE(aDialogs[1].FileName, strFirst);
    QCOMPARE(aDialogs[2].FileName, strFirst);
    for (const Toolkit::FileDialog &objDialog : aDialogs) {
        QCOMPARE(objDialog.Title, QStringLiteral("Select File to Import from"));
        QCOMPARE(objDialog.Filter, kImportFilter);
        QCOMPARE(objDialog.FilterIndex, 1);
        QVERIFY(!objDialog.Save);
        QVERIFY(objDialog.FileMustExist);
        QVERIFY(objDialog.HideReadOnly);
    }
}

void TestSmallDialogs::importRefusesFilesWithoutText_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("empty file") << "import_empty.csv";
    // The mark is encoding information and not text, so a file that is not empty on disk still
    // counts as empty once it has been read.
    QTest::newRow("byte order mark only") << "import_bom_only.txt";
}

void TestSmallDialogs::importRefusesFilesWithoutText()
{
    QFETCH(QString, fixture);
    const QString strEmpty = CopyFixture(fixture);
    const QString strGood = CopyFixture(QStringLiteral("import_contacts.csv"));
    ShowImport();
    m_toolkit->ChooseFile(strEmpty);
    Browse();
    // Queued before the click, since the message box opens while the click on OK is being handled.
    m_toolkit->Answer(Toolkit::Answer::OK);
    QTest::mouseClick(ImportOK(), Qt::LeftButton);
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox &objBox = m_toolkit->Boxes().first();
    QCOMPARE(objBox.Text, QStringLiteral("The selected file was empty."));
    QCOMPARE(objBox.Caption, QStringLiteral("File empty"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    // The refusal leaves the dialog open with the file still shown, so the user can browse for
    // another one without starting again.
    QVERIFY(m_import->isVisible());
    QVERIFY(m_import->Canceled());
    QCOMPARE(m_import->ContactData(), QString());
    QCOMPARE(ShownFileTitle(), fixture);

    // Nothing is imported until OK succeeds.
    m_toolkit->ChooseFile(strGood);
    Browse();
    QTest::mouseClick(ImportOK(), Qt::LeftButton);
    QVERIFY(!m_import->isVisible());
    QVERIFY(!m_import->Canceled());
    QCOMPARE(m_import->ContactData(), QStringLiteral("07971001234,Fred Bloggs\r\n07700900123,Ann\r\n"));
}

void TestSmallDialogs::importReportsFilesThatCannotBeRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("description"); // empty: the platform's own words
    QTest::newRow("removed after choosing") << "missing"
                                            << "File not found";
    QTest::newRow("folder") << "folder"
                            << "File not found";
    // An empty description makes the test check only the start and end of the message, because the
    // wording in between differs from one system to another.
    QTest::newRow("no permission to read") << "unreadable" << QString();
}

void TestSmallDialogs::importReportsFilesThatCannotBeRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, description);
    QString strPath;
    if (kind == QLatin1String("missing")) {
        strPath = CopyFixture(QStringLiteral("import_contacts.csv"));
        // The copy is made only to get a valid path, then removed, so the setting names a file
        // that no longer exists.
        QVERIFY(QFile::remove(strPath));
    } else if (kind == QLatin1String("folder")) {
        strPath = m_folders->Path(QStringLiteral("home/Documents/contacts.csv"));
        // A folder with a file's name and no closing slash. It passes as a file name when the
        // dialog loads, and only the attempt to read it fails.
        QVERIFY(QDir().mkpath(strPath));
    } else {
        // The superuser can read a file whatever its permissions say, so OK would succeed and the
        // queued message box would never be shown.
        if (geteuid() == 0)
            QSKIP("permissions do not stop the superuser");
        strPath = CopyFixture(QStringLiteral("import_contacts.csv"));
        QVERIFY(QFile::setPermissions(strPath, QFile::WriteOwner));
    }
    // Offered from the setting, as a file chosen in an earlier run.
    Settings::SaveSetting("Import Contacts", "FileName", strPath);
    ShowImport();
    QCOMPARE(ShownFileTitle(), QFileInfo(strPath).fileName());
    // OK is enabled from the name alone. Whether the file exists and can be read is found out only
    // when OK is clicked, which is why these failures come as a message.
    QVERIFY(ImportOK()->isEnabled());
    m_toolkit->Answer(Toolkit::Answer::OK);
    QTest::mouseClick(ImportOK(), Qt::LeftButton);

    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox &objBox = m_toolkit->Boxes().first();
    QCOMPARE(objBox.Caption, QStringLiteral("File not available"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    const QString strStart = QStringLiteral("The selected file cannot not be opened: ");
    if (!description.isEmpty()) {
        QCOMPARE(objBox.Text, strStart + description + kNotAvailableEnd);
    } else {
        QVERIFY2(objBox.Text.startsWith(strStart) && objBox.Text.endsWith(kNotAvailableEnd), qPrintable(objBox.Text));
        // Start and end might match with nothing between them. A longer text proves that some
        // reason was given.
        QVERIFY(objBox.Text.size() > strStart.size() + kNotAvailableEnd.size());
    }
    QVERIFY(m_import->isVisible());
    QVERIFY(m_import->Canceled());
    // The path is kept after the failure, so OK can be tried again once the file is available.
    QCOMPARE(m_import->FileName(), strPath);
    QCOMPARE(m_import->ContactData(), QString());
    m_import->reject();
}

void TestSmallDialogs::importReadsOddFilesAsText_data()
{
    // The text reading rule knows UTF-8, Windows-1252 and UTF-16 after a
    // byte order mark only: other bytes come through as Windows-1252
    // characters, one for each byte, and the import command finds no
    // contacts in them.
    QTest::addColumn<QString>("path");
    // Read where it lies, without a copy, since the test neither changes nor removes it.
    QTest::newRow("binary") << FixtureFolder(QStringLiteral("phonebook")).Path(QStringLiteral("binary.bin"));
}

void TestSmallDialogs::importReadsOddFilesAsText()
{
    QFETCH(QString, path);
    const QByteArray bytFile = ReadFile(path);
    ShowImport();
    m_toolkit->ChooseFile(path);
    Browse();
    QTest::mouseClick(ImportOK(), Qt::LeftButton);
    QVERIFY(!m_import->isVisible());
    QVERIFY(!m_import->Canceled());
    // Equal sizes prove that no byte was dropped or joined with another: decoding several bytes to
    // one character would give a shorter text.
    QCOMPARE(m_import->ContactData().size(), bytFile.size());
    // The cast matters where char is signed: byte 0xE9 would otherwise compare as -23 and not 233.
    // The check also needs a first byte outside 0x80 to 0x9F, where Windows-1252 characters have
    // other code points, such as U+20AC for 0x80.
    QCOMPARE(m_import->ContactData().at(0).unicode(), static_cast<unsigned char>(bytFile.at(0)));
}

void TestSmallDialogs::importReadsUnicodeText()
{
    ShowImport();
    m_toolkit->ChooseFile(kFixtures.Path("import_utf16.txt"));
    Browse();
    QTest::mouseClick(ImportOK(), Qt::LeftButton);
    QVERIFY(!m_import->isVisible());
    // The text starts with the first digit, so the byte order mark has been used to pick the
    // encoding and then dropped.
    QCOMPARE(m_import->ContactData(), QStringLiteral("07971001234,Fred Bloggs\r\n"));
}

// ContactData is replaced only by a successful OK. Showing, closing and failing leave the last
// text in place, so callers have to look at Canceled before they use it.
void TestSmallDialogs::importKeepsDataThroughTheUnload()
{
    const QString strPath = CopyFixture(QStringLiteral("import_contacts.csv"));
    Settings::SaveSetting("Import Contacts", "FileName", strPath);
    ShowImport();
    QTest::mouseClick(ImportOK(), Qt::LeftButton);
    QVERIFY(!m_import->Canceled());
    const QString strData = m_import->ContactData();
    QVERIFY(!strData.isEmpty());
    // Opened and cancelled: the text stays, but says it was cancelled.
    ShowImport();
    m_import->close();
    QVERIFY(m_import->Canceled());
    QCOMPARE(m_import->ContactData(), strData);
    // A file that fails later leaves the earlier text too.
    QVERIFY(QFile::remove(strPath));
    ShowImport();
    m_toolkit->Answer(Toolkit::Answer::OK);
    QTest::mouseClick(ImportOK(), Qt::LeftButton);
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QCOMPARE(m_import->ContactData(), strData);
    m_import->reject();
}

void TestSmallDialogs::importRunsModally()
{
    const QString strPath = CopyFixture(QStringLiteral("import_contacts.csv"));
    m_toolkit->ChooseFile(strPath);
    // exec() blocks until the dialog closes, so the clicks have to come from inside its event
    // loop. The timer is set beforehand and fires once that loop runs. If OK did not close the
    // dialog, exec() would not return.
    QTimer::singleShot(0, this, [this] {
        Browse();
        QTest::mouseClick(ImportOK(), Qt::LeftButton);
    });
    QCOMPARE(m_import->exec(), int(QDialog::Accepted));
    QVERIFY(!m_import->Canceled());
    QCOMPARE(m_import->ContactData(), QString::fromLatin1(ReadFile(strPath)));
    QCOMPARE(Settings::GetSetting("Import Contacts", "FileName"), strPath);
}

void TestSmallDialogs::importMoreHelpOpensThePage()
{
    ShowImport();
    // Emits the label's signal by name, which spares the test from finding the link's position
    // inside the label for a mouse click.
    QVERIFY(QMetaObject::invokeMethod(Child<QLabel>(m_import.get(), "lblHelpLink"), "linkActivated",
                                      Q_ARG(QString, "help")));
    QCOMPARE(m_toolkit->OpenedDocuments(),
             QStringList{QStringLiteral("http://www.orvanto.example/quillsend/help_importing.html")});
    // The maker's site, wherever the settings put it.
    Settings::SaveSetting("Server", "BaseURL", "http://127.0.0.1:8080");
    QVERIFY(QMetaObject::invokeMethod(Child<QLabel>(m_import.get(), "lblHelpLink"), "linkActivated",
                                      Q_ARG(QString, "help")));
    QCOMPARE(m_toolkit->OpenedDocuments().last(),
             QStringLiteral("http://127.0.0.1:8080/quillsend/help_importing.html"));
    QVERIFY(m_import->isVisible());
    m_import->reject();
}

// Each row gives the default, whether and what to choose, what the file dialog must receive, and
// the name returned. "/data/old.csv" goes into FileName, while "/data/" ends in a slash and goes
// into InitDir. The result is the choice if there is one, otherwise the unchanged default.
void TestSmallDialogs::askImportFileDialog_data()
{
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("initDir");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("result");
    QTest::newRow("file offered, chosen") << "/data/old.csv" << true << "/data/new.csv" << QString() << "/data/old.csv"
                                          << "/data/new.csv";
    QTest::newRow("file offered, cancelled") << "/data/old.csv" << false << QString() << QString() << "/data/old.csv"
                                             << "/data/old.csv";
    QTest::newRow("folder offered, chosen") << "/data/" << true << "/data/new.csv"
                                            << "/data/" << QString() << "/data/new.csv";
    QTest::newRow("folder offered, cancelled") << "/data/" << false << QString() << "/data/" << QString() << "/data/";
    QTest::newRow("nothing offered, empty choice")
        << QString() << true << QString() << QString() << QString() << QString();
    // An answer of OK with no name counts as no choice, so the default comes back just as after a
    // cancel.
    QTest::newRow("file offered, empty choice") << "/data/old.csv" << true << QString() << QString() << "/data/old.csv"
                                                << "/data/old.csv";
}

void TestSmallDialogs::askImportFileDialog()
{
    QFETCH(QString, defaultName);
    QFETCH(bool, choose);
    QFETCH(QString, choice);
    QFETCH(QString, initDir);
    QFETCH(QString, fileName);
    QFETCH(QString, result);
    if (choose)
        m_toolkit->ChooseFile(choice);
    else
        m_toolkit->CancelFile();
    // Called without any dialog object, so these rules hold for every caller and not just for the
    // Import dialog.
    QCOMPARE(PhoneBook::AskImportContactsFilename(defaultName), result);
    QCOMPARE(m_toolkit->Dialogs().size(), 1);
    const Toolkit::FileDialog &objDialog = m_toolkit->Dialogs().first();
    QCOMPARE(objDialog.InitDir, initDir);
    QCOMPARE(objDialog.FileName, fileName);
    QCOMPARE(objDialog.Title, QStringLiteral("Select File to Import from"));
    QCOMPARE(objDialog.Filter, kImportFilter);
    QCOMPARE(objDialog.FilterIndex, 1);
    QVERIFY(!objDialog.Save);
    QVERIFY(objDialog.FileMustExist);
    QVERIFY(objDialog.HideReadOnly);
}

void TestSmallDialogs::askImportKeepsDefaultOnFailure()
{
    FailingDialogs objFailing;
    Toolkit::Backend *objPrevious = Toolkit::SetBackend(&objFailing);
    const QString strResult = PhoneBook::AskImportContactsFilename(QStringLiteral("/data/old.csv"));
    // Put back before the comparison, because a failing QCOMPARE returns at once and objFailing
    // would be destroyed while still installed as the backend.
    Toolkit::SetBackend(objPrevious);
    QCOMPARE(strResult, QStringLiteral("/data/old.csv"));
}

void TestSmallDialogs::deleteManyFirstShowsSamplesSelected()
{
    QVERIFY(m_deleteMany->Canceled());
    // The samples can be read before the dialog is shown. The list ends its lines with carriage
    // return and line feed, whatever the text box uses inside.
    QCOMPARE(m_deleteMany->ExclusionList(), QStringLiteral("07971001234\r\nFred Bloggs\r\n"));
    m_deleteMany->show();
    QCOMPARE(m_deleteMany->focusWidget(), Box());
    const QTextCursor objCursor = Box()->textCursor();
    QCOMPARE(objCursor.selectionStart(), 0);
    // Cursor positions count a line break as one character, so the end is compared with the box's
    // own text and not with ExclusionList. The two samples take 11 + 1 + 11 + 1 = 24 positions in
    // the box, but 26 characters in the list.
    QCOMPARE(objCursor.selectionEnd(), Box()->toPlainText().size());
    // Typing over a full selection replaces it, so a user who starts typing never has to delete
    // the samples.
    QTest::keyClicks(Box(), "Ann");
    QCOMPARE(m_deleteMany->ExclusionList(), QStringLiteral("Ann"));
}

void TestSmallDialogs::deleteManyKeepsLinesAndSelectsThemAgain()
{
    m_deleteMany->show();
    QTest::keyClicks(Box(), "Ann");
    // Enter in the box starts a new line although OK is the default button. If the key reached the
    // button, the dialog would close here and the number would be missing from the list.
    QTest::keyClick(Box(), Qt::Key_Return);
    QTest::keyClicks(Box(), "07700900123");
    QTest::mouseClick(Child<QPushButton>(m_deleteMany.get(), "cmdOK"), Qt::LeftButton);
    QVERIFY(!m_deleteMany->isVisible());
    QVERIFY(!m_deleteMany->Canceled());
    QCOMPARE(m_deleteMany->ExclusionList(), QStringLiteral("Ann\r\n07700900123"));

    // Hidden, not unloaded: the lines come back, all selected.
    m_deleteMany->show();
    QCOMPARE(m_deleteMany->ExclusionList(), QStringLiteral("Ann\r\n07700900123"));
    QCOMPARE(Box()->textCursor().selectionStart(), 0);
    QCOMPARE(Box()->textCursor().selectionEnd(), Box()->toPlainText().size());
    QCOMPARE(m_deleteMany->focusWidget(), Box());
    // Only a full selection lets this replace both lines. With the cursor merely at the start or
    // end, the earlier lines would remain beside the new word.
    QTest::keyClicks(Box(), "Fred");
    QCOMPARE(m_deleteMany->ExclusionList(), QStringLiteral("Fred"));
    m_deleteMany->reject();
}

void TestSmallDialogs::deleteManyCancelAndCloseBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("close box") << "close box";
    QTest::newRow("Escape") << "Escape";
}

void TestSmallDialogs::deleteManyCancelAndCloseBox()
{
    QFETCH(QString, how);
    // Confirmed once, so that Canceled has to change back.
    m_deleteMany->show();
    m_deleteMany->accept();
    QVERIFY(!m_deleteMany->Canceled());

    m_deleteMany->show();
    // Replaces the samples, which were selected again when the dialog was shown the second time.
    QTest::keyClicks(Box(), "Ann");
    if (how == QLatin1String("Cancel"))
        QTest::mouseClick(Child<QPushButton>(m_deleteMany.get(), "cmdCancel"), Qt::LeftButton);
    else if (how == QLatin1String("close box"))
        QVERIFY(m_deleteMany->close());
    else
        QTest::keyClick(Box(), Qt::Key_Escape);
    QVERIFY(!m_deleteMany->isVisible());
    QVERIFY(m_deleteMany->Canceled());
    // The accept() above had set the result to Accepted, so this proves that the second closing
    // wrote its own result.
    QCOMPARE(m_deleteMany->result(), int(QDialog::Rejected));
    // Only hidden: the typed text is still there.
    QCOMPARE(m_deleteMany->ExclusionList(), QStringLiteral("Ann"));
}

void TestSmallDialogs::deleteManyEnterAndCtrlEnter_data()
{
    // Keys and modifiers travel as plain int, which Qt Test can store without registering a type,
    // and the test casts them back.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("confirms");
    QTest::addColumn<QString>("text");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << "Ann\r\n";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << "Ann\r\n";
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << "Ann\r\n";
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << "Ann";
    // Keypad keys carry the keypad modifier as well, so the Ctrl check must not demand that Ctrl
    // is the only modifier set.
    QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << true
                                       << "Ann";
}

void TestSmallDialogs::deleteManyEnterAndCtrlEnter()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, confirms);
    QFETCH(QString, text);
    m_deleteMany->show();
    QTest::keyClicks(Box(), "Ann");
    QTest::keyClick(Box(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_deleteMany->isVisible(), !confirms);
    // While the dialog is still open it counts as cancelled, so the same expression fits both this
    // value and the visibility.
    QCOMPARE(m_deleteMany->Canceled(), !confirms);
    QCOMPARE(m_deleteMany->ExclusionList(), text);
    if (!confirms) {
        // Shows that the cursor moved to the new line: the list becomes "Ann", a line break and
        // "Fred", and not "AnnFred" or a box that ignores typing.
        QTest::keyClicks(Box(), "Fred");
        QCOMPARE(m_deleteMany->ExclusionList(), text + QStringLiteral("Fred"));
        m_deleteMany->reject();
    }
}

void TestSmallDialogs::importPreviewRowsShowTheAccentsOfCapitals()
{
    // The font of a Debian desktop draws the dots of a capital above the line.
    const QFont objFont = QApplication::font();
    // The guard holds its own copy of the old font and restores it however the test ends,
    // including an early return from a failed check. Otherwise the later tests would run with this
    // font.
    const auto objRestore = qScopeGuard([objFont] { QApplication::setFont(objFont); });
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    gCountries.Add(QStringLiteral("Turkey"), 90, false);
    // The country list is global and outlives the test, so the entry added above is removed on
    // every way out.
    const auto objCountries = qScopeGuard([] { gCountries.Clear(); });
    QSPhoneBook objBook;
    QSContactPtr objContact = QSContact::Create();
    // Both words start with a capital that carries a mark above it, which gives the tallest ink a
    // name is likely to have in this row.
    objContact->SetName(QStringLiteral("\u00DCmit \u00C5ngstr\u00F6m"));
    objContact->SetCountryCode(90);
    objContact->SetUserMobile(QStringLiteral("5321234567"));
    objBook.AllContacts().Add(*objContact);
    QSImportReport objReport;
    objReport.lngContacts = 1;
    const QSPhoneBook objInto;
    ImportPreview dlg(objBook, objReport, objInto, QStringLiteral("Imported"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *lvw = Child<QTreeWidget>(&dlg, "lvwPreview");
    // With no current row and the focus moved to the dialog, no highlight or focus frame is drawn
    // in the row. Its dark pixels would otherwise count as ink.
    lvw->setCurrentIndex(QModelIndex());
    dlg.setFocus();
    const QRect rctRow = lvw->visualRect(lvw->model()->index(0, 0));
    // The rectangle from visualRect is in viewport coordinates, so the picture has to be taken of
    // the viewport and not of the whole tree widget.
    const QImage objPicture = lvw->viewport()->grab(rctRow).toImage();
    // The letters' ink, row by row of pixels: none may touch the row's edges,
    // where the row would cut it.
    const auto InkIn = [&objPicture](int lngY) {
        for (int lngX = 0; lngX < objPicture.width(); ++lngX)
            if (qGray(objPicture.pixel(lngX, lngY)) < 160)
                return true;
        return false;
    };
    int lngTop = 0;
    while (lngTop < objPicture.height() && !InkIn(lngTop))
        ++lngTop;
    // Also protects the loop below, which has no limit of its own: it ends only because at least
    // one line of pixels is known to hold ink.
    QVERIFY2(lngTop < objPicture.height(), "no text drawn");
    int lngBottom = objPicture.height() - 1;
    while (!InkIn(lngBottom))
        --lngBottom;
    QVERIFY2(lngTop > 0, qPrintable(QStringLiteral("ink from the top edge, row %1 high").arg(objPicture.height())));
    QVERIFY(lngBottom < objPicture.height() - 1);
}

void TestSmallDialogs::chooseGroupIsWideEnoughForItsTitle()
{
    QSPhoneBook objBook;
    ChooseGroup dlg;
    dlg.ActionTitle(QStringLiteral("Select Group to Add Contacts to"));
    // The book has had no groups added, so the width must come from the title and not from a long
    // group name.
    dlg.Populate(objBook.Groups());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The title as a desktop's window manager draws it: bold, a fifth larger
    // than the text of windows, beside four buttons.
    QFont objTitleFont = dlg.font();
    objTitleFont.setBold(true);
    objTitleFont.setPointSizeF(objTitleFont.pointSizeF() * 1.2);
    const int lngTitle = QFontMetrics(objTitleFont).horizontalAdvance(dlg.windowTitle()) +
                         4 * dlg.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dlg);
    QVERIFY2(dlg.width() >= lngTitle, qPrintable(QStringLiteral("%1 < %2").arg(dlg.width()).arg(lngTitle)));
    // Asks for far less than the title needs. The dialog must refuse, so the width has to be a
    // minimum and not just the size it opens with.
    dlg.resize(10, dlg.height());
    QVERIFY(dlg.width() >= lngTitle);
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// meta-object code for the class, required because Q_OBJECT stands in a source file and not in a
// header.
QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
