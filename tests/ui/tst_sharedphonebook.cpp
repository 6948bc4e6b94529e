// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The shared phone book in the window program: its settings dialog, the
// syncs it runs in the background, what the status bar says and the report
// of copies kept, against a real Radicale.
#include "core/PasswordStore.h"
#include "core/Settings.h"
#include "messaging/QSCardDavSync.h"
#include "messaging/SharedPhoneBook.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/PhoneBook.h"
#include "ui/SharedPhoneBookSync.h"
#include "ui/SyncCopiesReport.h"

#include "ModalScript.h"
#include "PhoneBookWindowTest.h"
#include "RadicaleServer.h"
#include "TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {
// Another desk sharing the address book: its own phone book and links.
struct OtherDesk
{
    // Links this desk to the address book at strURL. The map lives in a file in the desk's own
    // temporary directory, so what it remembers of earlier syncs stays apart from the window's own
    // record.
    OtherDesk(const QString &strURL, const RadicaleServer &objServer)
        : objMap(objDir.filePath(QStringLiteral("history.sqlite")), strURL)
    {
        objClient.SetCollection(strURL);
        objClient.SetCredentials(objServer.User(), objServer.Password());
    }
    // Runs one whole sync before it returns. The upload question is answered yes whatever the
    // count, so no box is needed. A new QSCardDavSync is made for each call, while the book,
    // client and map carry over; a second call therefore continues from the first.
    bool Sync()
    {
        QSCardDavSync objSync(objBook, objClient, objMap);
        objSync.SetAskUpload([](qint64) { return true; });
        return objSync.Run(objReport);
    }
    // Gives the first contact whose name matches exactly, or nullptr when there is none. The
    // pointer is borrowed from objBook, so use it at once and don't keep it across a later Sync().
    QSContact *Find(const QString &strName) const
    {
        for (const QSContactPtr &objContact : objBook.AllContacts())
            if (objContact->Name() == strName)
                return objContact.data();
        return nullptr;
    }
    void Add(const QString &strName, const QString &strMobile)
    {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strName);
        objContact->SetMobile(strMobile);
        objContact->SetUserMobile(objContact->UserMobile());
        objBook.AllContacts().Add(*objContact);
    }
    // Must stay declared before objMap: the map's file path is taken from this directory during
    // construction. Members are destroyed in reverse order, so the map also goes before its
    // directory is removed.
    QTemporaryDir objDir;
    QSPhoneBook objBook;
    QSCardDavClient objClient;
    QSCardDavMap objMap;
    QSSyncReport objReport;
};

// A server that takes connections and never answers.
class SilentServer : public QTcpServer
{
protected:
    // Accepts the socket and leaves it alone: nothing reads the request or writes a reply, so the
    // client sees an open connection and goes on waiting. The server is the socket's parent and
    // deletes it.
    void incomingConnection(qintptr lngSocket) override
    {
        auto *objSocket = new QTcpSocket(this);
        objSocket->setSocketDescriptor(lngSocket);
    }
};
} // namespace

// Runs the window against one Radicale server shared by all the tests, while init() and cleanup()
// start and stop the window around each test. Tests stay apart on the server by making their own
// address book through NewBook(). QObject has to be the first base class for moc.
class TestSharedPhoneBook : public QObject, public PhoneBookWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogTestsTheAddressBookThenStoresItProtected();
    void dialogSaysWhyAnAddressCannotServe_data();
    void dialogSaysWhyAnAddressCannotServe();
    void dialogRefusesToTurnOnWithAPlainRemoteAddress();
    void syncNowBringsChangesBothWaysAndSaves();
    void outcomeWaitsForAnOpenDialogAndKeepsItsEdit();
    void copiesFromASyncAreReportedOncePerSync();
    void outcomeIsDroppedWhenTheBookWasReplacedMeanwhile();
    void failedSyncSaysWhyOnTheStatusBarOnly();
    void aSyncRunsAloneAndStopsWithTheWindow();
    void largeFirstUploadAsksAndAutomaticSyncsDoNotAskAgain();

