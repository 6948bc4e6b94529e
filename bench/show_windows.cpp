// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Grabs every window and dialog into PNG files, filled with long names, long
// numbers and long group names, on a throw-away profile. For looking at the
// windows at each scale: run it under xvfb-run with QT_QPA_PLATFORM=xcb and
// QT_SCALE_FACTOR=1 or 2, then open the files. With a window manager running
// the pictures are taken from the screen, title bar and frame included.
//   show_windows OUTPUT_FOLDER [SUFFIX]

#include "BenchSupport.h"

#include "core/Toolkit.h"
#include "messaging/QSMessageRequest.h"
#include "messaging/QSSendHistory.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSImportReport.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/About.h"
#include "ui/AccountDetails.h"
#include "ui/CGIPost.h"
#include "ui/ChooseGroup.h"
#include "ui/Compose.h"
#include "ui/ContactProperties.h"
#include "ui/DeleteMany.h"
#include "ui/History.h"
#include "ui/Import.h"
#include "ui/ImportPreview.h"
#include "ui/PhoneBook.h"
#include "ui/SendResults.h"
#include "ui/WidgetToolkit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <cstdio>

namespace {

QString g_strFolder;
// Goes between the picture's name and ".png", so runs at different scales can share a folder:
// "compose" with "-2x" gives compose-2x.png.
QString g_strSuffix;

// The longest of what the program accepts: names of 50 characters, numbers
// of 15 digits and group names of any length.
const char kBook[] =
    "\"\xC3\x9Cmit \xC3\x9C\xC3\xA7"
    "er \xC3\x96zdemir\",90,\"5321234567\",\"Neighbours\"\r\n"
    "\"Maximilian Alexander Fitzgerald-Worthington Junior\",44,\"07971001234\","
    "\"Extended family and friends from the rowing club;Colleagues at the regional office\"\r\n"
    "\"Wolfgang Amadeus Hieronymus von Brandenburg-Ost\",49,\"1512345678901\","
    "\"Colleagues at the regional office\"\r\n"
    "\"Ann Archer\",44,\"07700900123\",\"Neighbours\"\r\n"
    "\"Bartholomew Christopherson\",1784,\"4305551234\",\"Extended family and friends from the rowing club\"\r\n"
    "\"Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m\",46,\"701234567\"\r\n";

// Leaves the window shown, so it can be called again after a change to the same window; callers
// hide their dialogs themselves.
void Save(QWidget &frm, const char *strName)
{
    frm.show();
    frm.raise();
    frm.activateWindow();
    Settle();
    const QString strFile =
        g_strFolder + QLatin1Char('/') + QLatin1String(strName) + g_strSuffix + QStringLiteral(".png");
    // The window manager's frame shows whether the title fits its bar.
    QImage objPicture;
    // Only a top-level window has a frame to wait for and a place of its own on the screen.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && frm.isWindow()) {
        // Until the window manager has framed and painted it, for up to 3 s.
        for (int lngWait = 0; lngWait < 10 || (lngWait < 100 && frm.frameGeometry() == frm.geometry()); ++lngWait) {
            // The sleep gives the window manager time to act; Settle then lets the application
            // take in the result, without which frameGeometry would not change.
            QThread::msleep(30);
            Settle();
        }
        // Read after the wait, as framing can move or enlarge the window. Window 0 in the grab
        // stands for the whole screen, so the frame's own coordinates pick out the part to keep.
        const QRect rctFrame = frm.frameGeometry();
        objPicture =
            frm.screen()->grabWindow(0, rctFrame.x(), rctFrame.y(), rctFrame.width(), rctFrame.height()).toImage();
    }
    // A window the screen shows nothing of yet is taken from the window itself.
    if (objPicture.isNull() || objPicture.pixel(objPicture.rect().center()) == qRgb(0, 0, 0))
        objPicture = frm.grab().toImage();
    // A picture that cannot be written is reported and the run goes on to the next one.
    if (!objPicture.save(strFile))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(strFile));
    else
        std::printf("%s\n", qPrintable(strFile));
}

// Finds the contact by the start of its name in kBook and falls back to the first one. The book
// must hold at least one contact, and the reference is good only while the book keeps that
// contact.
QSContact &LongestContact(QSPhoneBook &objBook)
{
    for (const QSContactPtr &objContact : objBook.AllContacts())
        if (objContact->Name().startsWith(QLatin1String("Maximilian")))
            return *objContact;
    return *objBook.AllContacts().begin()->data();
}

