// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSError.h"
#include "numbers/QSCountryList.h"

#include "ScriptedToolkit.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Toolkit::Answer;

namespace {

// Checks how a country list is filled, by hand or from a CSV file, and which message boxes appear
// when that file is bad. A typical test scripts the answers to the expected boxes, loads a fixture
// or a file it has just written, then compares the recorded boxes and the listed countries with
// what it expects. The answers must be queued before the load, because the boxes are answered
// while LoadCountries runs. A test that expects no box queues no answer and checks that none was
// recorded.
const FixtureFolder kFixtures(QStringLiteral("countries"));

// The texts below append this string while they are being initialised. Objects in one source file
// are initialised from top to bottom, so it has to stay above them.
const QString g_strReinstall = QStringLiteral("\r\n\r\nPlease re-install Quillsend.");
const QString g_strCannotOpen = QStringLiteral("Cannot open countries.csv for reading.") + g_strReinstall;
const QString g_strWrongColumns =
    QStringLiteral("Wrong number of columns in countries.csv. There should be 3 columns.") + g_strReinstall;
const QString g_strNoData = QStringLiteral("No country data was found in countries.csv") + g_strReinstall;

QString Question(int lngLine)
{
    return QStringLiteral("Error reading line %1 in countries.csv\r\n\r\nContinue reading data from the file?")
        .arg(lngLine);
}

// "code name flag" of every country, in list order.
QStringList Listed(const QSCountryList &objList)
{
    // Flattens each country into one string, so a single QCOMPARE checks codes, names, flags,
    // order and count together. Code 44, name Utopia and a set flag give "44 Utopia 1"; an empty
    // name leaves two spaces, "44  1".
    QStringList lstRows;
    for (const QSCountry &objCountry : objList.Countries())
        lstRows << QStringLiteral("%1 %2 %3")
                       .arg(objCountry.CountryCode)
                       .arg(objCountry.CountryName)
                       .arg(objCountry.Guaranteed ? 1 : 0);
    return lstRows;
}

// Checks a message that can only be acknowledged: it has an OK button alone, while a question
// about a line has Yes and No. By default a failed QCOMPARE returns from this helper only, so the
// calling test runs on, though it is already marked as failed.
void VerifyError(const Toolkit::MessageBox &objBox, const QString &strText)
{
    QCOMPARE(objBox.Text, strText);
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Critical);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::OK);
}

