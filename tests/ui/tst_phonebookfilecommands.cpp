// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Utils.h"
#include "messaging/QSSendHistory.h"
#include "numbers/QSCountryList.h"
#include "ui/PhoneBook.h"

#include "PhoneBookWindowTest.h"
#include "ScriptedToolkit.h"
#include "TestFiles.h"
#include "TestFolders.h"
#include "WhenModalShows.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Built during static initialisation, before QTEST_MAIN has created the application object. The
// data functions use it as well as the tests, so paths from it can go straight into the rows.
const FixtureFolder kFixtures;

// Backup and restore share this filter. The tests compare it with the dialog's Filter as one
// string, so the description and the pattern after the bar both have to match.
const QString kBackupFilter = QStringLiteral("Quillsend Phonebook (*.qpb)|*.qpb");
const QString kExportFilter = QStringLiteral("CSV (Comma delimited) (*.csv)|*.csv");

// "name|country code|user mobile" of each member, in the group's order.
QStringList Describe(const QSGroup &objGroup)
{
    // The mobile is taken as the contact holds it, not normalised, so "07971 001234" and
    // "7971001234" give different results. A comparison therefore notices a changed spelling as
    // well as a lost or reordered contact.
    QStringList colContacts;
    for (const QSContactPtr &objContact : objGroup)
        colContacts << objContact->Name() + u'|' + QString::number(objContact->CountryCode()) + u'|' +
                           objContact->UserMobile();
    return colContacts;
}

// What the import preview showed when it was answered.
struct PreviewTexts
{
    // Stays false when the preview did not open, which separates that case from a preview whose
    // texts were empty.
    bool blnShown = false;
    QString strSummary;
    QString strOtherNumbers; // "" when hidden
    QStringList colRows;     // "name|mobile|groups"
    QString strSkipped;      // "" when hidden
    // Shown and ticked are kept apart and read before the box is clicked, so they tell how the
    // preview opened and not what the test made of it.
    bool blnFileGroupsShown = false;
    bool blnFileGroupsTicked = false;
    QString strDestination;
    // Set before: the box is clicked when it is not ticked so; then the
    // destination text is read again.
    std::optional<bool> blnTickFileGroups;
    // Read whether or not the label is visible, unlike strDestination. When no click was needed it
    // is the label's text as it first stood.
    QString strDestinationAfter;
};

// Reads the preview, then presses its OK or Cancel.
void AnswerPreview(PreviewTexts *objTexts, const char *strButton)
{
    // This only arms the answer and returns; the lambda runs later, inside the modal's own event
    // loop. It must be called before the command that opens the preview, and objTexts and
    // strButton must stay valid until then: tests pass a local that outlives Trigger, and string
    // literals.
    WhenModalShows(QStringLiteral("ImportPreview"), [objTexts, strButton](QWidget *dlg) {
        // With a null objTexts the preview is answered without being read.
        if (objTexts) {
            objTexts->blnShown = true;
            objTexts->strSummary = dlg->findChild<QLabel *>(QStringLiteral("lblSummary"))->text();
            auto *lblOther = dlg->findChild<QLabel *>(QStringLiteral("lblOtherNumbers"));
            // A hidden label can still hold text, so visibility decides what is recorded: a hidden
            // one counts as "", as the user would see nothing.
            objTexts->strOtherNumbers = lblOther->isVisible() ? lblOther->text() : QString();
            auto *lvwPreview = dlg->findChild<QTreeWidget *>(QStringLiteral("lvwPreview"));
            for (int lngRow = 0; lngRow < lvwPreview->topLevelItemCount(); ++lngRow) {
                const QTreeWidgetItem *objItem = lvwPreview->topLevelItem(lngRow);
                objTexts->colRows << objItem->text(0) + u'|' + objItem->text(1) + u'|' + objItem->text(2);
            }
            auto *txtSkipped = dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtSkipped"));
            objTexts->strSkipped = txtSkipped->isVisible() ? txtSkipped->toPlainText() : QString();
            auto *chkFileGroups = dlg->findChild<QCheckBox *>(QStringLiteral("chkFileGroups"));
            auto *lblDestination = dlg->findChild<QLabel *>(QStringLiteral("lblDestination"));
            objTexts->blnFileGroupsShown = chkFileGroups->isVisible();
            objTexts->blnFileGroupsTicked = chkFileGroups->isChecked();
            objTexts->strDestination = lblDestination->isVisible() ? lblDestination->text() : QString();
            // An unset blnTickFileGroups leaves the box as it is. With false wanted and the box
            // ticked, the two differ and one click unticks it; with true wanted, nothing is
            // clicked. The click goes 5 pixels from the left edge because a check box reacts on
            // its indicator and label, and the middle of a stretched one may lie beyond them.
            if (objTexts->blnTickFileGroups && *objTexts->blnTickFileGroups != chkFileGroups->isChecked())
                QTest::mouseClick(chkFileGroups, Qt::LeftButton, {}, QPoint(5, chkFileGroups->height() / 2));
            objTexts->strDestinationAfter = lblDestination->text();
        }
        // Comes last, since the button closes the preview and hides the labels that the visibility
        // checks above depend on.
        dlg->findChild<QPushButton *>(QLatin1String(strButton))->click();
    });
}

// Presses the import dialog's Browse (the scripted file dialog answers) and
// then OK, once the dialog the command opens is shown; then answers the
// preview with strPreviewButton.
void BrowseAndConfirmImport(PreviewTexts *objTexts = nullptr, const char *strPreviewButton = "cmdOK")
{
    // The command blocks in the dialog's event loop, so the answer has to be queued before Trigger
    // is called. A zero timer fires as soon as a loop runs, which may be before the dialog is up;
    // the function then queues itself again with the same arguments until a visible modal is
    // found.
    QTimer::singleShot(0, qApp, [objTexts, strPreviewButton] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) {
            BrowseAndConfirmImport(objTexts, strPreviewButton);
            return;
        }
        // The click returns after the scripted file dialog has answered, so the test must have
        // queued a ChooseFile beforehand. OK then finds the chosen file already in place.
        dlg->findChild<QPushButton *>(QStringLiteral("cmdBrowse"))->click();
        // An accepted file hides the dialog within this click. The command goes on to the preview
        // once this lambda has returned, so there is still time to arm AnswerPreview below.
        dlg->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        // A file the dialog refused would leave it open and hang the test.
        if (dlg->isVisible())
            dlg->reject();
        else
            AnswerPreview(objTexts, strPreviewButton);
    });
}

void CancelImport()
{
    // Waits in the same way as BrowseAndConfirmImport: it queues itself again until the modal is
    // visible, and must be called before the command is triggered.
    QTimer::singleShot(0, qApp, [] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) {
            CancelImport();
            return;
        }
        dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
}

// Passes everything on but the file dialogs, which fail.
class FailingDialogs final : public Toolkit::Backend
{
public:
    // Holds a reference and owns nothing, so the backend passed in must outlive this object.
    explicit FailingDialogs(Toolkit::Backend &objNext) : m_objNext(objNext) {}
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &objBox) override { return m_objNext.ShowMessage(objBox); }
    // Counts before it throws, so a test can prove that the command got as far as asking for a
    // file. Message boxes still reach the scripted toolkit, where an unexpected one would be
    // recorded.
    bool ShowFileDialog(Toolkit::FileDialog &) override
    {
        ++m_lngDialogs;
        throw QSError(QSError::ApplicationError, "Toolkit", "no dialog");
    }
    void SetBusy(bool blnBusy) override { m_objNext.SetBusy(blnBusy); }
    void DoEvents() override { m_objNext.DoEvents(); }
    bool OpenDocument(const QString &strTarget) override { return m_objNext.OpenDocument(strTarget); }
    double LogicalDpi() const override { return m_objNext.LogicalDpi(); }
    int m_lngDialogs = 0;

private:
    Toolkit::Backend &m_objNext;
};

} // namespace

// Drives the phone book window's backup, restore, export and import commands from their menu items
// or toolbar button. A test first queues the answers that dialogs and message boxes will get, then
// calls Trigger, which returns when the command has finished, and last compares the lists, the
// files on disk, the stored settings and the recorded boxes. The order matters, because a modal
// dialog blocks Trigger and can be answered only by something queued before it.
class TestPhoneBookFileCommands : public QObject, public PhoneBookWindowTest
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not once per function, so no row sees
    // the files or settings another row left in the window or its phone book.
    void init();
    void cleanup();

    void fileDialogsOfferTheDocumentsFolderThenTheLastFile_data();
    void fileDialogsOfferTheDocumentsFolderThenTheLastFile();
    void cancelledOrFailedDialogsDoNothing_data();
    void cancelledOrFailedDialogsDoNothing();
    void backupWritesThePhoneBookFormat();
    void backupAndExportFailuresAreReported_data();
    void backupAndExportFailuresAreReported();
    void withoutADocumentsFolderTheHomeFolderIsOffered_data();
    void withoutADocumentsFolderTheHomeFolderIsOffered();
    void backupAndExportRefuseTheProgramsOwnFiles_data();
    void backupAndExportRefuseTheProgramsOwnFiles();
    void exportAddsTheExtensionToANameTypedWithout_data();
    void exportAddsTheExtensionToANameTypedWithout();
    void restoreReplacesThePhoneBookAndKeepsTheOldFile();
    void restoreAfterUnsavedChangesKeepsThem();
    void cancelledRestoreStillRebuildsTheLists();
    void failedRestoreRevertsToTheSavedPhoneBook_data();
    void failedRestoreRevertsToTheSavedPhoneBook();
    void restoreRefusedWhenThePhoneBookCannotBeSaved();
    void exportWritesEveryContact();
    void importReadsRealFiles_data();
    void importReadsRealFiles();
    void importingTwiceMakesImported2();
    void cancelledImportChangesNothing();
    void importStopsAtAContactThatCannotBeCopied();
    void exportReadsBackThroughImport();
    void importPreviewsContactFiles_data();
    void importPreviewsContactFiles();
    void cancelledPreviewChangesNothing();
    void previewOffersTheFilesOwnGroups_data();
    void previewOffersTheFilesOwnGroups();
    void chosenImportFileFocusesOKAndEnterImports();
    void importFileDialogStartsInTheDocumentsOrTheLastFolder_data();
    void importFileDialogStartsInTheDocumentsOrTheLastFolder();
    void vCardExportReadsBackTheSameContacts();

