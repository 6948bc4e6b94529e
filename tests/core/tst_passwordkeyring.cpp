// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PasswordStore.h"
#include "core/Settings.h"

#include "TestFolders.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Account");
const QString kKey = QStringLiteral("Password");
const QString kSecret = QStringLiteral("keyring s3cret");
const char *const kInside = "QS_KEYRING_SESSION";
constexpr int kSessionWaitMs = 60000;

// The key as the keyring holds it, read the way any other program would.
QByteArray KeyringEntry(bool blnDelete)
{
    QKeychain::Job *objJob = nullptr;
    if (blnDelete)
        objJob = new QKeychain::DeletePasswordJob(QStringLiteral("Quillsend"));
    else
        objJob = new QKeychain::ReadPasswordJob(QStringLiteral("Quillsend"));
    objJob->setKey(QStringLiteral("Password key"));
    QByteArray abData;
    QEventLoop objLoop;
    QObject::connect(objJob, &QKeychain::Job::finished, &objLoop, [&](QKeychain::Job *objDone) {
        if (!blnDelete && objDone->error() == QKeychain::NoError)
            abData = static_cast<QKeychain::ReadPasswordJob *>(objDone)->binaryData();
        objLoop.quit();
    });
    QTimer::singleShot(10000, &objLoop, &QEventLoop::quit);
    objJob->start();
    objLoop.exec();
    return abData;
}

} // namespace

// The keyring path needs a session bus with a Secret Service on it. Run
// plainly, the test starts a private bus and an unlocked keyring daemon with
// a throw-away home, runs itself inside them, and ends them all afterwards.
class TestPasswordKeyring : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheKeyInTheKeyring()
    {
        if (qEnvironmentVariableIsSet(kInside))
            CheckInsideSession();
        else
            RunInsideSession(QStringLiteral("keepsTheKeyInTheKeyring"));
    }

private:
    void CheckInsideSession()
    {
        const QByteArray abBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        TestFolders objFolders;
        // The private session's bus, which TestFolders would hide.
        qputenv("DBUS_SESSION_BUS_ADDRESS", abBus);
        PasswordStore::ForgetKey();
        PasswordStore::Write(kSection, kKey, kSecret);
        QVERIFY(PasswordStore::IsProtected(Settings::GetSetting(kSection, kKey)));
        QFile objSettings(Settings::FilePath());
        QVERIFY(objSettings.open(QIODevice::ReadOnly));
        QVERIFY(!objSettings.readAll().contains(kSecret.toUtf8()));
        // The keyring answered, so no key file was needed.
        QVERIFY(!QFileInfo::exists(PasswordStore::KeyFilePath()));
        QCOMPARE(KeyringEntry(false).size(), 32);

        PasswordStore::ForgetKey();
        QCOMPARE(PasswordStore::Read(kSection, kKey), kSecret);

        // Without the keyring's key the value cannot be opened.
        KeyringEntry(true);
        PasswordStore::ForgetKey();
        QCOMPARE(PasswordStore::Read(kSection, kKey), QString());
    }

    void RunInsideSession(const QString &strFunction)
    {
        const QString strBus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        const QString strDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (strBus.isEmpty() || strDaemon.isEmpty())
            QSKIP("dbus-run-session and gnome-keyring-daemon are needed for the keyring test");

        // The daemon keeps its keyrings under these folders, not the user's.
        TestFolders objFolders;
        QProcessEnvironment objEnvironment = QProcessEnvironment::systemEnvironment();
        objEnvironment.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
        objEnvironment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        objEnvironment.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));

        QProcess objSession;
        objSession.setProcessEnvironment(objEnvironment);
        objSession.setProcessChannelMode(QProcess::MergedChannels);
        // A group of its own, so that everything it starts can be ended together.
        objSession.setChildProcessModifier([] { ::setsid(); });
        // The password unlocks, and on first use creates, the login keyring.
        const QString strScript =
            QStringLiteral("printf 'throwaway' | \"$1\" --unlock --components=secrets >/dev/null || exit 3; "
                           "\"$2\" \"$3\"; rc=$?; exit $rc");
        objSession.start(strBus,
                         {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), strScript,
                          QStringLiteral("sh"), strDaemon, QCoreApplication::applicationFilePath(), strFunction});
        QVERIFY2(objSession.waitForStarted(), qPrintable(objSession.errorString()));
        const bool blnEnded = objSession.waitForFinished(kSessionWaitMs);
        const qint64 lngGroup = objSession.processId();
        if (lngGroup > 0)
            ::kill(-pid_t(lngGroup), SIGKILL);
        if (!blnEnded)
            objSession.waitForFinished(5000);
        const QString strOutput = QString::fromLocal8Bit(objSession.readAll());
        QVERIFY2(blnEnded, qPrintable(QStringLiteral("the keyring session did not end in time:\n") + strOutput));
        QVERIFY2(objSession.exitStatus() == QProcess::NormalExit && objSession.exitCode() == 0, qPrintable(strOutput));
        QVERIFY2(
            strOutput.contains(QStringLiteral("PASS   : TestPasswordKeyring::") + strFunction + QStringLiteral("()")),
            qPrintable(strOutput));
    }
};

QTEST_GUILESS_MAIN(TestPasswordKeyring)
#include "tst_passwordkeyring.moc"