void VerifyQuestion(const Toolkit::MessageBox &objBox, int lngLine)
{
    QCOMPARE(objBox.Text, Question(lngLine));
    QCOMPARE(objBox.Caption, QStringLiteral("Quillsend"));
    QCOMPARE(objBox.MsgIcon, Toolkit::Icon::Critical);
    QCOMPARE(objBox.MsgButtons, Toolkit::Buttons::YesNo);
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared here. A slot whose name ends in
// _data is not a test itself: it supplies the rows for the slot of the same name without that
// ending, so the two must be renamed together. The class has no fields, so the tests pass nothing
// to one another through it.
class TestCountryList : public QObject
{
    Q_OBJECT

private slots:
    void addKeepsOrderAndRefusesDuplicates();
    void lookupAndCountryExists();
    void quotedNameKeepsItsComma();
    void duplicateCodeAsks_data();
    void duplicateCodeAsks();
    void badLinesAsk_data();
    void badLinesAsk();
    void fieldSyntax_data();
    void fieldSyntax();
    void lineEndsAndEncoding();
    void fileThatCannotBeRead_data();
    void fileThatCannotBeRead();
    void noOrdinaryFileIsOpenedOrWaitedFor_data();
    void noOrdinaryFileIsOpenedOrWaitedFor();
    void wrongHeader_data();
    void wrongHeader();
    void headerOnly_data();
    void headerOnly();
    void testCountryComesLast();
    void testCountryNeverReplacesCode99();
    void noStopsAndStillAddsTestCountry();
    void manyBadLinesAnsweredYes();
    void shippedTableLoadsWithoutQuestion();
};

void TestCountryList::addKeepsOrderAndRefusesDuplicates()
{
    QSCountryList objList;
    QVERIFY(objList.Add(QStringLiteral("Utopia"), 44, true));
    QVERIFY(objList.Add(QStringLiteral("Eire"), 353, false));
    QVERIFY(objList.Add(QStringLiteral("Gallia"), 33, false));
    // The second 44 differs in name and flag, so the comparison below also shows that a refused
    // Add leaves the first entry as it was.
    QVERIFY(!objList.Add(QStringLiteral("Utopia again"), 44, false));
    QCOMPARE(Listed(objList), (QStringList{"44 Utopia 1", "353 Eire 0", "33 Gallia 0"}));
    // Positions count from 0 in the order of adding, not by code: 33 is the smallest code here but
    // was added third, so its index is 2.
    QCOMPARE(objList.IndexOf(33), 2);
    objList.Clear();
    QCOMPARE(objList.Count(), 0);
    QVERIFY(!objList.CountryExists(44));
    // Adding 44 again succeeds only if Clear has dropped the codes as well as the entries; a code
    // left behind would make this look like a duplicate.
    QVERIFY(objList.Add(QStringLiteral("Utopia"), 44, true));
}

void TestCountryList::lookupAndCountryExists()
{
    QSCountryList objList;
    objList.Add(QStringLiteral("Utopia"), 44, true);
    objList.Add(QStringLiteral("Eire"), 353, false);
    QVERIFY(objList.CountryExists(353));
    QCOMPARE(objList.Lookup(353).CountryName, QStringLiteral("Eire"));
    QCOMPARE(objList.Lookup(44).Guaranteed, true);
    QVERIFY(!objList.CountryExists(33));
    // Lookup reports an absent code by throwing, so callers that are not sure of a code ask
    // CountryExists first. QFAIL marks the test failed and returns, which covers a Lookup that
    // comes back without throwing.
    try {
        objList.Lookup(33);
        QFAIL("Lookup of an absent code returned");
    } catch (const QSError &objError) {
        QCOMPARE(objError.Number(), QSError::InvalidProcedureCall);
        QVERIFY(!objError.Description().isEmpty());
    }
}

void TestCountryList::quotedNameKeepsItsComma()
{
    ScriptedToolkit objToolkit;
    QSCountryList objList;
    objList.LoadCountries(kFixtures.Path(QStringLiteral("quoted-name.csv")), QString());
    QVERIFY(objToolkit.Boxes().isEmpty());
    QCOMPARE(Listed(objList), (QStringList{"44 Utopia, North 1", "353 Ireland 0"}));
}

void TestCountryList::duplicateCodeAsks_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("yes keeps the first and goes on")
        << true << QStringList{"33 France 0", "44 Utopia 1", "49 Germany 0"};
    QTest::newRow("no stops at once") << false << QStringList{"33 France 0", "44 Utopia 1"};
}

void TestCountryList::duplicateCodeAsks()
{
    QFETCH(bool, answerYes);
    QFETCH(QStringList, expected);
    ScriptedToolkit objToolkit;
    objToolkit.Answer(answerYes ? Answer::Yes : Answer::No);
    QSCountryList objList;
    objList.LoadCountries(kFixtures.Path(QStringLiteral("duplicate-code.csv")), QString());
    // Comes before the access to box 0: if no box was shown, QCOMPARE leaves the test here and
    // at(0) is never called on an empty list.
    QCOMPARE(objToolkit.Boxes().size(), 1);
    VerifyQuestion(objToolkit.Boxes().at(0), 4);
    QCOMPARE(Listed(objList), expected);
}

void TestCountryList::badLinesAsk_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("questions"); // line numbers, each answered Yes
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("NUL byte") << kFixtures.Path(QStringLiteral("nul-byte.csv")) << QList<int>{3}
                              << QStringList{"44 Utopia 1", "49 Germany 0"};
    QTest::newRow("overlong line") << kFixtures.Path(QStringLiteral("overlong-line.csv")) << QList<int>{3}
                                   << QStringList{"44 Utopia 1", "49 Germany 0"};
    // Codes are signed 16-bit numbers, so both ends of the range, 32767 and -32768, have to be
    // accepted. A code outside it makes the line fail and raises the question, rather than
    // wrapping round to some other valid code.
    QTest::newRow("codes beyond 16 bits") << kFixtures.Path(QStringLiteral("out-of-range.csv")) << QList<int>{3, 5, 6}
                                          << QStringList{"32767 Highest 0", "-32768 Lowest 0", "44 Utopia 1"};
}