// Works on the shared window that main has loaded, and leaves it open at its smallest size while
// the other windows are pictured.
void ShowPhoneBook()
{
    PhoneBook &frm = PhoneBook::Instance();
    frm.show();
    Save(frm, "phonebook");
    // Renaming in place: the editors over the longest group and contact.
    auto *lvwGroups = frm.findChild<QListView *>(QStringLiteral("lvwGroups"));
    // Rows count from 0, so the last of them is rowCount() - 1.
    const QModelIndex objGroup = lvwGroups->model()->index(lvwGroups->model()->rowCount() - 1, 0);
    lvwGroups->setCurrentIndex(objGroup);
    lvwGroups->edit(objGroup);
    Save(frm, "phonebook-rename-group");
    // Taking the focus from the editor closes it, so the next picture shows only the contact's
    // editor.
    lvwGroups->setFocus();
    auto *lvwContacts = frm.findChild<QTreeView *>(QStringLiteral("lvwContacts"));
    lvwContacts->setFocus();
    // The third row as the view shows it, which need not be the third line of kBook.
    const QModelIndex objContact = lvwContacts->model()->index(2, 0);
    lvwContacts->setCurrentIndex(objContact);
    lvwContacts->edit(objContact);
    Save(frm, "phonebook-rename-contact");
    lvwContacts->setFocus();
    // Done once the editors are closed, so this picture shows the plain window at the least size
    // its layout asks for.
    frm.resize(frm.minimumSizeHint());
    Save(frm, "phonebook-smallest");
}

void ShowContactDialog()
{
    QSPhoneBook &objBook = PhoneBook::Instance().ReadOnlyPhoneBook();
    ContactProperties dlg;
    dlg.Setup(LongestContact(objBook), objBook, false, QString(), QString());
    auto *tabs = dlg.findChild<QTabWidget *>(QStringLiteral("tabPropertyPages"));
    tabs->setCurrentIndex(0);
    Save(dlg, "contact");
    auto *cbo = dlg.findChild<QComboBox *>(QStringLiteral("cboCountryCode"));
    // Compares the number of characters, not the width on screen. The first of equal lengths wins:
    // lengths 7, 14 and 14 give index 1.
    int lngLongest = 0;
    for (int lngIndex = 0; lngIndex < cbo->count(); ++lngIndex)
        if (cbo->itemText(lngIndex).size() > cbo->itemText(lngLongest).size())
            lngLongest = lngIndex;
    cbo->setCurrentIndex(lngLongest);
    Save(dlg, "contact-long-country");
    tabs->setCurrentIndex(1);
    Save(dlg, "contact-groups");
    // Hidden without being accepted.
    dlg.hide();
}

void ShowCompose()
{
    Compose frm;
    // Typed into the edit field instead of picked from the list. The name is exactly 50 characters
    // long, the limit given above kBook.
    frm.findChild<QComboBox *>(QStringLiteral("cboTo"))
        ->setEditText(QStringLiteral("Maximilian Alexander Fitzgerald-Worthington Junior"));
    frm.findChild<QPlainTextEdit *>(QStringLiteral("txtTextMessage"))
        ->setPlainText(QStringLiteral("Rowing practice moves to Saturday at 7 in the morning; bring the new "
                                      "timetable and tell the others, please."));
    Save(frm, "compose");
    frm.hide();
}

// Shows the remaining dialogs one after another with made-up content, taking groups and contacts
// from the shared window's book. Each is hidden before the next appears, as Save leaves them open.
void ShowSmallDialogs()
{
    QSPhoneBook &objBook = PhoneBook::Instance().ReadOnlyPhoneBook();
    SendResults dlgResults;
    QSMessageRequests aRequests;
    // The three requests cover the three outcomes: sent, failed with a reason, and no response at
    // all. The number is the one in kBook in international form: 07971001234 loses its 0 and gains
    // +44.
    QSMessageRequest objSent{
        QStringLiteral("+447971001234"), QStringLiteral("Maximilian Alexander Fitzgerald-Worthington Junior"),
        QStringLiteral("Rowing practice moves to Saturday at 7 in the morning"), QSMessageResponse{1, true, QString()}};
    // Copied from the sent request, so the message text carries over and only what differs is set.
    // Code 49 and the 13 digits in kBook make the full 15 digits.
    QSMessageRequest objFailed = objSent;
    objFailed.InternationalMobile = QStringLiteral("+491512345678901");
    objFailed.Name = QStringLiteral("Wolfgang Amadeus Hieronymus von Brandenburg-Ost");
    objFailed.Response = QSMessageResponse{2, false, QStringLiteral("Unknown number")};
    QSMessageRequest objUnknown = objSent;
    objUnknown.Name = QStringLiteral("Ann Archer");
    // An empty response is a state of its own, apart from a response that reports failure.
    objUnknown.Response.reset();
    aRequests << objSent << objFailed << objUnknown;
    dlgResults.Results(aRequests);
    Save(dlgResults, "send-results");
    dlgResults.hide();

    ChooseGroup dlgChoose;
    dlgChoose.ActionTitle(QStringLiteral("Select Group to Add Contacts to"));
    dlgChoose.Populate(objBook.Groups());
    Save(dlgChoose, "choose-group");
    dlgChoose.hide();

    // A new dialog, so nothing from the first title or group list carries over.
    ChooseGroup dlgRemove;
    dlgRemove.ActionTitle(QStringLiteral("Remove From Group"));
    dlgRemove.Populate(objBook.Groups());
    Save(dlgRemove, "choose-group-remove");
    dlgRemove.hide();

    // Filled by hand, as no file is read here. The contact count comes from the book itself, and
    // the skipped line is number 7 because kBook has six lines before it.
    QSImportReport objReport;
    objReport.lngContacts = objBook.AllContacts().Count();
    objReport.lngOtherNumbers = 1;
    objReport.colSkipped.push_back({7, QStringLiteral("\"Quentin\",,,"), QStringLiteral("no mobile number")});
    // An empty book to import into, so none of the contacts is in it already.
    const QSPhoneBook objInto;
    ImportPreview dlgPreview(objBook, objReport, objInto, QStringLiteral("Imported"));
    Save(dlgPreview, "import-preview");
    dlgPreview.hide();

    Import dlgImport;
    Save(dlgImport, "import");
    dlgImport.hide();
    DeleteMany dlgDelete;
    Save(dlgDelete, "delete-many");
    dlgDelete.hide();
    About dlgAbout;
    Save(dlgAbout, "about");
    dlgAbout.hide();
    AccountDetails dlgAccount;
    Save(dlgAccount, "account");
    dlgAccount.hide();
    // Only the title and description are set; no request is handed to the dialog here.
    CGIPost dlgPost;
    dlgPost.SetWindowTitle(QStringLiteral("Sending Message..."));
    dlgPost.SetDescription(QStringLiteral("Sending your message to 5 contacts"));
    Save(dlgPost, "post");
    dlgPost.hide();
}

