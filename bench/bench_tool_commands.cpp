// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times the phone book window's tool commands under the offscreen platform,
// with the window open on a phone book of 100,000 contacts: Merge Duplicates
// with 10,000 duplicates among them, and Delete Multiple with 1,000 lines of
// names and numbers. Each run starts from the same file. Run by hand; it
// prints its figures. "--runs N" sets how often each command is timed (5);
// "--plain" also times 1,000 lines tried on every contact one by one, the
// work the command's hashes save; "--only merge" or "--only delete" times one.

#include "core/Toolkit.h"

#include "BenchFigures.h"
#include "BenchSupport.h"
#include "YesBackend.h"
#include "numbers/QSCountryList.h"
#include "ui/PhoneBook.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kUnique = 90000;
constexpr int kDuplicates = 10000;
constexpr int kLines = 1000;

QString UniqueName(int i)
{
    static const char *const arrFirst[] = {"James", "Mary",  "John",    "Patricia", "Robert",
                                           "Linda", "David", "Barbara", "Susan",    "Thomas"};
    static const char *const arrLast[] = {"Smith", "Johnson", "Brown", "Jones", "Garcia",
                                          "Davis", "Wilson",  "Moore", "Lopez", "Martin"};
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(arrFirst[i % 10]), QLatin1String(arrLast[(i / 10) % 10]))
        .arg(i);
}

QString UniqueLocal(int i)
{
    return QStringLiteral("07") + QString::number(700000000 + i);
}

// 90,000 contacts with numbers of their own, then 10,000 more, each with the
// number of one of them typed another way: a third keep its name, a third
// are named by their typed number, a third bring a new name.
void Fill(QSPhoneBook &objBook)
{
    QSGroup &objWork = *objBook.Groups().CreateGroup(QStringLiteral("Work"));
    QSGroup &objFriends = *objBook.Groups().CreateGroup(QStringLiteral("Friends"));
    QSGroup &objFamily = *objBook.Groups().CreateGroup(QStringLiteral("Family"));
    for (int i = 0; i < kUnique; ++i) {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(UniqueName(i));
        objContact->SetUserMobile(UniqueLocal(i));
        objBook.AllContacts().Add(*objContact);
        if (i % 2 == 0)
            objWork.Add(*objContact);
        if (i % 10 == 3)
            objFriends.Add(*objContact);
    }
    for (int k = 0; k < kDuplicates; ++k) {
        const int i = k * 9;
        const QSContactPtr objContact = QSContact::Create();
        const QString strTyped = UniqueLocal(i).insert(5, QLatin1Char(' '));
        objContact->SetUserMobile(strTyped);
        switch (k % 3) {
        case 0: objContact->SetName(UniqueName(i)); break;
        case 1: objContact->SetName(strTyped); break;
        default: objContact->SetName(QStringLiteral("New name %1").arg(i)); break;
        }
        objBook.AllContacts().Add(*objContact);
        if (k % 2 == 1)
            objFriends.Add(*objContact);
        if (k % 5 == 0)
            objFamily.Add(*objContact);
    }
}

// Names in another letter case, local numbers with their 0, local numbers
// without it and international numbers, each matching a contact or two.
QStringList DeleteLines()
{
    QStringList colLines;
    for (int k = 0; k < kLines; ++k) {
        const int i = (k * 89) % kUnique;
        switch (k % 4) {
        case 0: colLines << UniqueName(i).toUpper(); break;
        case 1: colLines << UniqueLocal(i); break;
        case 2: colLines << UniqueLocal(i).sliced(1); break;
        default: colLines << QStringLiteral("+44") + UniqueLocal(i).sliced(1); break;
        }
    }
    return colLines;
}

