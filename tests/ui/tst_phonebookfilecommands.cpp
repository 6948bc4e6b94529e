#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Utils.h"
#include "numbers/QSCountryList.h"
#include "ui/PhoneBook.h"

#include "PhoneBookWindowTest.h"
#include "ScriptedToolkit.h"
#include "TestFolders.h"
#include "WhenModalShows.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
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

namespace {

const QString kBackupFilter = QStringLiteral("Quillsend Phonebook (*.qpb)|*.qpb");
const QString kExportFilter = QStringLiteral("CSV (Comma delimited) (*.csv)|*.csv");

QString Fixture(const QString &strName)
{
    return QStringLiteral(QS_TEST_DATA_DIR "/") + strName;
}

QByteArray ReadFile(const QString &strPath)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly))
        return QByteArray();
    return objFile.readAll();
}

bool WriteFile(const QString &strPath, const QByteArray &bytText)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(bytText) == bytText.size();
}

QStringList Column(const QAbstractItemModel &objModel, int lngColumn)
{
    QStringList colTexts;
    for (int lngRow = 0; lngRow < objModel.rowCount(); ++lngRow)
        colTexts << objModel.index(lngRow, lngColumn).data().toString();
    return colTexts;
}

// "name|country code|user mobile" of each member, in the group's order.
QStringList Describe(const QSGroup &objGroup)
{
    QStringList colContacts;
    for (const QSContactPtr &objContact : objGroup)
        colContacts << objContact->Name() + u'|' + QString::number(objContact->CountryCode()) + u'|' +
                           objContact->UserMobile();
    return colContacts;
}

// What the import preview showed when it was answered.
struct PreviewTexts
{
    bool blnShown = false;
    QString strSummary;
    QString strOtherNumbers; // "" when hidden
    QStringList colRows;     // "name|mobile|groups"
    QString strSkipped;      // "" when hidden
};

// Reads the preview, then presses its OK or Cancel.
void AnswerPreview(PreviewTexts *objTexts, const char *strButton)
{
    WhenModalShows(QStringLiteral("ImportPreview"), [objTexts, strButton](QWidget *dlg) {
        if (objTexts) {
            objTexts->blnShown = true;
            objTexts->strSummary = dlg->findChild<QLabel *>(QStringLiteral("lblSummary"))->text();
            auto *lblOther = dlg->findChild<QLabel *>(QStringLiteral("lblOtherNumbers"));
            objTexts->strOtherNumbers = lblOther->isVisible() ? lblOther->text() : QString();
            auto *lvwPreview = dlg->findChild<QTreeWidget *>(QStringLiteral("lvwPreview"));
            for (int lngRow = 0; lngRow < lvwPreview->topLevelItemCount(); ++lngRow) {
                const QTreeWidgetItem *objItem = lvwPreview->topLevelItem(lngRow);
                objTexts->colRows << objItem->text(0) + u'|' + objItem->text(1) + u'|' + objItem->text(2);
            }
            auto *txtSkipped = dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtSkipped"));
            objTexts->strSkipped = txtSkipped->isVisible() ? txtSkipped->toPlainText() : QString();
        }
        dlg->findChild<QPushButton *>(QLatin1String(strButton))->click();
    });
}

// Presses the import dialog's Browse (the scripted file dialog answers) and
// then OK, once the dialog the command opens is shown; then answers the
// preview with strPreviewButton.
void BrowseAndConfirmImport(PreviewTexts *objTexts = nullptr, const char *strPreviewButton = "cmdOK")
{
    QTimer::singleShot(0, qApp, [objTexts, strPreviewButton] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) {
            BrowseAndConfirmImport(objTexts, strPreviewButton);
            return;
        }
        dlg->findChild<QPushButton *>(QStringLiteral("cmdBrowse"))->click();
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
    explicit FailingDialogs(Toolkit::Backend &objNext) : m_objNext(objNext) {}
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &objBox) override { return m_objNext.ShowMessage(objBox); }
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

class TestPhoneBookFileCommands : public QObject, public PhoneBookWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileDialogsOfferTheDocumentsFolderThenTheLastFile_data();
    void fileDialogsOfferTheDocumentsFolderThenTheLastFile();
    void cancelledOrFailedDialogsDoNothing_data();
    void cancelledOrFailedDialogsDoNothing();
    void backupWritesThePhoneBookFormat();
    void backupAndExportFailuresAreReported_data();
    void backupAndExportFailuresAreReported();
    void deletedDocumentsFolderIsReported_data();
    void deletedDocumentsFolderIsReported();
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
    void vCardExportReadsBackTheSameContacts();

