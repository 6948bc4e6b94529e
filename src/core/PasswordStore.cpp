// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/PasswordStore.h"

#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Utils.h"

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <memory>
#include <optional>

namespace PasswordStore {
namespace {

const QString kPrefix = QStringLiteral("qsbox1:");
const QString kSource = QStringLiteral("Quillsend.PasswordStore");
const QString kKeyringService = QStringLiteral("Quillsend");
const QString kKeyringKey = QStringLiteral("Password key");
constexpr int kKeySize = crypto_secretbox_KEYBYTES;
// A keyring that has not answered by then is taken as absent, so that a
// session bus whose keyring never replies cannot freeze the program.
constexpr int kKeyringWaitMs = 5000;

enum class KeyringState { NotAsked, Found, NotFound, NoAnswer };

struct KeyCache
{
    KeyringState enmKeyring = KeyringState::NotAsked;
    QByteArray abKeyringKey;
    QString strFileRead; // the key file last read, so another one is read afresh
    QByteArray abFileKey;
};

KeyCache &Cache()
{
    static KeyCache objCache;
    return objCache;
}

void InitSodium()
{
    static const int lngResult = sodium_init();
    if (lngResult < 0)
        throw QSError(QSError::ApplicationError, kSource, QStringLiteral("The encryption library cannot be started."));
}

struct JobOutcome
{
    bool blnFinished = false;
    QKeychain::Error enmError = QKeychain::OtherError;
    QByteArray abData;
};

// Runs the job in a local event loop for at most kKeyringWaitMs; the user
// cannot type into the windows meanwhile, so no second lookup starts.
JobOutcome RunJob(QKeychain::Job *objJob, bool blnRead)
{
    JobOutcome objOutcome;
    QEventLoop objLoop;
    // The loop is the connection's context: a job that answers after the
    // wait finds nobody listening, and deletes itself.
    QObject::connect(objJob, &QKeychain::Job::finished, &objLoop,
                     [&objOutcome, &objLoop, blnRead](QKeychain::Job *objDone) {
                         objOutcome.blnFinished = true;
                         objOutcome.enmError = objDone->error();
                         if (blnRead && objOutcome.enmError == QKeychain::NoError)
                             objOutcome.abData = static_cast<QKeychain::ReadPasswordJob *>(objDone)->binaryData();
                         objLoop.quit();
                     });
    QTimer::singleShot(kKeyringWaitMs, &objLoop, &QEventLoop::quit);
    objJob->start();
    if (!objOutcome.blnFinished)
        objLoop.exec(QEventLoop::ExcludeUserInputEvents);
    return objOutcome;
}

void LookUpKeyring()
{
    KeyCache &objCache = Cache();
    if (objCache.enmKeyring != KeyringState::NotAsked)
        return;
    objCache.enmKeyring = KeyringState::NoAnswer;
    if (!QCoreApplication::instance())
        return;
    auto *objJob = new QKeychain::ReadPasswordJob(kKeyringService);
    objJob->setKey(kKeyringKey);
    objJob->setAutoDelete(true);
    const JobOutcome objOutcome = RunJob(objJob, true);
    if (!objOutcome.blnFinished)
        return;
    if (objOutcome.enmError == QKeychain::NoError && objOutcome.abData.size() == kKeySize) {
        objCache.enmKeyring = KeyringState::Found;
        objCache.abKeyringKey = objOutcome.abData;
    } else if (objOutcome.enmError == QKeychain::EntryNotFound) {
        objCache.enmKeyring = KeyringState::NotFound;
    }
}

bool StoreInKeyring(const QByteArray &abKey)
{
    auto *objJob = new QKeychain::WritePasswordJob(kKeyringService);
    objJob->setKey(kKeyringKey);
    objJob->setBinaryData(abKey);
    objJob->setAutoDelete(true);
    const JobOutcome objOutcome = RunJob(objJob, false);
    return objOutcome.blnFinished && objOutcome.enmError == QKeychain::NoError;
}

void ReadKeyFile()
{
    KeyCache &objCache = Cache();
    const QString strPath = KeyFilePath();
    if (objCache.strFileRead == strPath)
        return;
    objCache.strFileRead = strPath;
    objCache.abFileKey.clear();
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly))
        return;
    const QByteArray abKey = QByteArray::fromBase64(objFile.read(256).trimmed());
    if (abKey.size() == kKeySize)
        objCache.abFileKey = abKey;
}

