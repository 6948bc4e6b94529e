/*
 * Turns a message into a stored send for a later moment, and sends it when that moment has come or
 * when the user answers for a missed one. Times are compared and stored as moments in UTC, while
 * local time is used for choosing and showing them. SendDue and AskAboutMissed both claim a send
 * from the store first, then pass it to SendClaimed, which posts it through QSSendOrder and
 * reports the end back to the store. Both return what they sent with its outcome, which
 * OutcomeText puts into words.
 */
#include "messaging/ScheduledSending.h"

#include "core/QSError.h"
#include "core/Toolkit.h"
#include "messaging/QSClock.h"
#include "messaging/QSMessage.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/QSSendOrder.h"
#include "messaging/QSSendPlan.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include <QLocale>

namespace ScheduledSending {

// The texts and numbers are fixed here, so a contact changed later does not alter them. No
// do-not-text numbers are given to the plan: the list is applied when QSSendOrder sends it.
QSScheduledSend Make(const QSContactList &objRecipients, const QSMessage &objMessage, const QDateTime &objDueAt,
                     const QTimeZone &objZone)
{
    QSScheduledSend objSend;
    objSend.DueAt = objDueAt.toUTC();
    objSend.Zone = QString::fromUtf8(objZone.id());
    objSend.CreatedAt = QSClock::NowUtc();
    objSend.Text = objMessage.Text();
    objSend.Description = QStringLiteral("To: ") + objRecipients.Name();
    // Worked out now, as the send would: each recipient's own text, one message a number.
    objSend.Messages = QSSendPlan::Of(objRecipients, objMessage).Requests;
    // The plan keeps one recipient's parts together, so comparing with the last entry is enough:
    // requests for Ann, Ann and Ben give two recipients. Inside the loop objMessage is a request
    // and hides the parameter.
    for (const QSMessageRequest &objMessage : objSend.Messages) {
        if (objSend.Recipients.isEmpty() || objSend.Recipients.last().Name != objMessage.Name ||
            objSend.Recipients.last().InternationalMobile != objMessage.InternationalMobile)
            objSend.Recipients.append({objMessage.Name, objMessage.InternationalMobile});
    }
    return objSend;
}

// At 14:20:35 local time 1235 seconds are taken off, giving 14:00:00, and the loop moves on to
// 15:00. At exactly 14:00:00 the result is also 15:00, as it must lie after objNow.
QDateTime NextFullHour(const QDateTime &objNow, const QTimeZone &objZone)
{
    const QDateTime objLocal = objNow.toTimeZone(objZone);
    // Moved on in real hours, not local ones, so an hour that comes twice is
    // passed once and a skipped one is never offered.
    QDateTime objHour = QDateTime::fromSecsSinceEpoch(
        objNow.toSecsSinceEpoch() - qint64{objLocal.time().minute()} * 60 - objLocal.time().second(), objZone);
    while (objHour <= objNow)
        objHour = objHour.addSecs(3600);
    return objHour;
}

std::optional<QDateTime> FromLocal(const QDate &objDate, const QTime &objTime, const QTimeZone &objZone)
{
    const QDateTime objMoment(objDate, objTime, objZone);
    // A skipped time comes back moved: it names no moment.
    if (!objMoment.isValid() || objMoment.date() != objDate || objMoment.time() != objTime)
        return std::nullopt;
    // Of an hour that comes twice, the earlier: the one the user reaches first.
    const QDateTime objEarlier = objMoment.addSecs(-3600);
    // When clocks go back from 3:00 to 2:00, 2:30 comes twice. If objMoment is the second, one
    // real hour before it also reads 2:30 and is taken; if it is the first, that hour before reads
    // 1:30 and objMoment stays.
    if (objEarlier.date() == objDate && objEarlier.time() == objTime)
        return objEarlier.toUTC();
    return objMoment.toUTC();
}

// Validity is checked first, as an invalid time cannot be compared in any useful way. A time equal
// to objNow is refused too.
QString Refusal(const QDateTime &objDueAt, const QDateTime &objNow)
{
    if (!objDueAt.isValid())
        return QStringLiteral("That time does not exist here: the clocks skip it.");
    if (objDueAt <= objNow)
        return QStringLiteral("Please choose a time in the future.");
    return QString();
}

QString ScheduledText(const QDateTime &objDueAt)
{
    return QStringLiteral("Scheduled for ") + QLocale().toString(objDueAt.toLocalTime(), QLocale::ShortFormat);
}

QString HistoryDescription(const QSScheduledSend &objSend)
{
    return objSend.Description + QStringLiteral(" (scheduled)");
}

// The send must have been claimed by the caller. Finish is reached after a success, a refusal and
// a QSError alike, so the store learns how the claim ended.
QSSendOutcome SendClaimed(QSScheduledSends &objStore, const QSAccount &objAccount, const QSScheduledSend &objSend)
{
    QSSendOutcome objOutcome;
    try {
        // The cost question was asked when it was scheduled.
        objOutcome = QSSendOrder(objAccount, objSend.Requests(), HistoryDescription(objSend)).Send();
    } catch (const QSError &) {
        // A fresh outcome does not count as succeeded and has the code CodeCanceled, which Finish
        // then gets.
        objOutcome = {};
    }
    objStore.Finish(objSend.ID, objOutcome.Succeeded(), objOutcome.Code);
    return objOutcome;
}

QList<Sent> SendDue(QSScheduledSends &objStore, const QSAccount &objAccount)
{
    QList<Sent> aSent;
    const qint64 lngGrace = qint64(QSScheduledSends::GraceHours()) * 3600;
    // The clock is read again on each turn, so a send that falls due while another is being posted
    // is still picked up.
    while (std::optional<QSScheduledSend> objSend = objStore.ClaimNextDue(QSClock::NowUtc(), lngGrace)) {
        QSSendOutcome objOutcome = SendClaimed(objStore, objAccount, *objSend);
        aSent.append({*objSend, std::move(objOutcome)});
    }
    return aSent;
}

// One answer covers all the sends listed, and without any no box comes up.
QList<Sent> AskAboutMissed(QSScheduledSends &objStore, const QSAccount &objAccount)
{
    QList<Sent> aSent;
    const QList<QSScheduledSend> aMissed = objStore.NeedingAnswer();
    if (aMissed.isEmpty())
        return aSent;
    QString strText = QStringLiteral("These scheduled sends were not sent at their time:\r\n");
    for (const QSScheduledSend &objSend : aMissed) {
        QString strShort = objSend.Text.left(40);
        strShort.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        strText += QStringLiteral("\r\n") + QLocale().toString(objSend.DueAt.toLocalTime(), QLocale::ShortFormat) +
                   QStringLiteral("  ") + objSend.Description + QStringLiteral(": ") + strShort +
                   (objSend.Text.size() > 40 ? QStringLiteral("...") : QString()) +
                   (objSend.SendState == QSScheduledSend::State::Interrupted
                        ? QStringLiteral(" (interrupted: it may have been sent)")
                        : QString());
    }
    strText += QStringLiteral("\r\n\r\nSend them now, or cancel them?");
    // Any answer but Yes cancels every send listed.
    const bool blnSend =
        Toolkit::Ask(strText, QStringLiteral("Send Now"), QStringLiteral("Cancel Them")) == Toolkit::Answer::Yes;
    for (const QSScheduledSend &objSend : aMissed) {
        if (!blnSend) {
            objStore.Cancel(objSend.ID);
            continue;
        }
        // A send that can no longer be claimed is passed over. What is posted is the claimed send,
        // not the copy listed in the question.
        if (const std::optional<QSScheduledSend> objClaimed = objStore.ClaimNow(objSend.ID))
            aSent.append({*objClaimed, SendClaimed(objStore, objAccount, *objClaimed)});
    }
    return aSent;
}

QString OutcomeText(const Sent &objSent)
{
    QString strText = objSent.Outcome.Succeeded() ? QStringLiteral("Scheduled message sent")
                                                  : QStringLiteral("Scheduled message failed");
    strText += QStringLiteral(": ") + objSent.Send.Description;
    // A balance of 0 is still shown; only -1, for none reported, leaves the sentence out.
    if (objSent.Outcome.Balance >= 0)
        strText +=
            QStringLiteral(". ") + QString::number(objSent.Outcome.Balance) + QStringLiteral(" messages remaining");
    return strText;
}

} // namespace ScheduledSending