private:
    void OpenWindow();
    QAction *Item(const char *strName) const;
    void Trigger(const char *strName);
    QStringList ContactNames() const { return Column(*Contacts()->model(), 0); }
    QStringList GroupNames() const { return Column(*Groups()->model(), 0); }
    QString Saved() const { return Encodings::DecodeText(ReadFile(m_strFile)); }
    QStringList SafetyCopies() const;
    QLineEdit *GroupEditor() const { return Groups()->viewport()->findChild<QLineEdit *>(); }
    // Changes a contact in memory only: finding it in a file shows a save.
    void MarkUnsaved();
    void ExpectBox(const QString &strCaption, Toolkit::Icon enmIcon, const QString &strText);

    QByteArray m_bytFixture;
};

void TestPhoneBookFileCommands::init()
{
    StartWindow(Fixture(QStringLiteral("ui/phonebook_window.qpb")));
    QVERIFY(QDir().mkpath(Utils::GetDocumentsFolder()));
    m_bytFixture = ReadFile(m_strFile);
}

void TestPhoneBookFileCommands::cleanup()
{
    StopWindow();
}

void TestPhoneBookFileCommands::OpenWindow()
{
    m_frm->LoadData();
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    m_frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
}

QAction *TestPhoneBookFileCommands::Item(const char *strName) const
{
    if (auto *mnuItem = m_frm->findChild<QAction *>(QLatin1String(strName)))
        return mnuItem;
    qFatal("no item %s", strName);
}

void TestPhoneBookFileCommands::Trigger(const char *strName)
{
    if (qstrcmp(strName, "import") == 0) {
        // The toolbar's button.
        QAction *btnImport = m_frm->findChild<QToolBar *>(QStringLiteral("tbToolBar"))->actions().at(2);
        QCOMPARE(btnImport->text(), QStringLiteral("Import"));
        btnImport->trigger();
        return;
    }
    for (QMenu *mnuMenu : m_frm->findChildren<QMenu *>())
        if (mnuMenu->actions().contains(Item(strName)))
            QVERIFY(QMetaObject::invokeMethod(mnuMenu, "aboutToShow"));
    QVERIFY2(Item(strName)->isEnabled(), strName);
    Item(strName)->trigger();
}

QStringList TestPhoneBookFileCommands::SafetyCopies() const
{
    const QFileInfo objFile(m_strFile);
    return QDir(objFile.absolutePath())
        .entryList({objFile.fileName() + QStringLiteral(".before-restore-*")}, QDir::Files, QDir::Name);
}

void TestPhoneBookFileCommands::MarkUnsaved()
{
    const QSContactPtr objContact = GroupNamed("Everyone").Contacts().at(2);
    QCOMPARE(objContact->Name(), QStringLiteral("Cy Carter"));
    objContact->SetName("Cyril Carter");
    QVERIFY(!Saved().contains("Cyril Carter"));
}

void TestPhoneBookFileCommands::ExpectBox(const QString &strCaption, Toolkit::Icon enmIcon, const QString &strText)
{
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    const Toolkit::MessageBox &objBox = m_toolkit->Boxes().first();
    QCOMPARE(objBox.Caption, strCaption);
    QCOMPARE(objBox.MsgIcon, enmIcon);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
    QVERIFY2(objBox.Text.startsWith(strText), qPrintable(Describe(objBox)));
}

void TestPhoneBookFileCommands::fileDialogsOfferTheDocumentsFolderThenTheLastFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("open");
    QTest::newRow("backup") << "mnuBackup"
                            << "Select File to Backup to" << kBackupFilter << "Backup of Quillsend phonebook"
                            << "Backup Phonebook" << false;
    QTest::newRow("restore") << "mnuRestore"
                             << "Select Backup File to Restore" << kBackupFilter << "Backup of Quillsend phonebook"
                             << "Backup Phonebook" << true;
    QTest::newRow("export") << "mnuContactsExport"
                            << "Select File to Export to" << kExportFilter << "Quillsend Contacts"
                            << "Export Contacts" << false;
}

