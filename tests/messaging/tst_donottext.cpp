// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSDoNotText.h"
#include "messaging/QSSendHistory.h"
#include "numbers/QSCountryList.h"

#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// The macro is a string literal and joins the folder name at compile time. Tests that change a
// store work on a copy of the fixture, never on the fixture itself.
QString Fixture(const QString &strName)
{
    return QStringLiteral(QS_TEST_DATA_DIR "/messaging/") + strName;
}

// The listed numbers; a list that cannot be read shows as its reason, so no comparison passes by mistake.
QSet<QString> Listed(QSDoNotText &objList)
{
    // An empty set is a result several tests expect, so a failed read must not look like one.
    return objList.All().value_or(QSet<QString>{QStringLiteral("unreadable: ") + objList.Error()});
}

// Opens the file anew, so it shows what was really stored and not what an object still in use may
// remember.
QSet<QString> Listed(const QString &strFile)
{
    QSDoNotText objList(strFile);
    return Listed(objList);
}

} // namespace

// The list lives in the same SQLite file as the history of sent messages, so besides numbers and
// imports these tests cover older, newer, damaged and absent history files. Each test and each
// data row starts in a folder of its own, with no store in it until something makes one.
class TestDoNotText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void numbersAreReadAsATypedRecipientIs_data();
    void numbersAreReadAsATypedRecipientIs();
    void addListRemoveAndMembershipSurviveReopening();
    void aNumberThatIsNoneIsRefusedWithAReason();
    void importReadsTheColumnOfNumbersFromACsvFile();
    void importReadsOneNumberALine();
    void oddFilesAreRefusedWithAReasonAndAddNothing_data();
    void oddFilesAreRefusedWithAReasonAndAddNothing();
    void anOlderHistoryFileGainsTheListAndKeepsItsSends();
    void lookingAtAnAbsentStoreMakesNoFile();
    void aListThatCannotBeReadIsNeverTakenForAnEmptyOne_data();
    void aListThatCannotBeReadIsNeverTakenForAnEmptyOne();

private:
    // Held by pointer so that init() can replace it for each test.
    std::unique_ptr<TestFolders> m_objFolders;
    QString m_strFile;
};

// The tests read numbers of more than one country, so the list is loaded from the CSV file. Once
// is enough, as no test changes it.
void TestDoNotText::initTestCase()
{
    gCountries.LoadCountries(QStringLiteral(QS_COUNTRIES_CSV), QString());
}

// Qt Test calls this before each data row too, so no row sees the store of the one before. Only
// the path is set; no file is made here.
void TestDoNotText::init()
{
    m_objFolders = std::make_unique<TestFolders>();
    m_strFile = m_objFolders->Path(QStringLiteral("history.sqlite"));
}

// Runs after each row, also after one that failed.
void TestDoNotText::cleanup()
{
    m_objFolders.reset();
}

// An empty second column means that the text is no mobile number.
void TestDoNotText::numbersAreReadAsATypedRecipientIs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("international");
    // The leading zero gives way to the country code: 07700 900001 becomes +44 and 7700900001.
    QTest::newRow("local, home country") << "07700 900001"
                                         << "+447700900001";
    QTest::newRow("international with spaces") << "+44 7700 900001"
                                               << "+447700900001";
    // A leading 00 stands for the plus.
    QTest::newRow("leading 00") << "0044-7700-900001"
                                << "+447700900001";
    QTest::newRow("trunk zero in brackets") << "+44 (0)7700 900001"
                                            << "+447700900001";
    QTest::newRow("another country") << "+33 6 12 34 56 78"
                                     << "+33612345678";
    QTest::newRow("spaces around") << "  07700900001  "
                                   << "+447700900001";
    QTest::newRow("letters") << "call me"
                             << "";
    QTest::newRow("too short") << "123"
                               << "";
    // 19 digits: 44, the ten of a valid number, and seven more. The number is refused, not cut to
    // fit.
    QTest::newRow("more than 15 digits") << "+4477009000011234567"
                                         << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDoNotText::numbersAreReadAsATypedRecipientIs()
{
    QFETCH(QString, typed);
    QFETCH(QString, international);
    QCOMPARE(QSDoNotText::International(typed), international);
}

