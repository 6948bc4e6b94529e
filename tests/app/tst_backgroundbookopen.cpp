// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/QSBackgroundBookOpen.h"
#include "core/QSError.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include "TestFiles.h"
#include "TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTest>
#include <QThread>

// The start-up's read of the phone book on a thread of its own, and the early
// look at the file that lets the main window show before the read is over.
class TestBackgroundBookOpen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startIsJudgedByTheReadersRules_data();
    void startIsJudgedByTheReadersRules();
    void fileJudgedSureAlwaysOpens_data();
    void fileJudgedSureAlwaysOpens();
    void sureOpenWaitsUntilAskedAndReadsWhole();
    void bookInUseIsNeverSure();
    void failureAfterTheVerdictIsHandedOver();
    void refusedOpenTouchesNothing();
    void linesWaitForTheCountryList_data();
    void linesWaitForTheCountryList();

private:
    // Opens strFile as the start-up does; whether the verdict came before
    // the end, and the error the open raised ("" for none).
    static QString OpenInBackground(const QString &strFile, bool &blnSureEarly, qint32 &lngContacts);

    std::unique_ptr<TestFolders> m_objFolders;
};

void TestBackgroundBookOpen::init()
{
    m_objFolders = std::make_unique<TestFolders>();
    gCountries.Clear();
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
}

void TestBackgroundBookOpen::cleanup()
{
    QSBackgroundBookOpen::SetOpenForTesting({});
    gCountries.Clear();
    m_objFolders.reset();
}

QString TestBackgroundBookOpen::OpenInBackground(const QString &strFile, bool &blnSureEarly, qint32 &lngContacts)
{
    QSBackgroundBookOpen objOpen(strFile);
    blnSureEarly = !objOpen.WaitUntilSure();
    QSBackgroundBookOpen::Result objRead = objOpen.Take();
    lngContacts = objRead.objPhoneBook ? objRead.objPhoneBook->AllContacts().Count() : -1;
    if (objRead.objPhoneBook && objRead.objPhoneBook->thread() != QThread::currentThread())
        return QStringLiteral("the book was not handed to this thread");
    try {
        if (objRead.objError)
            std::rethrow_exception(objRead.objError);
    } catch (const QSError &objError) {
        return objError.Description();
    }
    return QString();
}

void TestBackgroundBookOpen::startIsJudgedByTheReadersRules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("sure");
    QTest::addColumn<qint32>("contacts");

    const QByteArray bytAnn = "\"Ann\",44,\"07700900001\",\"Friends\"\r\n";
    QTest::newRow("contact") << bytAnn << true << 1;
    QTest::newRow("three fields") << QByteArray("\"Ann\",44,\"07700900001\"\r\n") << true << 1;
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + bytAnn << true << 1;
    QTest::newRow("blank lines first") << "\r\n  \r\n" + bytAnn << true << 1;
    QTest::newRow("LF line ends") << QByteArray("\"Ann\",44,\"07700900001\"\n\"Bob\",44,\"07700900002\"\n") << true
                                  << 2;
    QTest::newRow("lone CR ends a line") << QByteArray("\"Ann\",44,\"07700900001\"\r\"Bob\",44,\"07700900002\"\r")
                                         << true << 2;
    // Kept for its unknown code: the file is a phone book all the same.
    QTest::newRow("unknown country code") << QByteArray("\"Ann\",999,\"07700900001\"\r\n") << true << 0;
    QTest::newRow("another line before") << "Name,Code,Number\r\n" + bytAnn << true << 1;
    QTest::newRow("number unquoted") << QByteArray("Ann,44,07700900001\r\n") << true << 1;

    // Not sure: the whole read decides.
    QTest::newRow("code not a number") << QByteArray("\"Ann\",UK,\"07700900001\"\r\n") << false << 0;
    QTest::newRow("number not a mobile") << QByteArray("\"Ann\",44,\"call me\"\r\n") << false << 0;
    QTest::newRow("two fields") << QByteArray("\"Ann\",44\r\n") << false << 0;
    QTest::newRow("five fields") << QByteArray("\"Ann\",44,\"07700900001\",\"Friends\",\"x\"\r\n") << false << 0;
    QTest::newRow("line break inside quotes") << QByteArray("\"Ann\nSmith\",44,\"07700900001\"\r\n") << false << 1;
    QTest::newRow("last line without its end") << QByteArray("\"Ann\",44,\"07700900001\"") << false << 1;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("prose") << QByteArray("Dear Ann,\r\nsee you at 44 Elm Street.\r\n") << false << 0;
    // A contact only after the first 64 KB: read whole before the window shows.
    QTest::newRow("contact after a long start") << QByteArray(70000, 'x') + "\r\n" + bytAnn << false << 1;
}