private:
    void OpenWindow();
    QAction *Item(const char *strName) const;
    void Trigger(const char *strName);
    // Reads the model behind the view, so it gives the contacts of the group now shown, in list
    // order, and not the whole phone book unless "Everyone" is selected.
    QStringList ContactNames() const { return Column(*Contacts()->model(), 0); }
    QStringList GroupNames() const { return Column(*Groups()->model(), 0); }
    // Decoded text of the phone book's file, for searching. Tests that need the file to be
    // untouched compare the raw bytes from ReadFile with m_bytFixture instead.
    QString Saved() const { return Encodings::DecodeText(ReadFile(m_strFile)); }
    QStringList SafetyCopies() const;
    // An item view makes its editor a child of its viewport, so this finds the line edit while a
    // group's name is being typed and gives null otherwise.
    QLineEdit *GroupEditor() const { return Groups()->viewport()->findChild<QLineEdit *>(); }
    // Changes a contact in memory only: finding it in a file shows a save.
    void MarkUnsaved();
    void ExpectBox(const QString &strCaption, Toolkit::Icon enmIcon, const QString &strText);

    // The phone book file's bytes as they were before the test did anything. Equality with it
    // later means that the command neither saved nor reformatted the file.
    QByteArray m_bytFixture;
};

void TestPhoneBookFileCommands::init()
{
    StartWindow(kFixtures.Path(QStringLiteral("ui/phonebook_window.qpb")));
    // The file dialogs are expected to start in the documents folder, which depends on its being
    // there. Tests for the other case remove it again themselves.
    QVERIFY(QDir().mkpath(Utils::GetDocumentsFolder()));
    m_bytFixture = ReadFile(m_strFile);
}

void TestPhoneBookFileCommands::cleanup()
{
    StopWindow();
}

// Loads before showing and then waits until the window is exposed and active, because focus and
// typed keys depend on an active window. QVERIFY leaves with a plain return, so this helper has to
// stay void.
void TestPhoneBookFileCommands::OpenWindow()
{
    m_frm->LoadData();
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
}

// Finds a menu item by its object name. A misspelt name ends the whole program through qFatal,
// which does not return; that is why no return follows it, and why callers need no null check.
QAction *TestPhoneBookFileCommands::Item(const char *strName) const
{
    if (auto *mnuItem = m_frm->findChild<QAction *>(QLatin1String(strName)))
        return mnuItem;
    qFatal("no item %s", strName);
}

// Runs one command as the user would: "import" stands for the toolbar button, and other names are
// those of menu items. It returns after the command has ended, modal dialogs included, so their
// answers must be queued before.
void TestPhoneBookFileCommands::Trigger(const char *strName)
{
    // Compares the characters, as the name often comes from a test row and has a different address
    // from the literal.
    if (qstrcmp(strName, "import") == 0) {
        // The toolbar's button.
        QAction *btnImport = m_frm->findChild<QToolBar *>(QStringLiteral("tbToolBar"))->actions().at(2);
        // The button is found by its position, third from the left, so its text is checked in case
        // the toolbar's order changes.
        QCOMPARE(btnImport->text(), QStringLiteral("Import"));
        btnImport->trigger();
        return;
    }
    // Triggering an action does not open its menu, so anything the window updates when the menu
    // opens would be missed. Invoking the signal by name emits it for the menu that holds the
    // item.
    for (QMenu *mnuMenu : m_frm->findChildren<QMenu *>())
        if (mnuMenu->actions().contains(Item(strName)))
            QVERIFY(QMetaObject::invokeMethod(mnuMenu, "aboutToShow"));
    // Triggering a disabled action does nothing at all. Without this check, tests that expect
    // nothing to change would pass although the command had not run.
    QVERIFY2(Item(strName)->isEnabled(), strName);
    Item(strName)->trigger();
}

// Names of the copies a restore keeps beside the phone book, sorted. They come without their
// folder, so callers put the phone book's folder in front before reading one.
QStringList TestPhoneBookFileCommands::SafetyCopies() const
{
    const QFileInfo objFile(m_strFile);
    return QDir(objFile.absolutePath())
        .entryList({objFile.fileName() + QStringLiteral(".before-restore-*")}, QDir::Files, QDir::Name);
}

// Renames one contact through the shared pointer, without saving. Afterwards "Cyril Carter" in a
// file means that memory was written there, and "Cy Carter" means that it was not.
void TestPhoneBookFileCommands::MarkUnsaved()
{
    // The group is indexed by position, so the next line confirms that the third contact is still
    // the one expected before it is renamed.
    const QSContactPtr objContact = GroupNamed("Everyone").Contacts().at(2);
    QCOMPARE(objContact->Name(), QStringLiteral("Cy Carter"));
    objContact->SetName("Cyril Carter");
    QVERIFY(!Saved().contains("Cyril Carter"));
}

// Requires exactly one box since the test began, so it also rules out a second, unexpected
// message. The text is matched by its beginning, because a description of the error may follow; a
// test that cares about the ending checks it separately.
void TestPhoneBookFileCommands::ExpectBox(const QString &strCaption, Toolkit::Icon enmIcon, const QString &strText)
{
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox &objBox = m_toolkit->Boxes().first();
    QCOMPARE(objBox.Caption, strCaption);
    QCOMPARE(objBox.MsgIcon, enmIcon);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    QVERIFY2(objBox.Text.startsWith(strText), qPrintable(Describe(objBox)));
}

// One row per command that opens a file dialog. Backup and restore name the same settings section,
// so a restore offers the file last backed up to and the other way round, while the two exports
// remember their files separately.
void TestPhoneBookFileCommands::fileDialogsOfferTheDocumentsFolderThenTheLastFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("extension"); // added to a name typed without one
    QTest::newRow("backup") << "mnuBackup"
                            << "Select File to Backup to" << kBackupFilter << "Backup of Quillsend phonebook"
                            << "Backup Phonebook" << false << "";
    QTest::newRow("restore") << "mnuRestore"
                             << "Select Backup File to Restore" << kBackupFilter << "Backup of Quillsend phonebook"
                             << "Backup Phonebook" << true << "";
    QTest::newRow("export") << "mnuContactsExport"
                            << "Select File to Export to" << kExportFilter << "Quillsend Contacts.csv"
                            << "Export Contacts" << false << ".csv";
    QTest::newRow("vCard export") << "mnuContactsExportVCard"
                                  << "Select File to Export to"
                                  << "vCard (*.vcf)|*.vcf"
                                  << "Quillsend Contacts.vcf"
                                  << "Export vCard" << false << ".vcf";
}

// Runs the same command twice. The first dialog must offer the default name in the documents
// folder and the second the file that the first run really used. For the CSV export the user types
// "chosen", "chosen.csv" is written and remembered, and "chosen.csv" is what the second dialog
// offers.
void TestPhoneBookFileCommands::fileDialogsOfferTheDocumentsFolderThenTheLastFile()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, defaultName);
    QFETCH(QString, section);
    QFETCH(bool, open);
    QFETCH(QString, extension);
    OpenWindow();
    // The backup's name has no extension and gets none; the restore reads
    // what the backup wrote. The second time the user takes the name offered.
    const QString strChosen = m_folders->Path("chosen");
    const QString strWritten = strChosen + extension;
    // A restore needs something to read, and a copy of the phone book itself is valid for both
    // runs.
    if (open)
        QVERIFY(QFile::copy(m_strFile, strChosen));
    // Two answers, taken in order by the two runs below.
    m_toolkit->ChooseFile(strChosen).ChooseFile(strWritten);
    // The temporary byte array lives until the end of the statement, so the pointer stays valid
    // for as long as Trigger runs.
    Trigger(command.toLatin1().constData());
    // The name remembered is the one written, with its extension, and not the one typed.
    QCOMPARE(Settings::GetSetting(section, "File"), strWritten);
    Trigger(command.toLatin1().constData());
    // The second run of an export writes over the file the first one made. No box may appear for
    // that, since the name was taken as offered and asking about it is the file dialog's part.
    QVERIFY2(m_toolkit->Boxes().isEmpty(),
             m_toolkit->Boxes().isEmpty() ? "" : qPrintable(Describe(m_toolkit->Boxes()[0])));
    QVERIFY(QFileInfo::exists(strWritten));
    // Exactly one file may begin with "chosen". A bare "chosen" beside "chosen.csv", or an
    // extension added twice, would show up here.
    QCOMPARE(QDir(m_folders->Root()).entryList({"chosen*"}, QDir::Files), QStringList{"chosen" + extension});

    const QList<Toolkit::FileDialog> &colDialogs = m_toolkit->Dialogs();
    QCOMPARE(colDialogs.size(), 2);
    QCOMPARE(colDialogs[0].FileName, Utils::GetDocumentsFolder() + u'/' + defaultName);
    QCOMPARE(colDialogs[1].FileName, strWritten);
    for (const Toolkit::FileDialog &objDialog : colDialogs) {
        QCOMPARE(objDialog.Title, title);
        QCOMPARE(objDialog.Filter, filter);
        QCOMPARE(objDialog.FilterIndex, 1);
        QVERIFY(objDialog.HideReadOnly);
        QCOMPARE(objDialog.Save, !open);
        QCOMPARE(objDialog.FileMustExist, open);
        // An export asks before it replaces a file; the backup's dialog does not.
        QCOMPARE(objDialog.OverwritePrompt, !extension.isEmpty());
    }
}