void TestPhoneBookFileCommands::fileDialogsOfferTheDocumentsFolderThenTheLastFile()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, defaultName);
    QFETCH(QString, section);
    QFETCH(bool, open);
    OpenWindow();
    // The restore reads what the backup wrote; the name has no extension
    // and gets none.
    const QString strChosen = m_folders->Path("chosen");
    if (open)
        QVERIFY(QFile::copy(m_strFile, strChosen));
    m_toolkit->ChooseFile(strChosen).ChooseFile(strChosen);
    Trigger(command.toLatin1().constData());
    QCOMPARE(Settings::GetSetting(section, "File"), strChosen);
    Trigger(command.toLatin1().constData());
    QVERIFY2(m_toolkit->Boxes().isEmpty(),
             m_toolkit->Boxes().isEmpty() ? "" : qPrintable(Describe(m_toolkit->Boxes()[0])));
    QVERIFY(QFileInfo::exists(strChosen));
    QVERIFY(!QFileInfo::exists(strChosen + ".qpb") && !QFileInfo::exists(strChosen + ".csv"));

    const QList<Toolkit::FileDialog> &colDialogs = m_toolkit->Dialogs();
    QCOMPARE(colDialogs.size(), 2);
    QCOMPARE(colDialogs[0].FileName, Utils::GetDocumentsFolder() + u'/' + defaultName);
    QCOMPARE(colDialogs[1].FileName, strChosen);
    for (const Toolkit::FileDialog &objDialog : colDialogs) {
        QCOMPARE(objDialog.Title, title);
        QCOMPARE(objDialog.Filter, filter);
        QCOMPARE(objDialog.FilterIndex, 1);
        QVERIFY(objDialog.HideReadOnly);
        QCOMPARE(objDialog.Save, !open);
        QCOMPARE(objDialog.FileMustExist, open);
    }
}

void TestPhoneBookFileCommands::cancelledOrFailedDialogsDoNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("fail");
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
    const QStringList colBefore = QDir(m_folders->Root()).entryList(QDir::Files | QDir::Hidden);
    MarkUnsaved();
    Trigger(command.toLatin1().constData());
    if (fail) {
        Toolkit::SetBackend(m_toolkit.get());
        QCOMPARE(objFailing.m_lngDialogs, 1);
    }
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QCOMPARE(Settings::GetSetting(section, "File", "unset"), QStringLiteral("unset"));
    QCOMPARE(QDir(m_folders->Root()).entryList(QDir::Files | QDir::Hidden), colBefore);
    QVERIFY(SafetyCopies().isEmpty());
    // Only the restore goes on to rebuild the lists, which saves.
    QCOMPARE(Saved().contains("Cyril Carter"), command == u"mnuRestore");
}

void TestPhoneBookFileCommands::backupWritesThePhoneBookFormat()
{
    OpenWindow();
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

void TestPhoneBookFileCommands::backupAndExportFailuresAreReported()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    OpenWindow();
    // A folder that is not there fails for every user, root included.
    const QString strPath = m_folders->Path("missing/file");
    m_toolkit->ChooseFile(strPath).Answer(Toolkit::Answer::OK);
    const QStringList colBefore = ContactNames();
    Trigger(command.toLatin1().constData());
    ExpectBox(caption, Toolkit::Icon::Information, text);
    QVERIFY(m_toolkit->Boxes().first().Text.size() > text.size()); // the error's description follows
    QVERIFY(!QFileInfo::exists(strPath));
    QCOMPARE(ContactNames(), colBefore);
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
}

void TestPhoneBookFileCommands::deletedDocumentsFolderIsReported_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("defaultName");
    QTest::newRow("backup") << "mnuBackup"
                            << "Backup Failed"
                            << "The phonebook could not be backed up: "
                            << "Backup of Quillsend phonebook";
    QTest::newRow("export") << "mnuContactsExport"
                            << "Export Failed"
                            << "The phonebook could not be exported: "
                            << "Quillsend Contacts";
}

