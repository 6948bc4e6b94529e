// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PhoneBookTestData.h"
#include "TestFolders.h"
#include "core/QSInstanceLock.h"
#include "core/Settings.h"
#include "phonebook/QSPhoneBook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

using namespace PhoneBookTestData;

namespace {

// The copy QSaveFile writes before it renames it over strFileName.
bool IsWritersCopy(const QString &strName, const QString &strFileName)
{
    static const QRegularExpression rexCopy(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    return strName.startsWith(strFileName) &&
           rexCopy.match(QStringView(strName).sliced(strFileName.size())).hasMatch() &&
           strName != strFileName + QStringLiteral(".previous");
}

constexpr int kContacts = 100000;
// Kills spread over every part of a save, within a time budget: a sanitizer
// build opens the phone book many times slower.
constexpr int kMostKills = 40;
constexpr int kFewestKills = 12;
constexpr qint64 kBudgetMs = 9000;

unsigned FileMode(const QString &strPath)
{
    struct stat objStat
    {
    };
    if (::stat(QFile::encodeName(strPath).constData(), &objStat) != 0)
        return 0xFFFF;
    return objStat.st_mode & 07777;
}

quint32 Seed()
{
    const QByteArray bytSeed = qgetenv("QS_CRASH_SEED");
    const quint32 lngSeed = bytSeed.isEmpty() ? QRandomGenerator::system()->generate() : bytSeed.toUInt();
    qInfo("QS_CRASH_SEED=%u", lngSeed);
    return lngSeed;
}

// A child saving for ever, started and waited for its first line.
class Saver
{
public:
    explicit Saver(const QStringList &colArguments)
    {
        m_objProcess.setProgram(QStringLiteral(QS_CRASHSAVER));
        m_objProcess.setArguments(colArguments);
        m_objProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_objProcess.start();
    }
    ~Saver()
    {
        if (m_objProcess.state() != QProcess::NotRunning) {
            m_objProcess.kill();
            m_objProcess.waitForFinished();
        }
    }
    Saver(const Saver &) = delete;
    Saver &operator=(const Saver &) = delete;

    // The first line ("open <n>"), or what came instead.
    QByteArray FirstLine()
    {
        while (!m_objProcess.canReadLine() && m_objProcess.waitForReadyRead(30000)) {
        }
        return m_objProcess.readLine().trimmed();
    }
    // Waits until the child says it has saved once more; false when it does not.
    bool WaitForSave()
    {
        while (m_objProcess.canReadLine() || m_objProcess.waitForReadyRead(30000)) {
            if (TakeSaved(m_objProcess.readLine()))
                return true;
        }
        return false;
    }
    // SIGKILL; the last generation the child said it saved, or lngOpened.
    qint64 Kill(qint64 lngOpened)
    {
        ::kill(static_cast<pid_t>(m_objProcess.processId()), SIGKILL);
        m_objProcess.waitForFinished();
        if (m_lngSaved < 0)
            m_lngSaved = lngOpened;
        for (const QByteArray &bytLine : m_objProcess.readAllStandardOutput().split('\n'))
            TakeSaved(bytLine);
        return m_lngSaved;
    }
    bool Killed() const { return m_objProcess.exitStatus() == QProcess::CrashExit; }

private:
    bool TakeSaved(const QByteArray &bytLine)
    {
        if (!bytLine.startsWith("saved "))
            return false;
        m_lngSaved = bytLine.mid(6).trimmed().toLongLong();
        return true;
    }

    QProcess m_objProcess;
    qint64 m_lngSaved = -1;
};

// The phone book file of one generation, in three parts: only the first and
// the last line change from one generation to the next.
class Generations
{
public:
    Generations()
    {
        for (int lngAt = 1; lngAt < kContacts - 1; ++lngAt) {
            m_bytMiddle += QStringLiteral("\"Contact %1\",%2,\"07700 %3\"")
                               .arg(lngAt)
                               .arg(lngAt % 3 ? 44 : 33)
                               .arg(lngAt, 6, 10, QLatin1Char('0'))
                               .toUtf8();
            if (lngAt % 10 == 0)
                m_bytMiddle += lngAt % 20 == 0 ? ",\"Friends;Work\"" : ",\"Friends\"";
            m_bytMiddle += "\r\n";
        }
    }
    QByteArray First(qint64 lngGeneration) const
    {
        return "\"Generation " + QByteArray::number(lngGeneration) + " first\",44,\"07700 000000\",\"Work\"\r\n";
    }
    QByteArray Last(qint64 lngGeneration) const
    {
        return "\"Generation " + QByteArray::number(lngGeneration) + " last\",33,\"0612 345678\"\r\n";
    }
    QByteArray File(qint64 lngGeneration) const { return First(lngGeneration) + m_bytMiddle + Last(lngGeneration); }
    // The generation the bytes are, whole; -1 when they are none.
    qint64 Whole(const QByteArray &bytFile) const
    {
        static const QRegularExpression rexFirst(QStringLiteral("^\"Generation (\\d+) first\""));
        const QRegularExpressionMatch objMatch = rexFirst.match(QString::fromLatin1(bytFile.left(40)));
        if (!objMatch.hasMatch())
            return -1;
        const qint64 lngGeneration = objMatch.captured(1).toLongLong();
        return bytFile == File(lngGeneration) ? lngGeneration : -1;
    }

private:
    QByteArray m_bytMiddle;
};

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void init() { UseTestCountries(); }
    void cleanupTestCase() { gCountries.Clear(); }

    void phoneBookIsWholeAfterEveryKill();
    void settingsAreWholeAfterEveryKill();
};

void TestCrashSafety::phoneBookIsWholeAfterEveryKill()
{
    TestFolders objFolders;
    const QString strFolder = objFolders.Path(QStringLiteral("book"));
    const QString strPath = strFolder + QStringLiteral("/book.qpb");
    QVERIFY(QDir().mkpath(strFolder));
    const Generations objGenerations;
    {
        QFile objFile(strPath);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
        QVERIFY(objFile.write(objGenerations.File(0)) > 0);
    }
    QVERIFY(QFile::setPermissions(strPath, QFile::ReadOwner | QFile::WriteOwner));

    QRandomGenerator objRandom(Seed());
    QElapsedTimer objClock;
    objClock.start();
    qint64 lngGeneration = 0;
    int lngKills = 0;
    int lngHalfNamed = 0;
    while (lngKills < kMostKills && (lngKills < kFewestKills || objClock.elapsed() < kBudgetMs)) {
        Saver objSaver({QStringLiteral("phonebook"), strPath});
        // The next start opens what the last one left, its locks (the
        // phone book's and the program's) being stale.
        QCOMPARE(objSaver.FirstLine(), "open " + QByteArray::number(lngGeneration));
        // Every third run lets a save end first, so that the book moves on
        // however slow the build is; the kill still lands anywhere in the next.
        if (lngKills % 3 == 2)
            QVERIFY(objSaver.WaitForSave());
        const int lngDelay = static_cast<int>(objRandom.bounded(250));
        QThread::msleep(static_cast<unsigned long>(lngDelay));
        const qint64 lngSaved = objSaver.Kill(lngGeneration);
        QVERIFY(objSaver.Killed());
        ++lngKills;

        // The old phone book or the new one, whole and private.
        const qint64 lngOnDisk = objGenerations.Whole(ReadFile(strPath));
        QVERIFY2(lngOnDisk == lngSaved || lngOnDisk == lngSaved + 1,
                 qPrintable(QStringLiteral("kill %1 after %2 ms: generation %3 on disk, %4 saved")
                                .arg(lngKills)
                                .arg(lngDelay)
                                .arg(lngOnDisk)
                                .arg(lngSaved)));
        QCOMPARE(FileMode(strPath), 0600u);
        // Beside it at most the lock of the program that was killed, and the
        // save's temporary file under the one name the program gives it, which
        // the next start removes.
        for (const QString &strName :
             QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (strName == u"book.qpb" || strName == u"book.qpb.lock")
                continue;
            QCOMPARE(strName, QStringLiteral("book.qpb.quillsend-saving"));
            ++lngHalfNamed;
        }
        lngGeneration = lngOnDisk;
    }
    qInfo("%d kills in %lld ms, the phone book at generation %lld, %d temporary files left", lngKills,
          objClock.elapsed(), lngGeneration, lngHalfNamed);
    QVERIFY(lngGeneration > 0);

    // This process opens it too, and leaves nothing behind.
    QSPhoneBook objBook;
    objBook.OpenPhoneBook(strPath);
    QCOMPARE(objBook.AllContacts().Count(), kContacts);
    objBook.ClosePhoneBook();
    QCOMPARE(QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"book.qpb"});
    QSInstanceLock objInstance;
    QVERIFY(objInstance.TryAcquire());
}

