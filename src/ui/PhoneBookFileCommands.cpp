// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The phone book window's file and whole-book commands: backup, restore,
// import and export, with their file dialogs and failure messages.

#include "ui/PhoneBook.h"

#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "core/Utils.h"
#include "messaging/QSSendHistory.h"
#include "ui/Controls.h"
#include "ui/Import.h"
#include "ui/ImportPreview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolBar>

#include <functional>
#include <sys/stat.h>

namespace {

const QString kImportedGroupName = QStringLiteral("Imported");
const QString kBackupSection = QStringLiteral("Backup Phonebook");
const QString kExportSection = QStringLiteral("Export Contacts");
const QString kExportVCardSection = QStringLiteral("Export vCard");
const QString kFileKey = QStringLiteral("File");

struct FileChoice
{
    QString strSection;
    QString strDefaultName; // in the default folder
    QString strFilter;
    QString strTitle;
    bool blnOpen = false;
    // Added to a name typed without one, as the file dialog does not add it.
    QString strExtension;
    // false, once the user has been told why, refuses a chosen file.
    std::function<bool(const QString &)> fnAccept;
};

// The same file, through symbolic and hard links alike.
bool SameFile(const QString &strA, const QString &strB)
{
    struct stat objA
    {
    };
    struct stat objB
    {
    };
    const bool blnA = ::stat(QFile::encodeName(strA).constData(), &objA) == 0;
    const bool blnB = ::stat(QFile::encodeName(strB).constData(), &objB) == 0;
    if (blnA && blnB)
        return objA.st_dev == objB.st_dev && objA.st_ino == objB.st_ino;
    if (blnA || blnB)
        return false;
    // Neither is there yet: the same when the same folder would hold it.
    const auto fnWhere = [](const QString &strPath) {
        const QFileInfo objFile(strPath);
        const QString strFolder = QFileInfo(objFile.absolutePath()).canonicalFilePath();
        return (strFolder.isEmpty() ? objFile.absolutePath() : strFolder) + u'/' + objFile.fileName();
    };
    return fnWhere(strA) == fnWhere(strB);
}

// Why the program's own files are refused as the target of a backup or an
// export: written over, the phone book would read as export text after a
// kill before the next save, and the history and settings would be lost.
QString OwnFileRefusal(const QString &strTarget, const QString &strPhoneBook)
{
    const QString strTitle = Toolkit::AppTitle();
    const QString strWhat = SameFile(strTarget, strPhoneBook)                       ? QStringLiteral("your phone book")
                            : SameFile(strTarget, QSSendHistory::DefaultFileName()) ? QStringLiteral("the history of "
                                                                                                     "sent messages")
                            : SameFile(strTarget, Settings::FilePath())             ? QStringLiteral("its settings")
                                                                                    : QString();
    if (strWhat.isEmpty())
        return QString();
    return strTarget + QStringLiteral(" is the file ") + strTitle + QStringLiteral(" keeps ") + strWhat +
           QStringLiteral(" in. Please choose another file.");
}

// The name with strExtension when it was typed without an extension; a name
// with another extension stays as the user typed it.
QString WithExtension(const QString &strFileName, const QString &strExtension)
{
    if (strExtension.isEmpty() || !QFileInfo(strFileName).suffix().isEmpty())
        return strFileName;
    if (strFileName.endsWith(u'.'))
        return strFileName + strExtension.mid(1);
    return strFileName + strExtension;
}

// The path chosen, remembered for next time, or "" when none was chosen or
// the dialog failed.
QString AskFileName(const FileChoice &objChoice)
{
    const QString strDefault = PhoneBook::DefaultFileFolder() + QLatin1Char('/') + objChoice.strDefaultName;
    Toolkit::FileDialog dlgCommonDialog;
    dlgCommonDialog.Filter = objChoice.strFilter;
    dlgCommonDialog.FilterIndex = 1;
    dlgCommonDialog.Title = objChoice.strTitle;
    dlgCommonDialog.HideReadOnly = true;
    dlgCommonDialog.FileMustExist = objChoice.blnOpen;
    // The dialog asks before a file it was given is replaced; the name
    // completed below is asked about in the same words.
    dlgCommonDialog.OverwritePrompt = !objChoice.strExtension.isEmpty();
    dlgCommonDialog.FileName = Settings::GetSetting(objChoice.strSection, kFileKey, strDefault);
    QString strFileName;
    for (;;) {
        try {
            const bool blnChosen = objChoice.blnOpen ? Controls::ShowOpenDialog(dlgCommonDialog)
                                                     : Controls::ShowSaveDialog(dlgCommonDialog);
            if (!blnChosen || dlgCommonDialog.FileName.isEmpty())
                return QString();
        } catch (const QSError &) {
            return QString();
        }
        strFileName = WithExtension(dlgCommonDialog.FileName, objChoice.strExtension);
        if (strFileName == dlgCommonDialog.FileName || !Utils::FileExists(strFileName))
            break;
        const QString strQuestion =
            QFileInfo(strFileName).fileName() + QStringLiteral(" already exists.\r\nDo you want to replace it?");
        if (Toolkit::MsgBox(strQuestion, Toolkit::Buttons::YesNo, Toolkit::Icon::Exclamation, objChoice.strTitle) ==
            Toolkit::Answer::Yes)
            break;
        dlgCommonDialog.FileName = strFileName;
    }
    if (objChoice.fnAccept && !objChoice.fnAccept(strFileName))
        return QString();
    // Failing to remember the name must not stop the command itself.
    try {
        Settings::SaveSetting(objChoice.strSection, kFileKey, strFileName);
    } catch (const QSError &) {
    }
    return strFileName;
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

QString PhoneBook::DefaultFileFolder()
{
    // A profile may have no documents folder, and a path in one that is not
    // there fails when the user takes it.
    QString strDocuments = Utils::GetDocumentsFolder();
    if (!strDocuments.isEmpty() && QFileInfo(strDocuments).isDir())
        return strDocuments;
    return QDir::homePath();
}

QString PhoneBook::OwnFileRefusal(const QString &strTarget)
{
    const QString strPhoneBook = HasInstance() ? Instance().m_objPhoneBook.FileName() : QString();
    return ::OwnFileRefusal(strTarget, strPhoneBook.isEmpty() ? QSPhoneBook::DefaultFileName() : strPhoneBook);
}

std::function<bool(const QString &)> PhoneBook::RefuseOwnFiles(const QString &strCaption,
                                                               const QString &strPrefix) const
{
    return [this, strCaption, strPrefix](const QString &strFileName) {
        const QString strRefusal =
            ::OwnFileRefusal(strFileName, m_objPhoneBook.FileName().isEmpty() ? QSPhoneBook::DefaultFileName()
                                                                              : m_objPhoneBook.FileName());
        if (strRefusal.isEmpty())
            return true;
        Toolkit::MsgBox(strPrefix + strRefusal, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation, strCaption);
        return false;
    };
}

QString PhoneBook::AskBackupFilename(bool blnRestore)
{
    FileChoice objChoice{kBackupSection,
                         QStringLiteral("Backup of Quillsend phonebook"),
                         QStringLiteral("Quillsend Phonebook (*.qpb)|*.qpb"),
                         blnRestore ? QStringLiteral("Select Backup File to Restore")
                                    : QStringLiteral("Select File to Backup to"),
                         blnRestore,
                         QString(),
                         {}};
    if (!blnRestore)
        objChoice.fnAccept =
            RefuseOwnFiles(QStringLiteral("Backup Failed"), QStringLiteral("The phonebook could not be backed up: "));
    return AskFileName(objChoice);
}

QString PhoneBook::AskExportFilename()
{
    return AskFileName(
        {kExportSection, QStringLiteral("Quillsend Contacts.csv"),
         QStringLiteral("CSV (Comma delimited) (*.csv)|*.csv"), QStringLiteral("Select File to Export to"), false,
         QStringLiteral(".csv"),
         RefuseOwnFiles(QStringLiteral("Export Failed"), QStringLiteral("The phonebook could not be exported: "))});
}

QString PhoneBook::AskExportVCardFilename()
{
    return AskFileName(
        {kExportVCardSection, QStringLiteral("Quillsend Contacts.vcf"), QStringLiteral("vCard (*.vcf)|*.vcf"),
         QStringLiteral("Select File to Export to"), false, QStringLiteral(".vcf"),
         RefuseOwnFiles(QStringLiteral("Export Failed"), QStringLiteral("The phonebook could not be exported: "))});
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
    // Nothing joins the phone book until the user has seen what will, and where.
    ImportPreview dlgPreview(objNewContacts, objReport, m_objPhoneBook, UniqueGroupName(kImportedGroupName), this);
    if (dlgPreview.exec() != QDialog::Accepted)
        return;
    const Toolkit::BusyPointer objBusy;
    ImportContactsData(objNewContacts, dlgPreview.IntoFileGroups());
}

void PhoneBook::ImportContactsData(const QSPhoneBook &objNewContacts, bool blnFileGroups)
{
    const QSGroupPtr objGroup = m_objPhoneBook.Groups().CreateGroup(UniqueGroupName(kImportedGroupName));
    QString strFailure;
    try {
        m_objPhoneBook.Import(objNewContacts, objGroup.data(), blnFileGroups);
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
