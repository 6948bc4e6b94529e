// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSCardDavSync.h"
#include "messaging/QSDavRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QSPhoneBook;
class QThread;

// Runs syncs of the phone book with the shared address book on a thread of
// their own, one at a time, so the windows keep taking input while the server
// is slow. The phone book is touched only on the thread this object lives on:
// read into a snapshot at the start, and the sync's outcome brought in (and
// the book saved) before the links are stored, so a kill in between repeats
// work and loses nothing.
class QSCardDavBackground : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString strURL;
        QString strUser;
        QString strPassword;
        QString strStore; // the local store the links are kept in
        QSDavRequest::Limits objLimits;
    };
    // What the sync needs from the program, called on this object's thread.
    struct Hooks
    {
        // True while the outcome must wait: bringing changes in under a
        // dialog that edits the phone book could lose what it holds.
        std::function<bool()> fnHold;
        // The question before a large first upload; none answers no.
        std::function<bool(qint64)> fnAskUpload;
        // After the outcome is in (blnChanged: it changed the phone book):
        // saves the phone book; raises QSError when it cannot.
        std::function<void(bool blnChanged)> fnSave;
    };

    explicit QSCardDavBackground(QSPhoneBook &objBook, QObject *objParent = nullptr);
    // Stops a running sync (its request ends within a moment) and waits for it.
    ~QSCardDavBackground() override;

    void SetHooks(Hooks objHooks) { m_objHooks = std::move(objHooks); }
    // false with strWhy, and nothing started, while a sync runs or when the
    // address is unusable.
    bool Start(const Setup &objSetup, QString &strWhy);
    bool Running() const { return m_objJob != nullptr; }
    // True while the outcome waits for fnHold to turn false.
    bool Holding() const { return m_blnHolding; }
    // How often the outcome waits before it is brought in (for tests).
    static constexpr int kHoldRetryMs = 200;

signals:
    void started();
    void finished(bool blnOk, const QString &strWhy, const QSSyncReport &objReport);

private:
    struct Job;
    void Serve(const std::shared_ptr<Job> &objJob);
    void Done();

    QSPhoneBook &m_objBook;
    Hooks m_objHooks;
    std::shared_ptr<Job> m_objJob;
    QPointer<QThread> m_thrWorker;
    bool m_blnHolding = false;
};