void TestPhoneBookFileCommands::deletedDocumentsFolderIsReported()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, defaultName);
    OpenWindow();
    const QString strDocuments = Utils::GetDocumentsFolder();
    QVERIFY(QDir(strDocuments).removeRecursively());
    // The user takes the name offered, in the folder that is gone.
    const QString strOffered = strDocuments + u'/' + defaultName;
    m_toolkit->ChooseFile(strOffered).Answer(Toolkit::Answer::OK);
    const QStringList colBefore = ContactNames();
    Trigger(command.toLatin1().constData());
    QCOMPARE(m_toolkit->Dialogs().size(), 1);
    QCOMPARE(m_toolkit->Dialogs().first().FileName, strOffered);
    ExpectBox(caption, Toolkit::Icon::Information, text);
    // The platform's description follows.
    QVERIFY2(m_toolkit->Boxes().first().Text.size() > text.size(), qPrintable(Describe(m_toolkit->Boxes().first())));
    QVERIFY(!QFileInfo::exists(strDocuments));
    QCOMPARE(ContactNames(), colBefore);
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
}

void TestPhoneBookFileCommands::restoreReplacesThePhoneBookAndKeepsTheOldFile()
{
    OpenWindow();
    const QString strBackup = m_folders->Path("restore me.qpb");
    QVERIFY(QFile::copy(Fixture("ui/import/phonebook.qpb"), strBackup));
    m_frm->SelectGroup(GroupNamed("Work"));
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    m_toolkit->ChooseFile(strBackup);
    Trigger("mnuRestore");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QVERIFY(objGroupsReset.count() > 0);

    // The lists show the restored phone book, and it is saved.
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
    QCOMPARE(&m_frm->CurrentGroup(), &m_frm->ReadOnlyPhoneBook().AllContacts());
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "Jo \"JJ\" Jones", QStringLiteral("Zoë Ångström")}));
    QCOMPARE(StatusText(), QStringLiteral("3 contacts"));
    QCOMPARE(ReadFile(m_strFile), ReadFile(strBackup));
    // The file it replaced lies beside it, whole, for the owner alone.
    const QStringList colCopies = SafetyCopies();
    QCOMPARE(colCopies.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^[^/]+\\.qpb\\.before-restore-\\d{8}-\\d{6}$"))
                 .match(colCopies.first())
                 .hasMatch(),
             qPrintable(colCopies.first()));
    const QString strCopy = QFileInfo(m_strFile).absolutePath() + u'/' + colCopies.first();
    QCOMPARE(ReadFile(strCopy), m_bytFixture);
    QCOMPARE(QFile::permissions(strCopy) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
             QFileDevice::Permissions());

    // A second restore at once keeps both copies; restoring the copy undoes
    // the first restore.
    m_toolkit->ChooseFile(strCopy);
    Trigger("mnuRestore");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QCOMPARE(SafetyCopies().size(), 2);
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
    QCOMPARE(ContactNames(), (QStringList{"Ann Archer", "bob Baker", "Cy Carter", "Dee Dunn"}));
}

void TestPhoneBookFileCommands::restoreAfterUnsavedChangesKeepsThem()
{
    OpenWindow();
    MarkUnsaved();
    const QString strBackup = m_folders->Path("backup.qpb");
    QVERIFY(QFile::copy(Fixture("ui/import/phonebook.qpb"), strBackup));
    m_toolkit->ChooseFile(strBackup);
    Trigger("mnuRestore");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // Saved before it was replaced, so the kept copy has the change.
    QCOMPARE(SafetyCopies().size(), 1);
    const QString strCopy = QFileInfo(m_strFile).absolutePath() + u'/' + SafetyCopies().first();
    QVERIFY(QString::fromUtf8(ReadFile(strCopy)).contains("\"Cyril Carter\",1,\"2025550123\"\r\n"));
}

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
    QTest::newRow("missing file") << QString() << QString();
    QTest::newRow("not a phone book") << Fixture("phonebook/not_a_phonebook.txt") << "is not a phone book file";
    QTest::newRow("UTF-16 file") << Fixture("phonebook/utf16.qpb") << "is not a phone book file";
    QTest::newRow("a folder") << "folder" << QString();
}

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
    QVERIFY(SafetyCopies().isEmpty());
    QCOMPARE(m_frm->ReadOnlyPhoneBook().FileName(), m_strFile);
}

