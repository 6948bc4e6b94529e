// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/CrashSafety.h"
#include "core/QSError.h"
#include "core/Settings.h"
#include "core/VersionHistory.h"

#include "TestFiles.h"
#include "TestFolders.h"
#include "Unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <utility>

using Pairs = QList<QPair<QString, QString>>;

namespace {

// No store written by these tests holds this text, so getting it back proves that the key was
// absent, while an empty result means that empty text was stored.
const QString kDefault = QStringLiteral("<default>");

// Puts raw bytes at the settings path without going through Settings, so a test can start from
// content that Settings might refuse or would write differently. A failing check here returns from
// this helper only; the caller carries on with the failure recorded.
void WriteStore(const QByteArray &bytContent)
{
    const QString strPath = Settings::FilePath();
    QVERIFY(QDir().mkpath(QFileInfo(strPath).absolutePath()));
    QFile objFile(strPath);
    // Truncate drops whatever was there, so the file holds exactly the bytes given. Opening
    // follows a symbolic link, and creates the file it points to if that does not exist yet.
    QVERIFY2(objFile.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(objFile.errorString()));
    QCOMPARE(objFile.write(bytContent), bytContent.size());
}

// What is on the disk, read by a settings object of its own from a copy, so
// that nothing cached in this process can answer for the file.
std::unique_ptr<QSettings> StoreOnDisk(const QString &strCopy)
{
    // QFile::copy refuses to overwrite, so the copy from an earlier call has to go first. It must
    // go even when there is no store, or the old copy would answer for it.
    QFile::remove(strCopy);
    if (QFileInfo::exists(Settings::FilePath()) && !QFile::copy(Settings::FilePath(), strCopy))
        qWarning("cannot copy the settings file");
    // With no store there is no copy either, and the object simply has no keys.
    return std::make_unique<QSettings>(strCopy, QSettings::IniFormat);
}

// Sorts its own copy by name and then by value, so that a comparison does not depend on the order
// in which GetAllSettings lists the keys.
Pairs Sorted(Pairs pairs)
{
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Gives the permission bits without the file type: a regular file whose st_mode is 0100600 gives
// 0600. A failed stat gives -1, which equals no mode.
int Mode(const QString &strPath)
{
    struct stat objStat
    {
    };
    if (::stat(QFile::encodeName(strPath).constData(), &objStat) != 0)
        return -1;
    return int(objStat.st_mode & 07777);
}

// The inode number tells a file written in place, which keeps its number, from one replaced by
// renaming another file over it. A failed stat gives 0.
ino_t Inode(const QString &strPath)
{
    struct stat objStat
    {
    };
    if (::stat(QFile::encodeName(strPath).constData(), &objStat) != 0)
        return 0;
    return objStat.st_ino;
}

// Runs fnCall and checks that it raises the error given.
template <typename Fn> void ExpectError(Fn fnCall, qint32 lngNumber, const QString &strSource, const char *strWhat)
{
    // Only a QSError is caught here; an exception of another type passes through to the caller.
    // The checks return from this helper and not from the test, so several calls in a row can each
    // report.
    try {
        fnCall();
        QFAIL(qPrintable(QStringLiteral("%1: no error").arg(QLatin1String(strWhat))));
    } catch (const QSError &objError) {
        // The message carries the call's name and the error's own description, because one test
        // may use this helper for several calls and the bare number would not tell them apart.
        QVERIFY2(objError.Number() == lngNumber, qPrintable(QStringLiteral("%1: error %2 %3")
                                                                .arg(QLatin1String(strWhat))
                                                                .arg(objError.Number())
                                                                .arg(objError.Description())));
        // The source is the name of the Settings method that was called, so an error that surfaces
        // under the name of some inner helper fails here.
        QCOMPARE(objError.Source(), strSource);
    }
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name ending in
// _data. init and cleanup run around every row, not just around every test, so no row sees the
// store another one left.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filePathFollowsXdgConfigHome();
    void roundTrip_data();
    void roundTrip();
    void absentKeyGivesTheDefault_data();
    void absentKeyGivesTheDefault();
    void namesDoNotRunTogether();
    void deleteSetting();
    void deleteAbsentSectionFails_data();
    void deleteAbsentSectionFails();
    void fileIsPrivate();
    void writesReachTheFile();

    void damagedFile_data();
    void damagedFile();
    void fileThatIsNoRegularFileIsNeverOpened_data();
    void fileThatIsNoRegularFileIsNeverOpened();
    void unreadableFile_data();
    void unreadableFile();
    void storeThatCannotBeCreated_data();
    void storeThatCannotBeCreated();
    void folderIsSyncedAfterEachWrite();
    void fullDiskKeepsTheStoreWhole_data();
    void fullDiskKeepsTheStoreWhole();
    void readOnlyFolderRefusesWrites();
    void locksLeftByAKilledWriterAreTakenOver_data();
    void locksLeftByAKilledWriterAreTakenOver();

    void updateVersionHistory_data();
    void updateVersionHistory();

private:
    // Held by pointer so that each row can have a new set of folders, made in init and dropped in
    // cleanup.
    std::unique_ptr<TestFolders> m_objFolders;
};

void TestSettings::init()
{
    m_objFolders = std::make_unique<TestFolders>();
}

// Runs after a failed or skipped row too, so it has to cope with whatever state the row stopped
// in.
void TestSettings::cleanup()
{
    // Some tests take rights away from the folder or the file, and files cannot be removed from a
    // folder without write permission. The rights therefore come back before the folders are
    // dropped, the folder's first because the file is reached through it. The results are ignored,
    // since in many rows one or both do not exist.
    const QString strFolder = QFileInfo(Settings::FilePath()).absolutePath();
    QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(Settings::FilePath(), QFile::ReadOwner | QFile::WriteOwner);
    m_objFolders.reset();
}

void TestSettings::filePathFollowsXdgConfigHome()
{
    const QString strFirst = m_objFolders->Path(QStringLiteral("config/Quillsend/Quillsend.ini"));
    QCOMPARE(Settings::FilePath(), strFirst);

    // The variable changes while the process runs, so this fails if the path is worked out once
    // and then remembered.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_objFolders->Path(QStringLiteral("other"))));
    QCOMPARE(Settings::FilePath(), m_objFolders->Path(QStringLiteral("other/Quillsend/Quillsend.ini")));
    Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), QStringLiteral("Hi"));
    QVERIFY(QFileInfo::exists(Settings::FilePath()));
    // The write must land only in the new place; the path from before the change was never written
    // to.
    QVERIFY(!QFileInfo::exists(strFirst));
}