void TestCountryList::badLinesAsk()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, questions);
    QFETCH(QStringList, expected);
    ScriptedToolkit objToolkit;
    // One Yes per expected question. The check on the number of boxes further down then catches a
    // line that is asked about twice or not at all.
    for (qsizetype i = 0; i < questions.size(); ++i)
        objToolkit.Answer(Answer::Yes);
    QSCountryList objList;
    objList.LoadCountries(file, QString());
    QCOMPARE(objToolkit.Boxes().size(), questions.size());
    for (qsizetype i = 0; i < questions.size(); ++i)
        VerifyQuestion(objToolkit.Boxes().at(i), questions.at(i));
    QCOMPARE(Listed(objList), expected);
}

void TestCountryList::fieldSyntax_data()
{
    QTest::addColumn<QByteArray>("record");
    // An empty string can mark failure because a listed row is never empty: even a country without
    // a name gives its code, two spaces and its flag.
    QTest::addColumn<QString>("expected"); // empty: the line fails

    QTest::newRow("plain") << QByteArray("44,Utopia,1") << "44 Utopia 1";
    QTest::newRow("spaces before fields skipped") << QByteArray("  44,  Utopia,   1") << "44 Utopia 1";
    // Numbers are read from the front up to the first character that does not fit, so "44 and
    // more" gives 44 and "1 x" gives 1.
    QTest::newRow("number ends at a space") << QByteArray("44 and more,Utopia,1 x") << "44 Utopia 1";
    QTest::newRow("name keeps spaces inside") << QByteArray("44,New Utopia,0") << "44 New Utopia 0";
    QTest::newRow("quoted name with comma") << QByteArray("44,\"Utopia, North\",1") << "44 Utopia, North 1";
    QTest::newRow("text after closing quote dropped") << QByteArray("44,\"Utopia\" North,1") << "44 Utopia 1";
    // The flag is a number tested against zero: -1 counts as guaranteed, 000 does not, and text
    // such as "yes" reads as 0.
    QTest::newRow("any other flag number is guaranteed") << QByteArray("44,Utopia,-1") << "44 Utopia 1";
    QTest::newRow("flag of zeros is not") << QByteArray("44,Utopia,000") << "44 Utopia 0";
    QTest::newRow("flag not a number reads 0") << QByteArray("44,Utopia,yes") << "44 Utopia 0";
    QTest::newRow("empty flag reads 0") << QByteArray("44,Utopia,") << "44 Utopia 0";
    // Text that does not start with a number is no error. It reads as code 0, and 0 is accepted as
    // a code like any other.
    QTest::newRow("code not a number reads 0") << QByteArray("x44,Nowhere,0") << "0 Nowhere 0";
    QTest::newRow("code with plus sign") << QByteArray("+44,Utopia,1") << "44 Utopia 1";
    QTest::newRow("empty name") << QByteArray("44,,1") << "44  1";
    QTest::newRow("two fields") << QByteArray("44,Utopia") << "";
    QTest::newRow("four fields") << QByteArray("44,Utopia,1,x") << "";
    QTest::newRow("trailing comma is a fourth field") << QByteArray("44,Utopia,1,") << "";
    // Without a closing quote the following commas belong to the name, so the line has two fields
    // instead of three and fails.
    QTest::newRow("unclosed quote eats the rest") << QByteArray("44,\"Utopia, North,1") << "";
    // A line of spaces is asked about, unlike a wholly empty line, which is passed over without a
    // question.
    QTest::newRow("spaces only") << QByteArray("   ") << "";
}

void TestCountryList::fieldSyntax()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, expected);
    QTemporaryDir objDir;
    QFile objFile(objDir.filePath(QStringLiteral("countries.csv")));
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.write("Code,Country,Guaranteed\r\n" + record + "\r\n");
    // Closing writes out what QFile still holds in its buffer, so the load, which opens the file
    // by name, sees the whole record.
    objFile.close();

    ScriptedToolkit objToolkit;
    QSCountryList objList;
    if (expected.isEmpty()) {
        objToolkit.Answer(Answer::Yes).Answer(Answer::OK);
        objList.LoadCountries(objFile.fileName(), QString());
        QCOMPARE(objToolkit.Boxes().size(), 2);
        VerifyQuestion(objToolkit.Boxes().at(0), 2);
        VerifyError(objToolkit.Boxes().at(1), g_strNoData);
        QCOMPARE(objList.Count(), 0);
    } else {
        objList.LoadCountries(objFile.fileName(), QString());
        QVERIFY(objToolkit.Boxes().isEmpty());
        QCOMPARE(Listed(objList), QStringList{expected});
    }
}

