// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/NameFields.h"
#include "messaging/QSMessage.h"
#include "messaging/QSSendCost.h"
#include "messaging/QSSendPlan.h"
#include "messaging/Retry.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include <QTest>
#include <vector>

namespace {

// Contacts live as long as the list that holds them.
struct Recipients
{
    // The contacts sit here so that they outlast List, which is given a reference to each one.
    // Members are destroyed in reverse order, so List goes first and Contacts after it; keep the
    // two in this order.
    std::vector<QSContactPtr> Contacts;
    QSContactList List;

    // Makes a new contact on each call, even for a name or number already added, which the test
    // for duplicate phones relies on. Returns the object itself so that calls can be chained. With
    // country code 44, a local number of 7700900001 comes out of the plan as +447700900001.
    Recipients &Add(const QString &strName, const QString &strLocal)
    {
        QSContactPtr objContact = QSContact::Create();
        objContact->SetName(strName);
        objContact->SetCountryCode(44);
        objContact->SetUserMobile(strLocal);
        List.Add(*objContact);
        Contacts.push_back(objContact);
        return *this;
    }
};

// Wraps a plain text, fields included, as the message a plan is made from. The fields are still
// unfilled here; QSSendPlan::Of fills them for each recipient.
QSMessage MessageOf(const QString &strText)
{
    QSMessage objMessage;
    objMessage.SetText(strText);
    return objMessage;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name without that ending, which then runs once per row, so the
// two names must change together. The first half checks NameFields::Fill alone; the rest follow
// the filled texts into plans, costs and retries.
class TestNameFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fillsEachField_data();
    void fillsEachField();
    void leavesAMissingNameOutReadingNaturally_data();
    void leavesAMissingNameOutReadingNaturally();
    void namesPassTheMessageFilter_data();
    void namesPassTheMessageFilter();
    void eachRecipientGetsTheirOwnTextAndParts();
    void onePhoneGetsOneMessageWithTheFirstName();
    void textTooLongForSomeoneNamesThemAndSendsThemNothing();
    void costQuestionCountsEachRecipientsOwnParts();
    void sendAgainCountsEachRecipientsOwnParts();
    void sendAgainSendsEachTheirOwnText();
};

void TestNameFields::initTestCase()
{
    // Emptied first so that the one country added below is the whole list, whatever it held
    // before.
    gCountries.Clear();
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
}

void TestNameFields::fillsEachField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filled");
    QTest::newRow("name") << "Dear <name>, hello"
                          << "Ann Archer"
                          << "Dear Ann Archer, hello";
    QTest::newRow("first name") << "Hi <first name>!"
                                << "Ann Archer"
                                << "Hi Ann!";
    // Field names match in any mix of case, and a text may hold several fields: each of the three
    // here is filled on its own.
    QTest::newRow("any case") << "<NAME>/<First Name>/<fIrSt nAmE>"
                              << "Ann Archer"
                              << "Ann Archer/Ann/Ann";
    // Only the two exact field names count. The near misses <names> and <first> stay as typed, as
    // do a lone < or >.
    QTest::newRow("other angle brackets stay") << "<b>5 < 6 > 4 <names> <first>"
                                               << "Ann"
                                               << "<b>5 < 6 > 4 <names> <first>";
    QTest::newRow("no fields") << "Hello"
                               << "Ann"
                               << "Hello";
    // The name is never read as a field itself.
    QTest::newRow("a name that looks like a field") << "Hi <name>"
                                                    << "<first name>"
                                                    << "Hi <first name>";
    // The name is tidied before the first name is cut off. Without that, the two leading spaces
    // would make the first name empty.
    QTest::newRow("name spaces tidied") << "Hi <first name>."
                                        << "  Ann \t Archer "
                                        << "Hi Ann.";
    QTest::newRow("field next to text") << "<name>'s order"
                                        << "Bob"
                                        << "Bob's order";
}

void TestNameFields::fillsEachField()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, filled);
    QCOMPARE(NameFields::Fill(text, name), filled);
}

