// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times the phone book window's file commands under the offscreen platform:
// importing a file of 100,000 lines (CSV in UTF-8, and "Unicode text" in
// UTF-16) through the import dialog, into an empty phone book and into one of
// 100,000 contacts, with the steps on their own for comparison; and backup,
// restore and export of 100,000 contacts. Run by hand; it prints its figures.
// "--runs N" sets how often each command is timed (5).

#include "core/Settings.h"
#include "core/Toolkit.h"

#include "BenchFigures.h"
#include "BenchSupport.h"
#include "core/Utils.h"
#include "numbers/QSCountryList.h"
#include "ui/PhoneBook.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 100000;

// Answers every box and file dialog, so commands run unattended.
class ScriptBackend final : public Toolkit::Backend
{
public:
    // A box nobody expected is answered with OK, so the run goes on, and its text is printed so
    // that it shows among the figures.
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &objBox) override
    {
        std::printf("  unexpected box: %s\n", qPrintable(objBox.Text));
        return Toolkit::Answer::OK;
    }
    // Opening and saving get the same answer, m_strFile, so the caller must set that before it
    // triggers a command that asks for a file.
    bool ShowFileDialog(Toolkit::FileDialog &objDialog) override
    {
        objDialog.FileName = m_strFile;
        return true;
    }
    void SetBusy(bool) override {}
    void DoEvents() override { QCoreApplication::processEvents(); }
    bool OpenDocument(const QString &) override { return false; }
    double LogicalDpi() const override { return 96.0; }
    // Keeps its value between commands, so backup, restore and export each need it set anew.
    QString m_strFile;
};

// A spreadsheet's contacts: name, mobile, country code, group.
QString ContactLines(QChar chrSeparator)
{
    static const char *const arrFirst[] = {"James", "Mary", "John", "Zoë", "Jürgen", "Linda", "Michael", "Ånna"};
    static const char *const arrLast[] = {"Smith", "Müller", "Brown", "Jones", "Noël", "Davis", "Ångström", "Moore"};
    // arg() replaces every %1, so one call puts the separator between all four headings.
    QString strText = QStringLiteral("Name%1Mobile%1Country%1Group\r\n").arg(chrSeparator);
    // Starting from the same seed in each call makes the CSV and the UTF-16 file hold the same
    // contacts, differing only in separator and encoding.
    quint32 lngSeed = 4711;
    for (int i = 0; i < kLines; ++i) {
        lngSeed = lngSeed * 1103515245u + 12345u;
        const bool blnFrench = i % 10 == 0;
        // Every tenth contact is French and every third is in Friends; the others leave the group
        // column empty. With a comma, the first line is "James Davis 0,0649903380,33,Friends".
        // Names and numbers contain neither comma nor tab, so no field needs quotes.
        strText += QString::fromUtf8(arrFirst[(lngSeed >> 8) % 8]) + u' ' +
                   QString::fromUtf8(arrLast[(lngSeed >> 16) % 8]) + u' ' + QString::number(i) + chrSeparator +
                   (blnFrench ? QStringLiteral("06%1").arg(lngSeed % 100000000u, 8, 10, QLatin1Char('0'))
                              : QStringLiteral("07%1 %2")
                                    .arg(lngSeed % 1000u, 3, 10, QLatin1Char('0'))
                                    .arg((lngSeed >> 10) % 1000000u, 6, 10, QLatin1Char('0'))) +
                   chrSeparator + (blnFrench ? QStringLiteral("33") : QStringLiteral("44")) + chrSeparator +
                   (i % 3 == 0 ? QStringLiteral("Friends") : QString()) + QStringLiteral("\r\n");
    }
    return strText;
}

// A short write counts as failure. An empty array still creates the file and returns true, which
// is how the empty phone book is made.
bool WriteFile(const QString &strPath, const QByteArray &bytText)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(bytText) == bytText.size();
}