void TestPhoneBookFileCommands::cancelledOrFailedDialogsDoNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("fail");
    // Two ways of failing times three commands gives six rows, such as "restore cancelled" and
    // "export failed".
    for (bool blnFail : {false, true}) {
        const char *strHow = blnFail ? "failed" : "cancelled";
        QTest::addRow("backup %s", strHow) << "mnuBackup"
                                           << "Backup Phonebook" << blnFail;
        QTest::addRow("restore %s", strHow) << "mnuRestore"
                                            << "Backup Phonebook" << blnFail;
        QTest::addRow("export %s", strHow) << "mnuContactsExport"
                                           << "Export Contacts" << blnFail;
    }
}

// Whether the dialog is cancelled or throws, the command must show no box, remember no file and
// leave no new file behind. A restore differs in one point: it still rebuilds the lists, and the
// unsaved change reaches the phone book's file on the way.
void TestPhoneBookFileCommands::cancelledOrFailedDialogsDoNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, section);
    QFETCH(bool, fail);
    OpenWindow();
    // A dialog that raises is taken as a cancel.
    FailingDialogs objFailing(*m_toolkit);
    if (fail)
        Toolkit::SetBackend(&objFailing);
    else
        m_toolkit->CancelFile();
    // Hidden files are listed too, so a temporary file left behind would be noticed.
    const QStringList colBefore = QDir(m_folders->Root()).entryList(QDir::Files | QDir::Hidden);
    MarkUnsaved();
    Trigger(command.toLatin1().constData());
    // objFailing is a local variable, so the scripted toolkit has to be put back before this
    // function returns and the backend in use is destroyed. The count then proves that the
    // throwing dialog was really asked for.
    if (fail) {
        Toolkit::SetBackend(m_toolkit.get());
        QCOMPARE(objFailing.m_lngDialogs, 1);
    }
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // Reading the setting with "unset" as its default tells a value that was not stored from one
    // stored as empty.
    QCOMPARE(Settings::GetSetting(section, "File", "unset"), QStringLiteral("unset"));
    QCOMPARE(QDir(m_folders->Root()).entryList(QDir::Files | QDir::Hidden), colBefore);
    QVERIFY(SafetyCopies().isEmpty());
    // Only the restore goes on to rebuild the lists, which saves.
    QCOMPARE(Saved().contains("Cyril Carter"), command == u"mnuRestore");
}

void TestPhoneBookFileCommands::backupWritesThePhoneBookFormat()
{
    OpenWindow();
    // The unsaved name shows which source the backup takes: the backup must say "Cyril Carter"
    // while the phone book's own file still holds "Cy Carter".
    MarkUnsaved();
    const QString strBackup = m_folders->Path("backup.qpb");
    m_toolkit->ChooseFile(strBackup);
    Trigger("mnuBackup");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // What is in memory, in the phone book's own format; the phone book's
    // file is not touched.
    QCOMPARE(QString::fromUtf8(ReadFile(strBackup)),
             QStringLiteral("\"Ann Archer\",44,\"07971 001234\",\"Friends\"\r\n"
                            "\"bob Baker\",33,\"612345678\",\"Friends;Work\"\r\n"
                            "\"Cyril Carter\",1,\"2025550123\"\r\n"
                            "\"Dee Dunn\",44,\"07700900123\",\"Work\"\r\n"));
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
    // A backup is not a "save as": the window goes on using its own file, so later saves do not
    // land in the backup.
    QCOMPARE(m_frm->ReadOnlyPhoneBook().FileName(), m_strFile);
}

void TestPhoneBookFileCommands::backupAndExportFailuresAreReported_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("backup") << "mnuBackup"
                            << "Backup Failed"
                            << "The phonebook could not be backed up: ";
    QTest::newRow("export") << "mnuContactsExport"
                            << "Export Failed"
                            << "The phonebook could not be exported: ";
}

// Makes the write fail and checks that the command reports it in one box and leaves both the list
// and the phone book's file as they were.
void TestPhoneBookFileCommands::backupAndExportFailuresAreReported()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    OpenWindow();
    // A folder that is not there fails for every user, root included.
    const QString strPath = m_folders->Path("missing/file");
    // The OK answers the failure box that the command is expected to show; it has to be queued
    // before Trigger like the file choice.
    m_toolkit->ChooseFile(strPath).Answer(Toolkit::Answer::OK);
    const QStringList colBefore = ContactNames();
    Trigger(command.toLatin1().constData());
    ExpectBox(caption, Toolkit::Icon::Information, text);
    // Being longer than the fixed beginning is enough here, as the wording that follows can come
    // from the system and differ between platforms.
    QVERIFY(m_toolkit->Boxes().first().Text.size() > text.size()); // the error's description follows
    QVERIFY(!QFileInfo::exists(strPath));
    QCOMPARE(ContactNames(), colBefore);
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
}

void TestPhoneBookFileCommands::withoutADocumentsFolderTheHomeFolderIsOffered_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("defaultName");
    QTest::newRow("backup") << "mnuBackup"
                            << "Backup of Quillsend phonebook";
    QTest::newRow("export") << "mnuContactsExport"
                            << "Quillsend Contacts.csv";
    QTest::newRow("vCard export") << "mnuContactsExportVCard"
                                  << "Quillsend Contacts.vcf";
}

// With no documents folder, the name offered must lie in the home folder and must be writable as
// it stands, which is proved by accepting it.
void TestPhoneBookFileCommands::withoutADocumentsFolderTheHomeFolderIsOffered()
{
    QFETCH(QString, command);
    QFETCH(QString, defaultName);
    OpenWindow();
    const QString strDocuments = Utils::GetDocumentsFolder();
    // Undoes what init made. It comes before the command, since the folder to offer has to be
    // chosen while the documents folder is gone.
    QVERIFY(QDir(strDocuments).removeRecursively());
    // The user takes the name offered, which must be one that can be written.
    const QString strOffered = QDir::homePath() + u'/' + defaultName;
    m_toolkit->ChooseFile(strOffered);
    Trigger(command.toLatin1().constData());
    QCOMPARE(m_toolkit->Dialogs().size(), 1);
    QCOMPARE(m_toolkit->Dialogs().first().FileName, strOffered);
    QVERIFY2(m_toolkit->Boxes().isEmpty(),
             m_toolkit->Boxes().isEmpty() ? "" : qPrintable(Describe(m_toolkit->Boxes()[0])));
    // The name appears in the backup, the CSV file and the vCard file alike, so one check serves
    // the three rows.
    QVERIFY(ReadFile(strOffered).contains("Ann Archer"));
    // The command may fall back to another folder but must not create the documents folder on its
    // own.
    QVERIFY(!QFileInfo::exists(strDocuments));
}

// The rows cover the phone book, the history and the settings, reached by their own path, a
// symbolic link, a hard link or another spelling. They need different ways of recognising a file,
// so comparing path strings would not be enough for them.
void TestPhoneBookFileCommands::backupAndExportRefuseTheProgramsOwnFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target"); // which of the program's files
    QTest::addColumn<QString>("how");    // the path chosen: the file's own, a link to it, a hard link
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    const QString strBackup = QStringLiteral("The phonebook could not be backed up: ");
    const QString strExport = QStringLiteral("The phonebook could not be exported: ");
    QTest::newRow("backup onto the phone book") << "mnuBackup"
                                                << "phone book"
                                                << "path"
                                                << "Backup Failed" << strBackup;
    QTest::newRow("export onto the phone book by a symbolic link") << "mnuContactsExport"
                                                                   << "phone book"
                                                                   << "symlink"
                                                                   << "Export Failed" << strExport;
    QTest::newRow("vCard export onto the phone book by a hard link") << "mnuContactsExportVCard"
                                                                     << "phone book"
                                                                     << "hardlink"
                                                                     << "Export Failed" << strExport;
    QTest::newRow("export onto the phone book by another spelling") << "mnuContactsExport"
                                                                    << "phone book"
                                                                    << "dots"
                                                                    << "Export Failed" << strExport;
    QTest::newRow("export onto the history") << "mnuContactsExport"
                                             << "history"
                                             << "path"
                                             << "Export Failed" << strExport;
    // The history does not exist here, so there is no file on disk to compare with. The refusal
    // has to come from the path alone.
    QTest::newRow("backup onto the history not made yet") << "mnuBackup"
                                                          << "missing history"
                                                          << "path"
                                                          << "Backup Failed" << strBackup;
    QTest::newRow("backup onto the settings by a hard link") << "mnuBackup"
                                                             << "settings"
                                                             << "hardlink"
                                                             << "Backup Failed" << strBackup;
}