// The rows pick names and values that have a meaning of their own in an INI file or to QSettings.
// Each must come back as exactly the text that went in.
void TestSettings::roundTrip_data()
{
    QTest::addColumn<QString>("strSection");
    QTest::addColumn<QString>("strKey");
    QTest::addColumn<QString>("strValue");

    QTest::newRow("plain") << "Account"
                           << "Username"
                           << "ann";
    QTest::newRow("space in section") << "Contact Columns"
                                      << "SortBy"
                                      << "2";
    QTest::newRow("column widths keyed by header") << "lvwContacts Column Widths"
                                                   << "Mobile Number"
                                                   << "1440";
    // QSettings takes a slash as the separator between groups, so a slash inside a name has to be
    // told from the one between section and key.
    QTest::newRow("slashes") << "a/b"
                             << "c/d"
                             << "e/f";
    // These are single backslashes once compiled. In INI values QSettings uses the backslash to
    // start an escape.
    QTest::newRow("backslashes") << "a\\b"
                                 << "c\\d"
                                 << "e\\f";
    // Each key is one line of the file, whatever its text: the write is
    // checked by counting them.
    QTest::newRow("brackets and semicolons") << "[Section]"
                                             << ";key"
                                             << "[value]";
    QTest::newRow("lines in a value") << "Compose"
                                      << "Text"
                                      << "a\r\nb\n[c]\n;d\n";
    // QSettings writes special characters in key names as percent escapes. A name that already
    // looks like one must come back as the three characters %2F and not as a slash.
    QTest::newRow("escape-like text") << "%2F"
                                      << "%25%5C"
                                      << "%2F";
    // QSettings does not accept an empty key, so this name cannot be passed on to it as it stands.
    QTest::newRow("empty key (a column without header text)") << "lvwContacts Column Widths"
                                                              << ""
                                                              << "300";
    QTest::newRow("empty section") << ""
                                   << "Left"
                                   << "15";
    // QSettings keeps keys that have no group under a header named General, so a section that
    // really has this name must not be mixed up with the empty section of the row before.
    QTest::newRow("section named General") << "General"
                                           << "Left"
                                           << "120";
    QTest::newRow("INI punctuation in names") << "Odd [x]; y"
                                              << "k=v;#w"
                                              << "v";
    // The text ends in a backslash and the letter n, not in a line break, while the CR LF further
    // up is real. Both must survive in the same value.
    QTest::newRow("message text") << "Compose"
                                  << "Text"
                                  << "Line one\r\nLine two, with comma; \"quotes\" = [brackets] #hash\\n";
    // Spaces around an unquoted INI value are dropped on reading, so these survive only if the
    // value is written in a way that protects them.
    QTest::newRow("spaces kept") << "Compose"
                                 << "Text"
                                 << "  padded  ";
    // QSettings stores some types as text of this form and decodes it on reading. Here it is plain
    // text from the user and must not turn into another type.
    QTest::newRow("looks like a variant") << "Compose"
                                          << "Text"
                                          << "@Variant(\\0\\0\\0\\x2)";
    QTest::newRow("leading at sign") << "Compose"
                                     << "Text"
                                     << "@ann";
    // The last character lies outside the 16-bit range and takes two units in a QString, so this
    // row also covers surrogate pairs.
    QTest::newRow("unicode") << "Compose"
                             << "Text" << QStringLiteral("Zo\u00EB \u20AC \u2713 \U0001F600");
    QTest::newRow("number text kept as written") << "Contact Properties"
                                                 << "PropertyPage"
                                                 << "007";
    QTest::newRow("word True") << "Contact Columns"
                               << "ReverseSort"
                               << "True";
    // QSettings reads an unquoted value with commas as a list of strings, which would not come
    // back as this one text.
    QTest::newRow("list-like text") << "Compose"
                                    << "Text"
                                    << "a, b, c";
    QTest::newRow("long text") << "Compose"
                               << "Text" << QString(10000, QLatin1Char('x'));
}

void TestSettings::roundTrip()
{
    QFETCH(QString, strSection);
    QFETCH(QString, strKey);
    QFETCH(QString, strValue);

    Settings::SaveSetting(strSection, strKey, strValue);
    QCOMPARE(Settings::GetSetting(strSection, strKey, kDefault), strValue);
    // The section must list exactly one pair with its names unescaped. The parentheses around the
    // list keep the commas inside its braces from being taken as separators between the macro's
    // arguments.
    QCOMPARE(Settings::GetAllSettings(strSection), (Pairs{{strKey, strValue}}));

    // A second value replaces the first and leaves one key.
    Settings::SaveSetting(strSection, strKey, QStringLiteral("second"));
    QCOMPARE(Settings::GetAllSettings(strSection), (Pairs{{strKey, QStringLiteral("second")}}));
}