private:
    void Load(const QString &strFixture);
    QString NewBook(const QString &strDisplayName = QStringLiteral("Team Book"));
    void TurnOn(const QString &strURL);
    void Trigger(const char *strName);
    // Waits for the running sync's end; its outcome.
    bool WaitForSync();
    // Number of cards the server itself reports for the address book, or -1 when it can't be
    // asked.
    qint64 CardsOn(const QString &strURL);
    // Names as the window's contact list shows them, so checks on these cover the model as well as
    // the book behind it.
    QStringList ContactNames() const { return Column(*Contacts()->model(), 0); }
    QString SyncStatus() const { return m_frm->findChild<QLabel *>(QStringLiteral("lblSync"))->text(); }
    SharedPhoneBookSync &Sync() { return m_frm->SharedSync(); }

    std::unique_ptr<RadicaleServer> m_objServer;
    // Counts up over the whole run and is not reset by init(), which keeps the address book names
    // distinct between tests.
    int m_lngBooks = 0;
};

// Runs once, before the other tests. When the server doesn't start, Qt Test runs none of them, so
// they may take m_objServer as ready.
void TestSharedPhoneBook::initTestCase()
{
    m_objServer = std::make_unique<RadicaleServer>();
    QVERIFY2(m_objServer->Start(), qPrintable(m_objServer->Why()));
}

// Runs before each test and before each data row. The tests count on the fixture's four contacts,
// among them Ann Archer and Dee Dunn.
void TestSharedPhoneBook::init()
{
    StartWindow();
    Load(WindowFixture());
}

void TestSharedPhoneBook::cleanup()
{
    StopWindow();
}

// Puts a fixture in the place of the window's phone book file and has the window read it. A failed
// check in here returns from this helper only; the calling test carries on, already marked as
// failed.
void TestSharedPhoneBook::Load(const QString &strFixture)
{
    // QFile::copy() does not overwrite, so the old file has to go first.
    QFile::remove(m_strFile);
    QVERIFY(QFile::copy(strFixture, m_strFile));
    // The copy takes over the fixture's permissions, which may be read-only; the window must be
    // able to save to this file after a sync.
    QFile::setPermissions(m_strFile, QFile::ReadOwner | QFile::WriteOwner);
    m_frm->LoadData();
    m_frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frm.get()));
}

// Makes an empty address book named book1, book2 and so on. The QVERIFY macros can't be used in a
// function that returns a value, so a failure here aborts the run.
QString TestSharedPhoneBook::NewBook(const QString &strDisplayName)
{
    const QString strURL = m_objServer->CreateAddressBook(QStringLiteral("book%1").arg(++m_lngBooks), strDisplayName);
    if (strURL.isEmpty())
        qFatal("no address book made");
    return strURL;
}

// Stores the settings directly, without the dialog. This starts no sync: the tests do that
// themselves, and a SyncNow() straight afterwards is expected to return true.
void TestSharedPhoneBook::TurnOn(const QString &strURL)
{
    SharedPhoneBook::Save(strURL, m_objServer->User(), m_objServer->Password(), true);
}

// Finds the menu action by object name and triggers it. For an action that opens a modal dialog,
// the call returns only after that dialog has closed, so its ModalScript must exist beforehand.
void TestSharedPhoneBook::Trigger(const char *strName)
{
    auto *mnuItem = m_frm->findChild<QAction *>(QLatin1String(strName));
    QVERIFY2(mnuItem, strName);
    QVERIFY2(mnuItem->isEnabled(), strName);
    mnuItem->trigger();
}

// Call this after a sync has started and before events are processed again, or the end may already
// have passed. False can mean that no sync was running, that a minute went by, or that the sync
// failed, so tests expecting false also check the status bar text.
bool TestSharedPhoneBook::WaitForSync()
{
    if (!Sync().Running())
        return false;
    QSignalSpy spyDone(&Sync(), &SharedPhoneBookSync::syncFinished);
    if (!spyDone.wait(60000))
        return false;
    return spyDone.first().first().toBool();
}

// Asks with a client of its own, independent of the window's sync. The -1 for a failed probe can't
// be mistaken for an empty address book, which gives 0.
qint64 TestSharedPhoneBook::CardsOn(const QString &strURL)
{
    QSCardDavClient objClient;
    objClient.SetCollection(strURL);
    objClient.SetCredentials(m_objServer->User(), m_objServer->Password());
    QSDavCollectionInfo objInfo;
    if (!objClient.Probe(objInfo))
        return -1;
    return objInfo.lngCards;
}