// Chooses one of the program's own files as the target and expects a refusal that names the path
// chosen, leaves that file's bytes alone and does not store the path for next time.
void TestPhoneBookFileCommands::backupAndExportRefuseTheProgramsOwnFiles()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, how);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    OpenWindow();
    // A hard link needs an existing file, so one value is saved first to make sure that there is a
    // settings file.
    Settings::SaveSetting("Test", "Key", "Value");
    QString strOwn = m_strFile;
    QString strKept = QStringLiteral("your phone book");
    if (target.endsWith("history")) {
        strOwn = QSSendHistory::DefaultFileName();
        strKept = QStringLiteral("the history of sent messages");
        if (target == "history")
            QVERIFY(WriteFile(strOwn, "SQLite format 3"));
        else
            QVERIFY(!QFileInfo::exists(strOwn));
    } else if (target == "settings") {
        strOwn = Settings::FilePath();
        strKept = QStringLiteral("its settings");
    }
    // Read before the links are made and the command is run, so the comparison at the end covers
    // everything done to the file.
    const QByteArray bytBefore = ReadFile(strOwn);
    QString strChosen = strOwn;
    if (how == "symlink") {
        // The name ends in ".csv", so the export has no extension to add and the path it gets is
        // the link itself.
        strChosen = m_folders->Path("looks harmless.csv");
        QVERIFY(QFile::link(strOwn, strChosen));
    } else if (how == "hardlink") {
        strChosen = m_folders->Path("looks harmless.vcf");
        // QFile::link makes symbolic links, so the system call is used here. A hard link is a
        // second, equal name for the same file: resolving paths does not reveal it, and the file's
        // identity on disk has to be compared.
        QCOMPARE(::link(QFile::encodeName(strOwn).constData(), QFile::encodeName(strChosen).constData()), 0);
    } else if (how == "dots") {
        // Builds a longer path to the same file: /a/b/book.qpb becomes /a/b/../b/./book.qpb. It
        // differs as a string and is equal once it has been cleaned.
        const QFileInfo objOwn(strOwn);
        strChosen = objOwn.absolutePath() + "/../" + objOwn.absoluteDir().dirName() + "/./" + objOwn.fileName();
    }
    m_toolkit->ChooseFile(strChosen).Answer(Toolkit::Answer::OK);
    Trigger(command.toLatin1().constData());

    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox &objBox = m_toolkit->Boxes().first();
    QCOMPARE(objBox.Caption, caption);
    // A refusal has the Exclamation icon, while a write that failed is reported with Information.
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Exclamation);
    // The message shows the path as the user chose it, not the file it resolves to, so the user
    // recognises the name.
    QCOMPARE(objBox.Text,
             text + strChosen + " is the file Quillsend keeps " + strKept + " in. Please choose another file.");
    QCOMPARE(ReadFile(strOwn), bytBefore);
    // For "missing history" the attempt must not have created the file; for the other rows it must
    // still be there.
    QCOMPARE(QFileInfo::exists(strOwn), target != "missing history");
    // Not offered again next time.
    QCOMPARE(Settings::GetSetting(command == "mnuBackup"           ? "Backup Phonebook"
                                  : command == "mnuContactsExport" ? "Export Contacts"
                                                                   : "Export vCard",
                                  "File", "unset"),
             QStringLiteral("unset"));
}

// The rows differ in whether the typed name is changed. "contacts" and "contacts." both become
// "contacts.csv", while "contacts.txt" already has an extension and stays. "contacts.csv" exists
// beforehand but brings no question, because the name is used as typed.
void TestPhoneBookFileCommands::exportAddsTheExtensionToANameTypedWithout_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // "" when nothing is
    QTest::addColumn<bool>("exists");     // the name with its extension is there before
    QTest::addColumn<bool>("replace");    // the answer to the question that then comes
    QTest::newRow("CSV without extension") << "mnuContactsExport"
                                           << "contacts"
                                           << "contacts.csv" << false << false;
    QTest::newRow("CSV with another extension") << "mnuContactsExport"
                                                << "contacts.txt"
                                                << "contacts.txt" << false << false;
    QTest::newRow("CSV ending in a dot") << "mnuContactsExport"
                                         << "contacts."
                                         << "contacts.csv" << false << false;
    QTest::newRow("CSV already with it") << "mnuContactsExport"
                                         << "contacts.csv"
                                         << "contacts.csv" << true << false;
    QTest::newRow("vCard without extension") << "mnuContactsExportVCard"
                                             << "cards"
                                             << "cards.vcf" << false << false;
    QTest::newRow("completed name there, replaced") << "mnuContactsExport"
                                                    << "contacts"
                                                    << "contacts.csv" << true << true;
    QTest::newRow("completed name there, kept") << "mnuContactsExport"
                                                << "contacts"
                                                << "" << true << false;
}

// Follows one typed name to the file really written. When completing the name leads to an existing
// file, the command itself has to ask; Yes writes over it, and No brings the file dialog back.
void TestPhoneBookFileCommands::exportAddsTheExtensionToANameTypedWithout()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, exists);
    QFETCH(bool, replace);
    OpenWindow();
    // Works out the expected name apart from the program. A dot inside the name means that it is
    // kept; otherwise dots are removed and the command's extension is added, so "contacts." gives
    // "contacts" and then "contacts.csv".
    const QString strCompleted =
        m_folders->Path(typed.contains('.') && !typed.endsWith('.')
                            ? typed
                            : QString(typed).remove('.') + (command == "mnuContactsExport" ? ".csv" : ".vcf"));
    if (exists)
        QVERIFY(WriteFile(strCompleted, "the user's own file"));
    m_toolkit->ChooseFile(m_folders->Path(typed));
    // The dialog asked about the name it was given; the completed one is asked about here.
    const bool blnAsked = exists && strCompleted != m_folders->Path(typed);
    // Refusing to replace needs two answers: No for the question, then a cancel for the file
    // dialog that opens again. Without the cancel the second dialog would have no scripted answer.
    if (blnAsked) {
        m_toolkit->Answer(replace ? Toolkit::Answer::Yes : Toolkit::Answer::No);
        if (!replace)
            m_toolkit->CancelFile();
    }
    Trigger(command.toLatin1().constData());
    if (blnAsked) {
        QCOMPARE(m_toolkit->Boxes().size(), 1);
        const Toolkit::MessageBox &objBox = m_toolkit->Boxes().first();
        QCOMPARE(objBox.Text, QFileInfo(strCompleted).fileName() + " already exists.\r\nDo you want to replace it?");
        QCOMPARE(objBox.Caption, QStringLiteral("Select File to Export to"));
        QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::YesNo);
    } else {
        QVERIFY(m_toolkit->Boxes().isEmpty());
    }
    // An empty "written" marks the row in which the user keeps the old file; the checks on a
    // written file below do not apply to it.
    if (written.isEmpty()) {
        // Kept: the dialog comes again with the completed name, and is cancelled.
        QCOMPARE(m_toolkit->Dialogs().size(), 2);
        QCOMPARE(m_toolkit->Dialogs().at(1).FileName, strCompleted);
        QCOMPARE(ReadFile(strCompleted), QByteArray("the user's own file"));
        return;
    }
    QCOMPARE(m_toolkit->Dialogs().size(), 1);
    // When the old file is replaced, finding a contact's name proves that its former text has
    // gone.
    QVERIFY(ReadFile(m_folders->Path(written)).contains("Ann Archer"));
    // Exactly one file may match. For "contacts.txt" this also shows that no "contacts.txt.csv"
    // was made.
    QCOMPARE(QDir(m_folders->Root()).entryList({"contacts*", "cards*"}, QDir::Files), QStringList{written});
    QCOMPARE(Settings::GetSetting(command == "mnuContactsExport" ? "Export Contacts" : "Export vCard", "File"),
             m_folders->Path(written));
}

// Restores a different phone book, checks the lists, the file and the copy kept of the old one,
// and then restores that copy to get back to the start.
void TestPhoneBookFileCommands::restoreReplacesThePhoneBookAndKeepsTheOldFile()
{
    OpenWindow();
    const QString strBackup = m_folders->Path("restore me.qpb");
    QVERIFY(QFile::copy(kFixtures.Path("ui/import/phonebook.qpb"), strBackup));
    // A group of the old phone book is selected on purpose. The restore replaces the groups, so
    // the window must let go of this one and show "Everyone" of the new book.
    m_frm->SelectGroup(GroupNamed("Work"));
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    m_toolkit->ChooseFile(strBackup);
    Trigger("mnuRestore");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QVERIFY(objGroupsReset.count() > 0);

    // The lists show the restored phone book, and it is saved.
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
    // Compares addresses, not names: the current group must be the very object that the restored
    // phone book holds.
    QCOMPARE(&m_frm->CurrentGroup(), &m_frm->ReadOnlyPhoneBook().AllContacts());
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "Jo \"JJ\" Jones", QStringLiteral("Zoë Ångström")}));
    QCOMPARE(StatusText(), QStringLiteral("3 contacts"));
    // Byte for byte the same as the backup, so the restore neither reorders nor rewrites what it
    // read.
    QCOMPARE(ReadFile(m_strFile), ReadFile(strBackup));
    // The file it replaced lies beside it, whole, for the owner alone.
    const QStringList colCopies = SafetyCopies();
    QCOMPARE(colCopies.size(), 1);
    // The name ends in eight digits, a hyphen and six digits, as in
    // "book.qpb.before-restore-20300102-030405". A copy that had to avoid a name already taken
    // might not match, so this is checked after the first restore.
    QVERIFY2(QRegularExpression(QStringLiteral("^[^/]+\\.qpb\\.before-restore-\\d{8}-\\d{6}$"))
                 .match(colCopies.first())
                 .hasMatch(),
             qPrintable(colCopies.first()));
    const QString strCopy = QFileInfo(m_strFile).absolutePath() + u'/' + colCopies.first();
    QCOMPARE(ReadFile(strCopy), m_bytFixture);
    // Keeps the group and other bits named here and requires that none is set. The owner's own
    // permissions are not looked at.
    QCOMPARE(QFile::permissions(strCopy) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
             QFileDevice::Permissions());

    // A second restore at once keeps both copies; restoring the copy undoes
    // the first restore.
    m_toolkit->ChooseFile(strCopy);
    Trigger("mnuRestore");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QCOMPARE(SafetyCopies().size(), 2);
    // After the second restore the file equals the original fixture again, so the kept copy was
    // complete.
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"}));
}

void TestPhoneBookFileCommands::restoreAfterUnsavedChangesKeepsThem()
{
    OpenWindow();
    // The change exists in memory alone when the restore begins. It would be lost if the old file
    // were copied without being saved first.
    MarkUnsaved();
    const QString strBackup = m_folders->Path("backup.qpb");
    QVERIFY(QFile::copy(kFixtures.Path("ui/import/phonebook.qpb"), strBackup));
    m_toolkit->ChooseFile(strBackup);
    Trigger("mnuRestore");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // Saved before it was replaced, so the kept copy has the change.
    QCOMPARE(SafetyCopies().size(), 1);
    const QString strCopy = QFileInfo(m_strFile).absolutePath() + u'/' + SafetyCopies().first();
    // This contact is in no group besides "Everyone", so its line ends right after the number,
    // without a fourth field.
    QVERIFY(QString::fromUtf8(ReadFile(strCopy)).contains("\"Cyril Carter\",1,\"2025550123\"\r\n"));
}

