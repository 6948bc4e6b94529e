// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/SendingSMS.h"

#include "core/QSError.h"
#include "core/Toolkit.h"
#include "messaging/QSHttpPoster.h"
#include "messaging/QSResultsPresenter.h"
#include "messaging/QSSendHistory.h"
#include "messaging/QSSendOrder.h"
#include "messaging/ServerAddress.h"
#include "phonebook/QSContactList.h"

namespace SendingSMS {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Post and GetBalance store only non-negative balances here, so -1 can only mean that none is
// known; an answer without a usable balance leaves the last one in place.
qint32 g_lngKnownBalance = -1;

// false when the gateway's address was refused before anything was sent;
// strRefused then names the address without the credentials it may hold.
bool PostToGateway(const QByteArray &bytBody, const QString &strWindowTitle, const QString &strDescription,
                   QSHttpPostResult &objPost, QString &strRefused)
{
    // Kept in a local so that the search below looks for exactly the address that was posted.
    const QString strURL = ServerAddress::GatewayURL();
    try {
        objPost = QSHttpPoster::Current().PostBody(strURL, bytBody, strWindowTitle, strDescription);
        return true;
    } catch (const QSError &objError) {
        strRefused = objError.Description();
        // The error text may quote the full address, and strRefused ends up in message boxes and,
        // for a send, in the history. Replacing it here covers both callers.
        strRefused.replace(strURL, ServerAddress::WithoutCredentials(strURL));
        return false;
    }
}

} // namespace

void ShowProblem(const QString &strText)
{
    Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
}

// Has four ways out: address refused, body not delivered, answer lost or canceled, and answer
// read. Each one writes the history before it opens a box or window, and moves aRequests into the
// outcome last, since recording and showing still read it.
QSSendOutcome Post(const QSAccount &objAccount, QSMessageRequests aRequests, const QString &strDescription)
{
    QSSendOutcome objOutcome;
    objOutcome.Attempted = true;
    const QByteArray bytBody =
        BuildRequestForm(aRequests, objAccount.ReplyEmail, objAccount.Username, objAccount.Password);
    QSHttpPostResult objPost;
    QString strRefused;
    if (!PostToGateway(bytBody, QStringLiteral("Sending Message"), strDescription, objPost, strRefused)) {
        // Nothing left the program, so every message is known not to have gone out.
        QSMessageRequests aRefused = aRequests;
        for (QSMessageRequest &objRequest : aRefused)
            objRequest.Response = QSMessageResponse{0, false, strRefused};
        // The -1 stands for "no balance reported", as in the other records made without an answer.
        QSSendHistory::Record(aRefused, strDescription, CodeTransferFailed, strRefused, -1);
        ShowProblem(QStringLiteral("Your message could not be sent:") + kCrLf + kCrLf + strRefused);
        objOutcome.Code = CodeTransferFailed;
        objOutcome.Requests = std::move(aRequests);
        return objOutcome;
    }
    if (!objPost.Succeeded()) {
        // A canceled post skips this branch even when its body was not delivered, so its requests
        // stay unconfirmed instead of being marked as failed.
        if (!objPost.BodyDelivered && !objPost.Canceled) {
            // Nothing reached the gateway: every message is known not to have gone out.
            for (QSMessageRequest &objRequest : aRequests)
                objRequest.Response = QSMessageResponse{0, false, objPost.WhyFailed};
            objOutcome.Code = CodeTransferFailed;
            QSSendHistory::Record(aRequests, strDescription, objOutcome.Code, objPost.WhyFailed, -1);
            ShowProblem(QStringLiteral("Could not connect over the internet to Orvanto. Message was not sent.") +
                        kCrLf + kCrLf + QStringLiteral("Please check you are connected to the internet."));
            objOutcome.Requests = std::move(aRequests);
            return objOutcome;
        }
        // The gateway may have taken the messages before the answer was lost:
        // they stay unconfirmed, and the results say so rather than "not sent".
        objOutcome.Code = objPost.Canceled ? CodeCanceled : CodeTransferFailed;
        QSSendHistory::Record(aRequests, strDescription, objOutcome.Code,
                              objPost.Canceled ? QStringLiteral("Canceled by user") : objPost.WhyFailed, -1);
        // After a cancel no window opens and Again keeps its default; the caller learns of it from
        // CodeCanceled.
        if (!objPost.Canceled)
            objOutcome.Again = ShowSendResults(aRequests);
        objOutcome.Requests = std::move(aRequests);
        return objOutcome;
    }
    QString strError;
    // Fills in each request's Response from the answer, matched by position, so the order of
    // aRequests must still be the one the body was built in.
    objOutcome.Code = CheckGatewayResponse(objPost.Response, strError, objOutcome.Balance, aRequests);
    // The balance is read as 16 bits: an answer of 40000 does not fit, comes back as -1 and leaves
    // the known balance as it was.
    if (objOutcome.Balance >= 0)
        g_lngKnownBalance = objOutcome.Balance;
    QSSendHistory::Record(aRequests, strDescription, objOutcome.Code, strError, objOutcome.Balance);
    // With 10 requests and 3 refused, the code is CodeSomeFailed and strError "3 messages failed
    // out of 10"; the window then shows the requests themselves, while the history has the text.
    // Other failures concern the whole send, so one box is enough.
    if (objOutcome.Code == CodeSomeFailed)
        objOutcome.Again = ShowSendResults(aRequests);
    else if (objOutcome.Code != CodeSuccess)
        ShowProblem(QStringLiteral("Your message could not be sent:") + kCrLf + kCrLf + strError);
    objOutcome.Requests = std::move(aRequests);
    return objOutcome;
}