void TestSettings::absentKeyGivesTheDefault_data()
{
    QTest::addColumn<QByteArray>("bytStore"); // null: no store file
    QTest::addColumn<QString>("strDefault");
    QTest::addColumn<QString>("strExpected");

    QTest::newRow("no store file") << QByteArray() << kDefault << kDefault;
    // Empty but not null, so the file is created with no bytes in it. The row above uses a null
    // array and creates no file at all.
    QTest::newRow("empty store file") << QByteArray("") << kDefault << kDefault;
    QTest::newRow("section absent") << QByteArray("[Compose]\nText=hi\n") << kDefault << kDefault;
    QTest::newRow("key absent from its section") << QByteArray("[Account]\nPassword=x\n") << kDefault << kDefault;
    QTest::newRow("key of that name in another section")
        << QByteArray("[Compose]\nUsername=x\n") << kDefault << kDefault;
    // With no default the result is empty text; QCOMPARE treats a null QString and an empty one as
    // equal.
    QTest::newRow("no default given") << QByteArray("[Compose]\nText=hi\n") << QString() << "";
    // The key is there with nothing after the equals sign, so the stored empty text wins over the
    // default.
    QTest::newRow("stored empty text is not absent") << QByteArray("[Account]\nUsername=\n") << kDefault << "";
}

void TestSettings::absentKeyGivesTheDefault()
{
    QFETCH(QByteArray, bytStore);
    QFETCH(QString, strDefault);
    QFETCH(QString, strExpected);

    // The test must be isNull and not isEmpty, or the row with the empty store file would run
    // without a file.
    if (!bytStore.isNull())
        WriteStore(bytStore);
    QCOMPARE(Settings::GetSetting(QStringLiteral("Account"), QStringLiteral("Username"), strDefault), strExpected);
    QCOMPARE(QFileInfo::exists(Settings::FilePath()), !bytStore.isNull()); // reading creates nothing
}

// Joining section and key with a plain slash would give A/B/x for both of the first two writes,
// and the second would overwrite the first. The other writes add a space in place of the slash and
// the same key under a shorter section name.
void TestSettings::namesDoNotRunTogether()
{
    Settings::SaveSetting(QStringLiteral("A"), QStringLiteral("B/x"), QStringLiteral("1"));
    Settings::SaveSetting(QStringLiteral("A/B"), QStringLiteral("x"), QStringLiteral("2"));
    Settings::SaveSetting(QStringLiteral("A B"), QStringLiteral("x"), QStringLiteral("3"));
    Settings::SaveSetting(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("4"));
    Settings::SaveSetting(QStringLiteral("A"), QStringLiteral("B x"), QStringLiteral("5"));

    // Sorted puts the space before the slash and both before the letter x, hence the expected
    // order. All three keys belong to A, and the x of A/B is not among them.
    QCOMPARE(Sorted(Settings::GetAllSettings(QStringLiteral("A"))), (Pairs{{"B x", "5"}, {"B/x", "1"}, {"x", "4"}}));
    QCOMPARE(Settings::GetAllSettings(QStringLiteral("A/B")), (Pairs{{"x", "2"}}));
    QCOMPARE(Settings::GetAllSettings(QStringLiteral("A B")), (Pairs{{"x", "3"}}));
    // B occurs only inside other names and must not show up as a section of its own.
    QCOMPARE(Settings::GetAllSettings(QStringLiteral("B")), Pairs{});
    QCOMPARE(Settings::GetSetting(QStringLiteral("A/B"), QStringLiteral("x"), kDefault), QStringLiteral("2"));

    // Removing a group in QSettings also removes the groups nested below it. Deleting A must
    // therefore leave A/B alone, although its name starts with the same text.
    Settings::DeleteSetting(QStringLiteral("A"));
    QCOMPARE(Settings::GetAllSettings(QStringLiteral("A")), Pairs{});
    QCOMPARE(Settings::GetAllSettings(QStringLiteral("A/B")), (Pairs{{"x", "2"}}));
    QCOMPARE(Settings::GetAllSettings(QStringLiteral("A B")), (Pairs{{"x", "3"}}));
}

// The deleted section has two keys, so removing just one of them would show in the list, and the
// section beside it shows that nothing else was taken.
void TestSettings::deleteSetting()
{
    Settings::SaveSetting(QStringLiteral("PhoneBook"), QStringLiteral("Left"), QStringLiteral("1200"));
    Settings::SaveSetting(QStringLiteral("PhoneBook"), QStringLiteral("Top"), QStringLiteral("600"));
    Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), QStringLiteral("hi"));

    Settings::DeleteSetting(QStringLiteral("PhoneBook"));
    QCOMPARE(Settings::GetAllSettings(QStringLiteral("PhoneBook")), Pairs{});
    QCOMPARE(Settings::GetSetting(QStringLiteral("PhoneBook"), QStringLiteral("Left"), kDefault), kDefault);
    QCOMPARE(Settings::GetSetting(QStringLiteral("Compose"), QStringLiteral("Text"), kDefault), QStringLiteral("hi"));
    // Once gone, the section is absent like any other.
    ExpectError([] { Settings::DeleteSetting(QStringLiteral("PhoneBook")); }, QSError::InvalidProcedureCall,
                QStringLiteral("DeleteSetting"), "second delete");
}

