// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Grabs the shared phone book's settings dialog (after its Test against a
// real Radicale), and the phone book window and report after a sync that
// kept copies, into PNG files, on a throw-away profile. Run it under
// xvfb-run with a window manager (openbox) and QT_QPA_PLATFORM=xcb.
//   show_shared_phonebook OUTPUT_FOLDER

#include "BenchSupport.h"
#include "RadicaleServer.h"

#include "core/Toolkit.h"
#include "messaging/QSCardDavSync.h"
#include "messaging/SharedPhoneBook.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/PhoneBook.h"
#include "ui/SharedPhoneBookDialog.h"
#include "ui/SharedPhoneBookSync.h"
#include "ui/SyncCopiesReport.h"
#include "ui/WidgetToolkit.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {
// Absolute path, set in main before the first Save.
QString g_strFolder;

// Brings a window to the front and writes its picture as a PNG. It is raised because a grab from
// the screen takes whatever lies on top at that spot.
void Save(QWidget &frm, const char *strName)
{
    frm.show();
    frm.raise();
    frm.activateWindow();
    // Waits at least 10 rounds of 30 ms, then up to 100 (about 3 s) while the frame still equals
    // the bare window, meaning no title bar has been added yet. With no window manager all 100
    // rounds pass and the picture is taken anyway.
    for (int lngWait = 0; lngWait < 10 || (lngWait < 100 && frm.frameGeometry() == frm.geometry()); ++lngWait) {
        QThread::msleep(30);
        Settle();
    }
    QImage objPicture;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect rctFrame = frm.frameGeometry();
        objPicture =
            frm.screen()->grabWindow(0, rctFrame.x(), rctFrame.y(), rctFrame.width(), rctFrame.height()).toImage();
    }
    // Reached on other platforms or when the screen gave nothing; the widget then draws itself,
    // without its frame.
    if (objPicture.isNull())
        objPicture = frm.grab().toImage();
    const QString strFile = g_strFolder + QLatin1Char('/') + QLatin1String(strName) + QStringLiteral(".png");
    if (!objPicture.save(strFile))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(strFile));
    else
        std::printf("%s\n", qPrintable(strFile));
}

// Returns when the sync ends or after 60 seconds, without telling the caller which.
void WaitForSync(SharedPhoneBookSync &objSync)
{
    QEventLoop objLoop;
    QObject::connect(&objSync, &SharedPhoneBookSync::syncFinished, &objLoop, &QEventLoop::quit);
    QTimer::singleShot(60000, &objLoop, &QEventLoop::quit);
    // A sync that has already ended sends no further signal, so entering the loop then would sit
    // out the whole minute.
    if (objSync.Running())
        objLoop.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: show_shared_phonebook OUTPUT_FOLDER\n");
        return 2;
    }
    QTemporaryDir objHome;
    // Must come before the default file name is asked for: that file is opened for writing below,
    // which empties it.
    UseThrowAwayProfile(objHome);
    // No bus answers here, so code that finds the session bus through this variable cannot reach
    // the desktop's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QApplication app(argc, argv);
    g_strFolder = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QDir().mkpath(g_strFolder);
    WidgetToolkit objToolkit;
    Toolkit::SetBackend(&objToolkit);
    gCountries.Clear();
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);

    RadicaleServer objServer;
    if (!objServer.Start()) {
        std::fprintf(stderr, "%s\n", qPrintable(objServer.Why()));
        return 1;
    }
    const QString strURL = objServer.CreateAddressBook(QStringLiteral("team"), QStringLiteral("Riverside Surgery"));

    // The book on this desk, and a colleague's desk that shares it.
    const QString strBook = QSPhoneBook::DefaultFileName();
    QDir().mkpath(QFileInfo(strBook).absolutePath());
    QFile objFile(strBook);
    if (!objFile.open(QIODevice::WriteOnly))
        return 1;
    objFile.write("\"Ann Archer\",44,\"07700900123\",\"Patients\"\r\n"
                  "\"Dee Dunn\",44,\"07700900456\",\"Patients\"\r\n"
                  "\"Sam Smith\",44,\"07700900789\",\"Staff\"\r\n");
    objFile.close();
    // Stored before the window is made, as SyncNow is given no address or login.
    SharedPhoneBook::Save(strURL, objServer.User(), objServer.Password(), true);

    // A local window, not the shared instance: it goes on return, before the toolkit and
    // application declared above it.
    PhoneBook frmBook;
    frmBook.LoadData();
    frmBook.resize(720, 420);
    SharedPhoneBookSync &objSync = frmBook.SharedSync();
    objSync.SyncNow();
    WaitForSync(objSync);

    QTemporaryDir objOtherDir;
    QSPhoneBook objOther;
    QSCardDavClient objClient;
    objClient.SetCollection(strURL);
    objClient.SetCredentials(objServer.User(), objServer.Password());
    // The colleague's sync history has a folder of its own, apart from this desk's.
    QSCardDavMap objMap(objOtherDir.filePath(QStringLiteral("history.sqlite")), strURL);
    QSSyncReport objReport;
    // The first run fills the empty book from the server, which gives the loop below its contacts
    // to change.
    QSCardDavSync(objOther, objClient, objMap).Run(objReport);
    for (const QSContactPtr &objContact : objOther.AllContacts()) {
        if (objContact->Name() == QLatin1String("Ann Archer"))
            objContact->SetName(QStringLiteral("Ann Archer-Jones"));
        if (objContact->Name() == QLatin1String("Dee Dunn"))
            objContact->SetMobile(QStringLiteral("+447700900999"));
    }
    // Sends the changes up before this desk syncs again, so that its next sync meets contacts
    // changed on both sides.
    QSCardDavSync(objOther, objClient, objMap).Run(objReport);

    // The same two changed here before the next sync.
    for (const QSContactPtr &objContact : frmBook.ReadOnlyPhoneBook().AllContacts()) {
        // Ann's name now differs on both desks, while Dee has a new number there and a new name
        // here.
        if (objContact->Name() == QLatin1String("Ann Archer"))
            objContact->SetName(QStringLiteral("Ann Archer (moved)"));
        if (objContact->Name() == QLatin1String("Dee Dunn"))
            objContact->SetName(QStringLiteral("Dee Dunn-Patel"));
    }

    SharedPhoneBookDialog dlgSettings(&frmBook);
    dlgSettings.Load();
    dlgSettings.show();
    Settle();
    dlgSettings.Test();
    Save(dlgSettings, "shared_phonebook_dialog");
    // Hidden before the next grab, or it could cover the window behind it.
    dlgSettings.reject();

    frmBook.show();
    objSync.SyncNow();
    WaitForSync(objSync);
    Save(frmBook, "shared_phonebook_window");
    // There is a report to picture only if the sync made one.
    if (objSync.Report())
        Save(*objSync.Report(), "shared_phonebook_copies");
    return 0;
}
