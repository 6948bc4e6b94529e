// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading the gateway's answer: ParseGatewayResponse, CheckGatewayResponse
// and ParseMessageResult, against the tag search they are built on.
#include "FuzzSupport.h"
#include "core/Encodings.h"
#include "messaging/SendingSMS.h"

using FuzzSupport::Check;

namespace {

// The result blocks in order, found as the answer is scanned: the next
// "<MSG>" and the next "</MSG>" at or after the scan position.
QStringList ResultBlocks(const QString &strAnswer)
{
    QStringList colBlocks;
    qsizetype lngScan = 0;
    for (;;) {
        // Both searches start at lngScan, so a closing tag may be found ahead of the opening one.
        // In "</MSG><MSG>a</MSG>" the first pass finds them at 6 and 0, takes no block and moves
        // on to 6; the second finds 6 and 12 and takes the one character at 11.
        const qsizetype lngOpen = strAnswer.indexOf(QLatin1String("<MSG>"), lngScan);
        if (lngOpen < 0)
            break;
        const qsizetype lngClose = strAnswer.indexOf(QLatin1String("</MSG>"), lngScan);
        if (lngClose < 0)
            break;
        // The 5 and 6 here and below are the lengths of the two tags. An opening tag inside a
        // block stays part of its text: "<MSG>a<MSG>b</MSG>" gives "a<MSG>b".
        if (lngClose > lngOpen)
            colBlocks.append(strAnswer.sliced(lngOpen + 5, lngClose - lngOpen - 5));
        // Moving past the closing tag, even one that ended no block, advances the scan on each
        // pass, so the loop ends.
        lngScan = lngClose + 6;
    }
    return colBlocks;
}

bool SameResponse(const QSMessageResponse &objOne, const QSMessageResponse &objOther)
{
    return objOne.ID == objOther.ID && objOne.IsOK == objOther.IsOK && objOne.Info == objOther.Info;
}

// The ID and INFO checks go one way only: they say what a missing tag must lead to, and leave the
// value read from tags that are present to the comparison with ParseMessageResult.
void CheckResult(const QString &strBlock, const QSMessageResponse &objResponse)
{
    Check(objResponse.IsOK == strBlock.contains(QLatin1String("<STATUS>OK</STATUS>")),
          "a result is accepted exactly when its block holds <STATUS>OK</STATUS>");
    if (!strBlock.contains(QLatin1String("<ID>")) || !strBlock.contains(QLatin1String("</ID>")))
        Check(objResponse.ID == 0, "a result without an ID has ID 0");
    if (!strBlock.contains(QLatin1String("<INFO>")))
        Check(objResponse.Info.isEmpty(), "a result without INFO has no information text");
    // An empty information text passes too, since every string contains the empty one.
    Check(strBlock.contains(objResponse.Info), "the information text is taken from the block");
}

// Each request starts without a response, so a response found after a parse was put there by that
// parse.
QSMessageRequests Requests(qsizetype lngCount)
{
    QSMessageRequests aRequests;
    for (qsizetype i = 0; i < lngCount; ++i)
        aRequests.append(QSMessageRequest{QStringLiteral("+447700900%1").arg(i), QStringLiteral("R%1").arg(i),
                                          QStringLiteral("text"), std::nullopt});
    return aRequests;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    // The first byte is needed for the number of requests, so there is nothing to read from an
    // empty input.
    if (lngSize == 0)
        return 0;
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    FuzzSupport::Stopwatch objWatch(bytInput.size());
    // The first byte is the number of requests sent; the rest is the answer,
    // decoded as the post decodes it.
    const qsizetype lngRequests = static_cast<unsigned char>(bytInput[0]) % 32;
    const QString strAnswer = Encodings::DecodeText(QByteArrayView(bytInput).sliced(1));

    QSMessageRequests aRequests = Requests(lngRequests);
    QString strError;
    // The start value of -7 lies outside what the checks below accept for the result count, and
    // differs from the -1 expected of a missing balance, so an output left unset shows up.
    qint32 lngResultCount = -7;
    qint16 intBalance = -7;
    const qint32 lngCode = objWatch.Time(
        [&] { return SendingSMS::ParseGatewayResponse(strAnswer, strError, aRequests, lngResultCount, intBalance); });
    Check(aRequests.size() == lngRequests, "the requests stay as many as were sent");
    Check(lngResultCount >= 0 && lngResultCount <= lngRequests, "results never exceed requests");
    const bool blnLogon = strAnswer.contains(QLatin1String("<LOGON>OK</LOGON>"));
    // The empty answer is tested first because it lacks the logon tag as well, but has a code and
    // text of its own.
    if (strAnswer.isEmpty()) {
        Check(lngCode == SendingSMS::CodeEmptyResponse && strError == QLatin1String("Response is empty"),
              "the empty answer is code 2, \"Response is empty\"");
    } else if (!blnLogon) {
        Check(lngCode != SendingSMS::CodeSuccess, "an answer without <LOGON>OK</LOGON> is never a success");
        Check(lngResultCount == 0 && intBalance == -1, "a refused logon reads no results and no balance");
    } else {
        Check(lngCode == SendingSMS::CodeSuccess && strError == QLatin1String("No error!"),
              "a logon that succeeded parses as code 0, \"No error!\"");
        const QStringList colBlocks = ResultBlocks(strAnswer);
        // Either side may run short: five blocks for three requests give three results, and two
        // blocks for three requests give two.
        Check(lngResultCount == std::min(colBlocks.size(), lngRequests),
              "one result for each block, up to the number of requests");
        for (qsizetype i = 0; i < lngRequests; ++i) {
            const std::optional<QSMessageResponse> &objResponse = aRequests.at(i).Response;
            // A request past the result count must have no response at all, not a refused one.
            Check(objResponse.has_value() == (i < lngResultCount), "results go to the first requests, in order");
            if (!objResponse)
                continue;
            // Indexing colBlocks is within bounds, as only the first lngResultCount requests get
            // here and that count is no larger than the number of blocks.
            CheckResult(colBlocks.at(i), *objResponse);
            Check(SameResponse(*objResponse, SendingSMS::ParseMessageResult(colBlocks.at(i))),
                  "each request gets ParseMessageResult of its block");
        }
        if (!strAnswer.contains(QLatin1String("<BAL>")))
            Check(intBalance == -1, "without <BAL> the balance is -1");
    }

    // A fresh list, because aRequests already holds the responses of the first parse and would
    // hide results that CheckGatewayResponse failed to fill in.
    QSMessageRequests aChecked = Requests(lngRequests);
    QString strCheckError;
    qint16 intCheckBalance = -7;
    const qint32 lngCheckCode = objWatch.Time(
        [&] { return SendingSMS::CheckGatewayResponse(strAnswer, strCheckError, intCheckBalance, aChecked); });
    // Compared ahead of the early return, so the balance has to agree for failed parses too.
    Check(intCheckBalance == intBalance, "CheckGatewayResponse reports the balance the parse read");
    if (lngCode != SendingSMS::CodeSuccess) {
        Check(lngCheckCode == lngCode && strCheckError == strError,
              "CheckGatewayResponse passes a failed parse on unchanged");
        return 0;
    }
    qsizetype lngFailed = 0;
    // The conditional covers the whole condition, so a request adds 0 when it has an accepted
    // response and 1 otherwise. Refused and unanswered requests count alike: three requests with
    // one accepted, one refused and one without a result make 2.
    for (const QSMessageRequest &objRequest : aChecked)
        lngFailed += objRequest.Response && objRequest.Response->IsOK ? 0 : 1;
    // With no requests nothing can fail, so a good logon is then a success even if the answer
    // holds result blocks.
    if (lngFailed == 0) {
        Check(lngCheckCode == SendingSMS::CodeSuccess && strCheckError == QLatin1String("No error!"),
              "every request accepted is a success");
    } else {
        // The wording changes for a single failure: "1 message failed out of 3", but "2 messages
        // failed out of 3". The total is the number of requests sent, not of results received.
        const QString strExpected =
            QString::number(lngFailed) +
            (lngFailed == 1 ? QLatin1String(" message failed out of ") : QLatin1String(" messages failed out of ")) +
            QString::number(lngRequests);
        Check(lngCheckCode == SendingSMS::CodeSomeFailed && strCheckError == strExpected,
              "a request refused or without a result is code 6 with the count of failures", strCheckError);
    }
    return 0;
}