void TestPhoneBookFileCommands::restoreRefusedWhenThePhoneBookCannotBeSaved()
{
    // A phone book file that could not be read is never written over, so
    // saving it fails for every user.
    const QByteArray bytOther = ReadFile(Fixture("phonebook/not_a_phonebook.txt"));
    QVERIFY(WriteFile(m_strFile, bytOther));
    QVERIFY_THROWS_EXCEPTION(QSError, m_frm->LoadData());
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
    const QString strBackup = m_folders->Path("backup.qpb");
    QVERIFY(QFile::copy(Fixture("ui/import/phonebook.qpb"), strBackup));
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    // The second box comes as the window closes and saves once more.
    m_toolkit->ChooseFile(strBackup).Answer(Toolkit::Answer::OK).Answer(Toolkit::Answer::OK);
    Trigger("mnuRestore");
    ExpectBox("Restore Failed", Toolkit::Icon::Critical,
              "The phonebook could not be restored, as the existing phonebook could not be saved: ");
    QVERIFY(m_toolkit->Boxes().first().Text.endsWith("so it was not overwritten"));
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
    const QStringList colLines = QString::fromUtf8(ReadFile(strExport)).split("\r\n");
    QCOMPARE(colLines.size(), 10);
    QVERIFY2(colLines[0].startsWith("\"# 4 contacts exported from Quillsend v2.3 on "), qPrintable(colLines[0]));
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
    // A phone book file brings its contacts, not its groups.
    QTest::newRow("phone book file") << "phonebook.qpb"
                                     << "mnuContactsImport"
                                     << QStringList{"Ann Archer|44|07971 001234", "Jo JJ Jones|44|07700 900123",
                                                    QStringLiteral("Zoë Ångström|33|0612345678")};
    QTest::newRow("export of this program") << "quillsend_export.csv"
                                            << "import"
                                            << QStringList{"Ann Archer|44|7971001234", "Jo JJ Jones|44|7700900123",
                                                           QStringLiteral("Zoë Ångström|33|612345678")};
}

void TestPhoneBookFileCommands::importReadsRealFiles()
{
    QFETCH(QString, fixture);
    QFETCH(QString, route);
    QFETCH(QStringList, contacts);
    OpenWindow();
    m_toolkit->ChooseFile(Fixture("ui/import/" + fixture));
    BrowseAndConfirmImport();
    Trigger(route.toLatin1().constData());
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QVERIFY(m_toolkit->BusyCount() > 0);
    QVERIFY(!m_toolkit->Busy());

    // Into a new group, on top of what was there, and saved.
    QSGroup &objImported = GroupNamed("Imported");
    QCOMPARE(Describe(objImported), contacts);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4 + contacts.size());
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Imported", "Work", "Friends"}));
    const QString strSaved = Saved();
    for (const QSContactPtr &objContact : objImported)
        QVERIFY2(strSaved.contains(u'"' + QString(objContact->Name()).replace("\"", "\"\"") + u'"'),
                 qPrintable(objContact->Name()));
    QCOMPARE(strSaved.count(",\"Imported\"\r\n"), contacts.size());
    // The new group is shown, and its name is open for typing.
    QCOMPARE(&m_frm->CurrentGroup(), &objImported);
    QCOMPARE(ContactNames().size(), contacts.size());
    QCOMPARE(StatusText(), QString::number(contacts.size()) + " contacts");
    QLineEdit *txtEditor = GroupEditor();
    QVERIFY(txtEditor);
    QCOMPARE(txtEditor->text(), QStringLiteral("Imported"));
    QTest::keyClicks(txtEditor, "Spreadsheet");
    QTest::keyClick(txtEditor, Qt::Key_Return);
    QTRY_COMPARE(GroupEditor(), nullptr);
    QCOMPARE(objImported.Name(), QStringLiteral("Spreadsheet"));
    QCOMPARE(Saved().count(",\"Spreadsheet\"\r\n"), contacts.size());
}

