// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSCardDavBackground.h"

#include "core/QSError.h"
#include "phonebook/QSPhoneBook.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Runs a CardDAV sync on a worker thread against a snapshot of the phone book, while the book
// itself is read and changed on this object's thread. Start takes the snapshot and launches the
// worker, which works on colData and stops to ask before an upload and before the result is
// applied. Each question is queued to Serve, which answers through the Job while the worker waits.
// When the thread ends, Done lets go of the job and emits finished. Both sides hold the Job by
// shared_ptr, so it outlives whichever lets go first.
struct QSCardDavBackground::Job
{
    enum class Question { Upload, Apply };

    Setup objSetup;
    std::atomic_bool blnCancel{false};
    // The phone book was replaced or filled as a whole meanwhile (opened,
    // restored, imported): the snapshot's contacts are no longer the book's.
    bool blnBookReset = false;

    // One question at a time from the sync's thread to this object's.
    std::mutex mtxAnswer;
    std::condition_variable cndAnswer;
    Question enmQuestion = Question::Apply;
    qint64 lngCount = 0;
    bool blnAnswered = false;
    bool blnAnswer = false;
    // Set before Answer(false) and read by the worker after its wait, so the mutex orders the two
    // accesses.
    QString strApplyError;

    // Read on this object's thread only while the sync's thread waits.
    std::vector<QSContactPtr> colContacts;
    // The snapshot as taken, kept beside colData, which the sync works on, so that Apply gets both
    // states.
    QSSyncBook colBefore;
    QSSyncBook colData;

    // The worker writes blnOk, strWhy and objReport, and Done reads them once the thread has
    // finished; lstRaced is filled by Apply on this object's thread.
    bool blnOk = false;
    QString strWhy;
    QSSyncReport objReport;
    QStringList lstRaced;

    void Cancel()
    {
        blnCancel = true;
        // Taking the lock before notifying closes a gap: a worker that has just found blnCancel
        // false still holds the mutex until it sleeps, so the wake-up cannot fall in between and
        // be lost.
        const std::lock_guard objLock(mtxAnswer);
        cndAnswer.notify_all();
    }

    void Answer(bool blnValue)
    {
        const std::lock_guard objLock(mtxAnswer);
        blnAnswered = true;
        blnAnswer = blnValue;
        cndAnswer.notify_all();
    }
};

QSCardDavBackground::QSCardDavBackground(QSPhoneBook &objBook, QObject *objParent)
    : QObject(objParent), m_objBook(objBook)
{
    connect(&m_objBook, &QSPhoneBook::aboutToBeReset, this, [this] {
        if (m_objJob)
            m_objJob->blnBookReset = true;
    });
}

QSCardDavBackground::~QSCardDavBackground()
{
    if (!m_objJob)
        return;
    // Cancel comes before the wait, because a worker waiting for an answer would never get one
    // while this thread is blocked here.
    m_objJob->Cancel();
    if (m_thrWorker) {
        // Keeps Done from being called for a thread that is deleted here.
        m_thrWorker->disconnect(this);
        m_thrWorker->wait();
        delete m_thrWorker.data();
    }
}