void TestCountryList::lineEndsAndEncoding()
{
    // LF line ends, an empty line, no line end at the last line, and a
    // Windows-1252 byte.
    ScriptedToolkit objToolkit;
    QSCountryList objList;
    objList.LoadCountries(kFixtures.Path(QStringLiteral("lf-windows1252.csv")), QString());
    QVERIFY(objToolkit.Boxes().isEmpty());
    // The accented letter is a single byte in the fixture. Read as UTF-8 that byte would not give
    // this name, so the comparison fails if the decoding changes.
    QCOMPARE(Listed(objList), (QStringList{QStringLiteral("33 R\u00E9union 0"), "44 Utopia 1"}));
}

void TestCountryList::fileThatCannotBeRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << kFixtures.Path(QStringLiteral("no-such-file.csv"));
}

void TestCountryList::fileThatCannotBeRead()
{
    QFETCH(QString, path);
    ScriptedToolkit objToolkit;
    objToolkit.Answer(Answer::OK);
    QSCountryList objList;
    // No test country either: the load stops at the first message.
    objList.LoadCountries(path, QStringLiteral("usetestcountry"));
    QCOMPARE(objToolkit.Boxes().size(), 1);
    VerifyError(objToolkit.Boxes().at(0), g_strCannotOpen);
    QCOMPARE(objList.Count(), 0);
}

// Rows of paths that exist but are not ordinary files. The column "what" holds the words the
// message uses; for a link they describe its target, a pipe, while the path shown is that of the
// link.
void TestCountryList::noOrdinaryFileIsOpenedOrWaitedFor_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    QTest::newRow("a folder") << "folder"
                              << "a folder";
    QTest::newRow("a pipe no one writes to") << "pipe"
                                             << "a pipe";
    QTest::newRow("a link to a pipe") << "link"
                                      << "a pipe";
    QTest::newRow("an endless device") << "device"
                                       << "a device";
}

void TestCountryList::noOrdinaryFileIsOpenedOrWaitedFor()
{
    QFETCH(QString, kind);
    QFETCH(QString, what);
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    const QString strPipe = objDir.filePath(QStringLiteral("pipe.csv"));
    QString strPath = strPipe;
    if (kind == u"folder") {
        strPath = objDir.path();
    } else if (kind == u"device") {
        strPath = QStringLiteral("/dev/zero");
    } else {
        // Opening a pipe for reading normally blocks until some process opens it for writing, and
        // nothing here does so at first. A load that opened the path before checking its kind
        // would therefore wait.
        QCOMPARE(::mkfifo(QFile::encodeName(strPipe).constData(), 0600), 0);
        if (kind == u"link") {
            strPath = objDir.filePath(QStringLiteral("countries.csv"));
            QVERIFY(QFile::link(strPipe, strPath));
        }
    }
    // Should the load wait in the open of the pipe, a writer that comes and
    // goes after a while ends the wait, so the test fails instead of hanging.
    std::promise<void> objLoaded;
    std::thread objWriter([strPipe, objDone = objLoaded.get_future()]() {
        if (objDone.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            return;
        // O_NONBLOCK keeps this thread from getting stuck itself: with no reader waiting, the open
        // fails at once instead of blocking. If the load is waiting, the open succeeds, and the
        // close that follows gives the reader an end of file.
        const int intHandle = ::open(QFile::encodeName(strPipe).constData(), O_WRONLY | O_NONBLOCK);
        if (intHandle >= 0)
            ::close(intHandle);
    });
    ScriptedToolkit objToolkit;
    objToolkit.Answer(Answer::OK);
    QSCountryList objList;
    objList.LoadCountries(strPath, QStringLiteral("usetestcountry"));
    // Wakes the writer thread, so that join returns at once and not after the five seconds. Both
    // calls must stay ahead of the checks below: a failed QCOMPARE returns from the test, and
    // destroying a std::thread that has not been joined ends the whole program.
    objLoaded.set_value();
    objWriter.join();
    QCOMPARE(objToolkit.Boxes().size(), 1);
    VerifyError(objToolkit.Boxes().at(0), QStringLiteral("Cannot open countries.csv for reading: ") + strPath +
                                              QStringLiteral(" is ") + what + QStringLiteral(", not a file.") +
                                              g_strReinstall);
    QCOMPARE(objList.Count(), 0);
}

void TestCountryList::wrongHeader_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("four columns") << kFixtures.Path(QStringLiteral("four-columns.csv"));
    QTest::newRow("binary") << kFixtures.Path(QStringLiteral("binary.csv"));
    // The empty path is a marker: the test creates an empty file of its own for this row. Having
    // no header line at all counts as a wrong number of columns, not as missing data.
    QTest::newRow("empty file") << QString();
}

