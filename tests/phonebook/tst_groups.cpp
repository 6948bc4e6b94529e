// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestFolders.h"
#include "core/QSError.h"
#include "core/Utils.h"
#include "numbers/QSCountryList.h"
#include "phonebook/Identities.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSGroupList.h"
#include "phonebook/QSPhoneBook.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <random>

namespace {

// Checks that contacts, their groups, recipient lists and the phone book around them stay
// consistent as members come and go. The helpers build a contact, expect a numbered QSError and
// log a phone book's signals as text; the test class then drives the real classes and compares
// counts, positions, identities and that log. International numbers depend on the global
// gCountries, which is refilled before each test function. A QCOMPARE that fails inside a helper
// or lambda returns from that helper only, so the calling test goes on but is still reported as
// failed.
template <typename Action> void ExpectError(Action fnAction, qint32 lngNumber)
{
    try {
        fnAction();
    } catch (const QSError &objError) {
        // The return below is what separates success from the QFAIL at the end. Only QSError is
        // caught, so an exception of another type leaves this helper and reaches the test runner.
        QCOMPARE(objError.Number(), lngNumber);
        return;
    }
    QFAIL("no error was raised");
}

// Contacts made without a number share the same one, so tests must tell them apart by name,
// pointer or ContactID. The returned pointer may be the only thing keeping the contact alive until
// a group or list takes it.
QSContactPtr MakeContact(const QString &strName, const QString &strMobile = QStringLiteral("07700900123"))
{
    QSContactPtr objContact = QSContact::Create();
    objContact->SetName(strName);
    objContact->SetUserMobile(strMobile);
    return objContact;
}

// Every announcement of a phone book, in order, as text.
class Recorder
{
public:
    explicit Recorder(QSPhoneBook &objBook)
    {
        // Two factories, for signals carrying one number and two. Each returns a slot that
        // remembers the signal's name by pointer, which is enough because the names passed in are
        // string literals. A call with row 1 logs, for example, "contactAboutToBeAdded 1".
        const auto fnOne = [this](const char *strName) {
            return [this, strName](qint32 lngValue) { m_colLog << QStringLiteral("%1 %2").arg(strName).arg(lngValue); };
        };
        const auto fnTwo = [this](const char *strName) {
            return [this, strName](qint32 lngA, qint32 lngB) {
                m_colLog << QStringLiteral("%1 %2 %3").arg(strName).arg(lngA).arg(lngB);
            };
        };
        // The signals share one log, so a test can check the order between different signals,
        // which a separate QSignalSpy for each would not show.
        QObject::connect(&objBook, &QSPhoneBook::contactAboutToBeAdded, &objBook, fnOne("contactAboutToBeAdded"));
        QObject::connect(&objBook, &QSPhoneBook::contactAdded, &objBook, fnTwo("contactAdded"));
        QObject::connect(&objBook, &QSPhoneBook::contactChanged, &objBook, fnTwo("contactChanged"));
        QObject::connect(&objBook, &QSPhoneBook::contactAboutToBeRemoved, &objBook, fnTwo("contactAboutToBeRemoved"));
        QObject::connect(&objBook, &QSPhoneBook::contactRemoved, &objBook, fnTwo("contactRemoved"));
        QObject::connect(&objBook, &QSPhoneBook::groupAboutToBeAdded, &objBook, fnOne("groupAboutToBeAdded"));
        QObject::connect(&objBook, &QSPhoneBook::groupAdded, &objBook, fnTwo("groupAdded"));
        QObject::connect(&objBook, &QSPhoneBook::groupRenamed, &objBook, fnTwo("groupRenamed"));
        QObject::connect(&objBook, &QSPhoneBook::groupAboutToBeRemoved, &objBook, fnTwo("groupAboutToBeRemoved"));
        QObject::connect(&objBook, &QSPhoneBook::groupRemoved, &objBook, fnTwo("groupRemoved"));
        QObject::connect(&objBook, &QSPhoneBook::membershipChanged, &objBook, fnTwo("membershipChanged"));
        QObject::connect(&objBook, &QSPhoneBook::aboutToBeReset, &objBook, [this] { m_colLog << "aboutToBeReset"; });
        QObject::connect(&objBook, &QSPhoneBook::reset, &objBook, [this] { m_colLog << "reset"; });
    }
    // Hands over the log and leaves it empty, so the next call returns only what was announced in
    // between. Tests use this to check one step at a time.
    QStringList Take() { return std::exchange(m_colLog, {}); }

private:
    QStringList m_colLog;
};

// Builds an expected log entry in the same format as the Recorder's two-number slots. The two
// formats must change together, or the comparisons fail on text alone.
QString Line(const char *strName, qint32 lngA, qint32 lngB)
{
    return QStringLiteral("%1 %2 %3").arg(strName).arg(lngA).arg(lngB);
}

} // namespace