void TestSettings::deleteAbsentSectionFails_data()
{
    QTest::addColumn<QByteArray>("bytStore"); // null: no store file

    QTest::newRow("no store file") << QByteArray();
    QTest::newRow("other sections only") << QByteArray("[Compose]\nText=hi\n");
    // Section names are told apart by case: history does not stand in for History.
    QTest::newRow("section name differs in case") << QByteArray("[history]\nx=1\n");
    // A header with no keys below it counts as an absent section, so deleting it raises the same
    // error and the header stays in the file.
    QTest::newRow("empty section header") << QByteArray("[History]\n[Compose]\nText=hi\n");
}

void TestSettings::deleteAbsentSectionFails()
{
    QFETCH(QByteArray, bytStore);
    if (!bytStore.isNull())
        WriteStore(bytStore);
    const QByteArray bytBefore = ReadFile(Settings::FilePath());

    // Written out instead of calling ExpectError, because the description is compared here as
    // well.
    try {
        Settings::DeleteSetting(QStringLiteral("History"));
        QFAIL("no error");
    } catch (const QSError &objError) {
        QCOMPARE(objError.Number(), QSError::InvalidProcedureCall);
        QCOMPARE(objError.Source(), QStringLiteral("DeleteSetting"));
        QCOMPARE(objError.Description(), QStringLiteral("Invalid procedure call or argument"));
    }
    QCOMPARE(ReadFile(Settings::FilePath()), bytBefore);
}

void TestSettings::fileIsPrivate()
{
    // With no umask to help, the file must still be made private.
    const mode_t intOldMask = ::umask(0);
    Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), QStringLiteral("ann"));
    // The modes are only collected for now. The umask belongs to the whole process, and a failing
    // check would return before it is put back and leave later tests running without one.
    const int lngCreated = Mode(Settings::FilePath());
    Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Password"), QStringLiteral("secret"));
    Settings::SaveSetting(QStringLiteral("History"), QStringLiteral("x"), QStringLiteral("1"));
    Settings::DeleteSetting(QStringLiteral("History"));
    // Taken after two more saves and a delete, so it shows that rewriting the file does not widen
    // the mode it was created with.
    const int lngRewritten = Mode(Settings::FilePath());
    ::umask(intOldMask);

    QCOMPARE(lngCreated, 0600);
    QCOMPARE(lngRewritten, 0600);
}

void TestSettings::writesReachTheFile()
{
    const QString strCopy = m_objFolders->Path(QStringLiteral("copy.ini"));
    const QString strText = QStringLiteral("Meet at 8,\r\nAnn");

    Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), strText);
    Settings::SaveSetting(QStringLiteral("Contact Columns"), QStringLiteral("SortBy"), QStringLiteral("2"));
    // An ordinary QSettings finds the value under Section/Key and decodes the comma and the CR LF,
    // so the file stays readable as normal INI text for names as plain as these.
    QCOMPARE(StoreOnDisk(strCopy)->value(QStringLiteral("Compose/Text")).toString(), strText);
    QCOMPARE(StoreOnDisk(strCopy)->value(QStringLiteral("Contact Columns/SortBy")).toString(), QStringLiteral("2"));
    // This object opens the real path, where QSettings objects in one process share what they have
    // loaded. It checks that view of the store beside the copy taken from the disk.
    const QSettings objFresh(Settings::FilePath(), QSettings::IniFormat);
    QCOMPARE(objFresh.value(QStringLiteral("Compose/Text")).toString(), strText);

    Settings::DeleteSetting(QStringLiteral("Compose"));
    const std::unique_ptr<QSettings> objAfter = StoreOnDisk(strCopy);
    QVERIFY(!objAfter->childGroups().contains(QStringLiteral("Compose")));
    QCOMPARE(objAfter->value(QStringLiteral("Contact Columns/SortBy")).toString(), QStringLiteral("2"));
}

void TestSettings::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytStore");
    QTest::addColumn<bool>("blnDamaged");

    // Files a user could repair; writing any of them would lose or change
    // what the user had.
    QTest::newRow("section header not closed") << QByteArray("[Account]\nUsername=joe\n[Broken\nx=1\n") << true;
    // Looks like a file cut off in the middle of a line: the last line has no equals sign.
    QTest::newRow("line that is no setting") << QByteArray("[Account]\nUsername=joe\ntruncated li") << true;
    QTest::newRow("comment marked with #") << QByteArray("# mine\n[Account]\nUsername=joe\n") << true;
    // The length is given because the first byte is zero and would otherwise end the text at once.
    // It counts the four odd bytes and the line break.
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff\xfe\n", 5) + "[Account]\nUsername=joe\n" << true;
    // The byte E9 starts a longer UTF-8 sequence, but the letter o cannot continue it. The other
    // lines of this file are sound.
    QTest::newRow("not UTF-8") << QByteArray("[Account]\nUsername=j\xe9o\n") << true;
    // The mark is valid UTF-8, yet the file is refused like the other damaged ones.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Account]\nUsername=joe\n") << true;
    // The checks must not refuse what the store itself reads and writes.
    QTest::newRow("comments, blank lines, CR LF, spaces")
        << QByteArray("; mine\r\n\r\n[Account]\r\n  Username = joe\r\n") << false;
    QTest::newRow("empty file") << QByteArray("") << false;
}