void TestCountryList::wrongHeader()
{
    QFETCH(QString, file);
    // Declared outside the if block because the folder is deleted with this object, and the file
    // in it has to last until the load is over.
    QTemporaryDir objDir;
    if (file.isEmpty()) {
        file = objDir.filePath(QStringLiteral("countries.csv"));
        QFile objFile(file);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
    }
    ScriptedToolkit objToolkit;
    objToolkit.Answer(Answer::OK);
    QSCountryList objList;
    objList.LoadCountries(file, QStringLiteral("usetestcountry"));
    QCOMPARE(objToolkit.Boxes().size(), 1);
    VerifyError(objToolkit.Boxes().at(0), g_strWrongColumns);
    QCOMPARE(objList.Count(), 0);
}

void TestCountryList::headerOnly_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("testCountry");
    QTest::newRow("without the switch") << QString() << false;
    QTest::newRow("switch alone") << QStringLiteral("usetestcountry") << true;
    QTest::newRow("switch in any case, among others") << QStringLiteral("--x -UseTestCountry y") << true;
    // The switch is searched for anywhere in the command line, without regard to case and not as a
    // whole word. The row below shows that a space inside it breaks the match.
    QTest::newRow("part of a word") << QStringLiteral("/nousetestcountryplease") << true;
    QTest::newRow("misspelt") << QStringLiteral("usetest country") << false;
}

void TestCountryList::headerOnly()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, testCountry);
    ScriptedToolkit objToolkit;
    // The test country counts as data, so with the switch a file holding just the header raises no
    // message and needs no answer.
    if (!testCountry)
        objToolkit.Answer(Answer::OK);
    QSCountryList objList;
    objList.LoadCountries(kFixtures.Path(QStringLiteral("header-only.csv")), commandLine);
    if (testCountry) {
        QVERIFY(objToolkit.Boxes().isEmpty());
        QCOMPARE(Listed(objList), QStringList{"99 Test Country 0"});
    } else {
        QCOMPARE(objToolkit.Boxes().size(), 1);
        VerifyError(objToolkit.Boxes().at(0), g_strNoData);
        QCOMPARE(objList.Count(), 0);
    }
}

void TestCountryList::testCountryComesLast()
{
    ScriptedToolkit objToolkit;
    QSCountryList objList;
    objList.LoadCountries(kFixtures.Path(QStringLiteral("quoted-name.csv")), QStringLiteral("-UseTestCountry"));
    QVERIFY(objToolkit.Boxes().isEmpty());
    QCOMPARE(Listed(objList), (QStringList{"44 Utopia, North 1", "353 Ireland 0", "99 Test Country 0"}));
}

void TestCountryList::testCountryNeverReplacesCode99()
{
    ScriptedToolkit objToolkit;
    QSCountryList objList;
    objList.LoadCountries(kFixtures.Path(QStringLiteral("has-99.csv")), QStringLiteral("usetestcountry"));
    QVERIFY(objToolkit.Boxes().isEmpty());
    // The fixture's own entry for 99 keeps its name and its flag of 1, and the clash raises no
    // question, unlike a duplicate code within the file.
    QCOMPARE(Listed(objList), (QStringList{"44 Utopia 1", "99 Ninety-nine 1"}));
}

