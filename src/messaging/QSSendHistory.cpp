// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSSendHistory.h"

#include "core/Toolkit.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <span>
#include <thread>

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QString kCrLf = QStringLiteral("\r\n");
const QString kMarker = QStringLiteral("..");
// How long another program's setting up of the file is waited for.
constexpr int kBusyPatienceMs = 5000;

// How a message's result is kept.
enum StoredStatus : int { StoredSent = 0, StoredNotSent = 1, StoredNotConfirmed = 2 };

// The files SQLite keeps beside the database; a hot journal left beside a
// damaged file must go with it, or it would be played into the new one.
constexpr std::array<const char *, 4> kCompanions = {"", "-journal", "-wal", "-shm"};

// Each step brings the file from the version before it to its own; a new
// version adds a step and never changes an old one.
struct Migration
{
    qint32 ToVersion;
    std::span<const char *const> Statements;
};

constexpr const char *kVersion1[] = {
    "CREATE TABLE sends (id INTEGER PRIMARY KEY, sent_at INTEGER NOT NULL, text TEXT NOT NULL, "
    "description TEXT NOT NULL, result_code INTEGER NOT NULL, error TEXT NOT NULL, balance INTEGER, "
    "recipients INTEGER NOT NULL, sent INTEGER NOT NULL, not_sent INTEGER NOT NULL, "
    "not_confirmed INTEGER NOT NULL)",
    // A recipient is kept once for all the sends that reached it, so a search
    // by name or number reads the few people, not every message.
    "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT NOT NULL, mobile TEXT NOT NULL, UNIQUE (name, mobile))",
    "CREATE TABLE parts (send_id INTEGER NOT NULL REFERENCES sends (id), part INTEGER NOT NULL, "
    "text TEXT NOT NULL, PRIMARY KEY (send_id, part)) WITHOUT ROWID",
    "CREATE TABLE messages (send_id INTEGER NOT NULL REFERENCES sends (id), position INTEGER NOT NULL, "
    "person_id INTEGER NOT NULL REFERENCES people (id), part INTEGER NOT NULL, status INTEGER NOT NULL, "
    "gateway_id INTEGER, info TEXT NOT NULL, PRIMARY KEY (send_id, position)) WITHOUT ROWID",
    "CREATE INDEX messages_by_person ON messages (person_id, send_id)",
};

// Sends scheduled for a time (QSScheduledSends): who, what and when, and
// which process has claimed one for posting.
constexpr const char *kVersion2[] = {
    "CREATE TABLE scheduled (id INTEGER PRIMARY KEY, due_at INTEGER NOT NULL, zone TEXT NOT NULL, "
    "created_at INTEGER NOT NULL, text TEXT NOT NULL, description TEXT NOT NULL, recipients TEXT NOT NULL, "
    "parts TEXT NOT NULL, state INTEGER NOT NULL, claim_pid INTEGER, claim_boot TEXT, claim_start INTEGER, "
    "claimed_at INTEGER, finished_at INTEGER, result_code INTEGER)",
    "CREATE INDEX scheduled_by_state ON scheduled (state, due_at)",
};

// The numbers that must never be texted (QSDoNotText), in international form.
constexpr const char *kVersion3[] = {
    "CREATE TABLE do_not_text (mobile TEXT PRIMARY KEY, added_at INTEGER NOT NULL) WITHOUT ROWID",
};

// Texts saved under a name (QSSavedTexts); a name is one text whatever its
// ASCII case.
constexpr const char *kVersion4[] = {
    "CREATE TABLE saved_texts (id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE UNIQUE, "
    "text TEXT NOT NULL)",
};

constexpr std::array<Migration, 4> kMigrations = {{{1, kVersion1}, {2, kVersion2}, {3, kVersion3}, {4, kVersion4}}};

bool IsDamage(const QSqlError &objError)
{
    bool blnOK = false;
    const int lngCode = objError.nativeErrorCode().toInt(&blnOK) & 0xFF;
    // SQLITE_CORRUPT and SQLITE_NOTADB.
    return blnOK && (lngCode == 11 || lngCode == 26);
}

bool IsBusy(const QSqlError &objError)
{
    bool blnOK = false;
    const int lngCode = objError.nativeErrorCode().toInt(&blnOK) & 0xFF;
    // SQLITE_BUSY and SQLITE_LOCKED: returned at once, without waiting, where
    // waiting could not help (two programs setting a new file up together).
    return blnOK && (lngCode == 5 || lngCode == 6);
}

QString Why(const QSqlError &objError)
{
    const QString strText = objError.databaseText().isEmpty() ? objError.text() : objError.databaseText();
    return strText.isEmpty() ? QStringLiteral("Unknown error") : strText;
}