// A cancelled restore still resets both lists, though the contacts in them stay the same. The
// groups must be rebuilt exactly once; the contacts may be reset more often, so they are checked
// with "at least".
void TestPhoneBookFileCommands::cancelledRestoreStillRebuildsTheLists()
{
    OpenWindow();
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy objContactsReset(Contacts()->model(), &QAbstractItemModel::modelReset);
    m_toolkit->CancelFile();
    Trigger("mnuRestore");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QCOMPARE(objGroupsReset.count(), 1);
    QVERIFY(objContactsReset.count() >= 1);
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"}));
    QVERIFY(SafetyCopies().isEmpty());
}

void TestPhoneBookFileCommands::failedRestoreRevertsToTheSavedPhoneBook_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("description");
    // Qt Test calls the data function before init, so the test's own folder cannot be used in a
    // row. An empty source and "folder" are markers that the test turns into paths. An empty
    // description means that the wording of the error is not checked.
    QTest::newRow("missing file") << QString() << QString();
    QTest::newRow("not a phone book") << kFixtures.Path("phonebook/not_a_phonebook.txt") << "is not a phone book file";
    QTest::newRow("UTF-16 file") << kFixtures.Path("phonebook/utf16.qpb") << "is not a phone book file";
    QTest::newRow("a folder") << "folder" << QString();
}

// Tries to restore something that is not a usable phone book. The window must go back to its own
// phone book, including the change made just before, because the restore saves before it reads the
// new file.
void TestPhoneBookFileCommands::failedRestoreRevertsToTheSavedPhoneBook()
{
    QFETCH(QString, source);
    QFETCH(QString, description);
    OpenWindow();
    QString strPath = source;
    if (source.isEmpty())
        strPath = m_folders->Path("gone.qpb");
    else if (source == u"folder")
        strPath = m_folders->Root();
    // Shows that going back means the state just before the restore, and not the older one the
    // file held when the window opened.
    MarkUnsaved();
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    m_toolkit->ChooseFile(strPath).Answer(Toolkit::Answer::OK);
    Trigger("mnuRestore");
    ExpectBox("Restore Failed", Toolkit::Icon::Information, "The phonebook could not be restored: ");
    if (!description.isEmpty())
        QVERIFY(m_toolkit->Boxes().first().Text.endsWith(description));
    // The phone book saved just before the restore, the change included.
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Cyril Carter", "Dee Dunn"}));
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
    QVERIFY(objGroupsReset.count() > 0);
    QVERIFY(Saved().contains("\"Cyril Carter\",1,\"2025550123\"\r\n"));
    // Nothing was replaced in the end, so no copy of the old file may be left beside it.
    QVERIFY(SafetyCopies().isEmpty());
    // The phone book must point to its own file again and not to the one that failed, or the next
    // save would go there.
    QCOMPARE(m_frm->ReadOnlyPhoneBook().FileName(), m_strFile);
}

void TestPhoneBookFileCommands::restoreRefusedWhenThePhoneBookCannotBeSaved()
{
    // A phone book file that could not be read is never written over, so
    // saving it fails for every user.
    const QByteArray bytOther = ReadFile(kFixtures.Path("phonebook/not_a_phonebook.txt"));
    QVERIFY(WriteFile(m_strFile, bytOther));
    // The load has to throw, as the later refusal to save follows from it. That is also why
    // OpenWindow is not used: the exception would leave it before the window was shown.
    QVERIFY_THROWS_EXCEPTION(QSError, m_frm->LoadData());
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    const QString strBackup = m_folders->Path("backup.qpb");
    QVERIFY(QFile::copy(kFixtures.Path("ui/import/phonebook.qpb"), strBackup));
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    // The second box comes as the window closes and saves once more.
    m_toolkit->ChooseFile(strBackup).Answer(Toolkit::Answer::OK).Answer(Toolkit::Answer::OK);
    Trigger("mnuRestore");
    // The Critical icon and the longer text set this apart from a bad backup file: here the
    // restore stops before the backup is used.
    ExpectBox("Restore Failed", Toolkit::Icon::Critical,
              "The phonebook could not be restored, as the existing phonebook could not be saved: ");
    QVERIFY(m_toolkit->Boxes().first().Text.endsWith("so it was not overwritten"));
    // No reset at all, since the command gave up before it touched the phone book in memory.
    QCOMPARE(objGroupsReset.count(), 0);
    QCOMPARE(ReadFile(m_strFile), bytOther);
    QVERIFY(SafetyCopies().isEmpty());
}

void TestPhoneBookFileCommands::exportWritesEveryContact()
{
    OpenWindow();
    // Not only the contacts shown.
    m_frm->SelectGroup(GroupNamed("Work"));
    const QString strExport = m_folders->Path("contacts.csv");
    m_toolkit->ChooseFile(strExport);
    Trigger("mnuContactsExport");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // Every line ends in CR LF, so splitting leaves one empty part at the end: five heading lines,
    // four contacts and that part make the 10 checked next.
    const QStringList colLines = QString::fromUtf8(ReadFile(strExport)).split("\r\n");
    QCOMPARE(colLines.size(), 10);
    // Compared by its beginning, because the line goes on after "on " with something that changes
    // from run to run.
    QVERIFY2(colLines[0].startsWith("\"# 4 contacts exported from Quillsend v2.3 on "), qPrintable(colLines[0]));
    // Numbers are written in international form: "07971 001234" with country code 44 loses its
    // leading 0 and its space and becomes "+447971001234". The quotes inside the hint line are not
    // doubled.
    QCOMPARE(colLines.mid(1), (QStringList{"\"#\"",
                                           "\"# Hint: To format mobile numbers in Excel, use \"Format Cells\" with "
                                           "\"Number\" and zero decimal places\"",
                                           "\"#\"", "\"# Name\",\"Mobile\"", "\"Ann Archer\",\"+447971001234\"",
                                           "\"bob Baker\",\"+33612345678\"", "\"Cy Carter\",\"+12025550123\"",
                                           "\"Dee Dunn\",\"+447700900123\"", ""}));
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
}

void TestPhoneBookFileCommands::importReadsRealFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("contacts");
    // What a spreadsheet of the same contacts gives, saved in every way: its
    // header row names the columns, so they are read by column and a quoted
    // name keeps its quotes; the empty row and the row without a number give
    // nothing; the number the sheet kept as a number reads as international.
    const QStringList colSheet{"Ann Archer|44|07971 001234", "Jo \"JJ\" Jones|44|07700 900123",
                               QStringLiteral("Zoë Ångström|33|0612345678"),
                               QStringLiteral("Jürgen Müller|44|7700900124"), QStringLiteral("Café Noël|33|698765432")};
    // The route column sends some rows through the menu item and others through the toolbar
    // button, so both ways into the import are covered without repeating each file.
    QTest::newRow("LibreOffice CSV, UTF-8, LF") << "libreoffice_utf8_lf.csv"
                                                << "mnuContactsImport" << colSheet;
    QTest::newRow("LibreOffice CSV, UTF-8, CR LF") << "libreoffice_utf8_crlf.csv"
                                                   << "import" << colSheet;
    QTest::newRow("LibreOffice CSV, Windows-1252") << "libreoffice_windows1252.csv"
                                                   << "mnuContactsImport" << colSheet;
    QTest::newRow("LibreOffice tab-separated") << "libreoffice_tab.txt"
                                               << "mnuContactsImport" << colSheet;
    QTest::newRow("LibreOffice Unicode text (UTF-16)") << "libreoffice_unicode.txt"
                                                       << "import" << colSheet;
    QTest::newRow("UTF-8 with a byte order mark") << "utf8_bom.csv"
                                                  << "mnuContactsImport" << colSheet;
    // A phone book file brings its contacts, and their groups with them.
    QTest::newRow("phone book file") << "phonebook.qpb"
                                     << "mnuContactsImport"
                                     << QStringList{"Ann Archer|44|07971 001234", "Jo JJ Jones|44|07700 900123",
                                                    QStringLiteral("Zoë Ångström|33|0612345678")};
    // An export holds international numbers, so the leading 0 is not there to be read back: 44
    // comes with "7971001234", where the spreadsheets give "07971 001234".
    QTest::newRow("export of this program") << "quillsend_export.csv"
                                            << "import"
                                            << QStringList{"Ann Archer|44|7971001234", "Jo JJ Jones|44|7700900123",
                                                           QStringLiteral("Zoë Ångström|33|612345678")};
}