// Each row leaves Fill with no usable name, either because it is empty or because nothing usable
// remains of it. The expected texts fix which spaces and punctuation go along with the field.
void TestNameFields::leavesAMissingNameOutReadingNaturally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filled");
    // The space before the field goes with it, so the comma moves up to the word: "Dear , your"
    // would be wrong.
    QTest::newRow("before a comma") << "Dear <name>, your table is ready"
                                    << ""
                                    << "Dear, your table is ready";
    // Of the two spaces around the field just one is left.
    QTest::newRow("between words") << "Hello <first name> and welcome"
                                   << ""
                                   << "Hello and welcome";
    QTest::newRow("at the end") << "See you soon <first name>"
                                << ""
                                << "See you soon";
    QTest::newRow("before a stop") << "Thanks <name>!"
                                   << ""
                                   << "Thanks!";
    // With nothing before the field, the comma and space after it go too, or the text would open
    // with punctuation.
    QTest::newRow("starts the text") << "<name>, your table is ready"
                                     << ""
                                     << "your table is ready";
    // The start of a later line is treated like the start of the text: the space after the field
    // goes, while the line break before it stays.
    QTest::newRow("starts a line") << "Hi\r\n<first name> your table"
                                   << ""
                                   << "Hi\r\nyour table";
    // Fill is given the name but no number to compare it with, so it must tell from the look of
    // the name that it is a phone number. Greeting people by their number would read badly.
    QTest::newRow("name is its own number") << "Dear <name>, hi"
                                            << "+44 7700 900123"
                                            << "Dear, hi";
    QTest::newRow("number typed bare") << "Dear <name>, hi"
                                       << "07700900123"
                                       << "Dear, hi";
    // Both characters are left out by the name filter, so a name that was not empty becomes empty
    // and must then be handled as missing. The check for a missing name therefore has to come
    // after the filtering.
    QTest::newRow("nothing allowed in the name") << "Dear <name>, hi"
                                                 << "\u674E\u5A1C"
                                                 << "Dear, hi";
    QTest::newRow("only a field") << "<name>"
                                  << ""
                                  << "";
}

void TestNameFields::leavesAMissingNameOutReadingNaturally()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, filled);
    QCOMPARE(NameFields::Fill(text, name), filled);
}

// The names here hold characters that a message may not carry. Each one is replaced by its nearest
// allowed form or left out, so that filling a field cannot bring back what the message filter has
// removed from the text.
void TestNameFields::namesPassTheMessageFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("allowed");
    QTest::newRow("allowed accents stay") << "J\u00FCrgen M\u00FCller"
                                          << "J\u00FCrgen M\u00FCller";
    QTest::newRow("base letter") << "Zo\u00EB Bront\u00EB"
                                 << "Zoe Bronte";
    QTest::newRow("stroke letters") << "\u0141ukasz Wa\u0142\u0119sa"
                                    << "Lukasz Walesa";
    QTest::newRow("twice accented") << "\u01D6"
                                    << "\u00FC";
    // One character becomes two here, so a filled name can be longer than the name it came from.
    QTest::newRow("ligature") << "\uFB01ona"
                              << "fiona";
    // The space that followed the dropped character goes as well, so spaces are tidied after the
    // filtering too.
    QTest::newRow("no base letter left out") << "\u674E Wei"
                                             << "Wei";
    // QString holds this character as two surrogate code units, and both have to go.
    QTest::newRow("beyond U+FFFF left out") << "Ann \U0001F600"
                                            << "Ann";
    QTest::newRow("line break becomes a space") << "Ann\r\nArcher"
                                                << "Ann Archer";
    QTest::newRow("braces are not allowed") << "{Ann} [B]"
                                            << "Ann B";
}

void TestNameFields::namesPassTheMessageFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, allowed);
    // The text is nothing but the field, so the result is the filtered name itself. Running it
    // through the message's own filter then shows that the two agree on what is allowed: nothing
    // may be rejected a second time.
    const QString strFilled = NameFields::Fill(u"<name>", name);
    QCOMPARE(strFilled, allowed);
    QString strRejected;
    QSMessage::RemoveInvalidChars(strFilled, strRejected);
    QCOMPARE(strRejected, QString());
}