// Adds its entries before the History window is made, so they are there whenever the window reads
// them.
void ShowHistory()
{
    QSSendHistory &objHistory = QSSendHistory::Shared();
    const QString strText = QStringLiteral("Rowing practice moves to Saturday at 7 in the morning; bring the new "
                                           "timetable and tell the others, please.");
    QSMessageRequest objSent{QStringLiteral("+447971001234"),
                             QStringLiteral("Maximilian Alexander Fitzgerald-Worthington Junior"), strText,
                             QSMessageResponse{1, true, QString()}};
    QSMessageRequest objFailed{QStringLiteral("+491512345678901"),
                               QStringLiteral("Wolfgang Amadeus Hieronymus von Brandenburg-Ost"), strText,
                               QSMessageResponse{2, false, QStringLiteral("Unknown number")}};
    // The number is code 1784 followed by 4305551234, as in kBook, and the missing response stands
    // for an unknown outcome.
    QSMessageRequest objUnknown{QStringLiteral("+17844305551234"), QStringLiteral("Bartholomew Christopherson"),
                                strText, std::nullopt};
    objHistory.Add({objSent}, QStringLiteral("To: Maximilian Alexander Fitzgerald-Worthington Junior"), 0, QString(),
                   32767);
    // Of the three requests one failed and one has no response; the summary counts only the failed
    // one, hence 1 out of 3.
    objHistory.Add({objSent, objFailed, objUnknown},
                   QStringLiteral("To: Extended family and friends from the rowing club"), 6,
                   QStringLiteral("1 message failed out of 3"), 32766);
    History frm;
    Save(frm, "history");
    frm.hide();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir objHome;
    // Has to precede DefaultFileName below: the file it names is emptied and filled with kBook,
    // which must not happen to the user's own phone book.
    UseThrowAwayProfile(objHome);
    QApplication app(argc, argv);
    QApplication::setApplicationName(Toolkit::AppTitle());
    // Without arguments the pictures go to the current folder and the names get no suffix.
    g_strFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    g_strSuffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(g_strFolder);
    WidgetToolkit objToolkit;
    Toolkit::SetBackend(&objToolkit);

    // The full list is loaded, as the contact dialog looks for the longest country in it.
    gCountries.LoadCountries();
    const QString strFile = QSPhoneBook::DefaultFileName();
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    QFile objFile(strFile);
    // The array's size includes its closing zero byte, which is not written, hence the - 1. Both
    // sides count bytes, not characters: the first letter of the first name takes two. A short
    // write ends the run.
    if (!objFile.open(QIODevice::WriteOnly) || objFile.write(kBook) != qint64(sizeof kBook - 1))
        return 1;
    // Closing puts the buffered text on disk before LoadData needs it.
    objFile.close();
    PhoneBook::Instance().LoadData();

    ShowPhoneBook();
    ShowContactDialog();
    ShowCompose();
    ShowSmallDialogs();
    ShowHistory();

    // The shared window has to go while the application and the toolkit still exist. Everything
    // above that borrowed its book has finished by now.
    PhoneBook::DestroyInstance();
    Toolkit::SetBackend(nullptr);
    return 0;
}
