// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/QSScheduleRunner.h"

#include "core/Toolkit.h"
#include "messaging/QSAccount.h"
#include "messaging/QSClock.h"
#include "messaging/QSHttpPoster.h"
#include "messaging/QSQuietHttpPoster.h"
#include "messaging/QSResultsPresenter.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/QSSendOrder.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QVariantMap>
#include <algorithm>

namespace {

// The bus name doubles as the interface name, so this one string serves both the signal connection
// and the Notify call.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// While a scheduled send posts in its own event loop, the user's clicks and
// keys wait: a send started then would go through the quiet post.
class HeldInput final : public QObject
{
public:
    // A filter on the application object sees events before their target widgets do, so one object
    // covers the whole program for as long as it lives.
    HeldInput() { qApp->installEventFilter(this); }
    ~HeldInput() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *objEvent) override
    {
        switch (objEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        // Returning true ends the event's delivery. Types not listed, such as paint and timer
        // events, pass through, so windows keep redrawing while the post's loop runs.
        case QEvent::Wheel: return true;
        default: return false;
        }
    }
};

// Message boxes a send would show go into the notification instead.
class QuietToolkit final : public Toolkit::Backend
{
public:
    explicit QuietToolkit(Toolkit::Backend &objNext) : m_objNext(objNext) {}
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &objBox) override
    {
        m_aTexts << objBox.Text;
        // With nobody there to ask, a yes/no question is answered No, so a send never goes past a
        // confirmation on its own.
        return objBox.MsgButtons == Toolkit::Buttons::YesNo ? Toolkit::Answer::No : Toolkit::Answer::OK;
    }
    bool ShowFileDialog(Toolkit::FileDialog &) override { return false; }
    void SetBusy(bool) override {}
    void DoEvents() override { m_objNext.DoEvents(); }
    bool OpenDocument(const QString &) override { return false; }
    double LogicalDpi() const override { return m_objNext.LogicalDpi(); }
    const QStringList &Texts() const { return m_aTexts; }

private:
    // The backend that was current before this one; it must outlive this object, which still
    // passes DoEvents and LogicalDpi to it.
    Toolkit::Backend &m_objNext;
    QStringList m_aTexts;
};

} // namespace

QSScheduleRunner::QSScheduleRunner(QObject *objParent) : QObject(objParent)
{
    connect(&m_tmrDue, &QTimer::timeout, this, &QSScheduleRunner::SendDueNow);
    QDBusConnection::sessionBus().connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                                          SLOT(OnActionInvoked(uint, QString)));
}

void QSScheduleRunner::Start(int lngIntervalMs)
{
    if (QSScheduledSends objStore(QSScheduledSends::DefaultFileName()); objStore.FileExists()) {
        for (const ScheduledSending::Sent &objSent : ScheduledSending::AskAboutMissed(objStore, QSAccount::Stored()))
            Tell(objSent);
    }
    // Started after the questions about missed sends, so no tick can send an entry while the user
    // is still being asked about it.
    m_tmrDue.start(lngIntervalMs);
    // The timer first fires after a full interval; without this call a send already due would wait
    // 15 seconds at the default setting.
    SendDueNow();
}