void TestPhoneBookFileCommands::importingTwiceMakesImported2()
{
    OpenWindow();
    const QString strFile = Fixture("ui/import/libreoffice_utf8_lf.csv");
    m_toolkit->ChooseFile(strFile);
    BrowseAndConfirmImport();
    Trigger("mnuContactsImport");
    QTest::keyClick(GroupEditor(), Qt::Key_Escape);
    QTRY_COMPARE(GroupEditor(), nullptr);
    m_toolkit->ChooseFile(strFile);
    BrowseAndConfirmImport();
    Trigger("import");
    QVERIFY(m_toolkit->Boxes().isEmpty());

    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Imported (2)", "Imported", "Work", "Friends"}));
    QSGroup &objSecond = GroupNamed("Imported (2)");
    QCOMPARE(&m_frm->CurrentGroup(), &objSecond);
    QVERIFY(GroupEditor());
    QCOMPARE(Describe(objSecond), Describe(GroupNamed("Imported")));
    QCOMPARE(objSecond.Count(), 5);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4 + 5 + 5);
    // Copies, not the same contacts twice.
    QVERIFY(objSecond.Contacts().front() != GroupNamed("Imported").Contacts().front());
    QCOMPARE(Saved().count("\"Ann Archer\""), 3);
    QCOMPARE(Saved().count(",\"Imported (2)\"\r\n"), 5);
}

void TestPhoneBookFileCommands::cancelledImportChangesNothing()
{
    OpenWindow();
    // A file was chosen and read before, and the dialog then cancelled.
    Settings::SaveSetting("Import Contacts", "FileName", Fixture("ui/import/libreoffice_utf8_lf.csv"));
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    CancelImport();
    Trigger("mnuContactsImport");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
    QCOMPARE(objGroupsReset.count(), 0);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
}

void TestPhoneBookFileCommands::importStopsAtAContactThatCannotBeCopied()
{
    OpenWindow();
    // A contact whose stored number its own setter refuses: +4400 is kept
    // as 44 and "00", which no copy takes.
    QSPhoneBook objNewContacts;
    for (const char *strMobile : {"07700900001", "+4400", "07700900003"}) {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strMobile == QByteArrayView("+4400") ? QStringLiteral("Broken Number")
                                                                 : QStringLiteral("Fine ") + strMobile);
        objContact->SetMobile(QLatin1String(strMobile));
        objNewContacts.AllContacts().Add(*objContact);
    }
    m_toolkit->Answer(Toolkit::Answer::OK);
    m_frm->ImportContactsData(objNewContacts);

    ExpectBox("Import Failed", Toolkit::Icon::Exclamation,
              "The contact \"Broken Number\" could not be imported: User mobile was passed a non-local mobile\r\n\r\n"
              "The 1 contacts before it were imported into the group \"Imported\"; it and the contacts after it "
              "were not.");
    // What was copied stays, is saved, and is shown for renaming.
    QSGroup &objImported = GroupNamed("Imported");
    QCOMPARE(Describe(objImported), QStringList{"Fine 07700900001|44|07700900001"});
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 5);
    QVERIFY(Saved().contains("\"Fine 07700900001\",44,\"07700900001\",\"Imported\"\r\n"));
    QVERIFY(!Saved().contains("Broken") && !Saved().contains("07700900003"));
    QCOMPARE(&m_frm->CurrentGroup(), &objImported);
    QVERIFY(GroupEditor());
    QCOMPARE(objNewContacts.AllContacts().Count(), 3);
}

void TestPhoneBookFileCommands::exportReadsBackThroughImport()
{
    OpenWindow();
    const QString strExport = m_folders->Path("round trip.csv");
    m_toolkit->ChooseFile(strExport).ChooseFile(strExport);
    Trigger("mnuContactsExport");
    BrowseAndConfirmImport();
    Trigger("mnuContactsImport");
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // Every contact back, by its international number.
    QCOMPARE(Describe(GroupNamed("Imported")), (QStringList{"Ann Archer|44|7971001234", "bob Baker|33|612345678",
                                                            "Cy Carter|1|2025550123", "Dee Dunn|44|7700900123"}));
}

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
    const QStringList colGoogleContacts{"Jo Jones|44|07700 900123", QStringLiteral("Zoë Ångström|33|612345678"),
                                        "Kay Kim|44|07700 900456", "Acme Taxis|44|07700 900789"};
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
    QTest::newRow("Outlook") << "outlook_contacts.csv"
                             << "3 contacts found, 1 line skipped." << strTwoOthers
                             << QStringList{"Ann Archer|+447971001234|Friends",
                                            QStringLiteral("Jürgen Müller|+447700900124|Work"),
                                            QStringLiteral("Café Noël|+33698765432|Friends; Work")}
                             << QStringList{"Line 5" + strNoMobile}
                             << QStringList{"Ann Archer|44|07971 001234", QStringLiteral("Jürgen Müller|44|7700900124"),
                                            QStringLiteral("Café Noël|33|698765432")};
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