// Uses the same post and answer check as a send, but leaves history and boxes alone: failures
// reach the caller through the code and strError. intBalance is -1 on every path that yields no
// balance.
qint32 GetBalance(const QString &strUsername, const QString &strPassword, qint16 &intBalance, QString &strError)
{
    const QByteArray bytBody = FormParameters(BuildBalanceXml(strUsername, strPassword));
    QSHttpPostResult objPost;
    if (!PostToGateway(bytBody, QStringLiteral("Getting Balance"), QStringLiteral("Username: ") + strUsername, objPost,
                       strError)) {
        intBalance = -1;
        return CodeTransferFailed;
    }
    if (objPost.Succeeded()) {
        // With no requests none can count as failed, so an accepted logon alone gives CodeSuccess,
        // even if the answer holds no readable balance. That is why the next check also tests
        // intBalance.
        QSMessageRequests aNone;
        const qint32 lngCode = CheckGatewayResponse(objPost.Response, strError, intBalance, aNone);
        if (lngCode == CodeSuccess && intBalance >= 0)
            g_lngKnownBalance = intBalance;
        return lngCode;
    }
    intBalance = -1;
    if (objPost.Canceled) {
        strError = QStringLiteral("Canceled by user");
        return CodeCanceled;
    }
    strError = objPost.WhyFailed;
    return CodeTransferFailed;
}

QSRetryChoice ShowSendResults(const QSMessageRequests &aRequests)
{
    // Without an installed presenter the default choice is returned at once, so Post also works
    // where there is no window.
    if (QSResultsPresenter *objPresenter = QSResultsPresenter::Current())
        return objPresenter->ShowResults(aRequests);
    return {};
}

qint32 KnownBalance()
{
    return g_lngKnownBalance;
}

void ForgetBalance()
{
    g_lngKnownBalance = -1;
}

bool SendMessage(const QString &strUsername, const QString &strPassword, const QString &strReplyEmail,
                 const QSContactList &objRecipients, const QSMessage &objMessage, qint16 &intMessagesRemaining)
{
    // Only the balance and the success flag leave this function; the outcome's Again is dropped
    // with the rest.
    const QSSendOutcome objOutcome =
        QSSendOrder({strUsername, strPassword, strReplyEmail}, objRecipients, objMessage).Send();
    intMessagesRemaining = objOutcome.Balance;
    return objOutcome.Succeeded();
}

} // namespace SendingSMS