void QSScheduleRunner::SendDueNow()
{
    // The post's own event loop lets m_tmrDue fire during a send, and the flag turns that nested
    // call away. A skipped tick loses nothing, as the next one looks again.
    if (m_blnBusy || QApplication::activeModalWidget())
        return;
    if (!QSScheduledSends(QSScheduledSends::DefaultFileName()).FileExists())
        return;
    const QSAccount objAccount = QSAccount::Stored();
    if (objAccount.Username.isEmpty())
        return;
    if (!HoldForList())
        return;
    m_blnBusy = true;
    QList<ScheduledSending::Sent> aSent;
    {
        HeldInput objHeld;
        QSQuietHttpPoster objPoster;
        QSHttpPoster *objPreviousPoster = QSHttpPoster::Install(&objPoster);
        QSResultsPresenter *objPreviousPresenter = QSResultsPresenter::Install(nullptr);
        // Built before SetBackend below, while CurrentBackend still gives the real toolkit; the
        // other way round it would forward to itself.
        QuietToolkit objQuiet(Toolkit::CurrentBackend());
        Toolkit::Backend *objPreviousToolkit = Toolkit::SetBackend(&objQuiet);
        QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
        aSent = ScheduledSending::SendDue(objStore, objAccount);
        // The replacements live on this block's stack, so the previous ones must be back before
        // the closing brace, or the globals would point at destroyed objects.
        Toolkit::SetBackend(objPreviousToolkit);
        QSResultsPresenter::Install(objPreviousPresenter);
        QSHttpPoster::Install(objPreviousPoster);
    }
    m_blnBusy = false;
    // Told after the block, when the previous poster, presenter and toolkit are back and input
    // flows again, so slots on statusChanged run in normal surroundings.
    for (const ScheduledSending::Sent &objSent : aSent)
        Tell(objSent);
}

bool QSScheduleRunner::HoldForList()
{
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    const QDateTime objNow = QSClock::NowUtc();
    // A store that does not open counts as having nothing waiting, so it does not hold the run
    // here.
    const QList<QSScheduledSend> aWaiting = objStore.Open() ? objStore.Waiting() : QList<QSScheduledSend>();
    // The do-not-text list is consulted only when something is due: at 08:00:00 an entry for
    // 08:00:00 counts, one for 08:00:01 does not. An empty list returns true as well.
    if (std::none_of(aWaiting.cbegin(), aWaiting.cend(),
                     [&](const QSScheduledSend &objSend) { return objSend.DueAt <= objNow; }))
        return true;
    // A due send waits, unclaimed, while the list cannot be read: it goes once the list reads again.
    const QString strProblem = QSSendOrder::ListProblem();
    if (strProblem.isEmpty()) {
        // Forgetting the told problem lets the same one be announced again if it returns after the
        // list has read well.
        m_strToldListProblem.clear();
        return true;
    }
    // Ticks repeat while the problem lasts: three ticks with the same text give one notification,
    // and a changed text gives another.
    if (strProblem != m_strToldListProblem) {
        m_strToldListProblem = strProblem;
        emit statusChanged(QStringLiteral("A scheduled send is waiting: the do-not-text list cannot be read."));
        Notify(strProblem);
    }
    return false;
}

void QSScheduleRunner::Tell(const ScheduledSending::Sent &objSent)
{
    const QString strText = ScheduledSending::OutcomeText(objSent);
    emit statusChanged(strText);
    Notify(strText);
}

void QSScheduleRunner::Notify(const QString &strBody)
{
    QDBusMessage objCall = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // D-Bus matches arguments by type, hence the explicit quint32 and qint32. The 0 replaces no
    // earlier notification, so each outcome gets its own, and -1 leaves the display time to the
    // service. The actions list pairs a key with its label; "default" is the key OnActionInvoked
    // compares.
    objCall << Toolkit::AppTitle() << quint32(0) << QStringLiteral("quillsend") << Toolkit::AppTitle() << strBody
            << QStringList{QStringLiteral("default"), QStringLiteral("Show Results")} << QVariantMap() << qint32(-1);
    // Never waited for: without a notification service the status text still tells it.
    auto *objWatcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(objCall, 5000), this);
    // The service assigns the ID in its reply, so it is stored here for OnActionInvoked to
    // recognise. With this as context, the lambda is not called once the runner is gone.
    connect(objWatcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *objFinished) {
        const QDBusPendingReply<quint32> objReply = *objFinished;
        if (objReply.isValid())
            m_aNotifications << objReply.value();
        // Runs for failed and timed-out calls too, so watchers do not pile up; deleteLater because
        // the watcher is still emitting its signal.
        objFinished->deleteLater();
    });
}

void QSScheduleRunner::OnActionInvoked(uint lngID, const QString &strAction)
{
    // The service's signal also reports clicks on other programs' notifications, so the ID must be
    // one this runner was given.
    if (m_aNotifications.contains(lngID) && strAction == QStringLiteral("default"))
        emit resultsRequested();
}
