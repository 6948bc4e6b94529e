// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RadicaleServer.h"
#include "StoreWrites.h"
#include "TestFolders.h"
#include "core/QSError.h"
#include "messaging/QSCardDavSync.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"

#include <QtTest>

#include <memory>

namespace {
// One desk: its phone book and its links to the shared address book.
struct Profile
{
    // Members are built in the order they are declared, so objDir already exists when objMap gets
    // its path inside it. Each desk thus has its own link store. Empty strings give a desk that
    // only works on its phone book, as the Apply test does.
    Profile(const QString &strURL, const QString &strUser, const QString &strPassword)
        : objMap(objDir.filePath(QStringLiteral("history.sqlite")), strURL)
    {
        objClient.SetCollection(strURL);
        objClient.SetCredentials(strUser, strPassword);
    }

    // Makes a new QSCardDavSync for each run, so what one sync knows of the last comes through the
    // book, the client and the map held in this struct. The tests read objReport as the figures of
    // the latest run.
    bool Sync()
    {
        QSCardDavSync objSync(objBook, objClient, objMap);
        // fnAsk is empty unless the test sets it. A test that uploads more than
        // QSCardDavSync::AskAbove new contacts has to set it before calling Sync().
        objSync.SetAskUpload(fnAsk);
        const bool blnOk = objSync.Run(objReport);
        // The error text is copied out because objSync is gone once this method returns.
        strError = objSync.LastError();
        return blnOk;
    }

    // Builds the contact completely before it enters the book, and returns it by reference so that
    // a test can edit it later. An empty strGroup puts it in no group.
    QSContact &Add(const QString &strName, const QString &strMobile, const QString &strGroup = QString())
    {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strName);
        objContact->SetMobile(strMobile);
        // Writes the contact's own reading of the number back into it. SetMobile() below and the
        // ReadCard test make the same two calls in the same order, so all three set a number
        // alike.
        objContact->SetUserMobile(objContact->UserMobile());
        objBook.AllContacts().Add(*objContact);
        // CreateGroup() also serves to look a group up: a later test calls it again with the name
        // of an existing group and expects the members to be there.
        if (!strGroup.isEmpty())
            objBook.Groups().CreateGroup(strGroup)->Add(*objContact);
        return *objContact;
    }

    // Returns the first contact with exactly this name, or null. Most tests dereference the result
    // at once, so they must ask for a name the book holds at that moment, which after a rename is
    // the new one.
    QSContact *Find(const QString &strName) const
    {
        for (const QSContactPtr &objContact : objBook.AllContacts())
            if (objContact->Name() == strName)
                return objContact.data();
        return nullptr;
    }

    // "name=number" of every contact, sorted.
    QStringList Contents() const
    {
        QStringList lstOut;
        for (const QSContactPtr &objContact : objBook.AllContacts())
            lstOut.append(objContact->Name() + QLatin1Char('=') + objContact->InternationalMobile());
        // Sorting frees the comparisons from the order of the book. Whole "name=number" strings
        // are compared, and a space sorts before "=", so "Ann (my copy)=..." comes before
        // "Ann=...". Expected lists have to be written in that order.
        lstOut.sort();
        return lstOut;
    }

    // Has to stay above objMap: the folder is then made before the store in it is opened, and
    // removed only after objMap is destroyed.
    QTemporaryDir objDir;
    QSPhoneBook objBook;
    QSCardDavClient objClient;
    QSCardDavMap objMap;
    QSSyncReport objReport;
    QString strError;
    // Answers whether a large upload may go ahead; it is given the number of contacts. Tests also
    // use it as a hook into the moment just before the uploads.
    std::function<bool(qint64)> fnAsk;
};

// Changes the number of a contact already in the book, with the same pair of calls as
// Profile::Add().
void SetMobile(QSContact &objContact, const QString &strMobile)
{
    objContact.SetMobile(strMobile);
    objContact.SetUserMobile(objContact.UserMobile());
}
} // namespace

