// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PasswordStore.h"
#include "core/Settings.h"
#include "messaging/SendingSMS.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/CGIPost.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The demo run of scripts/run --demo, with a stand-in for the program that
// records what it was given and waits until the test has looked at the
// running gateway.
class TestDemo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void demoProfileHoldsTheAccountAndPhoneBook();
    void gatewayThatCannotStartEndsTheDemo();

private:
    void WriteProbe();
    void StartDemo(const QString &strGateway, const QStringList &aArguments);
    QString Record(const QString &strName) const { return m_dirRecord->filePath(strName); }
    QStringList RecordLines(const QString &strName) const;
    QStringList LeftInTemp() const;

    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<QTemporaryDir> m_dirRecord;
    // Given to the demo as TMPDIR and used for nothing else, so whatever is found in it afterwards
    // was left behind by the demo.
    std::unique_ptr<QTemporaryDir> m_dirTemp;
    // Set while a demo may still be running. A test that has seen its demo end resets it, so in
    // cleanup a non-null pointer means that the test stopped early.
    std::unique_ptr<QProcess> m_objDemo;
};

void TestDemo::init()
{
    m_objFolders = std::make_unique<TestFolders>();
    m_dirRecord = std::make_unique<QTemporaryDir>();
    m_dirTemp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dirRecord->isValid() && m_dirTemp->isValid());
    WriteProbe();
}

void TestDemo::cleanup()
{
    // After an early return the probe may still be in its waiting loop. Creating "done" lets it
    // leave, so the demo script can end its own gateway and remove its profile; the kill is for a
    // script that does not finish within ten seconds.
    if (m_objDemo) {
        QFile(Record(QStringLiteral("done"))).open(QIODevice::WriteOnly);
        if (!m_objDemo->waitForFinished(10000))
            m_objDemo->kill();
        m_objDemo->waitForFinished(5000);
        m_objDemo.reset();
    }
    gCountries.Clear();
    // The folders go only now that the demo is over, since it runs with its files in m_dirTemp and
    // the probe is itself a file in m_dirRecord.
    m_dirTemp.reset();
    m_dirRecord.reset();
    m_objFolders.reset();
}