// Qt Test runs the private slots as tests, apart from init and cleanupTestCase, which it calls
// around them. A slot whose name ends in _data is not a test either: it supplies the rows for the
// slot of the same name without that ending, which then runs once for each row.
class TestGroups : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, and again for each data row. The country list is global, so
    // it is rebuilt from nothing to keep one test from depending on another. The code 44 is what
    // lets 07700900123 be expected as +447700900123 further down.
    void init()
    {
        gCountries.Clear();
        gCountries.Add(QStringLiteral("Utopia"), 44, true);
    }
    void cleanupTestCase() { gCountries.Clear(); }

    void membershipIsSymmetric()
    {
        const QSGroupPtr objGroup = QSGroup::Create();
        const QSContactPtr objContact = MakeContact(QStringLiteral("Bob"));
        objGroup->Add(*objContact);
        // The second Add of the same contact must change nothing on either side: one member in the
        // group, one group in the contact.
        objGroup->Add(*objContact);
        QCOMPARE(objGroup->Count(), 1);
        QCOMPARE(objContact->GroupMembership().Count(), 1);
        QVERIFY(objGroup->IsMember(*objContact));
        QVERIFY(objContact->GroupMembership().ExistsID(objGroup->GroupID()));
        // Comparing the raw pointers shows that the group returns the very object that was added
        // and not an equal copy.
        QCOMPARE(objGroup->GetContact(objContact->ContactID()).data(), objContact.data());

        const QSContactPtr objStranger = MakeContact(QStringLiteral("Eve"));
        objGroup->Remove(*objStranger); // not a member: nothing
        QCOMPARE(objGroup->Count(), 1);
        // Asking for a contact that is not a member raises error 5, whereas removing one, as
        // above, is silently accepted.
        ExpectError([&] { objGroup->GetContact(objStranger->ContactID()); }, 5);
        ExpectError([&] { objGroup->GetContact(objGroup->GroupID()); }, 5); // a group's identity

        objGroup->Remove(*objContact);
        QCOMPARE(objGroup->Count(), 0);
        QCOMPARE(objContact->GroupMembership().Count(), 0);
        QVERIFY(!objGroup->IsMember(*objContact));
    }

    void orderIsKeptAcrossRemovals()
    {
        const QSGroupPtr objGroup = QSGroup::Create();
        std::vector<QSContactPtr> colContacts;
        for (int i = 0; i < 5; ++i) {
            colContacts.push_back(MakeContact(QString::number(i)));
            objGroup->Add(*colContacts.back());
        }
        // Taking out members 1 and 3 of 0 to 4 leaves 0, 2, 4. Contact 4 therefore moves from
        // position 4 to 2, and a removed contact reports -1.
        objGroup->Remove(*colContacts[1]);
        objGroup->Remove(*colContacts[3]);
        QStringList colNames;
        for (const QSContactPtr &objContact : *objGroup)
            colNames << objContact->Name();
        QCOMPARE(colNames, QStringList({"0", "2", "4"}));
        QCOMPARE(objGroup->IndexOf(*colContacts[4]), 2);
        QCOMPARE(objGroup->IndexOf(*colContacts[1]), -1);
    }

    // Large groups leave gaps where members left and close them up later:
    // every view of the group (order, count, positions, the rows of the
    // signals, searches) must stay as if each removal had closed up at once.
    void membersKeepOrderAndPositionsThroughManyRemovals()
    {
        QSPhoneBook objBook;
        QSGroup &objAll = objBook.AllContacts();
        const QSGroupPtr objWork = objBook.Groups().CreateGroup(QStringLiteral("Work"));
        // These two vectors are the reference model. Each change to a group is repeated on its
        // vector, which closes up at once on erase, so a difference points to the group's handling
        // of gaps.
        std::vector<QSContactPtr> colAll;  // what AllContacts must hold, in order
        std::vector<QSContactPtr> colWork; // the same for Work
        // Finds a contact in a reference vector by address and returns -1 when it is absent, the
        // same convention as IndexOf.
        const auto fnPos = [](const std::vector<QSContactPtr> &colList, const QSContact &objContact) {
            const auto it = std::find_if(colList.cbegin(), colList.cend(),
                                         [&](const QSContactPtr &objItem) { return objItem.data() == &objContact; });
            return it == colList.cend() ? qint32(-1) : qint32(it - colList.cbegin());
        };
        // Every removal from AllContacts announces the row the reference has.
        QStringList colWrongRows;
        // Set just before a contact is destroyed and read by the two slots below. This works
        // because the slots run directly, inside the Destroy call.
        qint32 lngExpectedRow = -1;
        // Before the removal the contact must still be found by its ID and stand at the announced
        // row. Mismatches are collected as text and compared once after the loop, which shows them
        // together.
        connect(&objBook, &QSPhoneBook::contactAboutToBeRemoved, this, [&](qint32 lngID, qint32 lngRow) {
            const QSContactPtr objContact = objAll.GetContact(lngID);
            if (lngRow != lngExpectedRow || objAll.IndexOf(*objContact) != lngRow)
                colWrongRows << QStringLiteral("about %1: %2 for %3").arg(lngID).arg(lngRow).arg(lngExpectedRow);
        });
        // By now the contact must be gone from the group's keys, while the row given is still the
        // one it had before it left.
        connect(&objBook, &QSPhoneBook::contactRemoved, this, [&](qint32 lngID, qint32 lngRow) {
            if (lngRow != lngExpectedRow || objAll.contains(QString::number(lngID)))
                colWrongRows << QStringLiteral("removed %1: %2 for %3").arg(lngID).arg(lngRow).arg(lngExpectedRow);
        });
        // Compares one group with its reference through iteration, Count, IndexOf and
        // MatchingRows. The expected rows of the search come from asking each contact's Match in
        // reference order, so gaps must not shift the row numbers. It scans the whole group
        // repeatedly, which is why the loop below calls it only now and then.
        const auto fnCheck = [&](const QSGroup &objGroup, const std::vector<QSContactPtr> &colExpected) {
            std::vector<QSContactPtr> colSeen(objGroup.begin(), objGroup.end());
            QCOMPARE(colSeen, colExpected);
            QCOMPARE(objGroup.Count(), qint32(colExpected.size()));
            for (std::size_t i = 0; i < colExpected.size(); ++i)
                QCOMPARE(objGroup.IndexOf(*colExpected[i]), qsizetype(i));
            std::vector<qint32> colMatches;
            for (std::size_t i = 0; i < colExpected.size(); ++i)
                if (colExpected[i]->Match(QStringLiteral("7"), false))
                    colMatches.push_back(qint32(i));
            QCOMPARE(objGroup.MatchingRows(QStringLiteral("7"), false), colMatches);
        };

        // The seed is fixed and the C++ standard defines the sequence of mt19937, so each run
        // performs the same steps and a failure can be repeated.
        std::mt19937 objRandom(9);
        int lngNext = 0;
        // Creates a contact with a running number in its name and adds it to AllContacts and to
        // the reference together, so the two cannot drift apart.
        const auto fnNew = [&] {
            const QSContactPtr objContact = MakeContact(QStringLiteral("C%1").arg(lngNext++));
            objAll.Add(*objContact);
            colAll.push_back(objContact);
            return objContact;
        };
        for (int i = 0; i < 300; ++i) {
            const QSContactPtr objContact = fnNew();
            // Of the 300 contacts, the 100 with i divisible by 3 stay outside Work and the other
            // 200 join it. Positions in the two groups therefore differ from the start.
            if (i % 3 != 0) {
                objWork->Add(*objContact);
                colWork.push_back(objContact);
            }
        }
        // First mostly removals (past several close-ups), then mostly additions.
        for (int lngStep = 0; lngStep < 3000; ++lngStep) {
            // The roll is 0 to 99. In the first half 0 to 29 adds to Work, 30 to 64 removes from
            // Work and 65 to 99 destroys a contact. In the second half 0 to 69 adds, and the rest
            // destroys, since a roll of 70 or more is never below 65.
            const int lngAddShare = lngStep < 1500 ? 30 : 70;
            const int lngDice = int(objRandom() % 100);
            // An empty colAll must lead here, because the last branch takes a remainder by its
            // size. Work's members are also in AllContacts, so colWork is empty then as well.
            if (lngDice < lngAddShare || colAll.empty()) {
                // An odd roll creates a contact and an even one picks an existing contact, which
                // puts older contacts at the end of Work. The order of Work thus stops following
                // the order of AllContacts.
                const QSContactPtr objContact =
                    lngDice % 2 || colAll.empty() ? fnNew() : colAll[objRandom() % colAll.size()];
                // A contact picked from colAll may already be in Work. Without this test the
                // reference would list it twice while the group keeps it once.
                if (!objWork->IsMember(*objContact)) {
                    objWork->Add(*objContact);
                    colWork.push_back(objContact);
                }
            } else if (lngDice < 65 && !colWork.empty()) {
                // The pointer is copied out of the vector on purpose: the erase below removes the
                // vector's own entry, and the contact is still needed for the checks after it.
                const QSContactPtr objContact = colWork[objRandom() % colWork.size()];
                objWork->Remove(*objContact);
                colWork.erase(colWork.begin() + fnPos(colWork, *objContact));
                QVERIFY(!objWork->IsMember(*objContact));
                QCOMPARE(objWork->IndexOf(*objContact), qsizetype(-1));
            } else {
                // This copy keeps the object alive through Destroy, so its address can still be
                // looked up in colWork and its membership count read at the end.
                const QSContactPtr objContact = colAll[objRandom() % colAll.size()];
                // The row must be taken before Destroy, which emits the signals that compare
                // against it, and it then serves as the index to erase from the reference.
                lngExpectedRow = fnPos(colAll, *objContact);
                objContact->Destroy();
                colAll.erase(colAll.begin() + lngExpectedRow);
                // The contact may or may not have been in Work. Destroy has already taken it out
                // of the group, so only the reference is left to correct.
                if (const qint32 lngAt = fnPos(colWork, *objContact); lngAt >= 0)
                    colWork.erase(colWork.begin() + lngAt);
                QCOMPARE(objContact->GroupMembership().Count(), 0);
            }
            // The full comparison runs at steps 0, 100, 200 and so on, with a last one after the
            // loop.
            if (lngStep % 100 == 0) {
                fnCheck(objAll, colAll);
                fnCheck(*objWork, colWork);
            }
        }
        QCOMPARE(colWrongRows, QStringList());
        fnCheck(objAll, colAll);
        fnCheck(*objWork, colWork);
        QCOMPARE(objWork->Contacts(), colWork);

        // A copy and a recipients list take the members in order, gaps or not.
        const QSGroupPtr objClone = objWork->Clone();
        fnCheck(*objClone, colWork);
        const QSContactList objList = objWork->ContactList();
        QCOMPARE(objList.Count(), qint32(colWork.size()));
        // Item counts from 1 while the reference vector counts from 0, hence the i + 1.
        for (qint32 i = 0; i < objList.Count(); ++i)
            QCOMPARE(objList.Item(i + 1).data(), colWork[std::size_t(i)].data());

        // Emptying a group with gaps tells of each member once.
        objWork->Remove(*colWork[colWork.size() / 2]);
        // The size is read before the erase takes effect, so this is the same middle member that
        // was removed from the group in the line above.
        colWork.erase(colWork.begin() + qsizetype(colWork.size() / 2));
        // Created after the single removal, so the spy counts only what RemoveAllContacts
        // announces. An ordinary group reports each member, in member order, unlike AllContacts,
        // which bulkChangesAnnounceOneReset expects to announce one reset.
        QSignalSpy objChanged(&objBook, &QSPhoneBook::membershipChanged);
        objWork->RemoveAllContacts();
        QCOMPARE(objChanged.count(), qsizetype(colWork.size()));
        for (std::size_t i = 0; i < colWork.size(); ++i) {
            QCOMPARE(objChanged.at(qsizetype(i)).at(0).value<qint32>(), colWork[i]->ContactID());
            QVERIFY(!objWork->IsMember(*colWork[i]));
            // The link must be gone from the contact's side too, not only from the group's.
            QVERIFY(!colWork[i]->GroupMembership().Contains(objWork.data()));
        }
        QCOMPARE(objWork->Count(), 0);
        fnCheck(*objWork, {});
        // Emptying Work must not take anyone out of AllContacts.
        fnCheck(objAll, colAll);
    }

    // Destroys 500 of 1000 contacts, then writes the phone book and reads it back into a second
    // one, so the check covers both the contacts in memory and what reaches the file.
    void destroyingHalfThePhoneBookKeepsTheRest()
    {
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        QStringList colExpected;
        {
            QSPhoneBook objBook;
            const QSGroupPtr objWork = objBook.Groups().CreateGroup(QStringLiteral("Work"));
            const QSGroupPtr objClub = objBook.Groups().CreateGroup(QStringLiteral("Club"));
            std::vector<QSContactPtr> colContacts;
            for (int i = 0; i < 1000; ++i) {
                colContacts.push_back(MakeContact(QStringLiteral("C%1").arg(i)));
                objBook.AllContacts().Add(*colContacts.back());
                if (i % 2 == 0)
                    objClub->Add(*colContacts.back());
                if (i % 3 == 0)
                    objWork->Add(*colContacts.back());
            }
            // Every other contact, from the last to the first, as a selection may be walked.
            for (int i = 998; i >= 0; i -= 2)
                colContacts[std::size_t(i)]->Destroy();
            // Only odd numbers survive. Each is written as name, colon and groups without
            // Everyone, so contact 3 gives "C3:Work" and contact 1 gives "C1:".
            for (int i = 1; i < 1000; i += 2)
                colExpected << QStringLiteral("C%1:%2").arg(i).arg(i % 3 == 0 ? QStringLiteral("Work") : QString());
            QCOMPARE(objBook.AllContacts().Count(), 500);
            QCOMPARE(objClub->Count(), 0);
            // Of 0 to 999, 334 numbers are divisible by 3. The 167 of them that are even were
            // destroyed, which leaves 167. Club held only even numbers and ends empty.
            QCOMPARE(objWork->Count(), 167);
            objBook.OpenPhoneBook(strPath); // a missing file is written from the contents
        }
        QSPhoneBook objRead;
        objRead.OpenPhoneBook(strPath);
        QStringList colRead;
        // Reading in member order also checks that the file keeps the order of the contacts. The
        // group to leave out must be AllContacts of the phone book just read, since that is the
        // one these contacts belong to.
        for (const QSContactPtr &objContact : objRead.AllContacts())
            colRead << objContact->Name() + QLatin1Char(':') +
                           objContact->GroupMembership().AsString(QStringLiteral(";"), &objRead.AllContacts());
        QCOMPARE(colRead, colExpected);
    }

    void manyGroupsPerContact()
    {
        // Past the size where a membership list starts hashing its keys.
        const QSContactPtr objContact = MakeContact(QStringLiteral("Bob"));
        std::vector<QSGroupPtr> colGroups;
        for (int i = 0; i < 30; ++i) {
            colGroups.push_back(QSGroup::Create());
            colGroups.back()->SetName(QStringLiteral("G%1").arg(i));
            colGroups.back()->Add(*objContact);
        }
        for (int i = 0; i < 30; i += 2)
            colGroups[i]->Remove(*objContact);
        // The even groups let go of the contact, leaving the 15 odd ones. The first group must now
        // be G1, so the order of joining survives the removals.
        QCOMPARE(objContact->GroupMembership().Count(), 15);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(colGroups[i]->IsMember(*objContact), i % 2 == 1);
            QCOMPARE(objContact->GroupMembership().ExistsID(colGroups[i]->GroupID()), i % 2 == 1);
        }
        QCOMPARE(objContact->GroupMembership().GetFirstGroup().data(), colGroups[1].data());
        // The vector holds the only pointers to these groups, so shrinking it ends them.
        // Membership does not keep a group alive: each one leaves the contact's list as it ends,
        // and only G1, G3, G5, G7 and G9 remain.
        colGroups.resize(10); // the groups 10 to 29 end
        QCOMPARE(objContact->GroupMembership().Count(), 5);
        QCOMPARE(objContact->GroupMembership().AsString(QStringLiteral(";")), QStringLiteral("G1;G3;G5;G7;G9"));
    }

    // In the loop the expected rows come from Match itself, so it proves only that the group's
    // search and the single contact's agree. The two fixed results after it pin down what a match
    // is.
    void matchingRowsAgreeWithMatch()
    {
        const QSGroupPtr objGroup = QSGroup::Create();
        std::vector<QSContactPtr> colContacts;
        for (int i = 0; i < 50; ++i) {
            // Numbers divisible by 3 become Bob, the others Ann. The mobile is padded to five
            // digits, so contact 3 gets "07700 900003", with a space that the search text below
            // does not have.
            colContacts.push_back(MakeContact(i % 3 ? QStringLiteral("Ann %1").arg(i) : QStringLiteral("Bob %1").arg(i),
                                              QStringLiteral("07700 9%1").arg(i, 5, 10, QLatin1Char('0'))));
            objGroup->Add(*colContacts.back());
        }
        for (const QString &strSearch : {QStringLiteral("bob"), QStringLiteral("077009000"), QStringLiteral("")}) {
            std::vector<qint32> colExpected;
            for (qint32 i = 0; i < objGroup->Count(); ++i) {
                if (colContacts[i]->Match(strSearch, false))
                    colExpected.push_back(i);
            }
            QCOMPARE(objGroup->MatchingRows(strSearch, false), colExpected);
        }
        // With true the whole name has to match, so "Bob 30" is not among the rows. With false,
        // part of a name in any case is enough, which gives the 17 multiples of 3 from 0 to 48.
        QCOMPARE(objGroup->MatchingRows(QStringLiteral("Bob 3"), true), std::vector<qint32>{3});
        QCOMPARE(objGroup->MatchingRows(QStringLiteral("bob"), false).size(), std::size_t(17));
    }

    void destroyGroupEmptiesIt()
    {
        QSGroupList colGroups;
        const QSGroupPtr objGroup = colGroups.CreateGroup(QStringLiteral("Friends"));
        std::vector<QSContactPtr> colContacts;
        for (int i = 0; i < 3; ++i) {
            colContacts.push_back(MakeContact(QString::number(i)));
            objGroup->Add(*colContacts.back());
        }
        // The local pointer keeps the group alive after the list has dropped it, so the test can
        // see that it was emptied from both sides.
        colGroups.DestroyGroup(*objGroup);
        QCOMPARE(colGroups.Count(), 0);
        QCOMPARE(objGroup->Count(), 0);
        for (const QSContactPtr &objContact : colContacts)
            QCOMPARE(objContact->GroupMembership().Count(), 0);
    }

    void createGroupAndLookup()
    {
        QSGroupList colGroups;
        const QSGroupPtr objFriends = colGroups.CreateGroup(QStringLiteral("Friends"));
        // CreateGroup returns the existing group when the name is exactly equal, including case.
        // "friends" therefore makes a second group.
        QCOMPARE(colGroups.CreateGroup(QStringLiteral("Friends")).data(), objFriends.data());
        QVERIFY(colGroups.CreateGroup(QStringLiteral("friends")).data() != objFriends.data());
        QCOMPARE(colGroups.Count(), 2);

        // A name the setter changes is not found again under the text given.
        const QSGroupPtr objSemi = colGroups.CreateGroup(QStringLiteral("A;B"));
        QCOMPARE(objSemi->Name(), QStringLiteral("AB"));
        // The search compares the text as given, "A;B", with the stored "AB". They differ, so each
        // such call makes another group named "AB".
        QVERIFY(colGroups.CreateGroup(QStringLiteral("A;B")).data() != objSemi.data());
        const QString strLong(60, u'n');
        const QSGroupPtr objLong = colGroups.CreateGroup(strLong);
        QCOMPARE(objLong->Name(), QString(50, u'n'));
        QVERIFY(colGroups.CreateGroup(strLong).data() != objLong.data());

        // Two groups of one name: the earlier is found.
        QSGroupPtr objTwin = QSGroup::Create();
        objTwin->SetName(QStringLiteral("Friends"));
        colGroups.Add(*objTwin);
        QCOMPARE(colGroups.Lookup(QStringLiteral("Friends")).data(), objFriends.data());
        QVERIFY(colGroups.Exists(QStringLiteral("friends")));
        QVERIFY(!colGroups.Exists(QStringLiteral("Nobody")));
        // Lookup by name answers a missing group with a null pointer, whereas GetGroup by ID
        // raises error 5. Callers of Lookup have to test the result.
        QVERIFY(!colGroups.Lookup(QStringLiteral("Nobody")));

        QCOMPARE(colGroups.GetGroup(objTwin->GroupID()).data(), objTwin.data());
        ExpectError([&] { colGroups.GetGroup(-1); }, 5);
        QVERIFY(!colGroups.ExistsID(-1));
        QCOMPARE(colGroups.GetFirstGroup().data(), objFriends.data());
        QVERIFY(!QSGroupList().GetFirstGroup());
    }

    // Each row pairs the name given with the name expected after SetName. The values must follow
    // the order of the two columns.
    void groupNameIsCleaned_data()
    {
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QString>("strStored");
        QTest::newRow("semicolon") << "A;B"
                                   << "AB";
        QTest::newRow("sixty") << QString(60, u'n') << QString(50, u'n');
        // Removed first, then cut: the semicolons do not count.
        QTest::newRow("semicolons, then cut")
            << QString(45, u'n') + QString(10, u';') + QString(10, u'm') << QString(45, u'n') + QString(5, u'm');
        // The emoji takes two UTF-16 units, so the name is 51 units long and a cut at 50 would
        // split the pair. The whole character goes instead, leaving 49.
        QTest::newRow("pair at the cut") << QString(49, u'n') + QStringLiteral("\U0001F600") << QString(49, u'n');
    }
    void groupNameIsCleaned()
    {
        QFETCH(QString, strName);
        QFETCH(QString, strStored);
        const QSGroupPtr objGroup = QSGroup::Create();
        objGroup->SetName(strName);
        QCOMPARE(objGroup->Name(), strStored);
    }

    void groupNameHoldsNoLineBreak_data()
    {
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QString>("strStored");
        QTest::newRow("CR") << "Wo\rrk"
                            << "Wo rk";
        QTest::newRow("LF") << "Fam\nily"
                            << "Fam ily";
        QTest::newRow("CR LF is one space") << "A\r\nB"
                                            << "A B";
        // The semicolon goes first, so the CR and LF it parted are one pair.
        QTest::newRow("semicolon inside a pair") << "A\r;\nB"
                                                 << "A B";
        // Joining comes before cutting: 48 letters, CR, LF and "mm" are 52 units, then 51 once the
        // pair is one space, and the cut to 50 drops one m. Cutting first would have left no m at
        // all.
        QTest::newRow("cut after joining")
            << QString(48, u'n') + QStringLiteral("\r\nmm") << QString(48, u'n') + QStringLiteral(" m");
    }
    void groupNameHoldsNoLineBreak()
    {
        QFETCH(QString, strName);
        QFETCH(QString, strStored);
        const QSGroupPtr objGroup = QSGroup::Create();
        objGroup->SetName(strName);
        QCOMPARE(objGroup->Name(), strStored);
        // StoredName must predict what SetName keeps, without needing a group, and a clone must
        // carry the cleaned name on unchanged.
        QCOMPARE(QSGroup::StoredName(strName), strStored);
        QCOMPARE(objGroup->Clone()->Name(), strStored);
    }

    // The first name in each row belongs to the group that the test leaves out of the result.
    void asString_data()
    {
        QTest::addColumn<QStringList>("colNames");
        QTest::addColumn<QString>("strSep");
        QTest::addColumn<QString>("strResult");
        QTest::newRow("file") << QStringList{"Everyone", "Friends", "Work"} << ";"
                              << "Friends;Work";
        QTest::newRow("column") << QStringList{"Everyone", "Friends", "Work"} << ", "
                                << "Friends, Work";
        // The separator is taken out of a name as a whole, here both comma and space, so "Smith,
        // J" becomes "SmithJ". Otherwise the joined text would seem to hold one group more.
        QTest::newRow("separator removed") << QStringList{"Everyone", "Smith, J", "Work"} << ", "
                                           << "SmithJ, Work";
        QTest::newRow("only the excluded") << QStringList{"Everyone"} << ";"
                                           << "";
        QTest::newRow("empty name") << QStringList{"Everyone", "", "Work"} << ";"
                                    << ";Work";
    }
    void asString()
    {
        QFETCH(QStringList, colNames);
        QFETCH(QString, strSep);
        QFETCH(QString, strResult);
        QSGroupList colGroups;
        QSGroupPtr objExcluded;
        for (const QString &strName : colNames) {
            // This pointer ends with each pass of the loop, so from then on colGroups has to keep
            // the group alive. The first group is also remembered, as the one for AsString to
            // skip.
            QSGroupPtr objGroup = QSGroup::Create();
            objGroup->SetName(strName);
            colGroups.Add(*objGroup);
            if (!objExcluded)
                objExcluded = objGroup;
        }
        QCOMPARE(colGroups.AsString(strSep, objExcluded.data()), strResult);
    }

    void cloneAndContactList()
    {
        const QSGroupPtr objGroup = QSGroup::Create();
        objGroup->SetName(QStringLiteral("Friends"));
        // A recipients list made from an empty group is still valid and takes over the group's
        // name.
        const QSContactList objEmpty = objGroup->ContactList();
        QCOMPARE(objEmpty.Count(), 0);
        QCOMPARE(objEmpty.Name(), QStringLiteral("Friends"));

        const QSContactPtr objBob = MakeContact(QStringLiteral("Bob"), QStringLiteral("07700900123"));
        const QSContactPtr objJo = MakeContact(QStringLiteral("Jo"), QStringLiteral("07700900456"));
        objGroup->Add(*objBob);
        objGroup->Add(*objJo);
        const QSGroupPtr objClone = objGroup->Clone();
        // A clone is a group of its own with a new ID but the same contact objects, which is why
        // Bob then counts two memberships.
        QVERIFY(objClone->GroupID() != objGroup->GroupID());
        QCOMPARE(objClone->Name(), QStringLiteral("Friends"));
        QCOMPARE(objClone->Count(), 2);
        QCOMPARE(objBob->GroupMembership().Count(), 2);
        // The search works on the international form. The same number as typed, with its leading
        // 0, finds nobody.
        QCOMPARE(objGroup->FindContactByMobile(QStringLiteral("+447700900456")).data(), objJo.data());
        QVERIFY(!objGroup->FindContactByMobile(QStringLiteral("07700900456")));

        const QSContactList objList = objGroup->ContactList();
        QCOMPARE(objList.Item(1).data(), objBob.data());
        QCOMPARE(objList.Item(2).data(), objJo.data());
    }

    // A recipients list behaves like a group in order and in ignoring duplicates, but the contact
    // does not know about it: its group membership stays at 0.
    void contactList()
    {
        QSContactList objList;
        objList.SetName(QStringLiteral("To"));
        std::vector<QSContactPtr> colContacts;
        for (int i = 0; i < 40; ++i) {
            colContacts.push_back(MakeContact(QString::number(i)));
            objList.Add(*colContacts.back());
            objList.Add(*colContacts.back());
        }
        QCOMPARE(objList.Count(), 40);
        QCOMPARE(colContacts[0]->GroupMembership().Count(), 0);
        // Contact 0 is removed twice and the second call does nothing, so with contact 20 the
        // count falls from 40 to 38. Item 1 is then contact 1 and item 38 is contact 39.
        objList.Remove(*colContacts[0]);
        objList.Remove(*colContacts[0]);
        objList.Remove(*colContacts[20]);
        QCOMPARE(objList.Count(), 38);
        QVERIFY(!objList.Contains(*colContacts[20]));
        QVERIFY(objList.Contains(*colContacts[21]));
        QCOMPARE(objList.Item(1).data(), colContacts[1].data());
        QCOMPARE(objList.Item(38).data(), colContacts[39].data());
        QCOMPARE(objList.GetContact(colContacts[21]->ContactID()).data(), colContacts[21].data());
        ExpectError([&] { objList.GetContact(colContacts[20]->ContactID()); }, 5);
        // Valid positions run from 1 to Count. Both 0 and 39 raise error 9, while an unknown
        // contact ID, as above, raises 5.
        ExpectError([&] { objList.Item(0); }, 9);
        ExpectError([&] { objList.Item(39); }, 9);

        // The copy has its own contents: clearing the original must not empty it. ClearAll removes
        // the contacts but leaves the name.
        QSContactList objCopy = objList;
        objList.ClearAll();
        QCOMPARE(objList.Count(), 0);
        QCOMPARE(objList.Name(), QStringLiteral("To"));
        QCOMPARE(objCopy.Count(), 38);
        QVERIFY(objCopy.Contains(*colContacts[39]));
    }

    // Keys are the plain decimal text of an ID. A leading zero, a plus sign, a trailing space or a
    // letter must not match, even where a lenient number parser would read the same value.
    void keyedByDecimalText()
    {
        const QSContactPtr objBob = MakeContact(QStringLiteral("Bob"));
        const QSContactPtr objOut = MakeContact(QStringLiteral("Out"));
        const QSGroupPtr objGroup = QSGroup::Create();
        objGroup->Add(*objBob);
        QSContactList objList;
        objList.Add(*objBob);
        QSGroupList colGroups;
        colGroups.Add(*objGroup);
        const QString strBob = QString::number(objBob->ContactID());
        QVERIFY(Utils::KeyExists(*objGroup, strBob));
        QVERIFY(Utils::KeyExists(objList, strBob));
        QVERIFY(Utils::KeyExists(colGroups, QString::number(objGroup->GroupID())));
        for (const QString &strKey : {QString::number(objOut->ContactID()), QLatin1Char('0') + strBob,
                                      QLatin1Char('+') + strBob, strBob + QLatin1Char(' '),
                                      QStringLiteral("c") + strBob, QString(), QString::number(objGroup->GroupID())}) {
            QVERIFY2(!Utils::KeyExists(*objGroup, strKey), qPrintable(strKey));
            QVERIFY2(!Utils::KeyExists(objList, strKey), qPrintable(strKey));
        }
        // A contact's ID is not a key of a group list, just as the group's ID in the loop above is
        // not a key of its members.
        QVERIFY(!Utils::KeyExists(colGroups, strBob));
    }

    void recipientsOutliveThePhoneBook()
    {
        QSContactList objRecipients;
        QSContactPtr objHeld;
        {
            QSPhoneBook objBook;
            const QSGroupPtr objFriends = objBook.Groups().CreateGroup(QStringLiteral("Friends"));
            for (int i = 0; i < 3; ++i) {
                const QSContactPtr objContact = MakeContact(QString::number(i));
                objBook.AllContacts().Add(*objContact);
                objFriends->Add(*objContact);
            }
            // The list holds its own references to the contacts, so the three stay usable after
            // the phone book is first cleared and then ended.
            objRecipients = objFriends->ContactList();
            objHeld = objBook.AllContacts().Contacts().front();
            objBook.ClearAll();
            QCOMPARE(objBook.AllContacts().Count(), 0);
        }
        QCOMPARE(objRecipients.Count(), 3);
        QCOMPARE(objRecipients.Item(3)->Name(), QStringLiteral("2"));
        QCOMPARE(objRecipients.Item(1)->InternationalMobile(), QStringLiteral("+447700900123"));
        // Its groups ended with the phone book and took themselves out.
        QCOMPARE(objHeld->GroupMembership().Count(), 0);
    }

    // The caller's pointer keeps Friends alive after the phone book has ended. The group must then
    // have no link back to it, or the changes below would call into a destroyed object.
    void aGroupKeptByACallerOutlivesThePhoneBook()
    {
        QSGroupPtr objFriends;
        {
            QSPhoneBook objBook;
            objFriends = objBook.Groups().CreateGroup(QStringLiteral("Friends"));
            const QSContactPtr objContact = MakeContact(QStringLiteral("Bob"));
            objBook.AllContacts().Add(*objContact);
            objFriends->Add(*objContact);
        }
        // The phone book is gone: changing the group must not tell it.
        objFriends->SetName(QStringLiteral("Old friends"));
        // The temporary pointer to Jo is gone after this line, and Bob's went with the inner
        // block. Both live on only because the group holds its members.
        objFriends->Add(*MakeContact(QStringLiteral("Jo")));
        QCOMPARE(objFriends->Count(), 2);
        // Bob was in Everyone and in Friends. Everyone ended with the phone book, so one
        // membership is left.
        QCOMPARE(objFriends->Contacts().front()->GroupMembership().Count(), 1);
    }

    // Ending a phone book ends every contact nobody else holds, once, and
    // leaves those held elsewhere in the groups still held elsewhere only:
    // with every member in Everyone (the one walk of Everyone) and with a
    // group member outside it (each group on its own).
    void endingThePhoneBookLetsGoOfEachMemberOnce_data()
    {
        QTest::addColumn<bool>("blnMemberOutsideEveryone");
        QTest::addColumn<bool>("blnClear");
        QTest::newRow("all in Everyone, ended") << false << false;
        QTest::newRow("all in Everyone, cleared") << false << true;
        QTest::newRow("a member outside Everyone, ended") << true << false;
        QTest::newRow("a member outside Everyone, cleared") << true << true;
    }

    void endingThePhoneBookLetsGoOfEachMemberOnce()
    {
        QFETCH(bool, blnMemberOutsideEveryone);
        QFETCH(bool, blnClear);
        QSContactPtr objHeld;
        QSGroupPtr objKept;
        // IDs of the contacts that must no longer exist afterwards. Storing IDs instead of
        // pointers matters, since a pointer would keep the contact alive and defeat the test.
        std::vector<qint32> colGone;
        {
            QSPhoneBook objBook;
            const QSGroupPtr objFriends = objBook.Groups().CreateGroup(QStringLiteral("Friends"));
            const QSGroupPtr objWork = objBook.Groups().CreateGroup(QStringLiteral("Work"));
            for (int i = 0; i < 40; ++i) {
                const QSContactPtr objContact = MakeContact(QString::number(i));
                if (!(blnMemberOutsideEveryone && i == 12))
                    objBook.AllContacts().Add(*objContact);
                if (i % 2 == 0)
                    objFriends->Add(*objContact);
                if (i % 3 == 0)
                    objWork->Add(*objContact);
                colGone.push_back(objContact->ContactID());
            }
            // Contact 6 is in both groups, and in a group a caller keeps; 12,
            // when outside Everyone, is in both groups only.
            objKept = QSGroup::Create();
            // Index 6 is contact 6 in both variants, because the one that may be missing from
            // Everyone is 12 and comes later. The same index can therefore be erased from colGone.
            objHeld = objBook.AllContacts().Contacts()[6];
            objKept->Add(*objHeld);
            colGone.erase(colGone.begin() + 6);
            if (blnClear) {
                objBook.ClearAll();
                QCOMPARE(objBook.AllContacts().Count(), 0);
            }
        }
        // Checked only after the block, when the local pointers to the phone book's groups are
        // gone too. In the cleared case those pointers still exist while ClearAll runs.
        for (const qint32 lngID : colGone)
            QVERIFY2(!Identities::FindContact(lngID), qPrintable(QString::number(lngID)));
        QCOMPARE(Identities::FindContact(objHeld->ContactID()), objHeld.data());
        QCOMPARE(objHeld->GroupMembership().Count(), 1);
        QCOMPARE(objHeld->GroupMembership().Items().front(), objKept.data());
        // Two references remain: objHeld and the one in objKept. A higher number would mean that
        // an ended group kept its reference, a lower one that a reference was released twice.
        QCOMPARE(objHeld->ref.loadRelaxed(), 2);
        objKept.reset();
        QCOMPARE(objHeld->GroupMembership().Count(), 0);
    }

    void newPhoneBook()
    {
        QSPhoneBook objBook;
        QCOMPARE(objBook.Groups().Count(), 1);
        // AllContacts is itself an entry in Groups and stands first, so an empty phone book
        // already counts one group and the next one created gets row 1.
        QCOMPARE(objBook.Groups().GetFirstGroup().data(), &objBook.AllContacts());
        QCOMPARE(objBook.AllContacts().Name(), QStringLiteral("Everyone"));
        QCOMPARE(objBook.AllContacts().Count(), 0);
        QCOMPARE(objBook.GroupsExcludingAllContacts().Count(), 0);
        QCOMPARE(objBook.FileName(), QString());

        const QSGroupPtr objWork = objBook.Groups().CreateGroup(QStringLiteral("Work"));
        const QSGroupList colOthers = objBook.GroupsExcludingAllContacts();
        QCOMPARE(colOthers.Count(), 1);
        QCOMPARE(colOthers.GetFirstGroup().data(), objWork.data());
        objBook.ClosePhoneBook(); // no file: nothing
        QCOMPARE(objBook.Groups().Count(), 2);
    }

    void contactSignalsCarryRowsBeforeAndAfter()
    {
        QSPhoneBook objBook;
        Recorder objRecorder(objBook);
        const QSContactPtr objBob = MakeContact(QStringLiteral("Bob"));
        const QSContactPtr objJo = MakeContact(QStringLiteral("Jo"));
        QSGroup &objAll = objBook.AllContacts();

        // While "about to be removed" runs the contact is still at its row.
        qint32 lngRowSeen = -2;
        connect(&objBook, &QSPhoneBook::contactAboutToBeRemoved, this,
                [&](qint32 lngID, qint32) { lngRowSeen = objAll.IndexOf(*objAll.GetContact(lngID)); });
        QSignalSpy objAdded(&objBook, &QSPhoneBook::contactAdded);

        objAll.Add(*objBob);
        objAll.Add(*objJo);
        // Adding Jo again must announce nothing, so the spy counts two additions and the log below
        // has no third pair.
        objAll.Add(*objJo);
        QCOMPARE(objAdded.count(), 2);
        QCOMPARE(objAdded.at(1).at(0).value<qint32>(), objJo->ContactID());
        QCOMPARE(objAdded.at(1).at(1).value<qint32>(), 1);

        objJo->SetName(QStringLiteral("Joanna"));
        objBob->Destroy();
        QCOMPARE(lngRowSeen, 0);
        // Rows count from 0. The "about to" signal for an addition has only the row the contact
        // will get, and the one after it gives ID and row. Renaming Jo reports row 1 because Bob
        // is still ahead of her.
        QCOMPARE(objRecorder.Take(), QStringList({
                                         "contactAboutToBeAdded 0",
                                         Line("contactAdded", objBob->ContactID(), 0),
                                         "contactAboutToBeAdded 1",
                                         Line("contactAdded", objJo->ContactID(), 1),
                                         Line("contactChanged", objJo->ContactID(), 1),
                                         Line("contactAboutToBeRemoved", objBob->ContactID(), 0),
                                         Line("contactRemoved", objBob->ContactID(), 0),
                                     }));

        // A contact outside the phone book changes without news.
        objBob->SetName(QStringLiteral("Robert"));
        QCOMPARE(objRecorder.Take(), QStringList());
    }

    void groupAndMembershipSignals()
    {
        QSPhoneBook objBook;
        const QSContactPtr objBob = MakeContact(QStringLiteral("Bob"));
        objBook.AllContacts().Add(*objBob);
        // Created after Bob was added, so his own signals do not appear in the expected log.
        Recorder objRecorder(objBook);

        const QSGroupPtr objFriends = objBook.Groups().CreateGroup(QStringLiteral("Friends"));
        objFriends->Add(*objBob);
        objFriends->SetName(QStringLiteral("Pals"));
        objFriends->SetName(QStringLiteral("Pals")); // unchanged: no news
        // The argument names the group to stay in, so Bob leaves Friends only. This gives one
        // membershipChanged and no contactRemoved.
        objBob->RemoveFromGroups(&objBook.AllContacts());
        objFriends->Add(*objBob);
        objBook.Groups().DestroyGroup(*objFriends);
        const qint32 lngBob = objBob->ContactID();
        const qint32 lngGroup = objFriends->GroupID();
        // The three membershipChanged lines in a row come from leaving Friends, joining again and
        // the group being destroyed. The last one stands before groupAboutToBeRemoved, so the
        // group is emptied while it is still in the phone book.
        QCOMPARE(objRecorder.Take(), QStringList({
                                         "groupAboutToBeAdded 1",
                                         Line("groupAdded", lngGroup, 1),
                                         Line("membershipChanged", lngBob, lngGroup),
                                         Line("groupRenamed", lngGroup, 1),
                                         Line("membershipChanged", lngBob, lngGroup),
                                         Line("membershipChanged", lngBob, lngGroup),
                                         Line("membershipChanged", lngBob, lngGroup),
                                         Line("groupAboutToBeRemoved", lngGroup, 1),
                                         Line("groupRemoved", lngGroup, 1),
                                     }));
        // Out of the phone book the group is silent.
        objFriends->SetName(QStringLiteral("Gone"));
        QCOMPARE(objRecorder.Take(), QStringList());
    }

    // Changes that touch many contacts must announce a single reset pair instead of one signal for
    // each contact or group. Each Take empties the log, so each step is judged separately.
    void bulkChangesAnnounceOneReset()
    {
        QSPhoneBook objBook;
        objBook.AllContacts().Add(*MakeContact(QStringLiteral("Bob")));
        Recorder objRecorder(objBook);
        objBook.ClearAll();
        QCOMPARE(objRecorder.Take(), QStringList({"aboutToBeReset", "reset"}));

        // The first line names a group, yet neither the new group nor the two contacts get signals
        // of their own.
        objBook.ParseContacts(QStringLiteral("Bob,07700900123,Friends\r\nJo,07700900456\r\n"));
        QCOMPARE(objRecorder.Take(), QStringList({"aboutToBeReset", "reset"}));
        QCOMPARE(objBook.AllContacts().Count(), 2);

        // On AllContacts this call counts as a bulk change and gives one reset, not one
        // membershipChanged for each member as in an ordinary group.
        objBook.AllContacts().RemoveAllContacts();
        QCOMPARE(objRecorder.Take(), QStringList({"aboutToBeReset", "reset"}));
        QCOMPARE(objBook.AllContacts().Count(), 0);

        // Opening a file replaces everything: one reset too.
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
        // The test opens a copy in its own folder, so the shared data file is not at risk of being
        // written to. The copy is verified because OpenPhoneBook would otherwise create a missing
        // file, and the failure would surface later.
        QVERIFY(QFile::copy(QStringLiteral(QS_TEST_DATA_DIR "/phonebook/groups.qpb"), strPath));
        objBook.OpenPhoneBook(strPath);
        QCOMPARE(objRecorder.Take(), QStringList({"aboutToBeReset", "reset"}));
        QCOMPARE(objBook.AllContacts().Count(), 4);

        // Signals resume afterwards.
        objBook.AllContacts().Add(*MakeContact(QStringLiteral("Al")));
        // The two entries are the announcement before the addition and the one after it, which
        // shows that the reset did not leave signals switched off.
        QCOMPARE(objRecorder.Take().size(), 2);
    }
};

// Starts a plain core application without a GUI. The moc file included after it is needed because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGroups)
#include "tst_groups.moc"