bool QSCardDavBackground::Start(const Setup &objSetup, QString &strWhy)
{
    if (m_objJob) {
        strWhy = QStringLiteral("A sync is already running.");
        return false;
    }
    strWhy = QSCardDavClient::CheckURL(objSetup.strURL);
    if (!strWhy.isEmpty())
        return false;
    auto objJob = std::make_shared<Job>();
    objJob->objSetup = objSetup;
    // Taken before the thread exists, so the worker never has to read the live book.
    objJob->colData = QSCardDavSync::Snapshot(m_objBook, objJob->colContacts);
    objJob->colBefore = objJob->colData;

    // The sync's thread asks this one and waits; a stop answers no.
    auto fnAsk = [this, objJob](Job::Question enmQuestion, qint64 lngCount) {
        {
            const std::lock_guard objLock(objJob->mtxAnswer);
            objJob->enmQuestion = enmQuestion;
            objJob->lngCount = lngCount;
            // Cleared for each question, or the answer to the upload question would pass at once
            // as the answer to the apply question.
            objJob->blnAnswered = false;
        }
        if (objJob->blnCancel)
            return false;
        QMetaObject::invokeMethod(
            this, [this, objJob] { Serve(objJob); }, Qt::QueuedConnection);
        std::unique_lock objLock(objJob->mtxAnswer);
        // The predicate covers an answer or a stop that arrives before the wait begins, as well as
        // spurious wake-ups.
        objJob->cndAnswer.wait(objLock, [&] { return objJob->blnAnswered || objJob->blnCancel; });
        return objJob->blnAnswered && objJob->blnAnswer;
    };
    QThread *thrWorker = QThread::create([objJob, fnAsk] {
        QSCardDavClient objClient;
        if (!objClient.SetCollection(objJob->objSetup.strURL)) {
            objJob->strWhy = objClient.LastError();
            return;
        }
        objClient.SetCredentials(objJob->objSetup.strUser, objJob->objSetup.strPassword);
        QSDavRequest::Limits objLimits = objJob->objSetup.objLimits;
        // Points into the Job, which the thread's function keeps alive through its own shared_ptr.
        objLimits.pblnCancel = &objJob->blnCancel;
        objClient.SetLimits(objLimits);
        try {
            QSCardDavMap objMap(objJob->objSetup.strStore, objClient.Collection().toString());
            QSCardDavSync objSync(objJob->colData, objClient, objMap);
            objSync.SetAskUpload([&](qint64 lngCount) { return fnAsk(Job::Question::Upload, lngCount); });
            // A refusal is raised as an error, carrying the reason Serve left or, when there is
            // none, the text for a stopped sync.
            objSync.SetSaveBook([&] {
                if (!fnAsk(Job::Question::Apply, 0))
                    throw QSError(QSError::InvalidProcedureCall, QStringLiteral("QSCardDavBackground"),
                                  objJob->strApplyError.isEmpty() ? QStringLiteral("The sync was stopped.")
                                                                  : objJob->strApplyError);
            });
            objJob->blnOk = objSync.Run(objJob->objReport);
            objJob->strWhy = objSync.LastError();
        } catch (const QSError &objError) {
            objJob->blnOk = false;
            objJob->strWhy = objError.Description();
        }
    });
    thrWorker->setObjectName(QStringLiteral("Shared phone book sync"));
    // Connected before the thread starts, so even a sync that fails at once reaches Done. The
    // signal comes from the worker and is delivered through this object's event loop.
    connect(thrWorker, &QThread::finished, this, &QSCardDavBackground::Done);
    m_objJob = objJob;
    m_thrWorker = thrWorker;
    thrWorker->start();
    emit started();
    return true;
}

void QSCardDavBackground::Serve(const std::shared_ptr<Job> &objJob)
{
    // A queued call or a retry timer can arrive after its job has ended or been cancelled; it must
    // not touch the book then.
    if (objJob != m_objJob || objJob->blnCancel)
        return;
    if (objJob->enmQuestion == Job::Question::Upload) {
        // Without an upload hook the answer is no.
        objJob->Answer(m_objHooks.fnAskUpload && m_objHooks.fnAskUpload(objJob->lngCount));
        return;
    }
    m_blnHolding = m_objHooks.fnHold && m_objHooks.fnHold();
    if (m_blnHolding) {
        // The worker stays waiting while the hold lasts, since no answer has been given. Each
        // retry runs Serve from the top, so a stop or a book reset during the hold is noticed
        // before anything is applied.
        QTimer::singleShot(kHoldRetryMs, this, [this, objJob] { Serve(objJob); });
        return;
    }
    if (objJob->blnBookReset) {
        // Its links stay as they were, so the next sync compares the book
        // as it is now with them, and merges what this one wrote by number.
        objJob->strApplyError = QStringLiteral("The phone book was opened, restored or imported into during the "
                                               "sync; the next sync brings it in step.");
        objJob->Answer(false);
        return;
    }
    try {
        const bool blnChanged =
            QSCardDavSync::Apply(m_objBook, objJob->colContacts, objJob->colBefore, objJob->colData, objJob->lstRaced);
        // Called even when Apply changed nothing; the flag tells the hook which case it is. The
        // worker gets its yes only after this returns, so a QSError from the save reaches the sync
        // as a refusal.
        if (m_objHooks.fnSave)
            m_objHooks.fnSave(blnChanged);
    } catch (const QSError &objError) {
        objJob->strApplyError = objError.Description();
        objJob->Answer(false);
        return;
    }
    objJob->Answer(true);
}

void QSCardDavBackground::Done()
{
    // The member is emptied before finished is emitted, so a slot on that signal can already call
    // Start again.
    const std::shared_ptr<Job> objJob = std::move(m_objJob);
    m_objJob.reset();
    if (m_thrWorker)
        m_thrWorker->deleteLater();
    m_thrWorker = nullptr;
    if (!objJob)
        return;
    QSSyncReport objReport = objJob->objReport;
    // Conflicts found while applying are known only on this side, so they join the worker's own
    // list here.
    objReport.lstCopies += objJob->lstRaced;
    emit finished(objJob->blnOk, objJob->strWhy, objReport);
}