// Imports one file from start to end: choose it, accept the preview, find its contacts in a new
// group, and give that group a name by typing.
void TestPhoneBookFileCommands::importReadsRealFiles()
{
    QFETCH(QString, fixture);
    QFETCH(QString, route);
    QFETCH(QStringList, contacts);
    OpenWindow();
    // The file choice and the answers to both dialogs are queued first, because Trigger does not
    // return until the import is done.
    m_toolkit->ChooseFile(kFixtures.Path("ui/import/" + fixture));
    BrowseAndConfirmImport();
    Trigger(route.toLatin1().constData());
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // The wait cursor must have been turned on at some point and be off again now.
    QVERIFY(m_toolkit->BusyCount() > 0);
    QVERIFY(!m_toolkit->Busy());

    // Into a new group, on top of what was there, and saved.
    QSGroup &objImported = GroupNamed("Imported");
    // objImported is a reference to the group itself. It is used again after the rename, so the
    // rename has to change this object and not replace it.
    QCOMPARE(Describe(objImported), contacts);
    // The fixture's 4 contacts stay and the imported ones are added, even where a name is already
    // there: five from a spreadsheet make 9.
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4 + contacts.size());
    // The new group goes directly below "Everyone". The phone book file brings the groups "Work"
    // and "Friends", which exist already, so the list is the same for that row.
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Imported", "Work", "Friends"}));
    const QString strSaved = Saved();
    // Quotes are doubled in the saved file, so Jo "JJ" Jones is looked for as "Jo ""JJ"" Jones" in
    // an outer pair of quotes.
    for (const QSContactPtr &objContact : objImported)
        QVERIFY2(strSaved.contains(u'"' + QString(objContact->Name()).replace("\"", "\"\"") + u'"'),
                 qPrintable(objContact->Name()));
    // Also in the file's own groups, where it names them.
    QCOMPARE(strSaved.count(QRegularExpression("[\";]Imported[\";]")), contacts.size());
    // The new group is shown, and its name is open for typing.
    QCOMPARE(&m_frm->CurrentGroup(), &objImported);
    QCOMPARE(ContactNames().size(), contacts.size());
    QCOMPARE(StatusText(), QString::number(contacts.size()) + " contacts");
    // A null editor would mean that the import did not leave the new group open for renaming.
    QLineEdit *txtEditor = GroupEditor();
    QVERIFY(txtEditor);
    QCOMPARE(txtEditor->text(), QStringLiteral("Imported"));
    // Typing must replace "Imported", so the editor has to open with its text selected. The name
    // would otherwise come out as a mixture of both.
    QTest::keyClicks(txtEditor, "Spreadsheet");
    QTest::keyClick(txtEditor, Qt::Key_Return);
    // An item view deletes its editor later, from the event loop, so this waits for it to go
    // instead of checking at once.
    QTRY_COMPARE(GroupEditor(), nullptr);
    QCOMPARE(objImported.Name(), QStringLiteral("Spreadsheet"));
    QCOMPARE(Saved().count(QRegularExpression("[\";]Spreadsheet[\";]")), contacts.size());
}

// Imports the same file twice. The second run must make a group and contacts of its own instead of
// adding to the first.
void TestPhoneBookFileCommands::importingTwiceMakesImported2()
{
    OpenWindow();
    const QString strFile = kFixtures.Path("ui/import/libreoffice_utf8_lf.csv");
    m_toolkit->ChooseFile(strFile);
    BrowseAndConfirmImport();
    Trigger("mnuContactsImport");
    // Escape closes the name editor without a change, so the name "Imported" stays taken when the
    // second import looks for one.
    QTest::keyClick(GroupEditor(), Qt::Key_Escape);
    QTRY_COMPARE(GroupEditor(), nullptr);
    m_toolkit->ChooseFile(strFile);
    BrowseAndConfirmImport();
    Trigger("import");
    QVERIFY(m_toolkit->Boxes().isEmpty());

    // The later group stands above the earlier one, as new groups go in directly below "Everyone".
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Imported (2)", "Imported", "Work", "Friends"}));
    QSGroup &objSecond = GroupNamed("Imported (2)");
    QCOMPARE(&m_frm->CurrentGroup(), &objSecond);
    QVERIFY(GroupEditor());
    QCOMPARE(Describe(objSecond), Describe(GroupNamed("Imported")));
    QCOMPARE(objSecond.Count(), 5);
    // 4 contacts from the fixture and 5 from each import make 14; contacts that look the same are
    // not merged.
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4 + 5 + 5);
    // Copies, not the same contacts twice.
    QVERIFY(objSecond.Contacts().front() != GroupNamed("Imported").Contacts().front());
    // One line from the fixture and one from each import.
    QCOMPARE(Saved().count("\"Ann Archer\""), 3);
    // The parentheses are escaped for the expression. The quote or semicolon on either side makes
    // it match a whole group name in a contact's list.
    QCOMPARE(Saved().count(QRegularExpression("[\";]Imported \\(2\\)[\";]")), 5);
}

void TestPhoneBookFileCommands::cancelledImportChangesNothing()
{
    OpenWindow();
    // A file was chosen and read before, and the dialog then cancelled.
    Settings::SaveSetting("Import Contacts", "FileName", kFixtures.Path("ui/import/libreoffice_utf8_lf.csv"));
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    // Queued before Trigger, since the import dialog blocks until it is cancelled.
    CancelImport();
    Trigger("mnuContactsImport");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
    // Unlike a cancelled restore, a cancelled import does not rebuild the lists.
    QCOMPARE(objGroupsReset.count(), 0);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
}

// Calls the import with a phone book built by hand, without dialogs, so that the second of three
// contacts cannot be copied. The first must stay imported, the third must not be tried, and the
// box must say so.
void TestPhoneBookFileCommands::importStopsAtAContactThatCannotBeCopied()
{
    OpenWindow();
    // A contact whose stored number its own setter refuses: +4400 is kept
    // as 44 and "00", which no copy takes.
    QSPhoneBook objNewContacts;
    for (const char *strMobile : {"07700900001", "+4400", "07700900003"}) {
        const QSContactPtr objContact = QSContact::Create();
        // Wrapping the literal makes this compare characters; comparing two char pointers would
        // compare addresses.
        objContact->SetName(strMobile == QByteArrayView("+4400") ? QStringLiteral("Broken Number")
                                                                 : QStringLiteral("Fine ") + strMobile);
        objContact->SetMobile(QLatin1String(strMobile));
        objNewContacts.AllContacts().Add(*objContact);
    }
    // Answers the failure box, the one dialog on this path.
    m_toolkit->Answer(Toolkit::Answer::OK);
    m_frm->ImportContactsData(objNewContacts);

    ExpectBox("Import Failed", Toolkit::Icon::Exclamation,
              "The contact \"Broken Number\" could not be imported: User mobile was passed a non-local mobile\r\n\r\n"
              "The 1 contacts before it were imported into the group \"Imported\"; it and the contacts after it "
              "were not.");
    // What was copied stays, is saved, and is shown for renaming.
    QSGroup &objImported = GroupNamed("Imported");
    QCOMPARE(Describe(objImported), QStringList{"Fine 07700900001|44|07700900001"});
    // The 4 contacts of the fixture and the one copied before the failure.
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 5);
    QVERIFY(Saved().contains("\"Fine 07700900001\",44,\"07700900001\",\"Imported\"\r\n"));
    QVERIFY(!Saved().contains("Broken") && !Saved().contains("07700900003"));
    QCOMPARE(&m_frm->CurrentGroup(), &objImported);
    // Even a partial import ends like a full one, with the new group's name open for typing.
    QVERIFY(GroupEditor());
    // The book passed in still has its three contacts, so the import copies them and does not move
    // them.
    QCOMPARE(objNewContacts.AllContacts().Count(), 3);
}

// What the export writes, the import must read. Names and country codes come back unchanged, but
// the numbers pass through the international form, so "07971 001234" returns as "7971001234".
void TestPhoneBookFileCommands::exportReadsBackThroughImport()
{
    OpenWindow();
    const QString strExport = m_folders->Path("round trip.csv");
    // The first choice answers the export's file dialog and the second the Browse button of the
    // import.
    m_toolkit->ChooseFile(strExport).ChooseFile(strExport);
    Trigger("mnuContactsExport");
    // Armed after the export has finished, so it meets the import dialog and no other.
    BrowseAndConfirmImport();
    Trigger("mnuContactsImport");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // Every contact back, by its international number.
    QCOMPARE(Describe(GroupNamed("Imported")), (QStringList{"Ann Archer|44|7971001234", "bob Baker|33|612345678",
                                                            "Cy Carter|1|2025550123", "Dee Dunn|44|7700900123"}));
}