// Presses OK in the import dialog the next command opens, then in the
// preview that follows it.
void ConfirmImport(const QString &strDialog = QStringLiteral("Import"))
{
    // Must be called before the command is triggered: the command blocks in its modal dialog, and
    // the timer then fires from that dialog's event loop.
    QTimer::singleShot(0, qApp, [strDialog] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Until the wanted dialog is up and visible, the check queues itself again, so it polls
        // once per pass of the event loop. The name test keeps it from pressing OK in some other
        // dialog.
        if (!dlg || !dlg->isVisible() || dlg->objectName() != strDialog) {
            ConfirmImport(strDialog);
            return;
        }
        dlg->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        // Only the first dialog leads to another wait; after the preview nothing more is queued
        // and the chain ends.
        if (strDialog == u"Import")
            ConfirmImport(QStringLiteral("ImportPreview"));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Line buffering shows each figure as soon as it is ready, even when the output goes to a pipe
    // or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int lngRuns = 5;
    // Stops one short of the end, so "--runs" always has a value after it. Zero, a negative number
    // or text that is no number becomes one run.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0)
            lngRuns = std::max(1, QByteArray(argv[i + 1]).toInt());
    }
    QTemporaryDir objHome;
    // Comes before QApplication and the phone book, so that both start with the temporary profile.
    UseThrowAwayProfile(objHome);
    QApplication app(argc, argv);
    QApplication::setApplicationName(Toolkit::AppTitle());
    ScriptBackend objBackend;
    Toolkit::SetBackend(&objBackend);

    // These are the two country codes, 44 and 33, that ContactLines writes.
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    gCountries.Add(QStringLiteral("France"), 33, false);

    const QString strCsv = objHome.filePath(QStringLiteral("contacts.csv"));
    const QString strUnicode = objHome.filePath(QStringLiteral("contacts.txt"));
    const QString strEmpty = objHome.filePath(QStringLiteral("empty.qpb"));
    const QString strFull = objHome.filePath(QStringLiteral("full.qpb"));
    // The byte order mark goes in front of the first output only, since the encoder keeps state;
    // use a new encoder for a second file.
    QStringEncoder objUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    if (!WriteFile(strCsv, ContactLines(u',').toUtf8()) ||
        !WriteFile(strUnicode, QByteArray(objUtf16(ContactLines(u'\t')))) || !WriteFile(strEmpty, QByteArray()))
        return 1;
    std::printf("import files of %d lines: CSV %lld bytes, UTF-16 %lld bytes\n", kLines,
                static_cast<long long>(QFile(strCsv).size()), static_cast<long long>(QFile(strUnicode).size()));

    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    frmPhoneBook.LoadData();
    // This reference is kept across all the restores below, so the bench counts on a restore
    // refilling this book, not putting another in its place.
    QSPhoneBook &objBook = frmPhoneBook.ReadOnlyPhoneBook();
    frmPhoneBook.show();
    QCoreApplication::processEvents();
    // The actions are found by object name; after a rename findChild returns null, and the trigger
    // calls below would use it unchecked.
    auto *mnuImport = frmPhoneBook.findChild<QAction *>(QStringLiteral("mnuContactsImport"));
    auto *mnuBackup = frmPhoneBook.findChild<QAction *>(QStringLiteral("mnuBackup"));
    auto *mnuRestore = frmPhoneBook.findChild<QAction *>(QStringLiteral("mnuRestore"));
    auto *mnuExport = frmPhoneBook.findChild<QAction *>(QStringLiteral("mnuContactsExport"));

    // The phone book of 100,000 contacts the later imports go into.
    {
        // Built straight from the CSV text, without the window or its dialogs, and saved for
        // fnRestore to load.
        QSPhoneBook objNew;
        objNew.ParseContacts(Utils::ReadTextFile(strCsv));
        objNew.Backup(strFull);
    }

    // Puts the book back to a known state through the window's own command, then deletes the
    // copies matching the book's file name plus ".before-restore-".
    const auto fnRestore = [&](const QString &strFrom) {
        objBackend.m_strFile = strFrom;
        mnuRestore->trigger();
        QCoreApplication::processEvents();
        // The copies each restore keeps would fill the disk over the runs.
        const QFileInfo objBookFile(objBook.FileName());
        QDir objFolder(objBookFile.absolutePath());
        for (const QString &strCopy :
             objFolder.entryList({objBookFile.fileName() + QStringLiteral(".before-restore-*")}, QDir::Files))
            objFolder.remove(strCopy);
    };
    QElapsedTimer objTimer;
    for (const QString &strStart : {strEmpty, strFull}) {
        fnRestore(strStart);
        std::printf("into a phone book of %d contacts:\n", objBook.AllContacts().Count());
        for (const QString &strFile : {strCsv, strUnicode}) {
            const bool blnUnicode = strFile == strUnicode;
            BenchFigures objCommand, objRead, objParse, objData;
            for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
                // Each run starts from the same book, outside the timed part; otherwise the second
                // run would import into the result of the first.
                fnRestore(strStart);
                // The import command gets its file name from this setting, while the other
                // commands get theirs from the backend.
                Settings::SaveSetting(QStringLiteral("Import Contacts"), QStringLiteral("FileName"), strFile);
                ConfirmImport();
                objTimer.start();
                mnuImport->trigger();
                // Events still queued when the command returns, such as repaints, are part of the
                // time the user waits.
                QCoreApplication::processEvents();
                objCommand.Add(Ms(objTimer));
                if (objBook.AllContacts().Count() < kLines)
                    std::printf("  only %d contacts after the import\n", objBook.AllContacts().Count());

                // The steps on their own.
                fnRestore(strStart);
                objTimer.start();
                const QString strText = Utils::ReadTextFile(strFile);
                objRead.Add(Ms(objTimer));
                QSPhoneBook objNew;
                objTimer.start();
                objNew.ParseContacts(strText);
                objParse.Add(Ms(objTimer));
                objTimer.start();
                // The file is already read and parsed here, so this figure leaves out both, as
                // well as the dialogs.
                frmPhoneBook.ImportContactsData(objNew);
                QCoreApplication::processEvents();
                objData.Add(Ms(objTimer));
            }
            {
                // Where ImportContactsData's time goes.
                fnRestore(strStart);
                QSPhoneBook objNew;
                objNew.ParseContacts(Utils::ReadTextFile(strFile));
                // Created before the timer starts, so the Import figure covers only the copying
                // into the book and this group.
                const QSGroupPtr objGroup = objBook.Groups().CreateGroup(QStringLiteral("Imported"));
                objTimer.start();
                objBook.Import(objNew, objGroup.data());
                const double dblImport = Ms(objTimer);
                objTimer.start();
                frmPhoneBook.RefreshLists();
                const double dblRefresh = Ms(objTimer);
                objTimer.start();
                frmPhoneBook.SelectGroup(*objGroup);
                const double dblSelect = Ms(objTimer);
                objTimer.start();
                frmPhoneBook.BeginRenameGroup();
                QCoreApplication::processEvents();
                // The last figure is read here, as an argument, so it includes the events handled
                // after BeginRenameGroup.
                std::printf("    once: Import %.1f, RefreshLists %.1f, SelectGroup %.1f, BeginRenameGroup %.1f ms\n",
                            dblImport, dblRefresh, dblSelect, Ms(objTimer));
                objTimer.start();
                frmPhoneBook.Autosave();
                std::printf("    once: a save alone %.1f ms\n", Ms(objTimer));
            }
            objCommand.Print(blnUnicode ? "import command, UTF-16 tab-separated (dialog to saved)"
                                        : "import command, CSV (dialog to saved)",
                             1000);
            objRead.Print("  reading the file (ReadTextFile)", 0);
            objParse.Print("  ParseContacts", 0);
            objData.Print("  ImportContactsData (copy, lists, save, rename)", 0);
        }
    }

    fnRestore(strFull);
    std::printf("a phone book of %d contacts:\n", objBook.AllContacts().Count());
    BenchFigures objBackup, objRestore, objExport;
    const QString strBackup = objHome.filePath(QStringLiteral("backup.qpb"));
    const QString strExport = objHome.filePath(QStringLiteral("export.csv"));
    for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
        objBackend.m_strFile = strBackup;
        objTimer.start();
        mnuBackup->trigger();
        objBackup.Add(Ms(objTimer));
        objTimer.start();
        // Reads back the backup just written. The time also includes fnRestore's deletion of the
        // kept copies.
        fnRestore(strBackup);
        objRestore.Add(Ms(objTimer));
        // fnRestore left the backup's name in the backend, so without this line the export would
        // overwrite the backup.
        objBackend.m_strFile = strExport;
        objTimer.start();
        mnuExport->trigger();
        objExport.Add(Ms(objTimer));
    }
    objBackup.Print("backup", 0);
    objRestore.Print("restore (with the copy of the replaced file)", 0);
    objExport.Print("export", 0);
    // The window is destroyed while the QApplication and the backend both still exist.
    PhoneBook::DestroyInstance();
    // The backend is a local object, so the toolkit must let go of its pointer before main
    // returns.
    Toolkit::SetBackend(nullptr);
    return 0;
}