// Every folder made on the way is the user's alone.
bool MakeFolders(const QString &strFolder)
{
    const QFileInfo objInfo(strFolder);
    if (objInfo.isDir())
        return true;
    if (objInfo.exists())
        return false;
    const QString strParent = objInfo.absolutePath();
    if (strParent == objInfo.absoluteFilePath() || !MakeFolders(strParent))
        return false;
    return QDir().mkdir(objInfo.absoluteFilePath(), kOwnerOnlyFolder) || QFileInfo(strFolder).isDir();
}

// A null text binds as NULL; the columns keep "" instead.
QString Text(const QString &strText)
{
    return strText.isNull() ? QStringLiteral("") : strText;
}

// A JSON string as SQLite's json_each reads it: quotes, backslashes and control characters escaped.
void AppendJsonString(QString &strJson, const QString &strText)
{
    strJson += u'"';
    for (QChar chr : strText) {
        if (chr == u'"' || chr == u'\\')
            strJson += u'\\';
        if (chr.unicode() < 0x20)
            strJson += QStringLiteral("\\u%1").arg(chr.unicode(), 4, 16, QLatin1Char('0'));
        else
            strJson += chr;
    }
    strJson += u'"';
}

int StatusOf(const QSMessageRequest &objRequest)
{
    if (!objRequest.Response)
        return StoredNotConfirmed;
    return objRequest.Response->IsOK ? StoredSent : StoredNotSent;
}

QSSendSummary SummaryFrom(const QSqlQuery &objQuery)
{
    QSSendSummary objSend;
    objSend.ID = objQuery.value(0).toLongLong();
    objSend.SentAt = QDateTime::fromMSecsSinceEpoch(objQuery.value(1).toLongLong(), Qt::UTC);
    objSend.Text = objQuery.value(2).toString();
    objSend.Description = objQuery.value(3).toString();
    objSend.ResultCode = objQuery.value(4).toInt();
    objSend.Error = objQuery.value(5).toString();
    objSend.Balance = objQuery.value(6).isNull() ? qint16(-1) : qint16(objQuery.value(6).toInt());
    objSend.Recipients = objQuery.value(7).toInt();
    objSend.Sent = objQuery.value(8).toInt();
    objSend.NotSent = objQuery.value(9).toInt();
    objSend.NotConfirmed = objQuery.value(10).toInt();
    return objSend;
}

const QString kSummaryColumns = QStringLiteral(
    "id, sent_at, text, description, result_code, error, balance, recipients, sent, not_sent, not_confirmed");

} // namespace

QSSendHistory::QSSendHistory(const QString &strFileName) : m_strFileName(strFileName)
{
    static std::atomic<qint64> s_lngNext{0};
    m_strConnection = QStringLiteral("qs_history_") + QString::number(++s_lngNext);
}

QSSendHistory::~QSSendHistory()
{
    Close();
}

QString QSSendHistory::DefaultFileName()
{
    QString strFolder = Utils::GetAppDataFolder();
    if (!strFolder.endsWith(u'/'))
        strFolder += u'/';
    return strFolder + QStringLiteral("Orvanto/Quillsend/history.sqlite");
}

namespace {

QSSendHistory *g_objShared = nullptr;

void ReleaseShared()
{
    delete g_objShared;
    g_objShared = nullptr;
}

} // namespace

QSSendHistory &QSSendHistory::Shared()
{
    const QString strFileName = DefaultFileName();
    if (!g_objShared || g_objShared->FileName() != strFileName) {
        // The connection must close while Qt's SQL module is still there, not among the static destructors.
        if (!g_objShared)
            qAddPostRoutine(ReleaseShared);
        delete g_objShared;
        g_objShared = new QSSendHistory(strFileName);
    }
    return *g_objShared;
}

// Writes the recorded sends in order on a thread of its own, with a history
// (and so a connection) of its own: a connection serves only the thread that
// opened it.
class QSHistoryRecorder
{
public:
    struct Job
    {
        QString FileName;
        QSMessageRequests Requests;
        QString Description;
        qint32 ResultCode;
        QString Error;
        qint16 Balance;
    };

    static QSHistoryRecorder &Instance()
    {
        static QSHistoryRecorder s_objRecorder;
        return s_objRecorder;
    }

    void Enqueue(Job objJob)
    {
        std::unique_lock objLock(m_mtxQueue);
        if (!m_thrWorker.joinable())
            m_thrWorker = std::thread([this] { Work(); });
        m_aJobs.push_back(std::move(objJob));
        ++m_lngQueued;
        m_cvWork.notify_one();
    }

    // Until every job queued so far is written; then the notices, here.
    void Flush()
    {
        {
            std::unique_lock objLock(m_mtxQueue);
            const quint64 lngTarget = m_lngQueued;
            m_cvDone.wait(objLock, [&] { return m_lngDone >= lngTarget; });
        }
        ShowNotices();
    }