void TestSettings::damagedFile()
{
    QFETCH(QByteArray, bytStore);
    QFETCH(bool, blnDamaged);

    WriteStore(bytStore);
    // Fixes the mode before the calls, so that the check at the end compares with 0600 whatever
    // the umask gave the new file.
    QVERIFY(QFile::setPermissions(Settings::FilePath(), QFile::ReadOwner | QFile::WriteOwner));
    const QString strUsername = Settings::GetSetting(QStringLiteral("Account"), QStringLiteral("Username"), kDefault);
    const Pairs pairs = Settings::GetAllSettings(QStringLiteral("Account"));

    if (!blnDamaged) {
        // The spaces around the name and the value in the indented row are not part of them, so it
        // gives plain joe.
        QCOMPARE(strUsername, bytStore.isEmpty() ? kDefault : QStringLiteral("joe"));
        Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), QStringLiteral("hi"));
        QCOMPARE(Settings::GetSetting(QStringLiteral("Compose"), QStringLiteral("Text")), QStringLiteral("hi"));
        return;
    }

    // One bad line makes the whole file count as unread: Username=joe is intact in every damaged
    // row, and the default is still returned. Reads fall back quietly, while the writes below must
    // raise an error.
    QCOMPARE(strUsername, kDefault);
    QCOMPARE(pairs, Pairs{});
    ExpectError([] { Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), QStringLiteral("hi")); },
                QSError::PathFileAccessError, QStringLiteral("SaveSetting"), "SaveSetting");
    ExpectError([] { Settings::DeleteSetting(QStringLiteral("Account")); }, QSError::PathFileAccessError,
                QStringLiteral("DeleteSetting"), "DeleteSetting");
    VersionHistory::UpdateVersionHistory(); // raises nothing
    // Compares every byte, so a refused write may not even tidy up the lines it could read.
    QCOMPARE(ReadFile(Settings::FilePath()), bytStore);
    QCOMPARE(Mode(Settings::FilePath()), 0600);
}

void TestSettings::fileThatIsNoRegularFileIsNeverOpened_data()
{
    QTest::addColumn<QString>("strKind");
    QTest::addColumn<QString>("strWhy");
    // Opening a FIFO waits for a writer for ever.
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("it is not a regular file");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("it is not a regular file");
    // The limit quoted in the message is 16 MB, and the file made for this row is 17 MB.
    QTest::newRow("huge file") << QStringLiteral("huge") << QStringLiteral("it is larger than 16 MB");
}

void TestSettings::fileThatIsNoRegularFileIsNeverOpened()
{
    QFETCH(QString, strKind);
    QFETCH(QString, strWhy);
    const QString strPath = Settings::FilePath();
    QVERIFY(QDir().mkpath(QFileInfo(strPath).absolutePath()));
    const QByteArray bytPath = QFile::encodeName(strPath);
    if (strKind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(bytPath.constData(), 0600), 0);
    } else if (strKind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(strPath));
    } else {
        QFile objFile(strPath);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
        // Starts with valid settings, so a reader that stopped at the size limit instead of
        // refusing the file could return joe. The checks below expect the default.
        QVERIFY(objFile.write("[Account]\nUsername=joe\n") > 0);
        QVERIFY(objFile.resize(17 * 1024 * 1024)); // sparse: no disk spent
    }

    QCOMPARE(Settings::GetSetting(QStringLiteral("Account"), QStringLiteral("Username"), kDefault), kDefault);
    QCOMPARE(Settings::GetAllSettings(QStringLiteral("Account")), Pairs{});
    // Written out instead of calling ExpectError, because the message must name the path and the
    // reason given by the row.
    try {
        Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), QStringLiteral("hi"));
        QFAIL("SaveSetting wrote to a file it must not open");
    } catch (const QSError &objError) {
        QCOMPARE(objError.Number(), QSError::PathFileAccessError);
        QCOMPARE(
            objError.Description(),
            QStringLiteral("The settings file %1 cannot be read (%2); it was left unchanged.").arg(strPath, strWhy));
    }
    ExpectError([] { Settings::DeleteSetting(QStringLiteral("Account")); }, QSError::PathFileAccessError,
                QStringLiteral("DeleteSetting"), "DeleteSetting");
    // Still what it was.
    struct stat objStat
    {
    };
    // stat looks at the path without opening it, so it cannot block on the FIFO. For the huge file
    // both comparisons below expect false.
    QCOMPARE(::stat(bytPath.constData(), &objStat), 0);
    QCOMPARE(S_ISFIFO(objStat.st_mode), strKind == QLatin1String("fifo"));
    QCOMPARE(S_ISDIR(objStat.st_mode), strKind == QLatin1String("folder"));
}

void TestSettings::unreadableFile_data()
{
    QTest::addColumn<int>("intMode");
    QTest::addColumn<bool>("blnReadable");

    QTest::newRow("write only") << 0200 << false;
    QTest::newRow("no access") << 0000 << false;
    // Reading works, but writes must still be refused. Replacing a file by a rename needs rights
    // on the folder only, so the system alone would not stop a read-only store from being
    // replaced.
    QTest::newRow("read only") << 0400 << true;
}