void TestDoNotText::addListRemoveAndMembershipSurviveReopening()
{
    // A second of slack, so a stored time that has lost its fraction still passes: 12:00:05 is not
    // before 12:00:04.7, though the number was added at 12:00:05.7.
    const QDateTime objBefore = QDateTime::currentDateTime().addSecs(-1);
    {
        // The inner block destroys this object before the file is opened again, so the checks
        // below depend on what was stored.
        QSDoNotText objList(m_strFile);
        QVERIFY2(objList.Add(QStringLiteral("07700 900001")), qPrintable(objList.Error()));
        QVERIFY(objList.Add(QStringLiteral("+33 6 12 34 56 78")));
        // The same phone typed another way is one entry.
        QVERIFY(objList.Add(QStringLiteral("+44 7700 900001")));
    }
    QSDoNotText objList(m_strFile);
    const QList<QSDoNotText::Entry> aEntries = objList.List().value_or(QList<QSDoNotText::Entry>());
    // Three calls to Add() succeeded but only two phones are listed; adding a listed number again
    // is no error.
    QCOMPARE(aEntries.size(), 2);
    QStringList aMobiles;
    for (const QSDoNotText::Entry &objEntry : aEntries) {
        aMobiles << objEntry.Mobile;
        QVERIFY(objEntry.AddedAt >= objBefore);
        QVERIFY(objEntry.AddedAt <= QDateTime::currentDateTime());
    }
    // The order of List() is not what is tested here.
    aMobiles.sort();
    QCOMPARE(aMobiles, QStringList({QStringLiteral("+33612345678"), QStringLiteral("+447700900001")}));
    QVERIFY(objList.Remove(QStringLiteral("+447700900001")));
    QCOMPARE(Listed(objList), QSet<QString>({QStringLiteral("+33612345678")}));
    // Checked through a new object as well, to show that the removal reached the file.
    QCOMPARE(Listed(m_strFile), QSet<QString>({QStringLiteral("+33612345678")}));
}

// The reason quotes the text as it was typed, so the user can see which entry was meant.
void TestDoNotText::aNumberThatIsNoneIsRefusedWithAReason()
{
    QSDoNotText objList(m_strFile);
    QVERIFY(!objList.Add(QStringLiteral("Ann Smith")));
    QCOMPARE(objList.Error(), QStringLiteral("\"Ann Smith\" is not a mobile number."));
    QCOMPARE(Listed(objList), QSet<QString>());
}

void TestDoNotText::importReadsTheColumnOfNumbersFromACsvFile()
{
    QSDoNotText objList(m_strFile);
    // Listed beforehand, so that the import meets one number it already has.
    QVERIFY(objList.Add(QStringLiteral("+447700900003")));
    QSDoNotText::ImportResult objResult;
    // Latin-1 names beside the numbers, a heading, a row with no number, CRLF.
    QVERIFY2(objList.Import(Fixture(QStringLiteral("donottext_latin1.csv")), objResult), qPrintable(objList.Error()));
    QCOMPARE(objResult.Added, 2);
    QCOMPARE(objResult.AlreadyListed, 1);
    QCOMPARE(objResult.SkippedLines, QList<qint32>({1, 4}));
    QCOMPARE(Listed(objList), QSet<QString>({QStringLiteral("+447700900001"), QStringLiteral("+447700900002"),
                                             QStringLiteral("+447700900003")}));
}