// Lengths are counted on the filled text, not on the text with its fields. Ann's has 150 + 1 + 3 =
// 154 characters and fits one part; Bartholomew's has 150 + 1 + 34 = 185 and needs two, which
// makes three requests for two recipients.
void TestNameFields::eachRecipientGetsTheirOwnTextAndParts()
{
    Recipients objTo;
    objTo.Add(QStringLiteral("Ann"), QStringLiteral("7700900001"))
        .Add(QStringLiteral("Bartholomew Fitzgerald-Worthington"), QStringLiteral("7700900002"));
    // 150 characters before the name: Ann's text fits one part, Bartholomew's does not.
    const QString strText = QString(150, u'x') + QStringLiteral(" <name>");
    const QSSendPlan objPlan = QSSendPlan::Of(objTo.List, MessageOf(strText));
    QCOMPARE(objPlan.Recipients, 2);
    QCOMPARE(objPlan.Requests.size(), 3);
    // Requests come in the order of the recipients, with the parts of one recipient next to each
    // other: index 0 is Ann's, 1 and 2 are Bartholomew's.
    QCOMPARE(objPlan.Requests[0].Message, QString(150, u'x') + QStringLiteral(" Ann"));
    QCOMPARE(objPlan.Requests[1].InternationalMobile, QStringLiteral("+447700900002"));
    // The four dots mark where the text was cut between the parts. They are added by the
    // splitting, so MostCharacters below stays at 185 and leaves them out.
    QCOMPARE(objPlan.Requests[1].Message + objPlan.Requests[2].Message,
             QString(150, u'x') + QStringLiteral(" Barthol....omew Fitzgerald-Worthington"));
    QCOMPARE(objPlan.FewestCharacters, 154);
    QCOMPARE(objPlan.MostCharacters, 185);
    QCOMPARE(objPlan.FewestParts, 1);
    QCOMPARE(objPlan.MostParts, 2);
}

// Numbers are compared in their international form, so "07700 900001" is the same phone as
// "7700900001". Four contacts thus give two recipients and two duplicates, and the first contact
// with a phone decides the name: the text is "Hi Ann", not one for her husband.
void TestNameFields::onePhoneGetsOneMessageWithTheFirstName()
{
    Recipients objTo;
    objTo.Add(QStringLiteral("Ann"), QStringLiteral("7700900001"))
        .Add(QStringLiteral("Bob"), QStringLiteral("7700900002"))
        .Add(QStringLiteral("Ann's husband"), QStringLiteral("07700 900001"))
        .Add(QStringLiteral("Bob"), QStringLiteral("7700900002"));
    const QSSendPlan objPlan = QSSendPlan::Of(objTo.List, MessageOf(QStringLiteral("Hi <first name>")));
    QCOMPARE(objPlan.Recipients, 2);
    QCOMPARE(objPlan.Duplicates, 2);
    QCOMPARE(objPlan.Requests.size(), 2);
    QCOMPARE(objPlan.Requests[0].Message, QStringLiteral("Hi Ann"));
    QCOMPARE(objPlan.Requests[1].Message, QStringLiteral("Hi Bob"));
    // Without fields the rule is the same.
    QCOMPARE(QSSendPlan::Of(objTo.List, MessageOf(QStringLiteral("Hi"))).Requests.size(), 2);
    // Passing false keeps the duplicates, so all four contacts get a request.
    QCOMPARE(QSSendPlan::Of(objTo.List, MessageOf(QStringLiteral("Hi")), false).Requests.size(), 4);
}

void TestNameFields::textTooLongForSomeoneNamesThemAndSendsThemNothing()
{
    Recipients objTo;
    objTo.Add(QStringLiteral("Ann Bo"), QStringLiteral("7700900001"))
        .Add(QStringLiteral("Ann Bob"), QStringLiteral("7700900002"));
    // A text as long as the box takes: exactly the limit for one, one over it for the other.
    const QString strText = QString(QSMessage::MaxLength() - 6, u'x') + QStringLiteral("<name>");
    const QSSendPlan objPlan = QSSendPlan::Of(objTo.List, MessageOf(strText));
    QCOMPARE(objPlan.TooLong, QStringList{QStringLiteral("Ann Bob (+447700900002)")});
    QCOMPARE(objPlan.Recipients, 1);
    // The totals cover only those who will get the message, so the text that was too long does not
    // show up here.
    QCOMPARE(objPlan.MostCharacters, QSMessage::MaxLength());
    for (const QSMessageRequest &objRequest : objPlan.Requests)
        QCOMPARE(objRequest.Name, QStringLiteral("Ann Bo"));
}

