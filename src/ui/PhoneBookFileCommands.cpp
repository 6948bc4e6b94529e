// The phone book window's file and whole-book commands: backup, restore,
// import and export, with their file dialogs and failure messages.

#include "ui/PhoneBook.h"

#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "core/Utils.h"
#include "ui/Controls.h"
#include "ui/Import.h"
#include "ui/ImportPreview.h"

#include <QAction>
#include <QToolBar>

namespace {

const QString kImportedGroupName = QStringLiteral("Imported");
const QString kBackupSection = QStringLiteral("Backup Phonebook");
const QString kExportSection = QStringLiteral("Export Contacts");
const QString kExportVCardSection = QStringLiteral("Export vCard");
const QString kFileKey = QStringLiteral("File");

struct FileChoice
{
    QString strSection;
    QString strDefaultName; // in the documents folder
    QString strFilter;
    QString strTitle;
    bool blnOpen = false;
};

// The path chosen, remembered for next time, or "" when none was chosen or
// the dialog failed.
QString AskFileName(const FileChoice &objChoice)
{
    const QString strDefault = Utils::GetDocumentsFolder() + QLatin1Char('/') + objChoice.strDefaultName;
    Toolkit::FileDialog dlgCommonDialog;
    dlgCommonDialog.Filter = objChoice.strFilter;
    dlgCommonDialog.FilterIndex = 1;
    dlgCommonDialog.Title = objChoice.strTitle;
    dlgCommonDialog.HideReadOnly = true;
    dlgCommonDialog.FileMustExist = objChoice.blnOpen;
    dlgCommonDialog.FileName = Settings::GetSetting(objChoice.strSection, kFileKey, strDefault);
    try {
        const bool blnChosen =
            objChoice.blnOpen ? Controls::ShowOpenDialog(dlgCommonDialog) : Controls::ShowSaveDialog(dlgCommonDialog);
        if (!blnChosen || dlgCommonDialog.FileName.isEmpty())
            return QString();
    } catch (const QSError &) {
        return QString();
    }
    // Failing to remember the name must not stop the command itself.
    try {
        Settings::SaveSetting(objChoice.strSection, kFileKey, dlgCommonDialog.FileName);
    } catch (const QSError &) {
    }
    return dlgCommonDialog.FileName;
}

} // namespace

void PhoneBook::ConnectFileCommands()
{
    const auto fnOn = [this](QAction *mnuItem, auto fnCommand) {
        connect(mnuItem, &QAction::triggered, this, fnCommand);
    };
    fnOn(mnuBackup, [this] { Backup(); });
    fnOn(mnuRestore, [this] { Restore(); });
    fnOn(mnuContactsImport, [this] { ImportContactsCommand(); });
    fnOn(mnuContactsExport, [this] { ExportContactsCommand(); });
    fnOn(mnuContactsExportVCard, [this] { ExportVCardCommand(); });
    for (QAction *btnButton : tbToolBar->actions()) {
        if (btnButton->data().toString().toLower() == u"import")
            connect(btnButton, &QAction::triggered, this, [this] { ImportContactsCommand(); });
    }
}

QString PhoneBook::AskBackupFilename(bool blnRestore)
{
    return AskFileName(
        {kBackupSection, QStringLiteral("Backup of Quillsend phonebook"),
         QStringLiteral("Quillsend Phonebook (*.qpb)|*.qpb"),
         blnRestore ? QStringLiteral("Select Backup File to Restore") : QStringLiteral("Select File to Backup to"),
         blnRestore});
}

QString PhoneBook::AskExportFilename()
{
    return AskFileName({kExportSection, QStringLiteral("Quillsend Contacts"),
                        QStringLiteral("CSV (Comma delimited) (*.csv)|*.csv"),
                        QStringLiteral("Select File to Export to"), false});
}

QString PhoneBook::AskExportVCardFilename()
{
    return AskFileName({kExportVCardSection, QStringLiteral("Quillsend Contacts.vcf"),
                        QStringLiteral("vCard (*.vcf)|*.vcf"), QStringLiteral("Select File to Export to"), false});
}

void PhoneBook::Backup()
{
    const QString strFileName = AskBackupFilename(false);
    if (strFileName.isEmpty())
        return;
    try {
        m_objPhoneBook.Backup(strFileName);
    } catch (const QSError &objError) {
        Toolkit::MsgBox(QStringLiteral("The phonebook could not be backed up: ") + objError.Description(),
                        Toolkit::Buttons::OK, Toolkit::Icon::Information, QStringLiteral("Backup Failed"));
    }
}