    void AddNotice(const QString &strText)
    {
        {
            std::lock_guard objLock(m_mtxQueue);
            m_aNotices.append(strText);
        }
        // Shown by the main thread as soon as it gets to it, or by the next Flush.
        if (QCoreApplication *objApp = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                objApp, [this] { ShowNotices(); }, Qt::QueuedConnection);
    }

    // Writes what is queued and ends the thread; a later Record starts it again.
    void Stop()
    {
        {
            std::lock_guard objLock(m_mtxQueue);
            m_blnStop = true;
            m_cvWork.notify_one();
        }
        if (m_thrWorker.joinable())
            m_thrWorker.join();
        std::lock_guard objLock(m_mtxQueue);
        m_blnStop = false;
        m_thrWorker = std::thread();
    }

    ~QSHistoryRecorder() { Stop(); }

private:
    void ShowNotices()
    {
        QStringList aNotices;
        {
            std::lock_guard objLock(m_mtxQueue);
            aNotices.swap(m_aNotices);
        }
        for (const QString &strText : std::as_const(aNotices))
            Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
    }

    void Work()
    {
        std::unique_ptr<QSSendHistory> objHistory;
        std::unique_lock objLock(m_mtxQueue);
        for (;;) {
            m_cvWork.wait(objLock, [this] { return m_blnStop || !m_aJobs.empty(); });
            if (m_aJobs.empty())
                break;
            Job objJob = std::move(m_aJobs.front());
            m_aJobs.pop_front();
            objLock.unlock();
            if (!objHistory || objHistory->FileName() != objJob.FileName) {
                objHistory = std::make_unique<QSSendHistory>(objJob.FileName);
                objHistory->m_blnDeferNotices = true;
            }
            objHistory->Add(objJob.Requests, objJob.Description, objJob.ResultCode, objJob.Error, objJob.Balance);
            objLock.lock();
            ++m_lngDone;
            m_cvDone.notify_all();
        }
        // The connection closes on the thread that opened it.
        objLock.unlock();
        objHistory.reset();
    }

    std::mutex m_mtxQueue;
    std::condition_variable m_cvWork;
    std::condition_variable m_cvDone;
    std::deque<Job> m_aJobs;
    QStringList m_aNotices;
    quint64 m_lngQueued = 0;
    quint64 m_lngDone = 0;
    bool m_blnStop = false;
    std::thread m_thrWorker;
};

void QSSendHistory::Record(const QSMessageRequests &aRequests, const QString &strDescription, qint32 lngResultCode,
                           const QString &strError, qint16 intBalance)
{
    static const bool s_blnRegistered = [] {
        // Everything recorded is in the file before the application goes.
        qAddPostRoutine([] { QSHistoryRecorder::Instance().Stop(); });
        return true;
    }();
    Q_UNUSED(s_blnRegistered);
    QSHistoryRecorder::Instance().Enqueue(
        {DefaultFileName(), aRequests, strDescription, lngResultCode, strError, intBalance});
}

void QSSendHistory::Flush()
{
    QSHistoryRecorder::Instance().Flush();
}

QSqlDatabase QSSendHistory::Database() const
{
    return QSqlDatabase::database(m_strConnection, false);
}

void QSSendHistory::Close()
{
    if (!QSqlDatabase::contains(m_strConnection))
        return;
    {
        QSqlDatabase objDatabase = Database();
        objDatabase.close();
    }
    QSqlDatabase::removeDatabase(m_strConnection);
    m_blnOpen = false;
    m_blnPeopleLoaded = false;
    m_colPeople.clear();
}