void TestSettings::unreadableFile()
{
    QFETCH(int, intMode);
    QFETCH(bool, blnReadable);

    const QByteArray bytStore("[Account]\nUsername=joe\n[PhoneBook]\nLeft=10\n");
    WriteStore(bytStore);
    QCOMPARE(::chmod(QFile::encodeName(Settings::FilePath()).constData(), mode_t(intMode)), 0);

    // Declared outside the block so that the result can be compared once objGuard has gone out of
    // scope.
    QString strUsername;
    {
        // File modes do not hold back root, so the calls that must be refused run while this guard
        // is in place. It lasts until the end of the block.
        Unprivileged objGuard(m_objFolders->Root());
        QS_REQUIRE_UNPRIVILEGED(objGuard);
        strUsername = Settings::GetSetting(QStringLiteral("Account"), QStringLiteral("Username"), kDefault);
        ExpectError(
            [] { Settings::SaveSetting(QStringLiteral("Compose"), QStringLiteral("Text"), QStringLiteral("hi")); },
            QSError::PathFileAccessError, QStringLiteral("SaveSetting"), "SaveSetting");
        ExpectError([] { Settings::DeleteSetting(QStringLiteral("PhoneBook")); }, QSError::PathFileAccessError,
                    QStringLiteral("DeleteSetting"), "DeleteSetting");
        // Has to return normally although the store cannot be written; an exception would fail the
        // test.
        VersionHistory::UpdateVersionHistory();
    }
    QCOMPARE(strUsername, blnReadable ? QStringLiteral("joe") : kDefault);
    // Must come before the next line changes the mode, and that line must come before ReadFile,
    // which could not open the file with mode 0200 or 0000.
    QCOMPARE(Mode(Settings::FilePath()), intMode);
    QVERIFY(QFile::setPermissions(Settings::FilePath(), QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(ReadFile(Settings::FilePath()), bytStore);
}

void TestSettings::storeThatCannotBeCreated_data()
{
    QTest::addColumn<QString>("strBlocker");

    QTest::newRow("a file where the folder should be") << "config/Quillsend";
    QTest::newRow("a folder where the file should be") << "config/Quillsend/Quillsend.ini";
}

void TestSettings::storeThatCannotBeCreated()
{
    QFETCH(QString, strBlocker);
    // The row's path decides what gets in the way: one ending in .ini becomes a folder where the
    // file belongs, the other becomes a file where the folder belongs.
    const bool blnFolder = strBlocker.endsWith(QLatin1String(".ini"));
    if (blnFolder) {
        QVERIFY(QDir(m_objFolders->Root()).mkpath(strBlocker));
    } else {
        // Opening creates the file but no folders above it, so this relies on config already
        // existing under the root.
        QFile objBlocker(m_objFolders->Path(strBlocker));
        QVERIFY(objBlocker.open(QIODevice::WriteOnly));
    }

    QCOMPARE(Settings::GetSetting(QStringLiteral("Account"), QStringLiteral("Username"), kDefault), kDefault);
    QCOMPARE(Settings::GetAllSettings(QStringLiteral("Account")), Pairs{});
    ExpectError(
        [] { Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), QStringLiteral("a")); },
        QSError::PathFileAccessError, QStringLiteral("SaveSetting"), "SaveSetting");
    VersionHistory::UpdateVersionHistory(); // raises nothing
    const QFileInfo objAfter(m_objFolders->Path(strBlocker));
    // The blocker must still be of the same kind; a write may not clear it away to make room.
    QVERIFY(blnFolder ? objAfter.isDir() : objAfter.isFile());
}

void TestSettings::folderIsSyncedAfterEachWrite()
{
    // What the folder held when it was synced: the rename must come first.
    QStringList colSyncs;
    // The watcher holds references to local variables, so it must not outlive this function.
    CrashSafety::SetWatcher([&](const QString &strFolder, int lngError) {
        // Reads the store at the moment of the sync. If the sync came before the rename, the new
        // name would not be in the file yet and the entry would end in old.
        const bool blnInPlace = ReadFile(Settings::FilePath()).contains("Username=ann");
        colSyncs << QStringLiteral("%1 %2 %3").arg(strFolder).arg(lngError).arg(blnInPlace ? "renamed" : "old");
    });
    // Removes the watcher even when a check below returns early. It is declared after colSyncs, so
    // it runs before the list is destroyed.
    const auto objUnwatch = qScopeGuard([] { CrashSafety::SetWatcher({}); });
    const QString strFolder = QFileInfo(Settings::FilePath()).absolutePath();

    Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), QStringLiteral("ann"));
    // One save gives one entry: the folder, error 0 and the word renamed.
    QCOMPARE(colSyncs, QStringList{strFolder + QStringLiteral(" 0 renamed")});
    Settings::SaveSetting(QStringLiteral("History"), QStringLiteral("x"), QStringLiteral("1"));
    Settings::DeleteSetting(QStringLiteral("History"));
    // The first save, the second save and the delete make one sync each.
    QCOMPARE(colSyncs.size(), 3);
    // A read syncs nothing, nor does a write that was refused.
    Settings::GetSetting(QStringLiteral("Account"), QStringLiteral("Username"));
    ExpectError([] { Settings::DeleteSetting(QStringLiteral("History")); }, QSError::InvalidProcedureCall,
                QStringLiteral("DeleteSetting"), "DeleteSetting");
    QCOMPARE(colSyncs.size(), 3);
}

void TestSettings::fullDiskKeepsTheStoreWhole_data()
{
    QTest::addColumn<bool>("blnLinked");
    QTest::newRow("file") << false;
    // QSettings writes the file the link points to; that one must stay whole.
    QTest::newRow("link to a file elsewhere") << true;
}