void TestBackgroundBookOpen::startIsJudgedByTheReadersRules()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, sure);
    QFETCH(qint32, contacts);
    const QString strFile = m_objFolders->Path(QStringLiteral("book.qpb"));
    QVERIFY(WriteFile(strFile, text));
    QCOMPARE(QSBackgroundBookOpen::FileStartsAsPhoneBook(strFile), sure);

    bool blnSureEarly = false;
    qint32 lngContacts = -1;
    const QString strError = OpenInBackground(strFile, blnSureEarly, lngContacts);
    // A sure start is told before the read ends, and the read then succeeds.
    QCOMPARE(blnSureEarly, sure);
    if (sure)
        QCOMPARE(strError, QString());
    QCOMPARE(lngContacts, contacts);
}

void TestBackgroundBookOpen::fileJudgedSureAlwaysOpens_data()
{
    QTest::addColumn<QString>("file");
    // Every phone book fixture, odd ones included, and what is not a file.
    const QDir objFixtures(FixtureFolder(QStringLiteral("phonebook")).Path(QString()));
    for (const QString &strName : objFixtures.entryList(QDir::Files))
        QTest::newRow(qPrintable(strName)) << objFixtures.filePath(strName);
    QTest::newRow("folder") << objFixtures.path();
    QTest::newRow("missing") << objFixtures.filePath(QStringLiteral("no such book.qpb"));
}

void TestBackgroundBookOpen::fileJudgedSureAlwaysOpens()
{
    QFETCH(QString, file);
    // A copy: an open creates a missing file, and may copy aside what it drops.
    const QString strFile = m_objFolders->Path(QStringLiteral("book.qpb"));
    if (QFileInfo(file).isDir())
        QVERIFY(QDir().mkpath(strFile));
    else if (QFileInfo::exists(file))
        QVERIFY(QFile::copy(file, strFile));
    const bool blnSure = QSBackgroundBookOpen::FileStartsAsPhoneBook(strFile);

    QSPhoneBook objBook;
    QString strError;
    try {
        objBook.OpenPhoneBook(strFile);
    } catch (const QSError &objError) {
        strError = objError.Description();
    }
    if (blnSure)
        QCOMPARE(strError, QString());
    if (QFileInfo(file).isDir() || QFileInfo(file).fileName() == QStringLiteral("not_a_phonebook.txt") ||
        QFileInfo(file).fileName() == QStringLiteral("binary.bin"))
        QVERIFY(!blnSure);
}

void TestBackgroundBookOpen::sureOpenWaitsUntilAskedAndReadsWhole()
{
    const QString strFile = m_objFolders->Path(QStringLiteral("book.qpb"));
    QByteArray bytText;
    for (int i = 1; i <= 5000; ++i)
        bytText += QStringLiteral("\"Contact %1\",44,\"07700%2\",\"Group %3\"\r\n")
                       .arg(i)
                       .arg(i, 6, 10, QLatin1Char('0'))
                       .arg(i % 7)
                       .toLatin1();
    QVERIFY(WriteFile(strFile, bytText));

    std::atomic<bool> blnReadOn = false;
    QSBackgroundBookOpen::SetOpenForTesting([&](QSPhoneBook &objBook, const QString &strName) {
        objBook.OpenPhoneBook(strName);
        blnReadOn = true;
    });
    QSBackgroundBookOpen objOpen(strFile);
    // The open holds at its verdict until the starting thread has made its windows.
    QTest::qWait(50);
    QVERIFY(!blnReadOn);
    QVERIFY(!objOpen.WaitUntilSure());
    QSBackgroundBookOpen::Result objRead = objOpen.Take();
    QVERIFY(blnReadOn);
    QVERIFY(!objRead.objError);
    QCOMPARE(objRead.objPhoneBook->AllContacts().Count(), 5000);
    QCOMPARE(objRead.objPhoneBook->Groups().Count(), 8);
    QCOMPARE(objRead.objPhoneBook->thread(), QThread::currentThread());
    QCOMPARE(objRead.objPhoneBook->FileName(), strFile);
}