void TestDoNotText::importReadsOneNumberALine()
{
    QSDoNotText objList(m_strFile);
    QSDoNotText::ImportResult objResult;
    QVERIFY2(objList.Import(Fixture(QStringLiteral("donottext_lines.txt")), objResult), qPrintable(objList.Error()));
    QCOMPARE(objResult.Added, 2);
    // A number counts as already listed even when it was this same import that added it.
    QCOMPARE(objResult.AlreadyListed, 1); // the same phone twice in the file
    QCOMPARE(objResult.SkippedLines, QList<qint32>({4}));
    QCOMPARE(Listed(objList), QSet<QString>({QStringLiteral("+447700900004"), QStringLiteral("+447700900005")}));
}

// An empty reason means that the wording is left open, and the test only asks that there is one.
void TestDoNotText::oddFilesAreRefusedWithAReasonAndAddNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("binary") << "binary"
                            << "It is not a text file.";
    QTest::newRow("UTF-16 text") << "utf16"
                                 << "It is not a text file.";
    QTest::newRow("no numbers") << "words"
                                << "The file holds no mobile numbers: one a line, or a column of them.";
    QTest::newRow("empty") << "empty"
                           << "The file holds no mobile numbers: one a line, or a column of them.";
    QTest::newRow("too large") << "large"
                               << "The file is larger than 4 MB, too large to be a list of numbers.";
    QTest::newRow("folder") << "folder"
                            << "";
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
}

void TestDoNotText::oddFilesAreRefusedWithAReasonAndAddNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString strPath = m_objFolders->Path(QStringLiteral("input"));
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(strPath));
    } else if (kind != QStringLiteral("missing")) {
        // The binary and UTF-16 texts contain zero bytes, so their lengths are given: 12 + 4 = 16,
        // and 2 + 11 * 2 = 24. Without a length the text would end at the first zero byte. The
        // UTF-16 literal is split because \0 followed by a digit such as 7 would be read as one
        // octal escape. The large file has lines of 12 bytes, one more than fit: with a limit of
        // 100 that would be 100 / 12 + 1 = 9 lines, or 108 bytes.
        QByteArray bytText;
        if (kind == QStringLiteral("binary"))
            bytText = QByteArray("07700900001\n\x00\x01\x02\xff", 16);
        else if (kind == QStringLiteral("utf16"))
            bytText = QByteArray("\xff\xfe"
                                 "0\0"
                                 "7\0"
                                 "7\0"
                                 "0\0"
                                 "0\0"
                                 "9\0"
                                 "0\0"
                                 "0\0"
                                 "0\0"
                                 "0\0"
                                 "1\0",
                                 24);
        else if (kind == QStringLiteral("words"))
            bytText = "Please stop\nNo more texts\n";
        else if (kind == QStringLiteral("large"))
            bytText = QByteArray("07700900001\n").repeated(QSDoNotText::MaxImportBytes / 12 + 1);
        // Leaving this block closes the file, so the text is on disk before Import() reads it.
        // "empty" matches no branch above and leaves a file of no bytes.
        QFile objFile(strPath);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
        QCOMPARE(objFile.write(bytText), bytText.size());
    }
    QSDoNotText objList(m_strFile);
    QSDoNotText::ImportResult objResult;
    QVERIFY(!objList.Import(strPath, objResult));
    if (reason.isEmpty())
        QVERIFY(!objList.Error().isEmpty());
    else
        QCOMPARE(objList.Error(), reason);
    // The binary and the large file both begin with a valid number, so a refusal must come before
    // anything is added.
    QCOMPARE(objResult.Added, 0);
    QCOMPARE(Listed(objList), QSet<QString>());
}