// Each row gives two views of the same contacts: "rows" is what the preview shows, with
// international numbers and the file's groups, and "contacts" is what ends up in the phone book,
// with the number much as the file had it.
void TestPhoneBookFileCommands::importPreviewsContactFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("otherNumbers");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QStringList>("contacts");
    const QString strTwoOthers =
        QStringLiteral("2 contacts have more than one number; only the mobile number, or else the first, is imported.");
    const QString strNoMobile = QStringLiteral(" (no mobile number)");
    const QString strUnknown = QStringLiteral(" (country code not in the table)");
    // The older Google file gives Jo a name with "JJ" in it, so its row replaces the first entry
    // of these two lists and takes the rest with mid(1).
    const QStringList colGoogleContacts{"Jo Jones|44|07700 900123", QStringLiteral("Zoë Ångström|33|612345678"),
                                        "Kay Kim|44|07700 900456", "Acme Taxis|44|07700 900789"};
    // The preview shows +447700900123 where the imported contact keeps "07700 900123". The third
    // field is the file's groups, empty for a contact without one.
    const QStringList colGoogleRows{"Jo Jones|+447700900123|Work; Friends",
                                    QStringLiteral("Zoë Ångström|+33612345678|"), "Kay Kim|+447700900456|",
                                    "Acme Taxis|+447700900789|"};
    QTest::newRow("Google, newer header") << "google_contacts.csv"
                                          << "5 contacts found, 2 lines skipped." << strTwoOthers
                                          << QStringList{"Ann Beth Archer|+447971001234|Friends"} + colGoogleRows
                                          << QStringList{"Line 8" + strNoMobile, "Line 9" + strUnknown}
                                          << QStringList{"Ann Beth Archer|44|7971001234"} + colGoogleContacts;
    QTest::newRow("Google, older header")
        << "google_contacts_old.csv"
        << "5 contacts found, 2 lines skipped." << strTwoOthers
        << QStringList{"Ann Archer|+447971001234|Friends", "Jo \"JJ\" Jones|+447700900123|Work; Friends"} +
               colGoogleRows.mid(1)
        << QStringList{"Line 6" + strNoMobile, "Line 7" + strUnknown}
        << QStringList{"Ann Archer|44|7971001234", "Jo \"JJ\" Jones|44|07700 900123"} + colGoogleContacts.mid(1);
    // With a single skipped entry the summary has to say "1 line" and not "1 lines".
    QTest::newRow("Outlook") << "outlook_contacts.csv"
                             << "3 contacts found, 1 line skipped." << strTwoOthers
                             << QStringList{"Ann Archer|+447971001234|Friends",
                                            QStringLiteral("Jürgen Müller|+447700900124|Work"),
                                            QStringLiteral("Café Noël|+33698765432|Friends; Work")}
                             << QStringList{"Line 5" + strNoMobile}
                             << QStringList{"Ann Archer|44|07971 001234", QStringLiteral("Jürgen Müller|44|7700900124"),
                                            QStringLiteral("Café Noël|33|698765432")};
    // The last contact's "0612345679" is taken with country code 44, so the preview drops its 0
    // and shows +44612345679.
    QTest::newRow("vCard 2.1") << "contacts_21.vcf"
                               << "4 contacts found, 1 line skipped." << strTwoOthers
                               << QStringList{"Ann Archer|+447971001234|Friends",
                                              QStringLiteral("Zoë Ångström|+33612345678|"),
                                              QStringLiteral("Jürgen Müller|+447700900125|Work; Friends"),
                                              QStringLiteral("Françoise Dupont-Lefèvre|+44612345679|")}
                               << QStringList{"Line 34" + strNoMobile}
                               << QStringList{"Ann Archer|44|7971001234", QStringLiteral("Zoë Ångström|33|612345678"),
                                              QStringLiteral("Jürgen Müller|44|07700 900125"),
                                              QStringLiteral("Françoise Dupont-Lefèvre|44|0612345679")};
    // The preview separates groups with a semicolon, so "Friends, old" is one group whose name has
    // a comma. "Smith, Bob" likewise keeps its comma as part of the name.
    QTest::newRow("vCard 3.0") << "contacts_30.vcf"
                               << "3 contacts found, 1 line skipped." << strTwoOthers
                               << QStringList{"Jo \"JJ\" Jones|+447700900123|Work; Friends, old",
                                              "Bartholomew Alexander Christopherson-Wainwright of|+442079460999|",
                                              "Smith, Bob|+447700900654|Golf"}
                               << QStringList{"Line 29" + strNoMobile}
                               << QStringList{"Jo \"JJ\" Jones|44|07700 900123",
                                              "Bartholomew Alexander Christopherson-Wainwright of|44|020 7946 0999",
                                              "Smith, Bob|44|7700900654"};
    QTest::newRow("vCard 4.0") << "contacts_40.vcf"
                               << "2 contacts found, 1 line skipped." << strTwoOthers
                               << QStringList{"Dee Dunn|+447700900126|Family",
                                              QStringLiteral("Zoë Ångström|+33123456789|Friends; Family")}
                               << QStringList{"Line 9" + strUnknown}
                               << QStringList{"Dee Dunn|44|7700900126", QStringLiteral("Zoë Ångström|33|123456789")};
}

// Reads the preview of each contact file, unticks the offer to use the file's groups and accepts.
// Both what was shown and what was then saved are compared with the row.
void TestPhoneBookFileCommands::importPreviewsContactFiles()
{
    QFETCH(QString, fixture);
    QFETCH(QString, summary);
    QFETCH(QString, otherNumbers);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, skipped);
    QFETCH(QStringList, contacts);
    OpenWindow();
    m_toolkit->ChooseFile(kFixtures.Path("phonebook/import/" + fixture));
    PreviewTexts objPreview;
    // The box starts ticked, so asking for false makes AnswerPreview click it. The destination
    // text read afterwards must then name the new group alone.
    objPreview.blnTickFileGroups = false;
    BrowseAndConfirmImport(&objPreview);
    Trigger("mnuContactsImport");
    QVERIFY(m_toolkit->Boxes().isEmpty());

    QVERIFY(objPreview.blnShown);
    // Every one of these files names groups: the preview offers them.
    QVERIFY(objPreview.blnFileGroupsShown);
    QVERIFY(objPreview.blnFileGroupsTicked);
    QCOMPARE(objPreview.strDestinationAfter, QStringLiteral("The contacts will go into the new group \"Imported\"."));
    QCOMPARE(objPreview.strSummary, summary);
    QCOMPARE(objPreview.strOtherNumbers, otherNumbers);
    QCOMPARE(objPreview.colRows, rows);
    // One line of text per skipped entry. Splitting an empty text would still give one part, so
    // this comparison relies on each row having at least one skipped entry, as they do.
    const QStringList colSkipped = objPreview.strSkipped.split(u'\n');
    QCOMPARE(colSkipped.size(), skipped.size());
    // Only the beginning of the line is compared, up to the colon; what follows names the entry.
    for (qsizetype i = 0; i < skipped.size(); ++i)
        QVERIFY2(colSkipped.at(i).startsWith(skipped.at(i) + ": "), qPrintable(colSkipped.at(i)));

    // The box unticked, into the new group only, and saved.
    QCOMPARE(Describe(GroupNamed("Imported")), contacts);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4 + contacts.size());
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Imported", "Work", "Friends"}));
    const QString strSaved = Saved();
    for (const QString &strContact : contacts) {
        const QStringList colParts = strContact.split(u'|');
        // Rebuilds the line expected in the saved file: Jo "JJ" Jones|44|07700 900123 becomes "Jo
        // ""JJ"" Jones",44,"07700 900123","Imported". The line end straight after "Imported"
        // proves that the contact joined no other named group.
        const QString strLine = u'"' + QString(colParts.at(0)).replace("\"", "\"\"") + "\"," + colParts.at(1) + ",\"" +
                                colParts.at(2) + "\",\"Imported\"\r\n";
        QVERIFY2(strSaved.contains(strLine), qPrintable(strLine));
    }
    QCOMPARE(&m_frm->CurrentGroup(), &GroupNamed("Imported"));
    QVERIFY(GroupEditor());
}

// Here the import dialog is accepted and the preview is cancelled. The file has been read by then,
// yet neither the lists nor the phone book may change.
void TestPhoneBookFileCommands::cancelledPreviewChangesNothing()
{
    OpenWindow();
    m_toolkit->ChooseFile(kFixtures.Path("phonebook/import/contacts_30.vcf"));
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy objContactsReset(Contacts()->model(), &QAbstractItemModel::modelReset);
    PreviewTexts objPreview;
    // The OK of the import dialog is still pressed; "cmdCancel" is meant for the preview that
    // follows.
    BrowseAndConfirmImport(&objPreview, "cmdCancel");
    Trigger("import");
    QVERIFY(objPreview.blnShown);
    // The skipped entry is shown by its name.
    QCOMPARE(objPreview.strSkipped, QStringLiteral("Line 29 (no mobile number): Nobody Numberless"));
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // Reading the file may turn the wait cursor on, and leaving by Cancel must not keep it on.
    QVERIFY(!m_toolkit->Busy());
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
    // The lists must not even be rebuilt with the same contents, so no resets are allowed.
    QCOMPARE(objGroupsReset.count(), 0);
    QCOMPARE(objContactsReset.count(), 0);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
}

// Checks the vCard export in two ways: read straight into an empty phone book, where groups can be
// compared as well, and through the import command.
void TestPhoneBookFileCommands::vCardExportReadsBackTheSameContacts()
{
    OpenWindow();
    const QString strExport = m_folders->Path("contacts.vcf");
    m_toolkit->ChooseFile(strExport);
    Trigger("mnuContactsExportVCard");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    const Toolkit::FileDialog &objDialog = m_toolkit->Dialogs().last();
    QCOMPARE(objDialog.Title, QStringLiteral("Select File to Export to"));
    QCOMPARE(objDialog.Filter, QStringLiteral("vCard (*.vcf)|*.vcf"));
    QCOMPARE(objDialog.FileName, Utils::GetDocumentsFolder() + "/Quillsend Contacts.vcf");
    QCOMPARE(Settings::GetSetting("Export vCard", "File", QString()), strExport);
    const QByteArray bytExport = ReadFile(strExport);
    QVERIFY(bytExport.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));

    // Read into an empty phone book: every contact, number and group.
    const QSPhoneBook &objBook = m_frm->ReadOnlyPhoneBook();
    QSPhoneBook objEmpty;
    // Uses the reader directly, without window or preview, so its report of skipped entries can be
    // checked too.
    const QSImportReport objReport = objEmpty.ReadContacts(Utils::ReadTextFile(strExport));
    QVERIFY(objReport.colSkipped.empty());
    // Compares by international number, because the national spelling is not kept: "07971 001234"
    // and "7971001234" are both +447971001234.
    const auto fnDescribe = [](const QSPhoneBook &objFrom) {
        QStringList colContacts;
        for (const QSContactPtr &objContact : objFrom.AllContacts())
            colContacts << objContact->Name() + u'|' + objContact->InternationalMobile() + u'|' +
                               objContact->GroupMembership().AsString(";", &objFrom.AllContacts());
        return colContacts;
    };
    QCOMPARE(fnDescribe(objEmpty), fnDescribe(objBook));
    // Two empty lists would also be equal, so the number of contacts is checked on its own.
    QCOMPARE(fnDescribe(objEmpty).size(), 4);

    // And through the import command, as the user would.
    m_toolkit->ChooseFile(strExport);
    BrowseAndConfirmImport();
    Trigger("mnuContactsImport");
    // The preview's box is left as it was found, so the contacts may join the file's groups too;
    // this looks at the new group alone.
    QCOMPARE(Describe(GroupNamed("Imported")), (QStringList{"Ann Archer|44|7971001234", "bob Baker|33|612345678",
                                                            "Cy Carter|1|2025550123", "Dee Dunn|44|7700900123"}));
}