void TestBackgroundBookOpen::bookInUseIsNeverSure()
{
    const QString strFile = m_objFolders->Path(QStringLiteral("book.qpb"));
    QVERIFY(WriteFile(strFile, "\"Ann\",44,\"07700900001\"\r\n"));
    // Another program's open of the same book.
    QLockFile objOther(strFile + QStringLiteral(".lock"));
    QVERIFY(objOther.tryLock(0));
    QVERIFY(QSBackgroundBookOpen::FileStartsAsPhoneBook(strFile));

    bool blnSureEarly = true;
    qint32 lngContacts = -1;
    const QString strError = OpenInBackground(strFile, blnSureEarly, lngContacts);
    // The file looks right, but the lock is refused before the verdict.
    QVERIFY(!blnSureEarly);
    QCOMPARE(strError, QStringLiteral("The phone book %1 is in use by another program").arg(strFile));
}

void TestBackgroundBookOpen::failureAfterTheVerdictIsHandedOver()
{
    const QString strFile = m_objFolders->Path(QStringLiteral("book.qpb"));
    QVERIFY(WriteFile(strFile, "\"Ann\",44,\"07700900001\"\r\n\"Bob\",44,\"07700900002\"\r\n"));
    // A disk that fails, or memory that runs out, once the first lines were read.
    QSBackgroundBookOpen::SetOpenForTesting([](QSPhoneBook &objBook, const QString &strName) {
        objBook.OpenPhoneBook(strName);
        throw QSError(QSError::DeviceIoError, QStringLiteral("test"), QStringLiteral("The disk failed"));
    });
    bool blnSureEarly = false;
    qint32 lngContacts = -1;
    const QString strError = OpenInBackground(strFile, blnSureEarly, lngContacts);
    QVERIFY(blnSureEarly);
    QCOMPARE(strError, QStringLiteral("The disk failed"));
    // The book as the read left it goes along with the error.
    QCOMPARE(lngContacts, 2);
}

void TestBackgroundBookOpen::refusedOpenTouchesNothing()
{
    // A second copy of the program: no book is made, no lock taken.
    const QString strFile = m_objFolders->Path(QStringLiteral("never made/book.qpb"));
    QSBackgroundBookOpen objOpen(strFile, [] { return false; });
    QVERIFY(!objOpen.MayOpen());
    QVERIFY(objOpen.WaitUntilSure());
    const QSBackgroundBookOpen::Result objRead = objOpen.Take();
    QVERIFY(!objRead.objPhoneBook);
    QVERIFY(!objRead.objError);
    QVERIFY(!QFileInfo::exists(QFileInfo(strFile).path()));
}

void TestBackgroundBookOpen::linesWaitForTheCountryList_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("sure");
    QTest::newRow("sure") << QByteArray("\"Ann\",33,\"0612345678\"\r\n") << true;
    QTest::newRow("read whole first") << QByteArray("\"Ann\n\",33,\"0612345678\"\r\n") << false;
}

void TestBackgroundBookOpen::linesWaitForTheCountryList()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, sure);
    const QString strFile = m_objFolders->Path(QStringLiteral("book.qpb"));
    QVERIFY(WriteFile(strFile, text));
    QSBackgroundBookOpen objOpen(strFile, [] { return true; });
    QVERIFY(objOpen.MayOpen());
    // The list is loaded after the open started: read before it, the line
    // would be kept aside for its unknown code rather than make a contact.
    QTest::qWait(50);
    gCountries.Add(QStringLiteral("France"), 33, false);
    objOpen.AllowReading();
    QCOMPARE(objOpen.WaitUntilSure(), !sure);
    const QSBackgroundBookOpen::Result objRead = objOpen.Take();
    QVERIFY(!objRead.objError);
    QCOMPARE(objRead.objPhoneBook->AllContacts().Count(), 1);
}

QTEST_GUILESS_MAIN(TestBackgroundBookOpen)
#include "tst_backgroundbookopen.moc"