void TestDoNotText::anOlderHistoryFileGainsTheListAndKeepsItsSends()
{
    QFile::copy(Fixture(QStringLiteral("history_v1.sqlite")), m_strFile);
    // A copy takes over the permissions of the fixture, which may be read-only, and Add() has to
    // write.
    QFile::setPermissions(m_strFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const qint32 lngSends = qint32(QSSendHistory(m_strFile).Sends(QString(), 0, 100).size());
    // Without any sends to begin with, the comparison at the end would prove nothing. This also
    // catches a copy that failed.
    QVERIFY(lngSends > 0);
    {
        QSDoNotText objList(m_strFile);
        QVERIFY2(objList.Add(QStringLiteral("07700900009")), qPrintable(objList.Error()));
    }
    QSSendHistory objHistory(m_strFile);
    QCOMPARE(objHistory.FileSchemaVersion(), QSSendHistory::SchemaVersion);
    QCOMPARE(qint32(objHistory.Sends(QString(), 0, 100).size()), lngSends);
    QCOMPARE(Listed(m_strFile), QSet<QString>({QStringLiteral("+447700900009")}));
}

// An absent file is the one case here where an empty list is the right answer, and merely looking
// must not create the store.
void TestDoNotText::lookingAtAnAbsentStoreMakesNoFile()
{
    QSDoNotText objList(m_strFile);
    QCOMPARE(Listed(objList), QSet<QString>());
    QVERIFY(!QFile::exists(m_strFile));
}

// Kinds that are file names are fixtures used as they are; "newer", "folder" and "dropped" are
// prepared by the test.
void TestDoNotText::aListThatCannotBeReadIsNeverTakenForAnEmptyOne_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << QStringLiteral("history_garbage.sqlite")
                                    << QStringLiteral("It is damaged, or it is not a history of sent messages.");
    QTest::newRow("damaged pages") << QStringLiteral("history_corrupt.sqlite")
                                   << QStringLiteral("It is damaged, or it is not a history of sent messages.");
    QTest::newRow("newer version") << QStringLiteral("newer")
                                   << QStringLiteral("It was written by a newer version of Quillsend.");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("It is a folder, not a file.");
    // This reason is SQLite's own message, passed on to the user.
    QTest::newRow("table gone") << QStringLiteral("dropped") << QStringLiteral("no such table: do_not_text");
}

void TestDoNotText::aListThatCannotBeReadIsNeverTakenForAnEmptyOne()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(m_strFile));
    } else if (kind == QStringLiteral("dropped")) {
        // The file opens as our own, but the list's table is gone from it.
        QVERIFY(QSDoNotText(m_strFile).Add(QStringLiteral("07700900001")));
        {
            // The block makes sure objDatabase is destroyed before removeDatabase(), which needs a
            // connection that nobody uses any more.
            QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
            objDatabase.setDatabaseName(m_strFile);
            QVERIFY(objDatabase.open());
            QVERIFY(QSqlQuery(objDatabase).exec(QStringLiteral("DROP TABLE do_not_text")));
            objDatabase.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    } else {
        QVERIFY(QFile::copy(Fixture(kind == QStringLiteral("newer") ? QStringLiteral("history_v1.sqlite") : kind),
                            m_strFile));
        // Makes the copy writable, whatever the fixture was, for the ReadWrite open below.
        QFile::setPermissions(m_strFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile objFile(m_strFile);
        QVERIFY(objFile.open(QIODevice::ReadWrite));
        if (kind == QStringLiteral("newer")) {
            // user_version is the big-endian number at offset 60 of the header.
            QVERIFY(objFile.seek(63));
            // Byte 63 is the lowest of the four (60 to 63), so writing it alone raises the
            // version, as long as SchemaVersion + 1 fits in one byte.
            QVERIFY(objFile.putChar(char(QSSendHistory::SchemaVersion + 1)));
        }
    }
    QSDoNotText objList(m_strFile);
    // Both ways of reading have to report the failure as no value, and each must leave the reason
    // in Error().
    QVERIFY(!objList.List().has_value());
    QCOMPARE(objList.Error(), reason);
    QVERIFY(!objList.All().has_value());
    QCOMPARE(objList.Error(), reason);
}

QTEST_GUILESS_MAIN(TestDoNotText)
#include "tst_donottext.moc"