void TestPhoneBookFileCommands::previewOffersTheFilesOwnGroups_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("tick");           // what the user leaves the box at
    QTest::addColumn<bool>("importedExists"); // a group "Imported" is there before
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("destination"); // as the preview shows it when OK is pressed
    QTest::addColumn<QStringList>("groups");  // afterwards, as the list shows them
    QTest::addColumn<QStringList>("friends"); // the members of "Friends" afterwards
    const QStringList colFriends{"Ann Archer", "bob Baker"};
    // "Friends" exists and gains two members, while "Neighbours" is marked as new and has to be
    // created. Afterwards it stands above "Imported" in the list.
    QTest::newRow("file's groups, left ticked")
        << "ui/import_groups.qpb" << true << false << true
        << "The contacts will go into the new group \"Imported\" and into the file's groups: \"Friends\", "
           "\"Neighbours\" (new)."
        << QStringList{"Everyone", "Neighbours", "Imported", "Work", "Friends"}
        << colFriends + QStringList{"Ann New", "Ben New"};
    // The same file with the box unticked: "Neighbours" is not created and "Friends" keeps its two
    // members.
    QTest::newRow("file's groups, unticked")
        << "ui/import_groups.qpb" << false << false << true << "The contacts will go into the new group \"Imported\"."
        << QStringList{"Everyone", "Imported", "Work", "Friends"} << colFriends;
    // A group named "Imported" is there before, so the new one takes the name with (2). The file's
    // own groups are matched by name and get no such number.
    QTest::newRow("file's groups, a second import")
        << "ui/import_groups.qpb" << true << true << true
        << "The contacts will go into the new group \"Imported (2)\" and into the file's groups: \"Friends\", "
           "\"Neighbours\" (new)."
        << QStringList{"Everyone", "Neighbours", "Imported (2)", "Imported", "Work", "Friends"}
        << colFriends + QStringList{"Ann New", "Ben New"};
    QTest::newRow("file without groups") << "ui/import_contacts.csv" << true << false << false
                                         << "The contacts will go into the new group \"Imported\"."
                                         << QStringList{"Everyone", "Imported", "Work", "Friends"} << colFriends;
}

// Imports with the box ticked or not and compares the groups with what the preview announced at
// the moment OK was pressed.
void TestPhoneBookFileCommands::previewOffersTheFilesOwnGroups()
{
    QFETCH(QString, fixture);
    QFETCH(bool, tick);
    QFETCH(bool, importedExists);
    QFETCH(bool, offered);
    QFETCH(QString, destination);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, friends);
    OpenWindow();
    // An empty group is enough to take the name "Imported". The lists are refreshed because it is
    // added behind the window's back.
    if (importedExists) {
        m_frm->ReadOnlyPhoneBook().Groups().CreateGroup("Imported");
        m_frm->RefreshLists();
    }
    m_toolkit->ChooseFile(kFixtures.Path(fixture));
    PreviewTexts objPreview;
    objPreview.blnTickFileGroups = tick;
    BrowseAndConfirmImport(&objPreview);
    Trigger("mnuContactsImport");
    QVERIFY(objPreview.blnShown);
    QCOMPARE(objPreview.blnFileGroupsShown, offered);
    // When the file has groups the box starts ticked; when it has none the box is hidden and must
    // also be unticked.
    QCOMPARE(objPreview.blnFileGroupsTicked, offered);
    QVERIFY(!objPreview.strDestination.isEmpty());
    // Read after the click, so in the unticked row it shows that the text follows the box.
    QCOMPARE(objPreview.strDestinationAfter, destination);

    QCOMPARE(GroupNames(), groups);
    QStringList colFriends;
    for (const QSContactPtr &objContact : GroupNamed("Friends"))
        colFriends << objContact->Name();
    QCOMPARE(colFriends, friends);
    const QString strImported = importedExists ? QStringLiteral("Imported (2)") : QStringLiteral("Imported");
    // The phone book file has three contacts and the CSV file two. They go into the new group
    // whether or not the box is ticked.
    QCOMPARE(GroupNamed(strImported).Count(), fixture.endsWith(".qpb") ? 3 : 2);
    if (groups.contains("Neighbours")) {
        QCOMPARE(GroupNamed("Neighbours").Count(), 1);
        // The search text stops after the quote that opens the group list, since this contact
        // belongs to more than one group and their order is not at issue here.
        QVERIFY(Saved().contains("\"Ben New\",44,\"07700900202\",\""));
        QVERIFY(Saved().contains("Neighbours"));
    }
    // Only the contacts of the file joined: the ones there before are as they were.
    QCOMPARE(ContactNamed("Ann Archer").GroupMembership().Count(), 2); // Everyone and Friends
}

// Works the import dialog from the keyboard. After a file has been chosen the focus must be on OK,
// so that Enter alone goes on to the preview.
void TestPhoneBookFileCommands::chosenImportFileFocusesOKAndEnterImports()
{
    OpenWindow();
    m_toolkit->ChooseFile(kFixtures.Path("ui/import_contacts.csv"));
    QWidget *objFocusAfterBrowse = nullptr;
    bool blnClosedByEnter = false;
    // The last argument is a further condition: the dialog must also be the active window before
    // keys are sent to it. The lambda captures locals by reference, which holds because Trigger
    // returns after it has run.
    WhenModalShows(
        QStringLiteral("Import"),
        [&](QWidget *dlg) {
            auto *cmdBrowse = dlg->findChild<QPushButton *>(QStringLiteral("cmdBrowse"));
            // Browse is given the focus and pressed with the space bar. The test can then tell
            // that the focus really moved from Browse to OK.
            cmdBrowse->setFocus();
            QTest::keyClick(cmdBrowse, Qt::Key_Space);
            // The dialog's own focus: the window's activation may lag under load.
            objFocusAfterBrowse = dlg->focusWidget();
            if (objFocusAfterBrowse)
                QTest::keyClick(objFocusAfterBrowse, Qt::Key_Return);
            // Enter should have accepted the dialog already. If it is still open it is rejected
            // next, as Trigger would otherwise not return.
            blnClosedByEnter = !dlg->isVisible();
            if (dlg->isVisible())
                static_cast<QDialog *>(dlg)->reject();
        },
        [] { return QApplication::activeWindow() == QApplication::activeModalWidget(); });
    PreviewTexts objPreview;
    // Armed together with the answer to the import dialog. The two wait for different dialog
    // names, so they do not get in each other's way. Cancel is enough here, as only the opening of
    // the preview matters.
    AnswerPreview(&objPreview, "cmdCancel");
    Trigger("mnuContactsImport");
    QVERIFY(objFocusAfterBrowse);
    QCOMPARE(objFocusAfterBrowse->objectName(), QStringLiteral("cmdOK"));
    QVERIFY(blnClosedByEnter);
    QVERIFY(objPreview.blnShown);
    QCOMPARE(objPreview.strSummary, QStringLiteral("2 contacts found, 0 lines skipped."));
    // A second file dialog would mean that Enter had pressed Browse again instead of OK.
    QCOMPARE(m_toolkit->Dialogs().size(), 1);
}

// In each row either the file name or the starting folder is set and the other is empty. "@"
// stands for the test folder, whose path is not known yet when the rows are made.
void TestPhoneBookFileCommands::importFileDialogStartsInTheDocumentsOrTheLastFolder_data()
{
    QTest::addColumn<QString>("last");     // the file chosen before: "", or a path below the test folder
    QTest::addColumn<bool>("documents");   // the documents folder is there
    QTest::addColumn<QString>("fileName"); // what the dialog is given, "@" standing for the test folder
    QTest::addColumn<QString>("initDir");
    QTest::newRow("first time") << "" << true << ""
                                << "@/home/Documents/";
    QTest::newRow("first time, no documents folder") << "" << false << ""
                                                     << "@/home/";
    // The folder "elsewhere" exists but "old.csv" does not, so the last file is offered as long as
    // its folder is there.
    QTest::newRow("after a file was chosen") << "@/elsewhere/old.csv" << true << "@/elsewhere/old.csv"
                                             << "";
    // With its folder gone the remembered file is dropped, and the dialog starts in the documents
    // folder as it does the first time.
    QTest::newRow("the last file's folder gone") << "@/gone/old.csv" << true << ""
                                                 << "@/home/Documents/";
}

// Opens the import dialog, presses Browse, cancels the file dialog and looks at what that dialog
// was given.
void TestPhoneBookFileCommands::importFileDialogStartsInTheDocumentsOrTheLastFolder()
{
    QFETCH(QString, last);
    QFETCH(bool, documents);
    QFETCH(QString, fileName);
    QFETCH(QString, initDir);
    const QString strRoot = m_folders->Root();
    // Created for every row; "gone" is left out on purpose, so the last row has a remembered
    // folder that does not exist.
    QVERIFY(QDir().mkpath(m_folders->Path("elsewhere")));
    if (!documents)
        QVERIFY(QDir(Utils::GetDocumentsFolder()).removeRecursively());
    if (!last.isEmpty())
        Settings::SaveSetting("Import Contacts", "FileName", QString(last).replace('@', strRoot));
    OpenWindow();
    m_toolkit->CancelFile();
    // Browse returns once the scripted cancel has been given. The import dialog is then rejected,
    // so Trigger ends without a preview.
    WhenModalShows(QStringLiteral("Import"), [](QWidget *dlg) {
        dlg->findChild<QPushButton *>(QStringLiteral("cmdBrowse"))->click();
        static_cast<QDialog *>(dlg)->reject();
    });
    Trigger("mnuContactsImport");
    QCOMPARE(m_toolkit->Dialogs().size(), 1);
    const Toolkit::FileDialog &objDialog = m_toolkit->Dialogs().first();
    QCOMPARE(objDialog.FileName, QString(fileName).replace('@', strRoot));
    QCOMPARE(objDialog.InitDir, QString(initDir).replace('@', strRoot));
    // A cancelled dialog leaves the file chosen before as it was.
    QCOMPARE(Settings::GetSetting("Import Contacts", "FileName", "unset"),
             last.isEmpty() ? QString() : QString(last).replace('@', strRoot));
}

// Makes the main function with a QApplication, which the widgets need. The class with Q_OBJECT is
// defined in a source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestPhoneBookFileCommands)
#include "tst_phonebookfilecommands.moc"