QSSendHistory::Outcome QSSendHistory::EnsureOpen(QString &strError)
{
    if (m_blnOpen)
        return Outcome::Done;
    if (!MakeFolders(QFileInfo(m_strFileName).absolutePath())) {
        strError = QStringLiteral("The folder ") + QDir::toNativeSeparators(QFileInfo(m_strFileName).absolutePath()) +
                   QStringLiteral(" could not be created.");
        return Outcome::Failed;
    }
    // An empty file is an empty database; made here, it is the user's alone
    // from the start. Another send may make it at the same moment: one made
    // by someone else in between is as good as our own.
    if (!QFileInfo::exists(m_strFileName)) {
        QFile objFile(m_strFileName);
        if (!objFile.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile) &&
            !QFileInfo(m_strFileName).isFile()) {
            strError = objFile.errorString();
            return Outcome::Failed;
        }
    }
    Outcome enmOutcome = Outcome::Done;
    {
        // Closed only once this handle is gone: removing a connection still in use warns.
        QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
        if (!objDatabase.isValid()) {
            strError = QStringLiteral("The SQLite driver of Qt is not installed.");
            enmOutcome = Outcome::Failed;
        } else {
            objDatabase.setDatabaseName(m_strFileName);
            if (!objDatabase.open()) {
                strError = Why(objDatabase.lastError());
                enmOutcome = IsDamage(objDatabase.lastError()) ? Outcome::Damaged : Outcome::Failed;
            }
        }
    }
    if (enmOutcome != Outcome::Done) {
        Close();
        return enmOutcome;
    }
    m_blnOpen = true;
    // Another program setting the same new file up may turn this one away
    // for a moment; it is done once that program has finished.
    QDeadlineTimer objPatience(kBusyPatienceMs);
    while ((enmOutcome = Migrate(strError)) == Outcome::Busy && !objPatience.hasExpired())
        QThread::msleep(10);
    if (enmOutcome == Outcome::Busy)
        enmOutcome = Outcome::Failed;
    if (enmOutcome == Outcome::Done) {
        // Only for this connection; in a write-ahead log a commit then needs no
        // flush to disk, and a crash loses at most the last sends, never the file.
        // (The query ends before any Close below: a connection still in use warns.)
        QSqlQuery objQuery(Database());
        if (!objQuery.exec(QStringLiteral("PRAGMA synchronous = NORMAL"))) {
            strError = Why(objQuery.lastError());
            enmOutcome = Outcome::Failed;
        }
    }
    if (enmOutcome != Outcome::Done)
        Close();
    return enmOutcome;
}

qint32 QSSendHistory::FileSchemaVersion()
{
    QString strError;
    if (EnsureOpen(strError) != Outcome::Done) {
        // A file from a newer program stays closed for writing but still says its version.
        qint32 lngVersion = -1;
        {
            QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
            objDatabase.setDatabaseName(m_strFileName);
            objDatabase.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (objDatabase.open()) {
                QSqlQuery objQuery(objDatabase);
                if (objQuery.exec(QStringLiteral("PRAGMA user_version")) && objQuery.next())
                    lngVersion = objQuery.value(0).toInt();
            }
        }
        Close();
        return lngVersion;
    }
    QSqlQuery objQuery(Database());
    if (!objQuery.exec(QStringLiteral("PRAGMA user_version")) || !objQuery.next())
        return -1;
    return objQuery.value(0).toInt();
}

QSSendHistory::Outcome QSSendHistory::Migrate(QString &strError)
{
    const auto Classify = [](const QSqlError &objError, Outcome enmOtherwise = Outcome::Failed) {
        return IsDamage(objError) ? Outcome::Damaged : IsBusy(objError) ? Outcome::Busy : enmOtherwise;
    };
    QSqlDatabase objDatabase = Database();
    QSqlQuery objQuery(objDatabase);
    // Reading the schema reads the file's header: a file that is no database fails here.
    if (!objQuery.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !objQuery.next()) {
        strError = Why(objQuery.lastError());
        return Classify(objQuery.lastError());
    }
    const qint64 lngObjects = objQuery.value(0).toLongLong();
    if (!objQuery.exec(QStringLiteral("PRAGMA user_version")) || !objQuery.next()) {
        strError = Why(objQuery.lastError());
        return Classify(objQuery.lastError());
    }
    const qint32 lngVersion = objQuery.value(0).toInt();
    objQuery.finish();
    if (lngVersion > SchemaVersion) {
        strError = QStringLiteral("It was written by a newer version of Quillsend.");
        return Outcome::Failed;
    }
    // Tables without a version are some other program's database, not ours to add to.
    if (lngVersion == 0 && lngObjects > 0) {
        strError = QStringLiteral("It is not a history of sent messages.");
        return Outcome::Damaged;
    }
    // A new file keeps a write-ahead log, so a send does not wait for the
    // disk; an existing one keeps its own mode, and a damaged one is not
    // written to before it is found out.
    if (lngVersion == 0 && !objQuery.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
        strError = Why(objQuery.lastError());
        return Classify(objQuery.lastError());
    }
    if (lngVersion == SchemaVersion)
        return Outcome::Done;
    // Another program may set the file up at the same moment: the write lock
    // is taken first, and what the file holds is read again under it.
    if (!objQuery.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        strError = Why(objQuery.lastError());
        return Classify(objQuery.lastError());
    }
    const auto Abandon = [&](const QSqlError &objError, Outcome enmOutcome) {
        strError = Why(objError);
        objQuery.finish();
        QSqlQuery(objDatabase).exec(QStringLiteral("ROLLBACK"));
        return Classify(objError, enmOutcome);
    };
    if (!objQuery.exec(QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master), user_version FROM "
                                      "pragma_user_version")) ||
        !objQuery.next())
        return Abandon(objQuery.lastError(), Outcome::Failed);
    const qint64 lngObjectsNow = objQuery.value(0).toLongLong();
    const qint32 lngVersionNow = objQuery.value(1).toInt();
    objQuery.finish();
    if (lngVersionNow > SchemaVersion || (lngVersionNow == 0 && lngObjectsNow > 0)) {
        QSqlQuery(objDatabase).exec(QStringLiteral("ROLLBACK"));
        if (lngVersionNow > SchemaVersion) {
            strError = QStringLiteral("It was written by a newer version of Quillsend.");
            return Outcome::Failed;
        }
        strError = QStringLiteral("It is not a history of sent messages.");
        return Outcome::Damaged;
    }
    // An older file is checked before a step writes to it: a damaged one must be kept as it was found.
    if (lngVersionNow > 0) {
        if (!objQuery.exec(QStringLiteral("PRAGMA quick_check")) || !objQuery.next())
            return Abandon(objQuery.lastError(), Outcome::Failed);
        const QString strCheck = objQuery.value(0).toString();
        if (strCheck != QStringLiteral("ok")) {
            objQuery.finish();
            QSqlQuery(objDatabase).exec(QStringLiteral("ROLLBACK"));
            strError = strCheck;
            return Outcome::Damaged;
        }
        objQuery.finish();
    }
    for (const Migration &objStep : kMigrations) {
        if (objStep.ToVersion <= lngVersionNow)
            continue;
        for (const char *strStatement : objStep.Statements) {
            if (!objQuery.exec(QString::fromLatin1(strStatement)))
                return Abandon(objQuery.lastError(), Outcome::Failed);
        }
        // A pragma takes no bound value; the number is our own constant.
        if (!objQuery.exec(QStringLiteral("PRAGMA user_version = ") + QString::number(objStep.ToVersion)))
            return Abandon(objQuery.lastError(), Outcome::Failed);
    }
    if (!objQuery.exec(QStringLiteral("COMMIT")))
        return Abandon(objQuery.lastError(), Outcome::Failed);
    return Outcome::Done;
}