void TestPhoneBookFileCommands::importPreviewsContactFiles()
{
    QFETCH(QString, fixture);
    QFETCH(QString, summary);
    QFETCH(QString, otherNumbers);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, skipped);
    QFETCH(QStringList, contacts);
    OpenWindow();
    m_toolkit->ChooseFile(Fixture("phonebook/import/" + fixture));
    PreviewTexts objPreview;
    BrowseAndConfirmImport(&objPreview);
    Trigger("mnuContactsImport");
    QVERIFY(m_toolkit->Boxes().isEmpty());

    QVERIFY(objPreview.blnShown);
    QCOMPARE(objPreview.strSummary, summary);
    QCOMPARE(objPreview.strOtherNumbers, otherNumbers);
    QCOMPARE(objPreview.colRows, rows);
    const QStringList colSkipped = objPreview.strSkipped.split(u'\n');
    QCOMPARE(colSkipped.size(), skipped.size());
    for (qsizetype i = 0; i < skipped.size(); ++i)
        QVERIFY2(colSkipped.at(i).startsWith(skipped.at(i) + ": "), qPrintable(colSkipped.at(i)));

    // Into the new group only, as every import, and saved.
    QCOMPARE(Describe(GroupNamed("Imported")), contacts);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4 + contacts.size());
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Imported", "Work", "Friends"}));
    const QString strSaved = Saved();
    for (const QString &strContact : contacts) {
        const QStringList colParts = strContact.split(u'|');
        const QString strLine = u'"' + QString(colParts.at(0)).replace("\"", "\"\"") + "\"," + colParts.at(1) + ",\"" +
                                colParts.at(2) + "\",\"Imported\"\r\n";
        QVERIFY2(strSaved.contains(strLine), qPrintable(strLine));
    }
    QCOMPARE(&m_frm->CurrentGroup(), &GroupNamed("Imported"));
    QVERIFY(GroupEditor());
}

void TestPhoneBookFileCommands::cancelledPreviewChangesNothing()
{
    OpenWindow();
    m_toolkit->ChooseFile(Fixture("phonebook/import/contacts_30.vcf"));
    QSignalSpy objGroupsReset(Groups()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy objContactsReset(Contacts()->model(), &QAbstractItemModel::modelReset);
    PreviewTexts objPreview;
    BrowseAndConfirmImport(&objPreview, "cmdCancel");
    Trigger("import");
    QVERIFY(objPreview.blnShown);
    // The skipped entry is shown by its name.
    QCOMPARE(objPreview.strSkipped, QStringLiteral("Line 29 (no mobile number): Nobody Numberless"));
    QVERIFY(m_toolkit->Boxes().isEmpty());
    QVERIFY(!m_toolkit->Busy());
    QCOMPARE(GroupNames(), (QStringList{"Everyone", "Work", "Friends"}));
    QCOMPARE(objGroupsReset.count(), 0);
    QCOMPARE(objContactsReset.count(), 0);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
    QCOMPARE(ReadFile(m_strFile), m_bytFixture);
}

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
    const QSImportReport objReport = objEmpty.ReadContacts(Utils::ReadTextFile(strExport));
    QVERIFY(objReport.colSkipped.empty());
    const auto fnDescribe = [](const QSPhoneBook &objFrom) {
        QStringList colContacts;
        for (const QSContactPtr &objContact : objFrom.AllContacts())
            colContacts << objContact->Name() + u'|' + objContact->InternationalMobile() + u'|' +
                               objContact->GroupMembership().AsString(";", &objFrom.AllContacts());
        return colContacts;
    };
    QCOMPARE(fnDescribe(objEmpty), fnDescribe(objBook));
    QCOMPARE(fnDescribe(objEmpty).size(), 4);

    // And through the import command, as the user would.
    m_toolkit->ChooseFile(strExport);
    BrowseAndConfirmImport();
    Trigger("mnuContactsImport");
    QCOMPARE(Describe(GroupNamed("Imported")), (QStringList{"Ann Archer|44|7971001234", "bob Baker|33|612345678",
                                                            "Cy Carter|1|2025550123", "Dee Dunn|44|7700900123"}));
}

QTEST_MAIN(TestPhoneBookFileCommands)
#include "tst_phonebookfilecommands.moc"
