// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSScheduledSend.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The sends waiting for their time, in their own table of the history file.
// Several processes (the window program, timer runs) share the file; a send
// is claimed in one transaction before it is posted, so each goes out once,
// and a claim whose process has ended is never taken over without the user.
class QSScheduledSends
{
public:
    explicit QSScheduledSends(const QString &strFileName);
    ~QSScheduledSends();
    QSScheduledSends(const QSScheduledSends &) = delete;
    QSScheduledSends &operator=(const QSScheduledSends &) = delete;

    // Where the history lives.
    static QString DefaultFileName();
    // The default grace period and the setting that changes it.
    static constexpr qint32 DefaultGraceHours = 12;
    static qint32 GraceHours();

    // Whether the file is there: without it nothing was ever scheduled, and
    // looking need not make it.
    bool FileExists() const;
    // Opens the file, bringing an older one up to date. false with the reason
    // in Error() when it cannot be used (a newer program's file stays untouched).
    bool Open();
    QString Error() const { return m_strError; }

    // Stores a pending send and returns its ID; -1 on failure.
    qint64 Add(const QSScheduledSend &objSend);
    std::optional<QSScheduledSend> Find(qint64 lngID);
    // Every send not done or canceled, soonest first.
    QList<QSScheduledSend> Waiting();
    // Missed and interrupted sends: these wait for the user.
    QList<QSScheduledSend> NeedingAnswer();

    // In one transaction: marks pending sends older than the grace period as
    // missed, interrupted claims of ended processes as interrupted, and
    // claims the soonest pending send due at objNow for this process.
    std::optional<QSScheduledSend> ClaimNextDue(const QDateTime &objNow, qint64 lngGraceSeconds);
    // Claims one send at the user's word, whatever its time: pending, missed,
    // interrupted or failed. None when another process has it or it is done.
    std::optional<QSScheduledSend> ClaimNow(qint64 lngID);
    // Ends this process's claim.
    bool Finish(qint64 lngID, bool blnSucceeded, qint32 lngResultCode);
    // Cancels a send nobody is posting.
    bool Cancel(qint64 lngID);
    // A new time for a send nobody is posting; it is pending again.
    bool Reschedule(qint64 lngID, const QDateTime &objDueAt);

    // What identifies a process across its lifetime and the machine's boots.
    struct ProcessIdentity
    {
        qint64 Pid = 0;
        QString BootID;
        qint64 StartTime = 0; // clock ticks after boot
    };
    static ProcessIdentity CurrentProcess();
    static bool IsRunning(const ProcessIdentity &objProcess);

private:
    bool Exec(const QString &strStatement, const QVariantList &aValues = {});
    bool Begin();
    bool Commit();
    void Rollback();
    void ReleaseInterrupted();
    QList<QSScheduledSend> Select(const QString &strWhere, const QVariantList &aValues, qint32 lngLimit = 0);

    QString m_strFileName;
    QString m_strConnection;
    QString m_strError;
    bool m_blnOpen = false;
};