bool QSSendHistory::MoveDamagedAside(QString &strError)
{
    Close();
    const QString strStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString strKept = m_strFileName + QStringLiteral(".damaged-") + strStamp;
    for (int lngTry = 2; QFileInfo::exists(strKept); ++lngTry)
        strKept = m_strFileName + QStringLiteral(".damaged-") + strStamp + u'-' + QString::number(lngTry);
    if (!QFile::rename(m_strFileName, strKept)) {
        strError = QStringLiteral("It could not be renamed to ") + QDir::toNativeSeparators(strKept) + u'.';
        return false;
    }
    for (const char *strSuffix : kCompanions) {
        const QString strCompanion = m_strFileName + QLatin1String(strSuffix);
        if (*strSuffix && QFileInfo::exists(strCompanion))
            QFile::rename(strCompanion, strKept + QLatin1String(strSuffix));
    }
    m_strKeptDamaged = strKept;
    return true;
}

QString QSSendHistory::CarryListOver(const std::optional<QList<QSDoNotText::Entry>> &aListed)
{
    if (!aListed)
        return QStringLiteral("\r\n\r\nThe do-not-text list in it could not be read, so the new list is empty: "
                              "please add its numbers again.");
    if (aListed->isEmpty())
        return {};
    QSDoNotText objList(m_strFileName);
    QSDoNotText::ImportResult objResult;
    if (!objList.AddEntries(*aListed, objResult))
        return QStringLiteral("\r\n\r\nIts do-not-text list could not be carried over (") + objList.Error() +
               QStringLiteral("), so the new list is empty: please add its numbers again.");
    return QStringLiteral("\r\n\r\nIts do-not-text list (%1) has been carried over.")
        .arg(aListed->size() == 1 ? QStringLiteral("1 number") : QStringLiteral("%1 numbers").arg(aListed->size()));
}

void QSSendHistory::Tell(const QString &strText)
{
    if (m_blnDeferNotices)
        QSHistoryRecorder::Instance().AddNotice(strText);
    else
        Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
}

