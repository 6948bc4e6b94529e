// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PasswordStore.h"
#include "core/QSError.h"
#include "core/Settings.h"

#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

const QString kSection = QStringLiteral("Account");
const QString kKey = QStringLiteral("Password");
const QString kSecret = QStringLiteral("Tr0ub4dor & \u00e9t\u00e9");

QByteArray SettingsFileBytes()
{
    QFile objFile(Settings::FilePath());
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

int Mode(const QString &strPath)
{
    struct stat objStat
    {
    };
    if (::stat(QFile::encodeName(strPath).constData(), &objStat) != 0)
        return -1;
    return int(objStat.st_mode & 07777);
}

// The password as it could show up in the settings file: its UTF-8, and the
// escapes the INI writer uses for text outside ASCII.
void VerifyNotInSettingsFile(const QString &strSecret)
{
    const QByteArray abFile = SettingsFileBytes();
    QVERIFY2(!abFile.isEmpty(), "the settings file was not written");
    QVERIFY(!abFile.contains(strSecret.toUtf8()));
    QVERIFY(!abFile.contains(strSecret.left(6).toUtf8()));
}

} // namespace

// No keyring answers here (TestFolders points the session bus nowhere), so
// the key is kept in the key file.
class TestPasswordStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_objFolders = std::make_unique<TestFolders>();
        PasswordStore::ForgetKey();
    }
    void cleanup()
    {
        PasswordStore::ForgetKey();
        m_objFolders.reset();
    }

    void clearTextFromAnEarlierVersionIsProtectedWhenFirstRead()
    {
        Settings::SaveSetting(kSection, kKey, kSecret);
        QCOMPARE(PasswordStore::Read(kSection, kKey), kSecret);
        // The first read leaves nothing in clear in the file.
        QVERIFY(PasswordStore::IsProtected(Settings::GetSetting(kSection, kKey)));
        VerifyNotInSettingsFile(kSecret);
        QVERIFY(QFileInfo::exists(PasswordStore::KeyFilePath()));
        // As the next run finds it.
        PasswordStore::ForgetKey();
        QCOMPARE(PasswordStore::Read(kSection, kKey), kSecret);
    }

    void clearTextIsStillReadWhenItCannotBeProtectedYet()
    {
        Settings::SaveSetting(kSection, kKey, kSecret);
        // A file where the key's folder should be: no key can be kept now.
        const QString strBlocker = QFileInfo(PasswordStore::KeyFilePath()).absolutePath();
        QVERIFY(QDir().mkpath(QFileInfo(strBlocker).absolutePath()));
        QFile objBlocker(strBlocker);
        QVERIFY(objBlocker.open(QIODevice::WriteOnly));
        objBlocker.close();
        QCOMPARE(PasswordStore::Read(kSection, kKey), kSecret);
        QCOMPARE(Settings::GetSetting(kSection, kKey), kSecret);

        // Once the key can be kept, the next read protects it.
        QVERIFY(QFile::remove(strBlocker));
        PasswordStore::ForgetKey();
        QCOMPARE(PasswordStore::Read(kSection, kKey), kSecret);
        VerifyNotInSettingsFile(kSecret);
    }

    void writesProtectedAndReadsBackAfterARestart()
    {
        PasswordStore::Write(kSection, kKey, kSecret);
        const QString strStored = Settings::GetSetting(kSection, kKey);
        QVERIFY(strStored.startsWith(QStringLiteral("qsbox1:")));
        VerifyNotInSettingsFile(kSecret);

        // A fresh nonce each time: the same password never gives the same text.
        PasswordStore::Write(kSection, kKey, kSecret);
        QVERIFY(Settings::GetSetting(kSection, kKey) != strStored);

        // As the next run finds it: the key comes from its file again.
        PasswordStore::ForgetKey();
        QCOMPARE(PasswordStore::Read(kSection, kKey), kSecret);
        PasswordStore::Write(kSection, kKey, QStringLiteral("x"));
        PasswordStore::ForgetKey();
        QCOMPARE(PasswordStore::Read(kSection, kKey), QStringLiteral("x"));
    }

    void keepsTheKeyInAFileOnlyTheUserMayRead()
    {
        PasswordStore::Write(kSection, kKey, kSecret);
        const QString strKeyFile = PasswordStore::KeyFilePath();
        QVERIFY(strKeyFile.startsWith(m_objFolders->Root()));
        QCOMPARE(QFileInfo(strKeyFile).fileName(), QStringLiteral("password.key"));
        QCOMPARE(Mode(strKeyFile), 0600);
        QFile objKey(strKeyFile);
        QVERIFY(objKey.open(QIODevice::ReadOnly));
        const QByteArray abKeyText = objKey.readAll().trimmed();
        QCOMPARE(QByteArray::fromBase64(abKeyText).size(), 32);
        QVERIFY(!abKeyText.contains(kSecret.toUtf8()));
        // The key never goes into the settings file beside what it opens.
        QVERIFY(!SettingsFileBytes().contains(abKeyText));
    }

    void readsUndecryptableValuesAsEmpty_data()
    {
        QTest::addColumn<QString>("strDamage");
        QTest::newRow("key file lost") << QStringLiteral("lose key");
        QTest::newRow("key file replaced") << QStringLiteral("replace key");
        QTest::newRow("key file garbled") << QStringLiteral("garble key");
        QTest::newRow("one character changed") << QStringLiteral("flip");
        QTest::newRow("cut short") << QStringLiteral("truncate");
        QTest::newRow("not base64") << QStringLiteral("not base64");
        QTest::newRow("prefix only") << QStringLiteral("prefix only");
    }
    void readsUndecryptableValuesAsEmpty()
    {
        QFETCH(QString, strDamage);
        PasswordStore::Write(kSection, kKey, kSecret);
        QString strStored = Settings::GetSetting(kSection, kKey);
        const QString strKeyFile = PasswordStore::KeyFilePath();
        if (strDamage == QLatin1String("lose key")) {
            QVERIFY(QFile::remove(strKeyFile));
        } else if (strDamage == QLatin1String("replace key") || strDamage == QLatin1String("garble key")) {
            QVERIFY(QFile::remove(strKeyFile));
            QFile objKey(strKeyFile);
            QVERIFY(objKey.open(QIODevice::WriteOnly));
            objKey.write(strDamage == QLatin1String("replace key") ? QByteArray(32, 'k').toBase64() + '\n'
                                                                   : QByteArray("not a key\n"));
        } else if (strDamage == QLatin1String("flip")) {
            const qsizetype i = strStored.size() - 5;
            strStored[i] = strStored[i] == u'A' ? u'B' : u'A';
        } else if (strDamage == QLatin1String("truncate")) {
            strStored.chop(strStored.size() - 20);
        } else if (strDamage == QLatin1String("not base64")) {
            strStored = QStringLiteral("qsbox1:%%%%not*base64%%%%");
        } else {
            strStored = QStringLiteral("qsbox1:");
        }
        Settings::SaveSetting(kSection, kKey, strStored);
        PasswordStore::ForgetKey();
        QCOMPARE(PasswordStore::Read(kSection, kKey), QString());
    }

    void storesAnEmptyPasswordWithoutMakingAKey()
    {
        PasswordStore::Write(kSection, kKey, QString());
        QCOMPARE(Settings::GetSetting(kSection, kKey, QStringLiteral("<absent>")), QString());
        QCOMPARE(PasswordStore::Read(kSection, kKey), QString());
        QVERIFY(!QFileInfo::exists(PasswordStore::KeyFilePath()));
    }

    void neverFallsBackToClearTextWhenNoKeyCanBeKept()
    {
        Settings::SaveSetting(kSection, kKey, QStringLiteral("old"));
        // A file where the key's folder should be: no key file can be made,
        // whoever runs the test.
        const QString strBlocker = QFileInfo(PasswordStore::KeyFilePath()).absolutePath();
        QVERIFY(QDir().mkpath(QFileInfo(strBlocker).absolutePath()));
        QFile objBlocker(strBlocker);
        QVERIFY(objBlocker.open(QIODevice::WriteOnly));
        objBlocker.close();
        QVERIFY_THROWS_EXCEPTION(QSError, PasswordStore::Write(kSection, kKey, kSecret));
        QCOMPARE(Settings::GetSetting(kSection, kKey), QStringLiteral("old"));
        VerifyNotInSettingsFile(kSecret);
    }

private:
    std::unique_ptr<TestFolders> m_objFolders;
};

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "tst_passwordstore.moc"