// Ann and Cy need one part each and Bartholomew two, which makes 1 + 2 + 1 = 4 messages. As the
// parts differ, the question gives a range instead of a product, since 3 recipients times any one
// number of parts would not be 4.
void TestNameFields::costQuestionCountsEachRecipientsOwnParts()
{
    Recipients objTo;
    objTo.Add(QStringLiteral("Ann"), QStringLiteral("7700900001"))
        .Add(QStringLiteral("Bartholomew Fitzgerald-Worthington"), QStringLiteral("7700900002"))
        .Add(QStringLiteral("Cy"), QStringLiteral("7700900003"));
    const QSSendPlan objPlan = QSSendPlan::Of(objTo.List, MessageOf(QString(150, u'x') + QStringLiteral(" <name>")));
    const QSSendCost objCost = QSSendCost::Of(objPlan);
    QCOMPARE(objCost.Messages(), 4);
    QCOMPARE(objCost.Question(20),
             QStringLiteral("This will send 4 messages (3 recipients, 1\u20132 parts each); your balance is 20."));
    // The same parts for everyone keep the plain question.
    const QSSendPlan objEven = QSSendPlan::Of(objTo.List, MessageOf(QStringLiteral("Hi <first name>")));
    QCOMPARE(QSSendCost::Of(objEven).Question(20),
             QStringLiteral("This will send 3 messages (3 recipients \u00D7 1 part); your balance is 20."));
}

// Here the cost is worked out from the bare requests, without the totals of the plan. It has to
// find the recipients again by grouping: three requests, one for Ann and two for Bartholomew, give
// 2 recipients, 3 messages and 1 to 2 parts. Parts() is the larger end of that range.
void TestNameFields::sendAgainCountsEachRecipientsOwnParts()
{
    Recipients objTo;
    objTo.Add(QStringLiteral("Ann"), QStringLiteral("7700900001"))
        .Add(QStringLiteral("Bartholomew Fitzgerald-Worthington"), QStringLiteral("7700900002"));
    const QSSendPlan objPlan = QSSendPlan::Of(objTo.List, MessageOf(QString(150, u'x') + QStringLiteral(" <name>")));
    const QSSendCost objCost = QSSendCost::Of(objPlan.Requests);
    QCOMPARE(objCost.Recipients(), 2);
    QCOMPARE(objCost.Messages(), 3);
    QCOMPARE(objCost.FewestParts(), 1);
    QCOMPARE(objCost.Parts(), 2);
}

void TestNameFields::sendAgainSendsEachTheirOwnText()
{
    Recipients objTo;
    objTo.Add(QStringLiteral("Ann"), QStringLiteral("7700900001"))
        .Add(QStringLiteral("Bob"), QStringLiteral("7700900002"))
        .Add(QStringLiteral("Cy"), QStringLiteral("7700900003"));
    QSSendPlan objPlan = QSSendPlan::Of(objTo.List, MessageOf(QStringLiteral("Hi <name>")));
    // Only Ann's request is marked as having succeeded, which leaves Bob and Cy to be sent again.
    for (QSMessageRequest &objRequest : objPlan.Requests)
        objRequest.Response = QSMessageResponse{1, objRequest.Name == u"Ann", QString()};
    const QList<QSRecipientOutcome> aOutcomes = Retry::Recipients(objPlan.Requests);
    // The outcomes follow the order of the requests, so 1 and 2 are Bob and Cy. BuildRequests gets
    // no text with fields, only the old requests, so each new message must be taken from the one
    // already filled for that person.
    const QSMessageRequests aAgain = Retry::BuildRequests(objPlan.Requests, {aOutcomes[1], aOutcomes[2]});
    QCOMPARE(aAgain.size(), 2);
    QCOMPARE(aAgain[0].Message, QStringLiteral("Hi Bob"));
    QCOMPARE(aAgain[1].Message, QStringLiteral("Hi Cy"));
}

// Gives the test a main() with an application object but no GUI, so it runs without a display. The
// .moc file is included below because the Q_OBJECT class is defined in this source file rather
// than in a header.
QTEST_GUILESS_MAIN(TestNameFields)
#include "tst_namefields.moc"