void TestSettings::fullDiskKeepsTheStoreWhole()
{
    QFETCH(bool, blnLinked);
    QByteArray bytStore("[Account]\nUsername=joe\n[Compose]\n");
    // With this value the store is over 4000 bytes long, well beyond the limit of 1000 set further
    // down.
    bytStore += "Text=" + QByteArray(4000, 'x') + "\n";
    const QString strFolder = QFileInfo(Settings::FilePath()).absolutePath();
    QString strReal = Settings::FilePath();
    if (blnLinked) {
        strReal = m_objFolders->Path(QStringLiteral("dotfiles/Quillsend.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(strReal).absolutePath()));
        QVERIFY(QDir().mkpath(strFolder));
        // The link is made before the file it points to exists. WriteStore then writes through it
        // and creates that file.
        QVERIFY(QFile::link(strReal, Settings::FilePath()));
    }
    WriteStore(bytStore);
    QVERIFY(QFile::setPermissions(strReal, QFile::ReadOwner | QFile::WriteOwner));
    {
        // Less room than the store needs: the new file can never be whole.
        FileSizeLimit objLimit(1000);
        // Running out of room must be reported as DiskFull, and not as the access error used when
        // the store cannot be opened or replaced.
        ExpectError(
            [] { Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), QStringLiteral("ann")); },
            QSError::DiskFull, QStringLiteral("SaveSetting"), "SaveSetting");
    }
    QCOMPARE(ReadFile(strReal), bytStore);
    QCOMPARE(QFileInfo(Settings::FilePath()).isSymLink(), blnLinked);
    // Neither folder may keep a temporary or lock file from the failed write. Hidden and System
    // make leftovers with a leading dot and broken links show up too. Without a link both places
    // are the same folder.
    for (const QString &strPlace : {strFolder, QFileInfo(strReal).absolutePath()})
        QCOMPARE(QDir(strPlace).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QFileInfo(Settings::FilePath()).fileName()});
    // The refused name must not linger in memory: a read after the failure gives what is on the
    // disk.
    QCOMPARE(Settings::GetSetting(QStringLiteral("Account"), QStringLiteral("Username")), QStringLiteral("joe"));
    // With room again the write goes through.
    Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), QStringLiteral("ann"));
    QVERIFY(ReadFile(strReal).contains("Username=ann"));
    // A successful write must keep the link as well and not put a regular file in its place.
    QCOMPARE(QFileInfo(Settings::FilePath()).isSymLink(), blnLinked);
}

void TestSettings::readOnlyFolderRefusesWrites()
{
    const QByteArray bytStore("[Account]\nUsername=joe\n");
    WriteStore(bytStore);
    QVERIFY(QFile::setPermissions(Settings::FilePath(), QFile::ReadOwner | QFile::WriteOwner));
    const QString strFolder = QFileInfo(Settings::FilePath()).absolutePath();
    // Leaves mode 0500: files in the folder can be opened, but none can be created, renamed or
    // removed. The store itself stays writable, so this row fails if Settings falls back to
    // writing in place.
    QVERIFY(QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::ExeOwner));
    {
        Unprivileged objGuard(m_objFolders->Root());
        QS_REQUIRE_UNPRIVILEGED(objGuard);
        // Reading must work without creating anything beside the store, since the folder allows no
        // new file.
        QCOMPARE(Settings::GetSetting(QStringLiteral("Account"), QStringLiteral("Username")), QStringLiteral("joe"));
        ExpectError(
            [] { Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), QStringLiteral("ann")); },
            QSError::PathFileAccessError, QStringLiteral("SaveSetting"), "SaveSetting");
        VersionHistory::UpdateVersionHistory(); // raises nothing
    }
    QCOMPARE(ReadFile(Settings::FilePath()), bytStore);
}

void TestSettings::locksLeftByAKilledWriterAreTakenOver_data()
{
    // A lock left by a program that is gone (no such process).
    const QByteArray bytGone = "2147480000\ntst_settings\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    // In both columns a null value means that the file is not created, while an empty one creates
    // it with nothing in it.
    QTest::addColumn<QByteArray>("bytLock");
    QTest::addColumn<QByteArray>("bytRemovalLock"); // QLockFile's, while it removes a stale lock
    // Made by a writer killed before it could write its name in it.
    QTest::newRow("lock left empty") << QByteArray("") << QByteArray();
    // Left by a writer killed while it took a stale lock over.
    QTest::newRow("removal lock left empty beside a stale lock") << bytGone << QByteArray("");
    // The stale lock text names this machine, because QLockFile can judge whether a process is
    // gone only on its own host.
    QTest::newRow("removal lock of no such process alone") << QByteArray() << bytGone;
}