QAction *Item(PhoneBook &frmPhoneBook, const char *strName)
{
    return frmPhoneBook.findChild<QAction *>(QLatin1String(strName));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int lngRuns = 5;
    bool blnPlain = false;
    QByteArray strOnly;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            lngRuns = std::max(1, QByteArray(argv[i + 1]).toInt());
        if (qstrcmp(argv[i], "--plain") == 0)
            blnPlain = true;
        if (qstrcmp(argv[i], "--only") == 0 && i + 1 < argc)
            strOnly = argv[i + 1];
    }
    QTemporaryDir objHome;
    UseThrowAwayProfile(objHome);
    QApplication app(argc, argv);
    QApplication::setApplicationName(Toolkit::AppTitle());
    YesBackend objBackend;
    Toolkit::SetBackend(&objBackend);
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    gCountries.Add(QStringLiteral("France"), 33, false);

    // The file every run starts from.
    const QString strFile = QSPhoneBook::DefaultFileName();
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    {
        QSPhoneBook objSource;
        Fill(objSource);
        objSource.OpenPhoneBook(strFile);
        objSource.ClosePhoneBook();
    }
    // Each command saves: every run reads the phone book from this copy.
    const QString strPristine = objHome.filePath(QStringLiteral("pristine.qpb"));
    QFile::copy(strFile, strPristine);
    const auto fnLoad = [&] {
        QFile::remove(strFile);
        QFile::copy(strPristine, strFile);
        PhoneBook::Instance().LoadData();
        Settle();
    };
    const QStringList colLines = DeleteLines();

    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    fnLoad();
    frmPhoneBook.show();
    Settle();
    auto *lvwContacts = frmPhoneBook.findChild<QTreeView *>(QStringLiteral("lvwContacts"));
    std::printf("window open on %d contacts (%d of them duplicates), sorted by name\n",
                lvwContacts->model()->rowCount(), kDuplicates);

    QElapsedTimer objTimer;
    BenchFigures objMerge;
    BenchFigures objMergePaint;
    qint32 lngLeft = 0;
    for (int lngRun = 0; lngRun < lngRuns && strOnly != "delete"; ++lngRun) {
        fnLoad();
        objTimer.start();
        Item(frmPhoneBook, "mnuMergeDuplicates")->trigger();
        objMerge.Add(Ms(objTimer));
        objTimer.restart();
        Settle();
        objMergePaint.Add(Ms(objTimer));
        lngLeft = frmPhoneBook.ReadOnlyPhoneBook().AllContacts().Count();
    }
    if (strOnly != "delete") {
        std::printf("Merge Duplicates (%d contacts left):\n", lngLeft);
        objMerge.Print("the command, save included", 1000);
        objMergePaint.Print("the repaint after it", 1000);
    }

    BenchFigures objDelete;
    BenchFigures objDeletePaint;
    QString strStatus;
    const QString strText = colLines.join(QLatin1Char('\n'));
    for (int lngRun = 0; lngRun < lngRuns && strOnly != "merge"; ++lngRun) {
        fnLoad();
        // Timed from OK: showing the dialog is not the command's work.
        QTimer::singleShot(0, &frmPhoneBook, [&] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtExclude"))->setPlainText(strText);
            objTimer.start();
            dlg->accept();
        });
        Item(frmPhoneBook, "mnuExclude")->trigger();
        objDelete.Add(Ms(objTimer));
        objTimer.restart();
        Settle();
        objDeletePaint.Add(Ms(objTimer));
        strStatus = frmPhoneBook.findChild<QWidget *>(QStringLiteral("lblStatus"))->property("text").toString();
    }
    if (strOnly != "merge") {
        std::printf("Delete Multiple, %d lines (\"%s\"):\n", kLines, qPrintable(strStatus));
        objDelete.Print("the command from OK, save included", 1000);
        objDeletePaint.Print("the repaint after it", 1000);
    }

    if (blnPlain) {
        fnLoad();
        const QSGroup &objAll = frmPhoneBook.ReadOnlyPhoneBook().AllContacts();
        objTimer.restart();
        qint64 lngFound = 0;
        for (const QString &strLine : colLines)
            for (const QSContactPtr &objContact : objAll)
                lngFound += objContact->Match(strLine, true) ? 1 : 0;
        std::printf("every line tried on every contact, nothing deleted: %.0f ms, %lld matches\n", Ms(objTimer),
                    static_cast<long long>(lngFound));
    }
    frmPhoneBook.close();
    PhoneBook::DestroyInstance();
    Toolkit::SetBackend(nullptr);
    return 0;
}
