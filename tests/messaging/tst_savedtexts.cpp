// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSMessage.h"
#include "messaging/QSSavedTexts.h"
#include "messaging/QSSendHistory.h"

#include "TestFolders.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using Result = QSSavedTexts::Result;

// Covers the store of named texts. Each test works on a store file in a folder of its own and
// looks at results through the return value, Error(), Names() and Text(). Where a test opens a
// second object on the same file, it checks what was written to disk rather than what the first
// object remembers.
class TestSavedTexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and before every data row, and cleanup() after
    // each, so no row sees a text saved by another.
    void init();
    void cleanup();

    void savedTextsSurviveReopeningInOrder();
    void savingUnderAUsedNameReplacesOnlyWhenAsked();
    void renameRefusesANameInUse();
    void removeForgetsOnlyThatText();
    void namesAreTrimmedAndBounded_data();
    void namesAreTrimmedAndBounded();
    void textsPassTheMessageFilterAndLimit_data();
    void textsPassTheMessageFilterAndLimit();
    void textChangedOutsideIsReadWithinBounds();
    void historyFileFromBeforeGainsTheTable();

private:
    // Gives the same path throughout one test, which is how several objects come to share a file.
    // It may be called only between init() and cleanup(), while m_objFolders is set.
    QString File() const { return m_objFolders->Path(QStringLiteral("store.sqlite")); }
    std::unique_ptr<TestFolders> m_objFolders;
};

void TestSavedTexts::init()
{
    m_objFolders = std::make_unique<TestFolders>();
}

void TestSavedTexts::cleanup()
{
    m_objFolders.reset();
}

void TestSavedTexts::savedTextsSurviveReopeningInOrder()
{
    {
        // The block ends the first object before the file is opened again, so what is read below
        // can have come only from the file.
        QSSavedTexts objTexts(File());
        QCOMPARE(objTexts.Save(QStringLiteral("reminder"), QStringLiteral("See you at <time>\nBye"), false),
                 Result::Done);
        QCOMPARE(objTexts.Save(QStringLiteral("Appointment"), QStringLiteral("Dear <name>, your table"), false),
                 Result::Done);
        QCOMPARE(objTexts.Save(QStringLiteral("Zed"), QStringLiteral("Z"), false), Result::Done);
    }
    QSSavedTexts objAgain(File());
    // Names sort without regard to case. By character code "reminder" would come after "Zed",
    // because small letters follow capitals.
    QCOMPARE(objAgain.Names(),
             (QStringList{QStringLiteral("Appointment"), QStringLiteral("reminder"), QStringLiteral("Zed")}));
    // Line breaks are kept as the message box sends them.
    QCOMPARE(objAgain.Text(QStringLiteral("Reminder")), QStringLiteral("See you at <time>\r\nBye"));
    QCOMPARE(objAgain.Text(QStringLiteral("  appointment ")), QStringLiteral("Dear <name>, your table"));
    // Text() returns an optional: an unknown name gives no value and sets Error(), which keeps it
    // apart from a text that was found.
    QVERIFY(!objAgain.Text(QStringLiteral("Nothing")));
    QCOMPARE(objAgain.Error(), QStringLiteral("No text is saved as \"Nothing\"."));
}

void TestSavedTexts::savingUnderAUsedNameReplacesOnlyWhenAsked()
{
    QSSavedTexts objTexts(File());
    QCOMPARE(objTexts.Save(QStringLiteral("Hello"), QStringLiteral("First"), false), Result::Done);
    // Another case of the same name is the same name.
    QCOMPARE(objTexts.Save(QStringLiteral("HELLO"), QStringLiteral("Second"), false), Result::NameInUse);
    QCOMPARE(objTexts.Error(), QStringLiteral("A text called \"HELLO\" is already saved."));
    // The refused save must leave the old text as it was.
    QCOMPARE(objTexts.Text(QStringLiteral("Hello")), QStringLiteral("First"));
    QCOMPARE(objTexts.Save(QStringLiteral("HELLO"), QStringLiteral("Second"), true), Result::Done);
    // Replacing takes over the new spelling of the name as well, and there is still one entry, not
    // one for each case.
    QCOMPARE(objTexts.Names(), QStringList{QStringLiteral("HELLO")});
    QCOMPARE(objTexts.Text(QStringLiteral("hello")), QStringLiteral("Second"));
}