void TestCrashSafety::settingsAreWholeAfterEveryKill()
{
    TestFolders objFolders;
    // Enough keys that each write takes a while.
    constexpr int kFiller = 3000;
    const auto fnFiller = [](int lngAt) { return QStringLiteral("Value %1 ").arg(lngAt).repeated(4); };
    const QString strPath = Settings::FilePath();
    QVERIFY(QDir().mkpath(QFileInfo(strPath).absolutePath()));
    {
        QSettings objStore(strPath, QSettings::IniFormat);
        for (int lngAt = 0; lngAt < kFiller; ++lngAt)
            objStore.setValue(QStringLiteral("Filler/Key %1").arg(lngAt), fnFiller(lngAt));
    }
    QVERIFY(QFile::setPermissions(strPath, QFile::ReadOwner | QFile::WriteOwner));
    const QString strFolder = QFileInfo(strPath).absolutePath();
    const QString strFileName = QFileInfo(strPath).fileName();
    // The generation in a settings file, or below -1 when it is not whole.
    const auto fnReadBack = [&](const QString &strFile) {
        // Read from a copy by a settings object of its own: nothing cached
        // in this process answers for the file.
        const QString strCopy = objFolders.Path(QStringLiteral("copy.ini"));
        QFile::remove(strCopy);
        if (!QFile::copy(strFile, strCopy))
            return qint64(-2);
        const QSettings objStore(strCopy, QSettings::IniFormat);
        if (objStore.status() != QSettings::NoError)
            return qint64(-3);
        for (int lngAt = 0; lngAt < kFiller; ++lngAt) {
            if (objStore.value(QStringLiteral("Filler/Key %1").arg(lngAt)).toString() != fnFiller(lngAt))
                return qint64(-4);
        }
        return objStore.value(QStringLiteral("Crash/Generation"), -1).toLongLong();
    };

    QRandomGenerator objRandom(Seed());
    QElapsedTimer objClock;
    objClock.start();
    QStringList aWritersCopies;
    qint64 lngGeneration = -1;
    int lngKills = 0;
    int lngKeptCopies = 0;
    while (lngKills < kMostKills && (lngKills < kFewestKills || objClock.elapsed() < kBudgetMs)) {
        Saver objSaver({QStringLiteral("settings")});
        QCOMPARE(objSaver.FirstLine(), "open " + QByteArray::number(lngGeneration));
        const int lngDelay = static_cast<int>(objRandom.bounded(200));
        QThread::msleep(static_cast<unsigned long>(lngDelay));
        const qint64 lngSaved = objSaver.Kill(lngGeneration);
        QVERIFY(objSaver.Killed());
        ++lngKills;

        const qint64 lngOnDisk = fnReadBack(strPath);
        QVERIFY2(lngOnDisk == lngSaved || lngOnDisk == lngSaved + 1,
                 qPrintable(QStringLiteral("kill %1 after %2 ms: generation %3 on disk, %4 saved")
                                .arg(lngKills)
                                .arg(lngDelay)
                                .arg(lngOnDisk)
                                .arg(lngSaved)));
        QCOMPARE(FileMode(strPath), 0600u);
        // QSettings holds a lock file of its own while it writes, and the
        // store keeps the file it replaces under a second name until the new
        // one is found whole: a killed writer leaves both, for the next write
        // to remove. A writer killed within QSettings' own write also leaves
        // the copy QSaveFile was writing ("<name>.XXXXXX"); Qt names it at
        // random, so it cannot be told from a file of the user's and stays.
        for (const QString &strName :
             QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (strName == strFileName || strName == strFileName + QStringLiteral(".lock") ||
                aWritersCopies.contains(strName))
                continue;
            if (IsWritersCopy(strName, strFileName)) {
                aWritersCopies.append(strName);
                continue;
            }
            QCOMPARE(strName, strFileName + QStringLiteral(".previous"));
            const qint64 lngKept = fnReadBack(strFolder + u'/' + strName);
            QVERIFY2(lngKept == lngOnDisk || lngKept == lngOnDisk - 1, qPrintable(QString::number(lngKept)));
            ++lngKeptCopies;
        }
        lngGeneration = lngOnDisk;
    }
    qInfo("%d kills in %lld ms, the settings at generation %lld, %d kept copies left", lngKills, objClock.elapsed(),
          lngGeneration, lngKeptCopies);
    QVERIFY(lngGeneration >= 0);

    // The next write takes the stale lock over and leaves the file alone in
    // its folder, but for the copies of writes killed within QSettings.
    Settings::SaveSetting(QStringLiteral("Crash"), QStringLiteral("After"), QStringLiteral("yes"));
    QCOMPARE(fnReadBack(strPath), lngGeneration);
    QStringList aExpected = aWritersCopies;
    aExpected.append(strFileName);
    aExpected.sort();
    QStringList aFound = QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    aFound.sort();
    QCOMPARE(aFound, aExpected);
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