void TestSettings::locksLeftByAKilledWriterAreTakenOver()
{
    QFETCH(QByteArray, bytLock);
    QFETCH(QByteArray, bytRemovalLock);
    WriteStore("[Account]\nUsername=joe\n");
    const QString strLock = Settings::FilePath() + QStringLiteral(".lock");
    // The two files are Quillsend.ini.lock and Quillsend.ini.lock.rmlock, both beside the store.
    for (const auto &[strFile, bytText] : {std::pair{strLock, bytLock}, {strLock + ".rmlock", bytRemovalLock}}) {
        if (!bytText.isNull())
            QVERIFY(WriteLeftBehindLock(strFile, bytText));
    }
    QElapsedTimer objClock;
    objClock.start();
    Settings::SaveSetting(QStringLiteral("Account"), QStringLiteral("Username"), QStringLiteral("ann"));
    // Not a speed goal: QSettings alone would hang here for half a minute.
    QVERIFY2(objClock.elapsed() < 10000, qPrintable(QString::number(objClock.elapsed())));
    // Only the store may be left. A lock file that stayed behind would meet the next writer again.
    QCOMPARE(QDir(QFileInfo(Settings::FilePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(Settings::FilePath()).fileName()});
    QCOMPARE(StoreOnDisk(m_objFolders->Path(QStringLiteral("copy.ini")))->value(QStringLiteral("Account/Username")),
             QStringLiteral("ann"));
}

void TestSettings::updateVersionHistory_data()
{
    // In these rows the old sections History, PhoneBook and Settings go when Settings is present,
    // when Defaults stands without a version, or when a version number cannot be read. Otherwise
    // they stay. Account is kept wherever it occurs.
    QTest::addColumn<QByteArray>("bytStore");     // the store before the first start
    QTest::addColumn<QStringList>("strSections"); // its sections after, "Version" aside

    const QByteArray bytLeftovers("[History]\nLast=x\n[PhoneBook]\nLeft=100\n[Account]\nUsername=ann\n");

    QTest::newRow("empty store") << QByteArray() << QStringList{};
    QTest::newRow("no version and no old sections: nothing deleted")
        << bytLeftovers << QStringList{"Account", "History", "PhoneBook"};
    QTest::newRow("Settings beside a valid version")
        << bytLeftovers + "[Settings]\nAny=1\n[Version]\nMajor=2\nMinor=3\nRevision=100\n"
        << QStringList{"Account"};
    // Defaults itself is kept; it only marks the store as one whose old sections are to be
    // cleared.
    QTest::newRow("Defaults without a version")
        << QByteArray("[Defaults]\nCountry=44\n[PhoneBook]\nLeft=100\n[Account]\nUsername=ann\n")
        << QStringList{"Account", "Defaults"};
    QTest::newRow("Defaults beside a version: nothing deleted")
        << bytLeftovers + "[Defaults]\nCountry=44\n[Version]\nMajor=2\nMinor=0\n"
        << QStringList{"Account", "Defaults", "History", "PhoneBook"};
    QTest::newRow("major version not a number") << bytLeftovers + "[Settings]\nAny=1\n[Version]\nMajor=two\nMinor=3\n"
                                                << QStringList{"Account"};
    QTest::newRow("minor version not a number") << bytLeftovers + "[Version]\nMajor=2\nMinor=3a\n"
                                                << QStringList{"Account"};
    // A major version that is present but empty counts as unreadable, unlike one that is missing
    // altogether, as in the row with only a revision.
    QTest::newRow("major version empty") << bytLeftovers + "[Version]\nMajor=\nMinor=3\n" << QStringList{"Account"};
    // A signed 16-bit number ends at 32767, so 40000 is treated like text that is no number.
    QTest::newRow("major version beyond 16 bits") << bytLeftovers + "[Version]\nMajor=40000\nMinor=3\n"
                                                  << QStringList{"Account"};
    QTest::newRow("version 1.1 kept a version section: nothing deleted")
        << bytLeftovers + "[Version]\nMajor=1\nMinor=1\n"
        << QStringList{"Account", "History", "PhoneBook"};
    QTest::newRow("version with only a revision: nothing deleted") << bytLeftovers + "[Version]\nRevision=5\n"
                                                                   << QStringList{"Account", "History", "PhoneBook"};
    QTest::newRow("padded version numbers: nothing deleted") << bytLeftovers + "[Version]\nMajor= 2 \nMinor=3\n"
                                                             << QStringList{"Account", "History", "PhoneBook"};
}

void TestSettings::updateVersionHistory()
{
    QFETCH(QByteArray, bytStore);
    QFETCH(QStringList, strSections);

    if (!bytStore.isNull())
        WriteStore(bytStore);
    const QString strCopy = m_objFolders->Path(QStringLiteral("copy.ini"));

    VersionHistory::UpdateVersionHistory();
    std::unique_ptr<QSettings> objStore = StoreOnDisk(strCopy);
    // childGroups lists the sections in sorted order, so Version is added and the list sorted
    // again before the two are compared.
    QStringList strExpected = strSections;
    strExpected.append(QStringLiteral("Version"));
    strExpected.sort();
    QCOMPARE(objStore->childGroups(), strExpected);
    // The version stored is 2.3.138 whatever the row began with, including rows whose numbers were
    // missing or unreadable.
    QCOMPARE(objStore->value(QStringLiteral("Version/Major")).toString(), QStringLiteral("2"));
    QCOMPARE(objStore->value(QStringLiteral("Version/Minor")).toString(), QStringLiteral("3"));
    QCOMPARE(objStore->value(QStringLiteral("Version/Revision")).toString(), QStringLiteral("138"));
    // The row that starts without a store has no account to keep.
    if (strSections.contains(QStringLiteral("Account")))
        QCOMPARE(objStore->value(QStringLiteral("Account/Username")).toString(), QStringLiteral("ann"));

    // The run remembers the phone book window; the next start keeps it and
    // everything else.
    Settings::SaveSetting(QStringLiteral("PhoneBook"), QStringLiteral("Left"), QStringLiteral("250"));
    // Taken after the new position is saved, so it includes PhoneBook. In the row with Defaults
    // and no version the first call removed that section, but it also stored a version, so the
    // second call has no reason to remove it again.
    const QByteArray bytBefore = ReadFile(Settings::FilePath());
    // Equal bytes alone would not show that nothing was written, because a rewrite with the same
    // content gives them too.
    const ino_t lngFileBefore = Inode(Settings::FilePath());
    VersionHistory::UpdateVersionHistory();
    QCOMPARE(ReadFile(Settings::FilePath()), bytBefore);
    // Not even rewritten: a write puts a new file in place.
    QCOMPARE(Inode(Settings::FilePath()), lngFileBefore);
}

// Runs the tests with a QCoreApplication and so needs no display. The .moc file is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