void TestSavedTexts::renameRefusesANameInUse()
{
    QSSavedTexts objTexts(File());
    QCOMPARE(objTexts.Save(QStringLiteral("One"), QStringLiteral("1"), false), Result::Done);
    QCOMPARE(objTexts.Save(QStringLiteral("Two"), QStringLiteral("2"), false), Result::Done);
    // The new name is trimmed and compared without case before the check, so " two " collides with
    // "Two". Both texts must come through the refusal unchanged.
    QCOMPARE(objTexts.Rename(QStringLiteral("One"), QStringLiteral(" two ")), Result::NameInUse);
    QCOMPARE(objTexts.Text(QStringLiteral("One")), QStringLiteral("1"));
    QCOMPARE(objTexts.Text(QStringLiteral("Two")), QStringLiteral("2"));
    QCOMPARE(objTexts.Rename(QStringLiteral("Three"), QStringLiteral("Four")), Result::NotFound);
    // The text to rename exists here, so the blank new name is what gets refused; the line above
    // has a good new name but no such text.
    QCOMPARE(objTexts.Rename(QStringLiteral("One"), QStringLiteral("   ")), Result::Refused);
    // A change of case is the text's own name.
    QCOMPARE(objTexts.Rename(QStringLiteral("One"), QStringLiteral("ONE")), Result::Done);
    QCOMPARE(objTexts.Rename(QStringLiteral("ONE"), QStringLiteral("First")), Result::Done);
    QCOMPARE(objTexts.Names(), (QStringList{QStringLiteral("First"), QStringLiteral("Two")}));
    QCOMPARE(objTexts.Text(QStringLiteral("First")), QStringLiteral("1"));
}

void TestSavedTexts::removeForgetsOnlyThatText()
{
    {
        QSSavedTexts objTexts(File());
        QCOMPARE(objTexts.Save(QStringLiteral("One"), QStringLiteral("1"), false), Result::Done);
        QCOMPARE(objTexts.Save(QStringLiteral("Two"), QStringLiteral("2"), false), Result::Done);
        QCOMPARE(objTexts.Remove(QStringLiteral("one")), Result::Done);
        // The first removal used another case, and the text is gone under its exact spelling too.
        // Removing what is not there is reported as NotFound, not as Done.
        QCOMPARE(objTexts.Remove(QStringLiteral("One")), Result::NotFound);
    }
    QSSavedTexts objAgain(File());
    QCOMPARE(objAgain.Names(), QStringList{QStringLiteral("Two")});
}

// An empty strKept stands for a name that must be refused, and strError then holds the reason.
// Rows that are accepted expect an empty error.
void TestSavedTexts::namesAreTrimmedAndBounded_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QString>("strKept");
    QTest::addColumn<QString>("strError");
    // Not just the ends are trimmed: a run of spaces and tabs inside the name becomes one space.
    QTest::newRow("trimmed") << QStringLiteral("  Party \t night \n") << QStringLiteral("Party night") << QString();
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("Please enter a name for the text.");
    QTest::newRow("blank") << QStringLiteral(" \t ") << QString()
                           << QStringLiteral("Please enter a name for the text.");
    // This row and the next sit on both sides of the limit. The message in the second spells out
    // 60, so changing MaxNameLength means changing that text as well.
    QTest::newRow("longest") << QStringLiteral("n").repeated(QSSavedTexts::MaxNameLength)
                             << QStringLiteral("n").repeated(QSSavedTexts::MaxNameLength) << QString();
    QTest::newRow("too long") << QStringLiteral("n").repeated(QSSavedTexts::MaxNameLength + 1) << QString()
                              << QStringLiteral("A name has at most 60 characters.");
}

void TestSavedTexts::namesAreTrimmedAndBounded()
{
    QFETCH(QString, strName);
    QFETCH(QString, strKept);
    QFETCH(QString, strError);
    QSSavedTexts objTexts(File());
    const Result enmResult = objTexts.Save(strName, QStringLiteral("Text"), false);
    QCOMPARE(enmResult, strKept.isEmpty() ? Result::Refused : Result::Done);
    QCOMPARE(objTexts.Error(), strError);
    // A refused name must leave nothing behind, so the store is expected to be empty, not to hold
    // a shortened name.
    QCOMPARE(objTexts.Names(), strKept.isEmpty() ? QStringList() : QStringList{strKept});
}

void TestSavedTexts::textsPassTheMessageFilterAndLimit_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strKept");
    QTest::addColumn<QString>("strError");
    QTest::newRow("plain") << QStringLiteral("Hi there") << QStringLiteral("Hi there") << QString();
    // What a message may not carry is dropped without an error, and the rest is saved.
    QTest::newRow("disallowed left out") << QStringLiteral("Price {10} [x]") << QStringLiteral("Price 10 x")
                                         << QString();
    QTest::newRow("longest") << QStringLiteral("a").repeated(QSMessage::MaxMessageLength)
                             << QStringLiteral("a").repeated(QSMessage::MaxMessageLength) << QString();
    // A line break counts two, as the message counts it.
    QTest::newRow("too long with a break")
        << QStringLiteral("a").repeated(QSMessage::MaxMessageLength - 1) + QLatin1Char('\n') << QString()
        << QStringLiteral("The text has 473 characters; a message holds at most 472.");
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("There is no text to save.");
    // Filtering leaves nothing of this text, so the check for an empty text has to come after the
    // filter.
    QTest::newRow("nothing allowed") << QStringLiteral("{}[]") << QString()
                                     << QStringLiteral("There is no text to save.");
}