qint64 QSSendHistory::Add(const QSMessageRequests &aRequests, const QString &strDescription, qint32 lngResultCode,
                          const QString &strError, qint16 intBalance)
{
    QString strFailure;
    qint64 lngID = -1;
    Outcome enmOutcome = EnsureOpen(strFailure);
    QDeadlineTimer objPatience(kBusyPatienceMs);
    if (enmOutcome == Outcome::Done) {
        while ((enmOutcome = Insert(aRequests, strDescription, lngResultCode, strError, intBalance, lngID,
                                    strFailure)) == Outcome::Busy &&
               !objPatience.hasExpired())
            QThread::msleep(10);
        if (enmOutcome == Outcome::Busy)
            enmOutcome = Outcome::Failed;
    }
    if (enmOutcome == Outcome::Damaged) {
        // The do-not-text list shares the file. What of it can be read goes
        // into the new one, or the people on it would be texted from the
        // next send on.
        Close();
        const std::optional<QList<QSDoNotText::Entry>> aListed = QSDoNotText(m_strFileName).List();
        if (MoveDamagedAside(strFailure)) {
            enmOutcome = EnsureOpen(strFailure);
            if (enmOutcome == Outcome::Done)
                enmOutcome = Insert(aRequests, strDescription, lngResultCode, strError, intBalance, lngID, strFailure);
            if (enmOutcome == Outcome::Done) {
                Tell(QStringLiteral("The history of sent messages was damaged. It has been kept as ") +
                     QDir::toNativeSeparators(m_strKeptDamaged) +
                     QStringLiteral(" and a new history has been started.") + CarryListOver(aListed));
                return lngID;
            }
        }
        enmOutcome = Outcome::Failed;
    }
    if (enmOutcome == Outcome::Failed) {
        if (!m_blnTold) {
            m_blnTold = true;
            Tell(QStringLiteral("The history of sent messages could not be written:") + kCrLf + kCrLf +
                 QDir::toNativeSeparators(m_strFileName) + kCrLf + strFailure);
        }
        return -1;
    }
    return lngID;
}