void PhoneBook::Restore()
{
    const QString strFileName = AskBackupFilename(true);
    if (!strFileName.isEmpty()) {
        // What the restore replaces must be on the disk first, to come back
        // to should the restore fail.
        try {
            m_objPhoneBook.SavePhoneBook();
        } catch (const QSError &objError) {
            Toolkit::MsgBox(QStringLiteral("The phonebook could not be restored, as the existing phonebook could not "
                                           "be saved: ") +
                                objError.Description(),
                            Toolkit::Buttons::OK, Toolkit::Icon::Critical, QStringLiteral("Restore Failed"));
            return;
        }
        try {
            m_objPhoneBook.Restore(strFileName);
            try {
                m_objPhoneBook.SavePhoneBook();
            } catch (const QSError &) {
                // The restore saved it already; the next change saves again.
            }
        } catch (const QSError &objError) {
            Toolkit::MsgBox(QStringLiteral("The phonebook could not be restored: ") + objError.Description(),
                            Toolkit::Buttons::OK, Toolkit::Icon::Information, QStringLiteral("Restore Failed"));
            try {
                m_objPhoneBook.RevertToSaved();
            } catch (const QSError &) {
                // The save below reports that the phone book is not as saved.
            }
        }
    }
    RefreshLists();
}

void PhoneBook::ExportContactsCommand()
{
    const QString strFileName = AskExportFilename();
    if (strFileName.isEmpty())
        return;
    try {
        m_objPhoneBook.Export(strFileName);
    } catch (const QSError &objError) {
        Toolkit::MsgBox(QStringLiteral("The phonebook could not be exported: ") + objError.Description(),
                        Toolkit::Buttons::OK, Toolkit::Icon::Information, QStringLiteral("Export Failed"));
    }
}

void PhoneBook::ExportVCardCommand()
{
    const QString strFileName = AskExportVCardFilename();
    if (strFileName.isEmpty())
        return;
    try {
        m_objPhoneBook.ExportVCard(strFileName);
    } catch (const QSError &objError) {
        Toolkit::MsgBox(QStringLiteral("The phonebook could not be exported: ") + objError.Description(),
                        Toolkit::Buttons::OK, Toolkit::Icon::Information, QStringLiteral("Export Failed"));
    }
}

void PhoneBook::ImportContactsCommand()
{
    if (!m_dlgImport)
        m_dlgImport = new Import(this);
    m_dlgImport->exec();
    if (m_dlgImport->Canceled() || m_dlgImport->ContactData().isEmpty())
        return;
    // Never opened on a file: only the contacts it finds are kept.
    QSPhoneBook objNewContacts;
    QSImportReport objReport;
    {
        const Toolkit::BusyPointer objBusy;
        objReport = objNewContacts.ReadContacts(m_dlgImport->ContactData());
    }
    // Nothing joins the phone book until the user has seen what will.
    ImportPreview dlgPreview(objNewContacts, objReport, this);
    if (dlgPreview.exec() != QDialog::Accepted)
        return;
    const Toolkit::BusyPointer objBusy;
    ImportContactsData(objNewContacts);
}

void PhoneBook::ImportContactsData(const QSPhoneBook &objNewContacts)
{
    const QSGroupPtr objGroup = m_objPhoneBook.Groups().CreateGroup(UniqueGroupName(kImportedGroupName));
    QString strFailure;
    try {
        m_objPhoneBook.Import(objNewContacts, objGroup.data());
    } catch (const QSError &objError) {
        // The copies join the new group in order, so its size is where the
        // import stopped; those copied stay, and are saved below.
        const qint32 lngCopied = objGroup->Count();
        QString strName;
        qint32 lngIndex = 0;
        for (const QSContactPtr &objContact : objNewContacts.AllContacts()) {
            if (lngIndex++ == lngCopied) {
                strName = objContact->Name();
                break;
            }
        }
        strFailure = QStringLiteral("The contact \"") + strName + QStringLiteral("\" could not be imported: ") +
                     objError.Description() + QStringLiteral("\r\n\r\nThe ") + QString::number(lngCopied) +
                     QStringLiteral(" contacts before it were imported into the group \"") + objGroup->Name() +
                     QStringLiteral("\"; it and the contacts after it were not.");
    }
    RefreshLists();
    if (!strFailure.isEmpty())
        Toolkit::MsgBox(strFailure, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation, QStringLiteral("Import Failed"));
    SelectGroup(*objGroup);
    BeginRenameGroup();
}