void TestCountryList::noStopsAndStillAddsTestCountry()
{
    ScriptedToolkit objToolkit;
    objToolkit.Answer(Answer::No);
    QSCountryList objList;
    objList.LoadCountries(kFixtures.Path(QStringLiteral("duplicate-code.csv")), QStringLiteral("usetestcountry"));
    QCOMPARE(objToolkit.Boxes().size(), 1);
    // No ends the reading, so Germany is missing, but the load still goes on to add the test
    // country. A file that cannot be opened or has a wrong header ends the load before that step.
    QCOMPARE(Listed(objList), (QStringList{"33 France 0", "44 Utopia 1", "99 Test Country 0"}));
}

void TestCountryList::manyBadLinesAnsweredYes()
{
    // Every question answered Yes: each line is asked about once, in order,
    // and reading reaches the good line at the end.
    constexpr int lngBad = 10000;
    QTemporaryDir objDir;
    QFile objFile(objDir.filePath(QStringLiteral("countries.csv")));
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    QByteArray bytText("Code,Country,Guaranteed\r\n");
    for (int i = 0; i < lngBad; ++i)
        bytText += "bad line " + QByteArray::number(i) + "\r\n";
    bytText += "44,Utopia,1\r\n";
    objFile.write(bytText);
    objFile.close();

    ScriptedToolkit objToolkit;
    for (int i = 0; i < lngBad; ++i)
        objToolkit.Answer(Answer::Yes);
    QSCountryList objList;
    objList.LoadCountries(objFile.fileName(), QString());
    QCOMPARE(objToolkit.Boxes().size(), lngBad);
    QCOMPARE(objToolkit.Boxes().first().Text, Question(2));
    QCOMPARE(objToolkit.Boxes().last().Text, Question(lngBad + 1));
    QCOMPARE(Listed(objList), QStringList{"44 Utopia 1"});
}

void TestCountryList::shippedTableLoadsWithoutQuestion()
{
    // QS_COUNTRIES_CSV has to be defined by the build as a quoted string, since QStringLiteral
    // takes only a literal.
    QFile objFile(QStringLiteral(QS_COUNTRIES_CSV));
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    const QByteArray bytText = objFile.readAll();
    // This check and the two after it make the count of line ends usable as a count of records:
    // the last line is ended, no line ends in a bare LF, and no line is empty. Taking off the
    // header, a file with four line ends has three records.
    QVERIFY(bytText.endsWith("\r\n"));
    QCOMPARE(bytText.count('\n'), bytText.count("\r\n"));
    QVERIFY(!bytText.contains("\r\n\r\n"));
    const qsizetype lngRecords = bytText.count("\r\n") - 1;

    ScriptedToolkit objToolkit;
    QSCountryList objList;
    objList.LoadCountries(objFile.fileName(), QString());
    QVERIFY(objToolkit.Boxes().isEmpty());
    // Equal counts show that no record was dropped or merged with another on the way into the
    // list.
    QCOMPARE(objList.Count(), lngRecords);
    for (qint16 intCode : {1, 7, 44, 353, 1876, 1242, 800})
        QVERIFY2(objList.CountryExists(intCode), qPrintable(QString::number(intCode)));
    // The plain code 1 has to come before the longer codes that begin with 1. The loop above has
    // already shown that all three exist, so these are real positions.
    QVERIFY(objList.IndexOf(1) < objList.IndexOf(1876));
    QVERIFY(objList.IndexOf(1) < objList.IndexOf(1242));
    QVERIFY(objList.Lookup(1876).CountryName.contains(QStringLiteral("Jamaica")));
    QVERIFY(objList.Lookup(44).CountryName.contains(QStringLiteral("United Kingdom")));
    // The table is Windows-1252: its accented names read back as written.
    QCOMPARE(objList.Lookup(225).CountryName, QStringLiteral("C\u00F4te d'Ivoire"));
    // The comma after the name is part of the field, so the table has to keep this name in quotes;
    // unquoted, it would split into a further field.
    QVERIFY(objList.Lookup(599).CountryName.startsWith(QStringLiteral("Cura\u00E7ao, ")));
    // The home network alone is guaranteed until the gateway operator says otherwise.
    for (const QSCountry &objCountry : objList.Countries())
        QCOMPARE(objCountry.Guaranteed, objCountry.CountryCode == 44);
}

// Starts a QCoreApplication without any GUI, so the tests need no display. The moc include below
// has to stay, because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCountryList)
#include "tst_countrylist.moc"