QByteArray WriteKeyFile(const QByteArray &abKey)
{
    const QString strPath = KeyFilePath();
    Utils::CreateFolderPath(strPath);
    QFile::remove(strPath);
    QFile objFile(strPath);
    // Created with its final mode: there is no moment in which others may read it.
    if (!objFile.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw QSError::FromFile(objFile, kSource);
    const QByteArray abText = abKey.toBase64() + '\n';
    if (objFile.write(abText) != abText.size() || !objFile.flush()) {
        const QSError objError = QSError::FromFile(objFile, kSource);
        objFile.close();
        QFile::remove(strPath);
        throw objError;
    }
    objFile.close();
    return abKey;
}

// Keys that may open a stored value: the keyring's first, then the key file's.
QList<QByteArray> KeysToTry()
{
    LookUpKeyring();
    ReadKeyFile();
    QList<QByteArray> aKeys;
    if (Cache().enmKeyring == KeyringState::Found)
        aKeys.append(Cache().abKeyringKey);
    if (!Cache().abFileKey.isEmpty())
        aKeys.append(Cache().abFileKey);
    return aKeys;
}

// The key new values are sealed with; made on first use.
QByteArray SealingKey()
{
    const QList<QByteArray> aKeys = KeysToTry();
    if (!aKeys.isEmpty())
        return aKeys.first();
    QByteArray abKey(kKeySize, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(abKey.data()));
    KeyCache &objCache = Cache();
    if (objCache.enmKeyring == KeyringState::NotFound && StoreInKeyring(abKey)) {
        objCache.enmKeyring = KeyringState::Found;
        objCache.abKeyringKey = abKey;
        return abKey;
    }
    objCache.abFileKey = WriteKeyFile(abKey);
    return abKey;
}

std::optional<QByteArray> Open(const QByteArray &abBox, const QByteArray &abKey)
{
    const auto *pNonce = reinterpret_cast<const unsigned char *>(abBox.constData());
    const auto *pSealed = pNonce + crypto_secretbox_NONCEBYTES;
    const qsizetype lngSealed = abBox.size() - crypto_secretbox_NONCEBYTES;
    QByteArray abClear(lngSealed - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(abClear.data()), pSealed,
                                   static_cast<unsigned long long>(lngSealed), pNonce,
                                   reinterpret_cast<const unsigned char *>(abKey.constData())) != 0)
        return std::nullopt;
    return abClear;
}

} // namespace

QString Read(const QString &strSection, const QString &strKey)
{
    QString strStored = Settings::GetSetting(strSection, strKey);
    if (!strStored.isEmpty() && !IsProtected(strStored)) {
        // Clear text from an earlier version is protected as soon as it is
        // found, not left in the file until the user next changes it. Where
        // that cannot be done now, it is still read, and tried again next time.
        try {
            Write(strSection, strKey, strStored);
        } catch (const QSError &) {
        }
        return strStored;
    }
    return Unprotect(strStored);
}

void Write(const QString &strSection, const QString &strKey, const QString &strClear)
{
    Settings::SaveSetting(strSection, strKey, strClear.isEmpty() ? QString() : Protect(strClear));
}

bool IsProtected(const QString &strStored)
{
    return strStored.startsWith(kPrefix);
}

QString Protect(const QString &strClear)
{
    InitSodium();
    const QByteArray abKey = SealingKey();
    const QByteArray abClear = strClear.toUtf8();
    QByteArray abBox(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + abClear.size(), '\0');
    auto *pNonce = reinterpret_cast<unsigned char *>(abBox.data());
    randombytes_buf(pNonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(pNonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(abClear.constData()),
                          static_cast<unsigned long long>(abClear.size()), pNonce,
                          reinterpret_cast<const unsigned char *>(abKey.constData()));
    return kPrefix + QString::fromLatin1(abBox.toBase64());
}

QString Unprotect(const QString &strStored)
{
    if (!IsProtected(strStored))
        return strStored;
    const auto objDecoded = QByteArray::fromBase64Encoding(strStored.mid(kPrefix.size()).toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
    if (!objDecoded || objDecoded.decoded.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return QString();
    try {
        InitSodium();
    } catch (const QSError &) {
        return QString();
    }
    for (const QByteArray &abKey : KeysToTry()) {
        if (const std::optional<QByteArray> abClear = Open(objDecoded.decoded, abKey))
            return QString::fromUtf8(*abClear);
    }
    return QString();
}

QString KeyFilePath()
{
    return Utils::GetAppDataFolder() + QStringLiteral("/Orvanto/Quillsend/password.key");
}

void ForgetKey()
{
    Cache() = KeyCache();
}

} // namespace PasswordStore