void TestSavedTexts::textsPassTheMessageFilterAndLimit()
{
    QFETCH(QString, strText);
    QFETCH(QString, strKept);
    QFETCH(QString, strError);
    QSSavedTexts objTexts(File());
    QCOMPARE(objTexts.Save(QStringLiteral("Name"), strText, false), strKept.isEmpty() ? Result::Refused : Result::Done);
    QCOMPARE(objTexts.Error(), strError);
    // After a refusal Text() has no value, and value_or turns that into the empty string that
    // strKept holds for such rows.
    QCOMPARE(objTexts.Text(QStringLiteral("Name")).value_or(QString()), strKept);
}

// The file can be changed by other programs, so limits checked on saving are not enough. Reading
// has to apply the same filter and limits again.
void TestSavedTexts::textChangedOutsideIsReadWithinBounds()
{
    QSSavedTexts objTexts(File());
    // Opening creates the table, which must exist before the second connection can insert into it.
    QVERIFY(objTexts.Open());
    {
        // The database and query objects live inside this block because removeDatabase() may be
        // called only once no object uses the connection any more.
        QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
        objDatabase.setDatabaseName(File());
        QVERIFY(objDatabase.open());
        QSqlQuery objQuery(objDatabase);
        // In SQLite, printf with %.*c repeats a character, so this stores a text of a million
        // characters and a name of 5000 without writing them out here.
        QVERIFY(objQuery.exec(QStringLiteral("INSERT INTO saved_texts (name, text) VALUES "
                                             "('Huge', printf('%.*c', 1000000, 'x')), "
                                             "('Braces', 'a{b}c'), (printf('%.*c', 5000, 'n'), 'long name')")));
        objDatabase.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
    QVERIFY(!objTexts.Text(QStringLiteral("Huge")));
    // The error speaks of 473 characters, not of a million: reading stops one character past the
    // limit of 472, which is enough to know that the text is too long and keeps the huge value out
    // of memory.
    QCOMPARE(objTexts.Error(), QStringLiteral("The text saved as \"Huge\" cannot be sent: The text has 473 characters; "
                                              "a message holds at most 472."));
    QCOMPARE(objTexts.Text(QStringLiteral("Braces")), QStringLiteral("abc"));
    const QStringList aNames = objTexts.Names();
    QCOMPARE(aNames.size(), 3);
    // The long name of n's sorts after "Braces" and "Huge", so it is the last of the three. It is
    // listed, but cut to the longest name allowed.
    QCOMPARE(aNames[2].size(), QSSavedTexts::MaxNameLength);
}

void TestSavedTexts::historyFileFromBeforeGainsTheTable()
{
    // A file at the version before saved texts, with a send in it: made new, then taken back.
    {
        QSSendHistory objHistory(File());
        QSMessageRequest objRequest;
        objRequest.Name = QStringLiteral("Ann");
        objRequest.InternationalMobile = QStringLiteral("+447700900001");
        objRequest.Message = QStringLiteral("Hi");
        // This creates the file with the current tables and puts one send in it, which has to
        // survive the upgrade below.
        QVERIFY(objHistory.Add({objRequest}, QStringLiteral("To: Ann"), 0, QString(), 5) > 0);
    }
    {
        QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("downgrade"));
        objDatabase.setDatabaseName(File());
        QVERIFY(objDatabase.open());
        QSqlQuery objQuery(objDatabase);
        QVERIFY(objQuery.exec(QStringLiteral("DROP TABLE saved_texts")));
        // SQLite keeps user_version for the application's own use. With the table gone and the
        // number back at 3, the next opening has to upgrade the file instead of taking it as
        // current.
        QVERIFY(objQuery.exec(QStringLiteral("PRAGMA user_version = 3")));
        objDatabase.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("downgrade"));
    QSSavedTexts objTexts(File());
    // The save can succeed only if opening the store has brought the dropped table back. The
    // history is opened after this, so that it is not the one that did the upgrade.
    QCOMPARE(objTexts.Save(QStringLiteral("New"), QStringLiteral("Text"), false), Result::Done);
    QSSendHistory objHistory(File());
    QCOMPARE(objHistory.FileSchemaVersion(), QSSendHistory::SchemaVersion);
    QCOMPARE(objHistory.Sends(QString(), 0, 10).size(), 1);
}

QTEST_GUILESS_MAIN(TestSavedTexts)
#include "tst_savedtexts.moc"