// The first tests call the static steps of the sync directly (Snapshot, Apply, ReadCard,
// RewriteCard) and need no cards on a server. The later ones run whole syncs, mostly between two
// desks A and B that share one address book. The server is started once for the class, so each of
// those tests takes a book of its own from Book(), and no test finds the cards of another.
class TestCardDavSync : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. If the server does not start, QFAIL here makes Qt Test skip
    // every test function, and the reason from Why() is what the log shows.
    void initTestCase()
    {
        gCountries.Clear();
        // 44 is the only country code in the list. That is why the numbers in these tests start
        // with +44, and why +999 counts as an unknown country in the ReadCard rows.
        gCountries.Add(QStringLiteral("Utopia"), 44, true);
        if (!m_objServer.Start())
            QFAIL(qPrintable(m_objServer.Why()));
    }
    void cleanupTestCase() { gCountries.Clear(); }

    // A sync run on a snapshot meets a phone book that may have changed
    // meanwhile: each row is what the sync made of one contact and what the
    // user did to it in between.
    void ApplyBringsTheOutcomeIntoABookChangedMeanwhile_data()
    {
        // lstExpected names only what becomes of Ann; the test adds the other two contacts itself.
        // lstCopies holds the names of the copies Apply() must report.
        QTest::addColumn<QString>("strThere"); // "keep", "change", "remove"
        QTest::addColumn<QString>("strHere");  // "keep", "edit", "same", "delete"
        QTest::addColumn<QStringList>("lstExpected");
        QTest::addColumn<QStringList>("lstCopies");
        QTest::newRow("changed there only") << "change"
                                            << "keep" << QStringList{"Ann Shared=+447700900002"} << QStringList{};
        // A real conflict: the shared version takes the contact's place and the user's edit lives
        // on as a second contact, with " (my copy)" added to its name.
        QTest::newRow("changed on both") << "change"
                                         << "edit"
                                         << QStringList{"Ann Mine (my copy)=+447700900003", "Ann Shared=+447700900002"}
                                         << QStringList{"Ann Mine (my copy)"};
        // Both sides changed, but to equal content, so there is nothing to save and no copy may
        // appear.
        QTest::newRow("the same change on both") << "change"
                                                 << "same" << QStringList{"Ann Shared=+447700900002"} << QStringList{};
        // A change wins over a deletion, so the contact comes back with the shared content.
        QTest::newRow("changed there, deleted here")
            << "change"
            << "delete" << QStringList{"Ann Shared=+447700900002"} << QStringList{};
        QTest::newRow("removed there only") << "remove"
                                            << "keep" << QStringList{} << QStringList{};
        // The reverse case: the local edit wins over the removal. It keeps its plain name, since
        // there is no shared version left beside it.
        QTest::newRow("removed there, edited here") << "remove"
                                                    << "edit" << QStringList{"Ann Mine=+447700900003"} << QStringList{};
        QTest::newRow("untouched there, edited here")
            << "keep"
            << "edit" << QStringList{"Ann Mine=+447700900003"} << QStringList{};
        QTest::newRow("untouched there, deleted here") << "keep"
                                                       << "delete" << QStringList{} << QStringList{};
    }
    // Plays the three stages by hand: take a snapshot, work out an outcome from it, change the
    // book, then apply the outcome. Apply() has to tell the user's changes from the sync's by
    // comparing the book with colBefore.
    void ApplyBringsTheOutcomeIntoABookChangedMeanwhile()
    {
        QFETCH(QString, strThere);
        QFETCH(QString, strHere);
        QFETCH(QStringList, lstExpected);
        QFETCH(QStringList, lstCopies);
        // No sync runs here, so the desk needs no address and no login.
        Profile objDesk{QString(), QString(), QString()};
        QSContact &objAnn = objDesk.Add(QStringLiteral("Ann"), QStringLiteral("+447700900001"), QStringLiteral("Team"));
        objDesk.Add(QStringLiteral("Bea"), QStringLiteral("+447700900009"));
        std::vector<QSContactPtr> colContacts;
        const QSSyncBook colBefore = QSCardDavSync::Snapshot(objDesk.objBook, colContacts);
        QCOMPARE(colBefore.size(), std::size_t(2));
        // Only Ann is in Team, so this also proves that row 0 is hers. The changes to colAfter[0]
        // below depend on that.
        QCOMPARE(colBefore[0].objContent.lstGroups, QStringList{QStringLiteral("Team")});

        // Starts as a copy so that rows keep their positions: row 0 is Ann and row 1 is Bea in
        // both books. The new card is appended as row 2, which has no counterpart in colBefore or
        // colContacts.
        QSSyncBook colAfter = colBefore;
        const QSSyncContent objShared{
            QStringLiteral("Ann Shared"), QStringLiteral("+447700900002"), {QStringLiteral("Team")}};
        if (strThere == QLatin1String("change"))
            colAfter[0].objContent = objShared;
        else if (strThere == QLatin1String("remove"))
            colAfter[0].blnRemoved = true;
        // A card new on the server comes in whatever happened here.
        colAfter.push_back({{QStringLiteral("Cid"), QStringLiteral("+447700900010"), {}}, false});

        // These edits must come after Snapshot() and before Apply(), or they would be part of
        // colBefore and not count as made meanwhile. "keep" matches no branch and leaves Ann as
        // she was.
        if (strHere == QLatin1String("edit")) {
            objAnn.SetName(QStringLiteral("Ann Mine"));
            SetMobile(objAnn, QStringLiteral("+447700900003"));
        } else if (strHere == QLatin1String("same")) {
            // Gives Ann exactly the content the server's version has, groups included, so that the
            // two changes compare as equal.
            QSCardDavSync::SetContent(objDesk.objBook, objAnn, objShared);
        } else if (strHere == QLatin1String("delete")) {
            // Apply() then receives a colContacts entry whose contact the user has already
            // destroyed.
            objAnn.Destroy();
        }
        QStringList lstMade;
        QVERIFY(QSCardDavSync::Apply(objDesk.objBook, colContacts, colBefore, colAfter, lstMade));
        // Every row ends with these two as well: Bea, whom nobody touched, and Cid, who came in as
        // a new card. The list is sorted again to match Contents().
        lstExpected << QStringLiteral("Bea=+447700900009") << QStringLiteral("Cid=+447700900010");
        lstExpected.sort();
        QCOMPARE(objDesk.Contents(), lstExpected);
        QCOMPARE(lstMade, lstCopies);
        // The shared version keeps its groups.
        if (QSContact *objShared = objDesk.Find(QStringLiteral("Ann Shared")))
            QCOMPARE(QSCardDavSync::ContentOf(*objShared, &objDesk.objBook.AllContacts()).lstGroups,
                     QStringList{QStringLiteral("Team")});
    }

    // Cards are read without making contacts (a sync may run on another
    // thread), to the same name and number a contact would hold.
    void ReadCardGivesWhatAContactWouldHold_data()
    {
        // An empty strMobile means that the card has to be refused.
        QTest::addColumn<QByteArray>("bytTel");
        QTest::addColumn<QString>("strMobile");
        QTest::newRow("international") << QByteArray("+44 7700 900123") << "+447700900123";
        // The leading 44 is taken as the country code even without a plus.
        QTest::newRow("without plus") << QByteArray("447700900123") << "+447700900123";
        // The bracketed zero and the dashes drop out: 44, then 7700 900 123, gives +447700900123.
        QTest::newRow("punctuated") << QByteArray("+44 (0) 7700-900-123") << "+447700900123";
        // Nothing in the number says which country it belongs to, so it is refused, not completed
        // by a guess.
        QTest::newRow("local, no country") << QByteArray("07700900123") << "";
        QTest::newRow("unknown country") << QByteArray("+999 123456") << "";
        QTest::newRow("no digits") << QByteArray("none") << "";
    }
    // Checks ReadCard() twice: against the table, and against what a real QSContact makes of the
    // same text. The second check keeps the two ways of reading a number from drifting apart.
    void ReadCardGivesWhatAContactWouldHold()
    {
        QFETCH(QByteArray, bytTel);
        QFETCH(QString, strMobile);
        // The name is 60 letters long and has to come back as exactly kNameMaxLength of them, so
        // reading a card keeps to the limit of a contact's name.
        const QByteArray bytCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nFN:" + QByteArray(60, 'x') +
                                   "\r\nTEL;TYPE=CELL:" + bytTel + "\r\nEND:VCARD\r\n";
        QSSyncContent objContent;
        QString strUID;
        const bool blnRead = QSCardDavSync::ReadCard(bytCard, objContent, strUID);
        // What a contact given the same would hold, where it takes it.
        QString strContact;
        // A contact may throw on a number it does not accept. strContact then stays empty, and it
        // is compared only if the card was read, so a refused row passes on ReadCard() returning
        // false alone.
        try {
            const QSContactPtr objContact = QSContact::Create();
            objContact->SetMobile(QString::fromUtf8(bytTel));
            objContact->SetUserMobile(objContact->UserMobile());
            strContact = objContact->InternationalMobile();
        } catch (const QSError &) {
        }
        QCOMPARE(blnRead, !strMobile.isEmpty());
        if (blnRead) {
            QCOMPARE(objContent.strMobile, strMobile);
            QCOMPARE(objContent.strMobile, strContact);
            QCOMPARE(objContent.strName, QString(QSContact::kNameMaxLength, u'x'));
            QCOMPARE(strUID, QStringLiteral("u1"));
        }
    }

    // The expected cards show the rule: a property that changed is taken out of its place and
    // written anew just before END:VCARD, while all other lines keep their bytes and their order.
    void RewriteTouchesOnlyOwnProperties_data()
    {
        QTest::addColumn<QString>("strNewName");
        QTest::addColumn<QString>("strNewMobile");
        QTest::addColumn<QStringList>("lstNewGroups");
        QTest::addColumn<QByteArray>("bytExpected");
        // The card is cut into pieces so that each row can show which ones stay, go or move.
        // Joined in order, they must equal bytCard in the test itself.
        const QByteArray bytHead = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x1\r\n";
        const QByteArray bytName = "FN:Ann\r\nN:Lee;Ann;;;\r\n";
        const QByteArray bytCell = "item1.TEL;TYPE=CELL:+441234567890\r\n";
        // Lines that must survive any rewrite: a TEL that is not the mobile, and a photo folded
        // over two lines, whose break and leading space have to stay as they are. CATEGORIES is
        // here too, but is replaced when the groups change.
        const QByteArray bytOthers = "TEL;TYPE=HOME:+441111111111\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n BBBB\r\n"
                                     "ADR;TYPE=WORK:;;1 High St;Leeds;;LS1;UK\r\nCATEGORIES:Club\r\n";
        const QByteArray bytEnd = "END:VCARD\r\n";
        // The card says +441234567890 and the content 441234567890. With old and new content
        // equal, the line stays as it is, plus and "item1." included.
        QTest::newRow("unchanged") << "Ann"
                                   << "441234567890" << QStringList{QStringLiteral("Club")}
                                   << bytHead + bytName + bytCell + bytOthers + bytEnd;
        // FN and N are replaced together. The full name goes into the second field of N, the given
        // name, because a single name does not tell where the family name begins.
        QTest::newRow("name") << "Ann Lee"
                              << "441234567890" << QStringList{QStringLiteral("Club")}
                              << bytHead + bytCell + bytOthers + "FN:Ann Lee\r\nN:;Ann Lee;;;\r\n" + bytEnd;
        // The new line carries the number just as it was passed, and without the "item1." prefix
        // of the line it replaces. The HOME number stays.
        QTest::newRow("number") << "Ann"
                                << "449999999999" << QStringList{QStringLiteral("Club")}
                                << bytHead + bytName + bytOthers + "TEL;TYPE=CELL:449999999999\r\n" + bytEnd;
        // A bare comma separates two categories, so commas and semicolons inside a group name get
        // a backslash: "A;B" and "C,D" become A\;B,C\,D.
        QTest::newRow("groups, escaped") << "Ann"
                                         << "441234567890" << QStringList{QStringLiteral("A;B"), QStringLiteral("C,D")}
                                         << bytHead + bytName + bytCell +
                                                QByteArray(bytOthers).replace("CATEGORIES:Club\r\n", "") +
                                                "CATEGORIES:A\\;B,C\\,D\r\n" + bytEnd;
    }
    void RewriteTouchesOnlyOwnProperties()
    {
        QFETCH(QString, strNewName);
        QFETCH(QString, strNewMobile);
        QFETCH(QStringList, lstNewGroups);
        QFETCH(QByteArray, bytExpected);
        const QByteArray bytCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x1\r\nFN:Ann\r\nN:Lee;Ann;;;\r\n"
                                   "item1.TEL;TYPE=CELL:+441234567890\r\nTEL;TYPE=HOME:+441111111111\r\n"
                                   "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n BBBB\r\n"
                                   "ADR;TYPE=WORK:;;1 High St;Leeds;;LS1;UK\r\nCATEGORIES:Club\r\nEND:VCARD\r\n";
        // This must describe what bytCard already holds, since the difference between objOld and
        // objNew decides which properties are rewritten.
        const QSSyncContent objOld{QStringLiteral("Ann"), QStringLiteral("441234567890"), {QStringLiteral("Club")}};
        const QSSyncContent objNew{strNewName, strNewMobile, lstNewGroups};
        QCOMPARE(QSCardDavSync::RewriteCard(bytCard, objOld, objNew, QStringLiteral("x1")), bytExpected);
    }

    // Follows one contact through its life: made on A, renamed on B, deleted on A. After each step
    // the desk that made the change syncs first, so that the other finds it on the server.
    void MadeChangedAndDeletedOnOneReachTheOther()
    {
        const QString strURL = Book(QStringLiteral("two"));
        Profile objA(strURL, m_objServer.User(), m_objServer.Password());
        Profile objB(strURL, m_objServer.User(), m_objServer.Password());
        objA.Add(QStringLiteral("Ann"), QStringLiteral("+441234567890"), QStringLiteral("Club"));
        QVERIFY2(objA.Sync(), qPrintable(objA.strError));
        QCOMPARE(objA.objReport.lngSent, 1);
        QVERIFY2(objB.Sync(), qPrintable(objB.strError));
        QCOMPARE(objB.Contents(), QStringList{QStringLiteral("Ann=+441234567890")});
        // CreateGroup() is used here to get the existing Club group; were it made anew, Ann would
        // not be a member.
        QVERIFY(objB.objBook.Groups().CreateGroup(QStringLiteral("Club"))->IsMember(*objB.Find(QStringLiteral("Ann"))));

        // Nothing changed: one request, nothing fetched or sent.
        const qint64 lngBefore = objB.objClient.Requests();
        QVERIFY(objB.Sync());
        // Requests() is a running total, so only the difference belongs to this sync.
        QCOMPARE(objB.objClient.Requests() - lngBefore, 1);
        QCOMPARE(objB.objReport.lngReceived + objB.objReport.lngSent, 0);

        objB.Find(QStringLiteral("Ann"))->SetName(QStringLiteral("Ann Lee"));
        QVERIFY(objB.Sync());
        QVERIFY(objA.Sync());
        QCOMPARE(objA.Contents(), QStringList{QStringLiteral("Ann Lee=+441234567890")});
        // A had not touched Ann since its last sync, so B's rename is no conflict.
        QVERIFY(objA.objReport.lstCopies.isEmpty());

        objA.Find(QStringLiteral("Ann Lee"))->Destroy();
        QVERIFY(objA.Sync());
        // "There" is the server and "here" is the desk that ran the sync: A removes the card
        // there, and below B removes its contact here.
        QCOMPARE(objA.objReport.lngRemovedThere, 1);
        QVERIFY(objB.Sync());
        QCOMPARE(objB.Contents(), QStringList());
        QCOMPARE(objB.objReport.lngRemovedHere, 1);
    }

    // The local store gets only the links a sync changed, and nothing at all
    // from a sync that changed nothing.
    void SyncWritesOnlyTheLinksThatChanged()
    {
        const QString strURL = Book(QStringLiteral("writes"));
        Profile objA(strURL, m_objServer.User(), m_objServer.Password());
        Profile objB(strURL, m_objServer.User(), m_objServer.Password());
        // The index is padded to five digits, so P3 gets +441234500003 and all twenty numbers have
        // the same length.
        for (int lngAt = 0; lngAt < 20; ++lngAt)
            objA.Add(QStringLiteral("P%1").arg(lngAt),
                     QStringLiteral("+4412345%1").arg(lngAt, 5, 10, QLatin1Char('0')));
        QVERIFY2(objA.Sync(), qPrintable(objA.strError));
        // A learns the token that follows its own uploads.
        QVERIFY2(objA.Sync(), qPrintable(objA.strError));
        QVERIFY2(objB.Sync(), qPrintable(objB.strError));
        QCOMPARE(objB.objBook.AllContacts().Count(), 20);
        // The counters are opened only after both desks have settled; before that, the first syncs
        // would be counted with their twenty links each.
        StoreWrites objWritesA(objA.objDir.filePath(QStringLiteral("history.sqlite")));
        StoreWrites objWritesB(objB.objDir.filePath(QStringLiteral("history.sqlite")));

        QVERIFY(objA.Sync());
        QVERIFY(objB.Sync());
        QVERIFY(!objWritesA.Committed());
        QVERIFY(!objWritesB.Committed());

        // One change and one deletion among twenty contacts. Each desk may then write one link and
        // delete one, A for what it sent and B for what it received.
        SetMobile(*objA.Find(QStringLiteral("P3")), QStringLiteral("+441999000003"));
        objA.Find(QStringLiteral("P5"))->Destroy();
        QVERIFY2(objA.Sync(), qPrintable(objA.strError));
        QCOMPARE(objWritesA.Written(), 1);
        QCOMPARE(objWritesA.Deleted(), 1);
        QVERIFY2(objB.Sync(), qPrintable(objB.strError));
        QCOMPARE(objWritesB.Written(), 1);
        QCOMPARE(objWritesB.Deleted(), 1);
        QCOMPARE(objB.Contents(), objA.Contents());
        QVERIFY(objB.Contents().contains(QStringLiteral("P3=+441999000003")));
        QCOMPARE(objB.objBook.AllContacts().Count(), 19);
    }

    // The desk that syncs first sets the shared version. A's number is on the server when B
    // arrives, so B takes it for Ann and keeps its own as "Ann (my copy)".
    void NumberChangedOnBothKeepsServersAndMyCopy()
    {
        const QString strURL = Book(QStringLiteral("conflict"));
        Profile objA(strURL, m_objServer.User(), m_objServer.Password());
        Profile objB(strURL, m_objServer.User(), m_objServer.Password());
        objA.Add(QStringLiteral("Ann"), QStringLiteral("+441234567890"));
        QVERIFY(objA.Sync());
        QVERIFY(objB.Sync());
        SetMobile(*objA.Find(QStringLiteral("Ann")), QStringLiteral("+441234500001"));
        SetMobile(*objB.Find(QStringLiteral("Ann")), QStringLiteral("+441234500002"));
        QVERIFY(objA.Sync());
        QVERIFY2(objB.Sync(), qPrintable(objB.strError));
        QCOMPARE(objB.objReport.lstCopies, QStringList{QStringLiteral("Ann (my copy)")});
        const QStringList lstBoth{QStringLiteral("Ann (my copy)=+441234500002"), QStringLiteral("Ann=+441234500001")};
        QCOMPARE(objB.Contents(), lstBoth);
        // Nothing dropped: the copy reaches the other desk too.
        QVERIFY(objA.Sync());
        QCOMPARE(objA.Contents(), lstBoth);
        // To A the copy is just a new card, not a conflict of its own.
        QVERIFY(objA.objReport.lstCopies.isEmpty());
    }

    // Both directions meet in A's one sync: Ann is gone on A but renamed on the server, Bob is
    // renamed on A but gone from the server. The changed version must win each time.
    void DeletedOnOneSideChangedOnTheOtherIsKept()
    {
        const QString strURL = Book(QStringLiteral("keep"));
        Profile objA(strURL, m_objServer.User(), m_objServer.Password());
        Profile objB(strURL, m_objServer.User(), m_objServer.Password());
        objA.Add(QStringLiteral("Ann"), QStringLiteral("+441234567890"));
        objA.Add(QStringLiteral("Bob"), QStringLiteral("+441234567891"));
        QVERIFY(objA.Sync());
        QVERIFY(objB.Sync());
        // Ann: deleted here, changed there. Bob: changed here, deleted there.
        objA.Find(QStringLiteral("Ann"))->Destroy();
        objA.Find(QStringLiteral("Bob"))->SetName(QStringLiteral("Bob Jones"));
        objB.Find(QStringLiteral("Ann"))->SetName(QStringLiteral("Ann Lee"));
        objB.Find(QStringLiteral("Bob"))->Destroy();
        // B has to sync first, so that its rename and its deletion are on the server when A comes.
        QVERIFY(objB.Sync());
        QVERIFY2(objA.Sync(), qPrintable(objA.strError));
        const QStringList lstKept{QStringLiteral("Ann Lee=+441234567890"), QStringLiteral("Bob Jones=+441234567891")};
        QCOMPARE(objA.Contents(), lstKept);
        // B had deleted Bob itself and now gets him back, because A's change brought him to the
        // server again.
        QVERIFY(objB.Sync());
        QCOMPARE(objB.Contents(), lstKept);
    }

    void AnotherClientsPropertiesSurviveARename()
    {
        const QString strURL = Book(QStringLiteral("foreign"));
        // 300 bytes become 400 characters of base64, long enough that the line may come back
        // folded.
        const QByteArray bytPhoto = QByteArray(300, 'Q').toBase64();
        const QByteArray bytCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:other-client-1\r\nFN:Cy\r\nN:;Cy;;;\r\n"
                                   "TEL;TYPE=CELL:+441234567892\r\nTEL;TYPE=WORK:+441130000000\r\n"
                                   "ADR;TYPE=WORK:;;1 High St;Leeds;;LS1 1AA;UK\r\n"
                                   "PHOTO;ENCODING=b;TYPE=JPEG:" +
                                   bytPhoto + "\r\nEND:VCARD\r\n";
        // Puts the card on the server directly, past QSCardDavClient, as another program would.
        // The 201 below shows that it was newly created.
        const QSDavAnswer objPut =
            QSDavRequest::Run("PUT", QUrl(strURL + QStringLiteral("other-client-1.vcf")),
                              {{"Authorization", Auth()}, {"Content-Type", "text/vcard"}}, bytCard, {});
        QCOMPARE(objPut.lngStatus, 201);

        Profile objA(strURL, m_objServer.User(), m_objServer.Password());
        QVERIFY(objA.Sync());
        QCOMPARE(objA.Contents(), QStringList{QStringLiteral("Cy=+441234567892")});
        objA.Find(QStringLiteral("Cy"))->SetName(QStringLiteral("Cy Twelvetrees"));
        QVERIFY(objA.Sync());
        QCOMPARE(objA.objReport.lngSent, 1);

        // Reads the same address again, so the rename must have gone into the existing card and
        // not into a new one beside it.
        const QSDavAnswer objGet = QSDavRequest::Run("GET", QUrl(strURL + QStringLiteral("other-client-1.vcf")),
                                                     {{"Authorization", Auth()}}, {}, {});
        QCOMPARE(objGet.lngStatus, 200);
        // Joins folded lines again; otherwise a line break inside the photo would hide it from
        // contains().
        const QByteArray bytUnfolded = QByteArray(objGet.bytBody).replace("\r\n ", "");
        QVERIFY(bytUnfolded.contains("FN:Cy Twelvetrees"));
        QVERIFY(bytUnfolded.contains("ADR;TYPE=WORK:;;1 High St;Leeds;;LS1 1AA;UK"));
        QVERIFY(bytUnfolded.contains(bytPhoto));
        QVERIFY(bytUnfolded.contains("TEL;TYPE=WORK:+441130000000"));
        QVERIFY(bytUnfolded.contains("UID:other-client-1"));
    }

    // Neither desk has links yet, so equal numbers are all that can match a contact to a card. B's
    // "Ann Lee" has the number of the server's "Ann" and takes the server's name.
    void FirstSyncMergesByNumber()
    {
        const QString strURL = Book(QStringLiteral("merge"));
        Profile objA(strURL, m_objServer.User(), m_objServer.Password());
        Profile objB(strURL, m_objServer.User(), m_objServer.Password());
        objA.Add(QStringLiteral("Ann"), QStringLiteral("+441234567890"));
        objA.Add(QStringLiteral("Bob"), QStringLiteral("+441234567891"));
        objB.Add(QStringLiteral("Ann Lee"), QStringLiteral("+441234567890"));
        objB.Add(QStringLiteral("Dee"), QStringLiteral("+441234567893"));
        QVERIFY(objA.Sync());
        QVERIFY(objB.Sync());
        QVERIFY(objA.Sync());
        const QStringList lstOne{QStringLiteral("Ann=+441234567890"), QStringLiteral("Bob=+441234567891"),
                                 QStringLiteral("Dee=+441234567893")};
        QCOMPARE(objB.Contents(), lstOne);
        QCOMPARE(objA.Contents(), lstOne);
        QSDavCollectionInfo objInfo;
        QVERIFY(objA.objClient.Probe(objInfo));
        // Two contacts from each desk make four, less the one they share.
        QCOMPARE(objInfo.lngCards, 3);
    }

    void ManyNewContactsAskFirst()
    {
        const QString strURL = Book(QStringLiteral("ask"));
        Profile objA(strURL, m_objServer.User(), m_objServer.Password());
        // The "<=" makes AskAbove + 1 contacts, the smallest number that has to be asked about.
        for (int lngAt = 0; lngAt <= QSCardDavSync::AskAbove; ++lngAt)
            objA.Add(QStringLiteral("P%1").arg(lngAt),
                     QStringLiteral("+4412340%1").arg(lngAt, 5, 10, QLatin1Char('0')));
        qint64 lngAsked = 0;
        objA.fnAsk = [&](qint64 lngCount) {
            lngAsked = lngCount;
            return false;
        };
        // Declining is an answer and not a failure: the sync still succeeds, and only
        // blnUploadDeclined tells that nothing was sent.
        QVERIFY(objA.Sync());
        QCOMPARE(lngAsked, QSCardDavSync::AskAbove + 1);
        QVERIFY(objA.objReport.blnUploadDeclined);
        QCOMPARE(objA.objReport.lngSent, 0);
        QSDavCollectionInfo objInfo;
        QVERIFY(objA.objClient.Probe(objInfo));
        QCOMPARE(objInfo.lngCards, 0);
    }

    void ServerStoppedMidSyncThenNextSyncCompletes()
    {
        const QString strURL = Book(QStringLiteral("stopped"));
        Profile objA(strURL, m_objServer.User(), m_objServer.Password());
        QSDavRequest::Limits objLimits;
        // Keeps the wait for the dead server down to about two seconds of silence.
        objLimits.lngTimeoutMs = 2000;
        objA.objClient.SetLimits(objLimits);
        for (int lngAt = 0; lngAt <= QSCardDavSync::AskAbove; ++lngAt)
            objA.Add(QStringLiteral("P%1").arg(lngAt),
                     QStringLiteral("+4412340%1").arg(lngAt, 5, 10, QLatin1Char('0')));
        // Asked just before the uploads: the server goes away there.
        objA.fnAsk = [&](qint64) {
            // Stopping the server from inside the question makes the failure fall at the same
            // point in each run.
            m_objServer.Kill();
            return true;
        };
        QVERIFY(!objA.Sync());
        QVERIFY(!objA.strError.isEmpty());
        // A failed sync must leave the desk's own contacts alone.
        QCOMPARE(objA.objBook.AllContacts().Count(), QSCardDavSync::AskAbove + 1);
        // The server has to come back at the same address with the same books, since strURL is
        // used again.
        QVERIFY(m_objServer.Start());
        // The short silence limit was only for noticing the kill: a loaded
        // machine may keep a restarted Radicale busier than that on a write.
        objA.objClient.SetLimits(QSDavRequest::Limits{});
        // Replaces the hook that stops the server, which would otherwise fire again in this sync.
        objA.fnAsk = [](qint64) { return true; };
        QVERIFY2(objA.Sync(), qPrintable(objA.strError));
        QCOMPARE(objA.objReport.lngSent, QSCardDavSync::AskAbove + 1);
        Profile objB(strURL, m_objServer.User(), m_objServer.Password());
        QVERIFY(objB.Sync());
        QCOMPARE(objB.Contents(), objA.Contents());
    }

private:
    // Makes an address book on the shared server and returns its address. Each test passes a
    // different name, which keeps their cards apart. A failure ends the whole program, as a helper
    // that returns a value cannot leave the test through QVERIFY.
    QString Book(const QString &strName)
    {
        const QString strURL = m_objServer.CreateAddressBook(strName, strName);
        if (strURL.isEmpty())
            qFatal("no address book %s", qPrintable(strName));
        return strURL;
    }
    // The value of a Basic Authorization header, for the requests that tests send without
    // QSCardDavClient.
    QByteArray Auth() const
    {
        return "Basic " + (m_objServer.User() + QLatin1Char(':') + m_objServer.Password()).toUtf8().toBase64();
    }

    // Declared above m_objServer, so it is built before the server object and destroyed after it.
    TestFolders m_objFolders;
    RadicaleServer m_objServer;
};

// The class with Q_OBJECT lives in this .cpp, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCardDavSync)
#include "tst_carddavsync.moc"