// The program's stand-in: its arguments, environment and a copy of the
// profile as it started, then a wait for the test, then status 7.
void TestDemo::WriteProbe()
{
    QFile objProbe(Record(QStringLiteral("probe")));
    QVERIFY(objProbe.open(QIODevice::WriteOnly));
    // The script finds the record folder from its own path. It writes "args" last and under
    // another name first, because a rename within a folder happens in one step: once a test sees
    // "args", that file and all the records before it are complete. Status 7 cannot be confused
    // with the 1 of a gateway that fails to start.
    objProbe.write("#!/bin/sh\n"
                   "rec=\"$(dirname \"$0\")\"\n"
                   "cp -R \"$XDG_CONFIG_HOME\" \"$rec/config\"\n"
                   "cp -R \"$XDG_DATA_HOME\" \"$rec/data\"\n"
                   "stat -c %a \"$XDG_RUNTIME_DIR\" >\"$rec/runtime-mode\"\n"
                   "env >\"$rec/env\"\n"
                   "printf '%s\\n' \"$@\" >\"$rec/args.part\" && mv \"$rec/args.part\" \"$rec/args\"\n"
                   "while [ ! -e \"$rec/done\" ]; do sleep 0.05; done\n"
                   "exit 7\n");
    // Closing writes out the buffered text, so the script is whole before it is made executable
    // and run.
    objProbe.close();
    QVERIFY(objProbe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

void TestDemo::StartDemo(const QString &strGateway, const QStringList &aArguments)
{
    m_objDemo = std::make_unique<QProcess>();
    QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
    objEnvironment.insert(QStringLiteral("TMPDIR"), m_dirTemp->path());
    m_objDemo->setProcessEnvironment(objEnvironment);
    m_objDemo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The argument after the -c string becomes $0, here "demo", and the script's path becomes $1.
    // After the shift, qs_demo_run receives the gateway, the probe and then aArguments; the quoted
    // "$@" keeps "two words" as one argument.
    m_objDemo->start(QStringLiteral("bash"),
                     QStringList{QStringLiteral("-c"), QStringLiteral("source \"$1\"; shift; qs_demo_run \"$@\""),
                                 QStringLiteral("demo"), QStringLiteral(QS_DEMO_SCRIPT), strGateway,
                                 Record(QStringLiteral("probe"))} +
                         aArguments);
    QVERIFY(m_objDemo->waitForStarted());
}

// One entry for each line that is not empty, so the final newline adds none, and an empty argument
// would not show up either. A record that does not exist gives an empty list.
QStringList TestDemo::RecordLines(const QString &strName) const
{
    QFile objFile(Record(strName));
    if (!objFile.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(objFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Hidden and system entries are asked for as well, so that a leftover dot file or socket is not
// overlooked.
QStringList TestDemo::LeftInTemp() const
{
    return QDir(m_dirTemp->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void TestDemo::demoProfileHoldsTheAccountAndPhoneBook()
{
    StartDemo(QStringLiteral(QS_GATEWAY_PATH), {QStringLiteral("usetestcountry"), QStringLiteral("two words")});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(Record(QStringLiteral("args"))), 20000);

    // The program's own arguments come after the gateway's address.
    const QStringList aArgs = RecordLines(QStringLiteral("args"));
    // "--server" and the address, followed by the two arguments given to StartDemo, make 4.
    QCOMPARE(aArgs.size(), 4);
    QCOMPARE(aArgs[0], QStringLiteral("--server"));
    const QRegularExpressionMatch objURL =
        QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:(\\d+)$")).match(aArgs[1]);
    QVERIFY2(objURL.hasMatch(), qPrintable(aArgs[1]));
    const quint16 intPort = objURL.captured(1).toUShort();
    QCOMPARE(aArgs.mid(2), QStringList({QStringLiteral("usetestcountry"), QStringLiteral("two words")}));

    // Every folder the program writes lies in one fresh profile below TMPDIR,
    // and the keyring is out of reach.
    QString strRoot;
    // The profile's root is not known beforehand, so it is taken from the recorded environment:
    // XDG_CONFIG_HOME=/tmp/a/config gives /tmp/a. The section from field 1 onwards keeps a value
    // whole even if it contains another equals sign.
    for (const QString &strLine : RecordLines(QStringLiteral("env"))) {
        if (strLine.startsWith(QStringLiteral("XDG_CONFIG_HOME=")))
            strRoot = QFileInfo(strLine.section(QLatin1Char('='), 1)).path();
    }
    // The slash is part of the prefix, so a sibling folder whose name merely begins like the
    // temporary one does not pass.
    QVERIFY(strRoot.startsWith(m_dirTemp->path() + QLatin1Char('/')));
    const QStringList aEnv = RecordLines(QStringLiteral("env"));
    for (const QString &strLine :
         {QStringLiteral("XDG_DATA_HOME=%1/data"), QStringLiteral("XDG_RUNTIME_DIR=%1/runtime"),
          QStringLiteral("XDG_CACHE_HOME=%1/cache"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=%1/no-bus")})
        QVERIFY2(aEnv.contains(strLine.arg(strRoot)), qPrintable(strLine.arg(strRoot)));
    QCOMPARE(RecordLines(QStringLiteral("runtime-mode")), QStringList{QStringLiteral("700")});

    // The copy of the profile, read by the program's own code.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Record(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(Record(QStringLiteral("data"))));
    // Qt reads this folder from user-dirs.dirs in the config folder. The config folder is now the
    // copy, but the path written in it still has to lead to the profile's own root.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
             strRoot + QStringLiteral("/Documents"));
    const QString strUser = Settings::GetSetting(QStringLiteral("Account"), QStringLiteral("Username"));
    const QString strPassword = PasswordStore::Read(QStringLiteral("Account"), QStringLiteral("Password"));
    QCOMPARE(strUser, QStringLiteral("demo"));
    // Only the length is checked, so the demo is free to use a different password for each run.
    QVERIFY(strPassword.size() >= 16);

    gCountries.LoadCountries(QStringLiteral(QS_COUNTRIES_PATH));
    QSPhoneBook objBook;
    objBook.OpenPhoneBook(QSPhoneBook::DefaultFileName());
    QCOMPARE(objBook.AllContacts().Count(), 5);
    for (const QSContactPtr &objContact : objBook.AllContacts().Contacts()) {
        QCOMPARE(objContact->CountryCode(), qint16(44));
        QVERIFY2(objContact->InternationalMobile().startsWith(QStringLiteral("+447700900")),
                 qPrintable(objContact->InternationalMobile()));
    }
    QMap<QString, qint32> mapGroups;
    for (const QSGroup *objGroup : objBook.GroupsExcludingAllContacts())
        mapGroups.insert(objGroup->Name(), objGroup->Count());
    // The map sorts by name, so the order of the groups in the book does not matter. The counts
    // add up to 7 for 5 contacts, as a contact may be in more than one group.
    QCOMPARE(mapGroups,
             (QMap<QString, qint32>{
                 {QStringLiteral("Family"), 2}, {QStringLiteral("Friends"), 3}, {QStringLiteral("Work"), 2}}));
    objBook.ClosePhoneBook();

    // The running gateway knows the account with the profile's password.
    ScriptedToolkit objToolkit;
    CGIPost frmPost;
    frmPost.SetTimeoutMs(5000);
    QSHttpPoster *objPrevious = QSHttpPoster::Install(&frmPost);
    Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), aArgs[1]);
    // Starts at a value the gateway would not report, so a call that leaves it untouched cannot
    // pass for a balance of 50.
    qint16 intBalance = -1;
    QString strError;
    const qint32 lngCode = SendingSMS::GetBalance(strUser, strPassword, intBalance, strError);
    // The previous poster goes back before the comparisons. A failed QCOMPARE returns at once, and
    // the installed pointer would then still refer to frmPost, which is local to this test.
    QSHttpPoster::Install(objPrevious);
    QCOMPARE(lngCode, 0);
    QCOMPARE(intBalance, qint16(50));

    // The program's end ends the gateway and removes the profile, and its
    // status is the demo's.
    QVERIFY(QFile(Record(QStringLiteral("done"))).open(QIODevice::WriteOnly));
    QVERIFY(m_objDemo->waitForFinished(10000));
    QCOMPARE(m_objDemo->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_objDemo->exitCode(), 7);
    m_objDemo.reset();
    QCOMPARE(LeftInTemp(), QStringList());
    QTcpSocket objSocket;
    // The port was taken from the gateway's address earlier. If a connection still succeeds, the
    // gateway has outlived the demo.
    objSocket.connectToHost(QStringLiteral("127.0.0.1"), intPort);
    QVERIFY(!objSocket.waitForConnected(2000));
}

void TestDemo::gatewayThatCannotStartEndsTheDemo()
{
    // /bin/false exits at once with status 1 and never listens. The demo must then end by itself
    // with 1, leave no profile behind, and not start the program, which the absent "env" record
    // shows.
    StartDemo(QStringLiteral("/bin/false"), {});
    QVERIFY(m_objDemo->waitForFinished(20000));
    QCOMPARE(m_objDemo->exitCode(), 1);
    m_objDemo.reset();
    QVERIFY(!QFileInfo::exists(Record(QStringLiteral("env"))));
    QCOMPARE(LeftInTemp(), QStringList());
}

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