QSSendHistory::Outcome QSSendHistory::Insert(const QSMessageRequests &aRequests, const QString &strDescription,
                                             qint32 lngResultCode, const QString &strError, qint16 intBalance,
                                             qint64 &lngID, QString &strFailure)
{
    QSqlDatabase objDatabase = Database();
    const auto Failed = [&](const QSqlError &objError) {
        strFailure = Why(objError);
        // The rollback takes the new people with it.
        m_blnPeopleLoaded = false;
        const bool blnDamaged = IsDamage(objError);
        objDatabase.rollback();
        // A damaged file is closed by the caller as it moves it aside, once
        // no query here still uses the connection.
        return blnDamaged ? Outcome::Damaged : IsBusy(objError) ? Outcome::Busy : Outcome::Failed;
    };
    // The write lock first: a transaction that read before it wrote could not
    // wait for another program's send, only fail.
    if (QSqlQuery objBegin(objDatabase); !objBegin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Failed(objBegin.lastError());

    // Parts are kept once a send; recipients once for the whole history.
    QStringList aParts;
    QHash<QString, qint32> colPartNumbers;
    QList<qint32> aMessageParts;
    aMessageParts.reserve(aRequests.size());
    std::array<qint32, 3> aCounts = {0, 0, 0};
    qint32 lngRecipients = 0;
    QStringList aFirstRecipientParts;
    for (qsizetype i = 0; i < aRequests.size(); ++i) {
        const QSMessageRequest &objRequest = aRequests[i];
        auto itPart = colPartNumbers.constFind(objRequest.Message);
        if (itPart == colPartNumbers.constEnd()) {
            itPart = colPartNumbers.insert(objRequest.Message, qint32(aParts.size()));
            aParts.append(objRequest.Message);
        }
        aMessageParts.append(*itPart);
        ++aCounts[std::size_t(StatusOf(objRequest))];
        const bool blnNewRecipient = i == 0 || objRequest.Name != aRequests[i - 1].Name ||
                                     objRequest.InternationalMobile != aRequests[i - 1].InternationalMobile;
        if (blnNewRecipient)
            ++lngRecipients;
        if (lngRecipients == 1)
            aFirstRecipientParts.append(objRequest.Message);
    }

    QSqlQuery objQuery(objDatabase);
    objQuery.prepare(
        QStringLiteral("INSERT INTO sends (sent_at, text, description, result_code, error, balance, "
                       "recipients, sent, not_sent, not_confirmed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    objQuery.addBindValue(QDateTime::currentMSecsSinceEpoch());
    objQuery.addBindValue(Text(JoinParts(aFirstRecipientParts)));
    objQuery.addBindValue(Text(strDescription));
    objQuery.addBindValue(lngResultCode);
    objQuery.addBindValue(Text(strError));
    objQuery.addBindValue(intBalance >= 0 ? QVariant(int(intBalance)) : QVariant(QMetaType(QMetaType::Int)));
    objQuery.addBindValue(lngRecipients);
    objQuery.addBindValue(aCounts[StoredSent]);
    objQuery.addBindValue(aCounts[StoredNotSent]);
    objQuery.addBindValue(aCounts[StoredNotConfirmed]);
    if (!objQuery.exec())
        return Failed(objQuery.lastError());
    lngID = objQuery.lastInsertId().toLongLong();

    objQuery.prepare(QStringLiteral("INSERT INTO parts (send_id, part, text) VALUES (?, ?, ?)"));
    for (qsizetype i = 0; i < aParts.size(); ++i) {
        objQuery.bindValue(0, lngID);
        objQuery.bindValue(1, qint32(i));
        objQuery.bindValue(2, Text(aParts[i]));
        if (!objQuery.exec())
            return Failed(objQuery.lastError());
    }

    // Each recipient's ID comes from the cache, read once an open: a large
    // send writes only the people new to the history.
    if (!m_blnPeopleLoaded) {
        m_colPeople.clear();
        if (!objQuery.exec(QStringLiteral("SELECT id, name, mobile FROM people")))
            return Failed(objQuery.lastError());
        while (objQuery.next())
            m_colPeople.insert({objQuery.value(1).toString(), objQuery.value(2).toString()},
                               objQuery.value(0).toLongLong());
        m_blnPeopleLoaded = true;
    }
    QList<qint64> aPeople;
    aPeople.reserve(aRequests.size());
    // Another program may have added the person since the cache was read.
    objQuery.prepare(QStringLiteral("INSERT INTO people (name, mobile) VALUES (?, ?) ON CONFLICT (name, mobile) "
                                    "DO UPDATE SET name = excluded.name RETURNING id"));
    for (qsizetype i = 0; i < aRequests.size(); ++i) {
        const QSMessageRequest &objRequest = aRequests[i];
        if (i > 0 && objRequest.Name == aRequests[i - 1].Name &&
            objRequest.InternationalMobile == aRequests[i - 1].InternationalMobile) {
            aPeople.append(aPeople.last());
            continue;
        }
        const QPair<QString, QString> objKey(Text(objRequest.Name), Text(objRequest.InternationalMobile));
        auto itPerson = m_colPeople.constFind(objKey);
        if (itPerson == m_colPeople.constEnd()) {
            objQuery.bindValue(0, objKey.first);
            objQuery.bindValue(1, objKey.second);
            if (!objQuery.exec() || !objQuery.next())
                return Failed(objQuery.lastError());
            itPerson = m_colPeople.insert(objKey, objQuery.value(0).toLongLong());
            objQuery.finish();
        }
        aPeople.append(*itPerson);
    }

    // All the messages go in one statement, as one JSON array SQLite reads
    // itself: a row at a time through Qt cost 20 microseconds a message, more
    // than the send of a large group spends on the gateway.
    QString strRows;
    strRows.reserve(aRequests.size() * 24);
    strRows += u'[';
    for (qsizetype i = 0; i < aRequests.size(); ++i) {
        const QSMessageRequest &objRequest = aRequests[i];
        if (i > 0)
            strRows += u',';
        strRows += u'[' + QString::number(aPeople[i]) + u',' + QString::number(aMessageParts[i]) + u',' +
                   QString::number(StatusOf(objRequest)) + u',' +
                   (objRequest.Response ? QString::number(objRequest.Response->ID) : QStringLiteral("null")) + u',';
        AppendJsonString(strRows, objRequest.Response ? objRequest.Response->Info : QString());
        strRows += u']';
    }
    strRows += u']';
    objQuery.prepare(QStringLiteral(
        "INSERT INTO messages (send_id, position, person_id, part, status, gateway_id, info) "
        "SELECT ?, key, value ->> 0, value ->> 1, value ->> 2, value ->> 3, value ->> 4 FROM json_each(?)"));
    objQuery.addBindValue(lngID);
    objQuery.addBindValue(strRows);
    if (!objQuery.exec())
        return Failed(objQuery.lastError());
    if (!objDatabase.commit())
        return Failed(objDatabase.lastError());
    return Outcome::Done;
}

QList<QSSendSummary> QSSendHistory::Sends(const QString &strSearch, qint64 lngBeforeID, qint32 lngLimit)
{
    // The sends recorded before this read are in it.
    Flush();
    QList<QSSendSummary> aSends;
    QString strError;
    if (EnsureOpen(strError) != Outcome::Done)
        return aSends;
    QString strSql = QStringLiteral("SELECT ") + kSummaryColumns + QStringLiteral(" FROM sends WHERE id < ?");
    // The people are searched first and their sends found through the index;
    // as a join, the planner read every message instead.
    if (!strSearch.isEmpty())
        strSql += QStringLiteral(" AND (text LIKE ? ESCAPE '\\' OR id IN (SELECT send_id FROM messages WHERE "
                                 "person_id IN (SELECT id FROM people WHERE name LIKE ? ESCAPE '\\' OR "
                                 "mobile LIKE ? ESCAPE '\\')))");
    strSql += QStringLiteral(" ORDER BY id DESC LIMIT ?");
    QSqlQuery objQuery(Database());
    objQuery.setForwardOnly(true);
    objQuery.prepare(strSql);
    objQuery.addBindValue(lngBeforeID > 0 ? lngBeforeID : std::numeric_limits<qint64>::max());
    if (!strSearch.isEmpty()) {
        const QString strPattern = ContainsPattern(strSearch);
        objQuery.addBindValue(strPattern);
        objQuery.addBindValue(strPattern);
        objQuery.addBindValue(strPattern);
    }
    objQuery.addBindValue(lngLimit);
    if (!objQuery.exec())
        return aSends;
    while (objQuery.next())
        aSends.append(SummaryFrom(objQuery));
    return aSends;
}

std::optional<QSSendSummary> QSSendHistory::Send(qint64 lngSendID)
{
    // The sends recorded before this read are in it.
    Flush();
    QString strError;
    if (EnsureOpen(strError) != Outcome::Done)
        return std::nullopt;
    QSqlQuery objQuery(Database());
    objQuery.prepare(QStringLiteral("SELECT ") + kSummaryColumns + QStringLiteral(" FROM sends WHERE id = ?"));
    objQuery.addBindValue(lngSendID);
    if (!objQuery.exec() || !objQuery.next())
        return std::nullopt;
    return SummaryFrom(objQuery);
}

QSMessageRequests QSSendHistory::Messages(qint64 lngSendID)
{
    // The sends recorded before this read are in it.
    Flush();
    QSMessageRequests aRequests;
    QString strError;
    if (EnsureOpen(strError) != Outcome::Done)
        return aRequests;
    QSqlQuery objQuery(Database());
    objQuery.setForwardOnly(true);
    objQuery.prepare(
        QStringLiteral("SELECT p.name, p.mobile, t.text, m.status, m.gateway_id, m.info FROM messages m "
                       "JOIN people p ON p.id = m.person_id JOIN parts t ON t.send_id = m.send_id AND t.part = m.part "
                       "WHERE m.send_id = ? ORDER BY m.position"));
    objQuery.addBindValue(lngSendID);
    if (!objQuery.exec())
        return aRequests;
    while (objQuery.next()) {
        QSMessageRequest objRequest;
        objRequest.Name = objQuery.value(0).toString();
        objRequest.InternationalMobile = objQuery.value(1).toString();
        objRequest.Message = objQuery.value(2).toString();
        const int lngStatus = objQuery.value(3).toInt();
        if (lngStatus != StoredNotConfirmed) {
            QSMessageResponse objResponse;
            objResponse.IsOK = lngStatus == StoredSent;
            objResponse.ID = qint16(objQuery.value(4).toInt());
            objResponse.Info = objQuery.value(5).toString();
            objRequest.Response = objResponse;
        }
        aRequests.append(objRequest);
    }
    return aRequests;
}

QString QSSendHistory::JoinParts(const QStringList &aParts)
{
    QString strText;
    for (qsizetype i = 0; i < aParts.size(); ++i) {
        QStringView strPart = aParts[i];
        if (i > 0 && strPart.startsWith(kMarker))
            strPart = strPart.sliced(kMarker.size());
        if (i + 1 < aParts.size() && strPart.endsWith(kMarker))
            strPart.chop(kMarker.size());
        strText += strPart;
    }
    return strText;
}

QString QSSendHistory::ContainsPattern(const QString &strText)
{
    QString strPattern = QStringLiteral("%");
    strPattern.reserve(strText.size() + 2);
    for (QChar chr : strText) {
        if (chr == u'\\' || chr == u'%' || chr == u'_')
            strPattern += u'\\';
        strPattern += chr;
    }
    return strPattern + u'%';
}

bool QSSendHistory::OpenStoreConnection(const QString &strFileName, const QString &strConnection,
                                        const std::function<QString()> &fnUnreadable, QString &strError)
{
    {
        QSSendHistory objHistory(strFileName);
        const qint32 lngVersion = objHistory.FileSchemaVersion();
        if (lngVersion > SchemaVersion) {
            strError = QStringLiteral("It was written by a newer version of Quillsend.");
            return false;
        }
        if (lngVersion != SchemaVersion) {
            strError = fnUnreadable();
            return false;
        }
    }
    // Another process holds the file only for the few statements of a send's
    // record or a claim.
    constexpr int kOtherWriterMs = 30000;
    QSqlDatabase objDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
    objDatabase.setDatabaseName(strFileName);
    objDatabase.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kOtherWriterMs));
    if (!objDatabase.open()) {
        const QSqlError objError = objDatabase.lastError();
        strError = objError.databaseText().isEmpty() ? objError.text() : objError.databaseText();
        if (strError.isEmpty())
            strError = QStringLiteral("Unknown error");
        return false;
    }
    return true;
}