void TestSharedPhoneBook::dialogTestsTheAddressBookThenStoresItProtected()
{
    const QString strURL = NewBook();
    QString strOffered, strResult;
    // Starts as true, so the later check passes only if the script really read an unticked box.
    bool blnWasOn = true;
    int lngBusyDuringTest = 0;
    // Runs while the dialog is open inside Trigger(). What it sees goes into locals that are
    // checked after the dialog has closed, since a check failing in here would leave only the
    // lambda.
    ModalScript objScript([&](QDialog *dlg) {
        auto *txtURL = dlg->findChild<QLineEdit *>(QStringLiteral("txtURL"));
        strOffered = txtURL->text();
        blnWasOn = dlg->findChild<QCheckBox *>(QStringLiteral("chkEnabled"))->isChecked();
        txtURL->setText(strURL);
        dlg->findChild<QLineEdit *>(QStringLiteral("txtUser"))->setText(m_objServer->User());
        dlg->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(m_objServer->Password());
        dlg->findChild<QPushButton *>(QStringLiteral("cmdTest"))->click();
        strResult = dlg->findChild<QLabel *>(QStringLiteral("lblTestResult"))->text();
        // Read after the click has returned with its result. Together with the later check that
        // the toolkit is no longer busy, it shows that the busy state was both entered and left.
        lngBusyDuringTest = m_toolkit->BusyCount();
        // Tested, nothing is stored yet.
        QCOMPARE(SharedPhoneBook::URL(), QString());
        dlg->findChild<QCheckBox *>(QStringLiteral("chkEnabled"))->setChecked(true);
        dlg->findChild<QSpinBox *>(QStringLiteral("spnMinutes"))->setValue(7);
        dlg->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    Trigger("mnuSharedPhoneBook");
    QVERIFY(objScript.m_blnShown);
    QCOMPARE(objScript.m_strTitle, QStringLiteral("Shared Phone Book"));
    QCOMPARE(strOffered, QStringLiteral("https://"));
    QVERIFY(!blnWasOn);
    QCOMPARE(strResult, QStringLiteral("Address book \"Team Book\": 0 contacts."));
    QVERIFY(lngBusyDuringTest >= 1);
    QVERIFY(!m_toolkit->Busy());

    QCOMPARE(SharedPhoneBook::URL(), strURL);
    QCOMPARE(SharedPhoneBook::User(), m_objServer->User());
    QCOMPARE(SharedPhoneBook::Password(), m_objServer->Password());
    // Reads the raw setting rather than going through SharedPhoneBook::Password(), which gives
    // back the plain text. The stored form must be protected and must not contain the password.
    const QString strStored = Settings::GetSetting(QStringLiteral("SharedPhoneBook"), QStringLiteral("Password"));
    QVERIFY(PasswordStore::IsProtected(strStored));
    QVERIFY(!strStored.contains(m_objServer->Password()));
    QVERIFY(SharedPhoneBook::Enabled());
    QCOMPARE(SharedPhoneBook::SyncMinutes(), 7);

    // Turned on, it syncs at once: the four contacts go up.
    QVERIFY(WaitForSync());
    QCOMPARE(CardsOn(strURL), 4);
    QVERIFY2(SyncStatus().contains(QStringLiteral("in step")), qPrintable(SyncStatus()));
    // The next automatic syncs follow the setting.
    Sync().StartTimers(60 * 60 * 1000);
    // Seven minutes from the spin box make 420000 ms; the hour passed to StartTimers() must not
    // become the interval.
    QCOMPARE(Sync().IntervalMs(), 7 * 60 * 1000);
}

// Each row gives an address, a password, whether a warning shows before Test is pressed, and how
// the test result begins. The results are prefixes because some messages go on after the quoted
// part.
void TestSharedPhoneBook::dialogSaysWhyAnAddressCannotServe_data()
{
    QTest::addColumn<QString>("strURL");
    QTest::addColumn<QString>("strPassword");
    QTest::addColumn<bool>("blnWarning");
    QTest::addColumn<QString>("strResult");
    // This function runs once for all the rows, so they share a single address book.
    const QString strGood = m_objServer->CreateAddressBook(QStringLiteral("rows"), QStringLiteral("Rows"));
    QTest::newRow("wrong password") << strGood << "not-it" << false
                                    << "Test failed: The server refused the user name or password.";
    // The user's own collection, one level above the address books: it exists on the server and
    // the password is right, but it holds no cards itself.
    QTest::newRow("not an address book") << m_objServer->BaseURL() + m_objServer->User() + QLatin1Char('/')
                                         << m_objServer->Password() << false
                                         << "Test failed: This address is not an address book.";
    QTest::newRow("plain http to another host")
        << "http://example.org/dav/book/" << m_objServer->Password() << true
        << "Test failed: A plain http:// address is allowed only for this computer";
    QTest::newRow("user name in the address") << "https://team:pw@example.org/dav/" << m_objServer->Password() << true
                                              << "Test failed: Put the user name and password in their own boxes";
    // This is what the dialog offers when nothing is stored. It fails the test, yet must not greet
    // the user with a warning.
    QTest::newRow("no address") << "https://" << m_objServer->Password() << false
                                << "Test failed: The address must be an https:// address";
}

void TestSharedPhoneBook::dialogSaysWhyAnAddressCannotServe()
{
    QFETCH(QString, strURL);
    QFETCH(QString, strPassword);
    QFETCH(bool, blnWarning);
    QFETCH(QString, strResult);
    bool blnWarned = false;
    QString strWarning, strShown;
    ModalScript objScript([&](QDialog *dlg) {
        dlg->findChild<QLineEdit *>(QStringLiteral("txtURL"))->setText(strURL);
        dlg->findChild<QLineEdit *>(QStringLiteral("txtUser"))->setText(m_objServer->User());
        dlg->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(strPassword);
        // The warning is read before Test is clicked, so it must come from typing the address
        // alone.
        auto *lblWarning = dlg->findChild<QLabel *>(QStringLiteral("lblWarning"));
        blnWarned = lblWarning->isVisible();
        strWarning = lblWarning->text();
        dlg->findChild<QPushButton *>(QStringLiteral("cmdTest"))->click();
        strShown = dlg->findChild<QLabel *>(QStringLiteral("lblTestResult"))->text();
        dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    Trigger("mnuSharedPhoneBook");
    QVERIFY(objScript.m_blnShown);
    QCOMPARE(blnWarned, blnWarning);
    // The warning under the address says what Test then fails on.
    if (blnWarning)
        QCOMPARE(QStringLiteral("Test failed: ") + strWarning, strShown);
    QVERIFY2(strShown.startsWith(strResult), qPrintable(strShown));
    // Cancelled: nothing stored, nothing synced.
    QCOMPARE(SharedPhoneBook::URL(), QString());
    QVERIFY(!Sync().Running());
}

// OK must refuse these settings with a message box and leave the dialog open for correction, with
// nothing stored.
void TestSharedPhoneBook::dialogRefusesToTurnOnWithAPlainRemoteAddress()
{
    bool blnStillOpen = false;
    ModalScript objScript([&](QDialog *dlg) {
        dlg->findChild<QLineEdit *>(QStringLiteral("txtURL"))->setText(QStringLiteral("http://example.org/dav/"));
        dlg->findChild<QCheckBox *>(QStringLiteral("chkEnabled"))->setChecked(true);
        dlg->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        blnStillOpen = dlg->isVisible();
        // The refused dialog is still running its own event loop; without this click Trigger()
        // would not return.
        dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    // The answer has to be queued before the dialog opens, because the box appears during the
    // click on OK inside the script.
    m_toolkit->Answer(Toolkit::Answer::OK);
    Trigger("mnuSharedPhoneBook");
    QVERIFY(blnStillOpen);
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QVERIFY2(m_toolkit->Boxes().first().Text.contains(QStringLiteral("plain http:// address")),
             qPrintable(Describe(m_toolkit->Boxes().first())));
    QVERIFY(!SharedPhoneBook::Enabled());
    QCOMPARE(SharedPhoneBook::URL(), QString());
}

// One contact starts on the server and four in the window. The sync therefore reports 1 in and 4
// out, and the other desk ends with five after its second sync.
void TestSharedPhoneBook::syncNowBringsChangesBothWaysAndSaves()
{
    const QString strURL = NewBook();
    OtherDesk objOther(strURL, *m_objServer);
    objOther.Add(QStringLiteral("Zed Zulu"), QStringLiteral("+447700900999"));
    QVERIFY(objOther.Sync());
    TurnOn(strURL);

    Trigger("mnuSyncNow");
    // The menu action returns with the sync still under way; the work goes on in the background.
    QVERIFY(Sync().Running());
    QVERIFY(WaitForSync());
    QVERIFY2(ContactNames().contains(QStringLiteral("Zed Zulu")), qPrintable(ContactNames().join(u',')));
    // The test never saves the book itself, so finding the name in the file shows that the sync
    // did.
    QVERIFY(QString::fromUtf8(ReadFile(m_strFile)).contains(QStringLiteral("\"Zed Zulu\"")));
    QVERIFY2(SyncStatus().contains(QStringLiteral("in step")), qPrintable(SyncStatus()));
    QVERIFY2(SyncStatus().contains(QStringLiteral("(1 in, 4 out)")), qPrintable(SyncStatus()));

    QVERIFY(objOther.Sync());
    QVERIFY(objOther.Find(QStringLiteral("Ann Archer")));
    QVERIFY(objOther.Find(QStringLiteral("Dee Dunn")));
    QCOMPARE(objOther.objBook.AllContacts().Count(), 5);
    QVERIFY(m_toolkit->Boxes().isEmpty());
}

void TestSharedPhoneBook::outcomeWaitsForAnOpenDialogAndKeepsItsEdit()
{
    const QString strURL = NewBook();
    TurnOn(strURL);
    // First bring all three in step. Only then does the rename on the other desk count as a change
    // to a known contact, leaving the server with Ann Other while the window still has Ann Archer.
    QVERIFY(Sync().SyncNow());
    QVERIFY(WaitForSync());
    OtherDesk objOther(strURL, *m_objServer);
    QVERIFY(objOther.Sync());
    objOther.Find(QStringLiteral("Ann Archer"))->SetName(QStringLiteral("Ann Other"));
    QVERIFY(objOther.Sync());

    // A dialog is open over the phone book while the sync's answers come in.
    bool blnHeld = false;
    bool blnUntouched = false;
    QDialog dlgEditing(m_frm.get());
    ModalScript objScript([&](QDialog *dlg) {
        // Passing false starts the sync as an automatic one. The wait below processes events
        // inside the open dialog, so the answers arrive but must be held back.
        QVERIFY(Sync().SyncNow(false));
        QTRY_VERIFY_WITH_TIMEOUT(Sync().HoldingOutcome(), 30000);
        blnHeld = true;
        blnUntouched = ContactNames().contains(QStringLiteral("Ann Archer"));
        // What the dialog saves as it closes: an edit of the same contact.
        ContactNamed(QStringLiteral("Ann Archer")).SetName(QStringLiteral("Ann Mine"));
        dlg->accept();
    });
    dlgEditing.exec();
    QVERIFY(blnHeld);
    QVERIFY(blnUntouched);
    // A held outcome still counts as a running sync; otherwise WaitForSync() would return false
    // here at once.
    QVERIFY(WaitForSync());

    // The shared version is taken; the edit is kept beside it, and reported.
    const QStringList lstNames = ContactNames();
    QVERIFY2(lstNames.contains(QStringLiteral("Ann Other")), qPrintable(lstNames.join(u',')));
    QVERIFY2(lstNames.contains(QStringLiteral("Ann Mine (my copy)")), qPrintable(lstNames.join(u',')));
    QVERIFY(!lstNames.contains(QStringLiteral("Ann Archer")));
    const QString strSaved = QString::fromUtf8(ReadFile(m_strFile));
    QVERIFY(strSaved.contains(QStringLiteral("\"Ann Mine (my copy)\"")));
    QVERIFY(strSaved.contains(QStringLiteral("\"Ann Other\"")));
    QVERIFY(Sync().Report() && Sync().Report()->isVisible());
    QCOMPARE(Sync().Report()->Copies(), QStringList{QStringLiteral("Ann Mine (my copy)")});
    QVERIFY2(SyncStatus().contains(QStringLiteral("1 kept as my copy")), qPrintable(SyncStatus()));

    // The copy reaches the other desk with the next sync.
    QVERIFY(Sync().SyncNow());
    QVERIFY(WaitForSync());
    QVERIFY(objOther.Sync());
    QVERIFY(objOther.Find(QStringLiteral("Ann Mine (my copy)")));
    QVERIFY(objOther.Find(QStringLiteral("Ann Other")));
}

// Contacts re-read from the file are new objects, so an outcome worked out for the old ones must
// not be applied. The sync then ends as failed, and the next one takes the change over.
void TestSharedPhoneBook::outcomeIsDroppedWhenTheBookWasReplacedMeanwhile()
{
    const QString strURL = NewBook();
    TurnOn(strURL);
    QVERIFY(Sync().SyncNow());
    QVERIFY(WaitForSync());
    OtherDesk objOther(strURL, *m_objServer);
    QVERIFY(objOther.Sync());
    objOther.Find(QStringLiteral("Ann Archer"))->SetName(QStringLiteral("Ann Other"));
    QVERIFY(objOther.Sync());

    // The book is read back from its file while the outcome waits: the
    // snapshot's contacts are gone, and bringing it in would duplicate them.
    QDialog dlgEditing(m_frm.get());
    ModalScript objScript([&](QDialog *dlg) {
        QVERIFY(Sync().SyncNow(false));
        QTRY_VERIFY_WITH_TIMEOUT(Sync().HoldingOutcome(), 30000);
        m_frm->ReadOnlyPhoneBook().RevertToSaved();
        dlg->accept();
    });
    dlgEditing.exec();
    // The status text checked next tells this dropped outcome apart from a time-out, which would
    // return false too.
    QVERIFY(!WaitForSync());
    QVERIFY2(SyncStatus().contains(QStringLiteral("the next sync brings it in step")), qPrintable(SyncStatus()));
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
    QVERIFY(m_toolkit->Boxes().isEmpty());

    // The next sync does: nothing twice, on either side.
    QVERIFY(Sync().SyncNow());
    QVERIFY(WaitForSync());
    // Still four here and four on the server: the re-read contacts were matched with their
    // existing cards and not uploaded as new ones.
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 4);
    QVERIFY(ContactNames().contains(QStringLiteral("Ann Other")));
    QCOMPARE(CardsOn(strURL), 4);
}

// Both desks change Dee Dunn's mobile between syncs. The server's number ending in 555 stays under
// her name, and the local one ending in 777 moves to the copy.
void TestSharedPhoneBook::copiesFromASyncAreReportedOncePerSync()
{
    const QString strURL = NewBook();
    TurnOn(strURL);
    QVERIFY(Sync().SyncNow());
    QVERIFY(WaitForSync());
    OtherDesk objOther(strURL, *m_objServer);
    QVERIFY(objOther.Sync());
    objOther.Find(QStringLiteral("Dee Dunn"))->SetMobile(QStringLiteral("+447700900555"));
    QVERIFY(objOther.Sync());
    ContactNamed(QStringLiteral("Dee Dunn")).SetMobile(QStringLiteral("+447700900777"));

    QVERIFY(Sync().SyncNow(false));
    QVERIFY(WaitForSync());
    QVERIFY(Sync().Report() && Sync().Report()->isVisible());
    QCOMPARE(Sync().Report()->Copies(), QStringList{QStringLiteral("Dee Dunn (my copy)")});
    QCOMPARE(ContactNamed(QStringLiteral("Dee Dunn")).InternationalMobile(), QStringLiteral("+447700900555"));
    QCOMPARE(ContactNamed(QStringLiteral("Dee Dunn (my copy)")).InternationalMobile(), QStringLiteral("+447700900777"));

    // Read and closed, it stays closed through syncs that make no copies;
    // the status bar's link opens it again.
    Sync().Report()->close();
    QVERIFY(Sync().SyncNow(false));
    QVERIFY(WaitForSync());
    QVERIFY(!Sync().Report()->isVisible());
    QVERIFY(!SyncStatus().contains(QStringLiteral("my copy")));
    QVERIFY(m_toolkit->Boxes().isEmpty());
    Sync().ShowReport();
    QVERIFY(Sync().Report()->isVisible());
}

void TestSharedPhoneBook::failedSyncSaysWhyOnTheStatusBarOnly()
{
    // Listening on port 0 lets the system choose a free port. Once the listener is closed nothing
    // answers there, so the connection is refused at once instead of timing out.
    QTcpServer objClosed;
    QVERIFY(objClosed.listen(QHostAddress::LocalHost, 0));
    const quint16 intPort = objClosed.serverPort();
    objClosed.close();
    TurnOn(QStringLiteral("http://127.0.0.1:%1/team/gone/").arg(intPort));
    // By itself, and asked for: neither opens a box (the scripted toolkit
    // fails the test on any box it was not told of).
    for (const bool blnAsked : {false, true}) {
        QVERIFY(Sync().SyncNow(blnAsked));
        QVERIFY(!WaitForSync());
        QVERIFY2(SyncStatus().startsWith(QStringLiteral("Shared phone book not synchronised at ")),
                 qPrintable(SyncStatus()));
        QVERIFY2(SyncStatus().contains(QStringLiteral("refused")), qPrintable(SyncStatus()));
    }
    QVERIFY(m_toolkit->Boxes().isEmpty());
    // The failed syncs must leave the window's contacts as they were.
    QCOMPARE(ContactNames().size(), 4);

    // Off, an automatic sync does nothing and says nothing; asked for, it says why.
    SharedPhoneBook::Save(QString(), QString(), QString(), false);
    QVERIFY(!Sync().SyncNow(true));
    QVERIFY2(SyncStatus().contains(QStringLiteral("is off")), qPrintable(SyncStatus()));
}

// Against a server that never replies, the first sync stays running for as long as the test needs.
// Further requests must be turned down: an asked-for one with a message, and an automatic one as
// well.
void TestSharedPhoneBook::aSyncRunsAloneAndStopsWithTheWindow()
{
    SilentServer objSilent;
    QVERIFY(objSilent.listen(QHostAddress::LocalHost, 0));
    TurnOn(QStringLiteral("http://127.0.0.1:%1/team/book/").arg(objSilent.serverPort()));
    QSDavRequest::Limits objLimits;
    // Two minutes, well above the 30 seconds allowed at the end, so the test can't pass merely
    // because the request timed out.
    objLimits.lngTimeoutMs = 120000;
    Sync().SetLimits(objLimits);
    QVERIFY(Sync().SyncNow());
    QVERIFY(!Sync().SyncNow());
    QVERIFY2(SyncStatus().contains(QStringLiteral("already")), qPrintable(SyncStatus()));
    QVERIFY(!Sync().SyncNow(false));
    // The window object goes with the request unanswered: the sync stops
    // rather than holding the program's end for the time-out.
    QElapsedTimer objTimer;
    objTimer.start();
    // The model testers are released before the window whose models they check. Resetting m_frm
    // then destroys the window here, ahead of cleanup().
    m_contactsTester.reset();
    m_groupsTester.reset();
    m_frm.reset();
    QVERIFY2(objTimer.elapsed() < 30000, qPrintable(QString::number(objTimer.elapsed())));
}

// An upload this large needs a yes, while the four-contact uploads in the other tests raise no
// box. A no is not a failure: the sync still finishes well, with nothing uploaded.
void TestSharedPhoneBook::largeFirstUploadAsksAndAutomaticSyncsDoNotAskAgain()
{
    QByteArray bytBook;
    // Gives 301 distinct contacts, numbered 0 to 300. The index is padded to six digits, so the
    // last is Member 300 with 07700000300.
    for (int lngAt = 0; lngAt < 301; ++lngAt)
        bytBook +=
            QStringLiteral("\"Member %1\",44,\"07700%2\"\r\n").arg(lngAt).arg(lngAt, 6, 10, QLatin1Char('0')).toUtf8();
    const QString strFixture = m_folders->Path(QStringLiteral("members.qpb"));
    QFile objFile(strFixture);
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.write(bytBook);
    objFile.close();
    Load(strFixture);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 301);
    const QString strURL = NewBook();
    TurnOn(strURL);

    m_toolkit->Answer(Toolkit::Answer::No);
    QVERIFY(Sync().SyncNow());
    QVERIFY(WaitForSync());
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QVERIFY2(m_toolkit->Boxes().first().Text.startsWith(QStringLiteral("301 contacts")),
             qPrintable(Describe(m_toolkit->Boxes().first())));
    QCOMPARE(CardsOn(strURL), 0);
    QVERIFY2(SyncStatus().contains(QStringLiteral("not uploaded")), qPrintable(SyncStatus()));

    // Every few minutes it would ask again: those syncs leave the question.
    QVERIFY(Sync().SyncNow(false));
    QVERIFY(WaitForSync());
    // Boxes() keeps every box shown so far, so a count that stays at 1 means this sync asked
    // nothing.
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    QCOMPARE(CardsOn(strURL), 0);

    m_toolkit->Answer(Toolkit::Answer::Yes);
    // The earlier no is not remembered against an asked-for sync: the question comes again as the
    // second box, and the yes sends all 301.
    QVERIFY(Sync().SyncNow(true));
    QVERIFY(WaitForSync());
    QCOMPARE(m_toolkit->Boxes().size(), 2);
    QCOMPARE(CardsOn(strURL), 301);
    QCOMPARE(m_frm->ReadOnlyPhoneBook().AllContacts().Count(), 301);
}

// Supplies main() with the application object the window needs. The moc output is included below
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSharedPhoneBook)
#include "tst_sharedphonebook.moc"
