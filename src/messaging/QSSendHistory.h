// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSDoNotText.h"
#include "messaging/QSMessageRequest.h"
#include "messaging/QSSendSummary.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

// The local record of every send: the text, each message's recipient and
// result, and the balance after, in one SQLite file. No account data goes
// into it. Writing never stops a send: a damaged file is kept beside under a
// new name and a new one started, and any other failure is told to the user
// once per file and run.
class QSSendHistory
{
public:
    static constexpr qint32 SchemaVersion = 4;

    explicit QSSendHistory(const QString &strFileName);
    ~QSSendHistory();
    QSSendHistory(const QSSendHistory &) = delete;
    QSSendHistory &operator=(const QSSendHistory &) = delete;

    // Beside the phone book: <data folder>/Orvanto/Quillsend/history.sqlite.
    static QString DefaultFileName();
    // The history at DefaultFileName, opened anew when that name changes.
    static QSSendHistory &Shared();
    // Records one finished send in the history at DefaultFileName, on a
    // thread of its own, so the send's result is shown without waiting for
    // the disk; shows at most the one notice (on this thread, soon after, or
    // at the next Flush) and never raises.
    static void Record(const QSMessageRequests &aRequests, const QString &strDescription, qint32 lngResultCode,
                       const QString &strError, qint16 intBalance);
    // Waits until every send recorded so far is in its file, then shows the
    // notices still to be shown. Called before the program ends, and by every
    // read of a history, so a reader finds the sends that came before.
    static void Flush();

    QString FileName() const { return m_strFileName; }

    // Records one send in one transaction and returns its ID; a damaged file
    // is moved aside first. -1 when it could not be written, after telling
    // the user (the first time only).
    qint64 Add(const QSMessageRequests &aRequests, const QString &strDescription, qint32 lngResultCode,
               const QString &strError, qint16 intBalance);

    // Newest first, those older than lngBeforeID (0: from the newest), at
    // most lngLimit. strSearch, when not empty, keeps the sends whose text or
    // a recipient's name or number contains it. Empty when unreadable.
    QList<QSSendSummary> Sends(const QString &strSearch, qint64 lngBeforeID, qint32 lngLimit);
    std::optional<QSSendSummary> Send(qint64 lngSendID);
    // The send's messages in their order, with their results as the gateway
    // gave them (no Response: not confirmed).
    QSMessageRequests Messages(qint64 lngSendID);

    // The file's schema version; -1 when it cannot be read.
    qint32 FileSchemaVersion();
    // Where the last damaged file was kept; "" when none was moved.
    QString KeptDamagedFile() const { return m_strKeptDamaged; }

    // For the other tables kept in the history's file: brings the file to this
    // program's version (a newer one is left alone), then opens the connection
    // strConnection to it. false, with strError saying why, when the file is
    // newer, is not a store (strError is then what fnUnreadable says) or does
    // not open.
    static bool OpenStoreConnection(const QString &strFileName, const QString &strConnection,
                                    const std::function<QString()> &fnUnreadable, QString &strError);

    // The parts of one text, joined back into it (the markers between them dropped).
    static QString JoinParts(const QStringList &aParts);
    // A LIKE pattern that finds strText anywhere, with "\" as the escape.
    static QString ContainsPattern(const QString &strText);

private:
    // Busy: another program held the file in a way waiting could not resolve; tried again.
    enum class Outcome { Done, Damaged, Failed, Busy };

    Outcome EnsureOpen(QString &strError);
    Outcome Migrate(QString &strError);
    Outcome Insert(const QSMessageRequests &aRequests, const QString &strDescription, qint32 lngResultCode,
                   const QString &strError, qint16 intBalance, qint64 &lngID, QString &strFailure);
    void Close();
    bool MoveDamagedAside(QString &strError);
    // Puts the entries read from a damaged file into the new one; what the
    // notice of the move adds about the list.
    QString CarryListOver(const std::optional<QList<QSDoNotText::Entry>> &aListed);
    void Tell(const QString &strText);
    QSqlDatabase Database() const;
    friend class QSHistoryRecorder;

    QString m_strFileName;
    QString m_strConnection;
    bool m_blnOpen = false;
    bool m_blnTold = false;
    bool m_blnDeferNotices = false; // on the recording thread: notices go to the main thread
    QString m_strKeptDamaged;
    // Everyone in the file by name and number, once read.
    QHash<QPair<QString, QString>, qint64> m_colPeople;
    bool m_blnPeopleLoaded = false;
};
