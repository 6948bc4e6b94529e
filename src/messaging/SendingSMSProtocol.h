// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessage.h"
#include "messaging/QSMessageRequest.h"

#include <QByteArray>
#include <QString>

class QSContactList;

// The gateway protocol: one XML document posted as the form field "XML=",
// answered by a short text of tags. A send carries every part for every
// recipient; a balance request carries the credentials only. Only building,
// encoding and reading: nothing here posts, shows or records.
namespace SendingSMS {

// Result codes of an exchange; the gateway's own error codes share the range.
constexpr qint32 CodeCanceled = -1;
constexpr qint32 CodeSuccess = 0;
constexpr qint32 CodeTransferFailed = 1;
constexpr qint32 CodeEmptyResponse = 2;
constexpr qint32 CodeLogonRefused = 5;
constexpr qint32 CodeSomeFailed = 6;

// Contact by contact in list order, part by part for each.
QSMessageRequests BuildRequests(const QSContactList &objRecipients, const QSMessage &objMessage);
QString BuildRequestXml(const QSMessageRequests &aRequests, const QString &strReplyEmail, const QString &strUsername,
                        const QString &strPassword);
QString BuildBalanceXml(const QString &strUsername, const QString &strPassword);
// "XML=" + the percent-encoded document: the body as it goes on the wire.
QByteArray FormParameters(const QString &strDocument);
// FormParameters(BuildRequestXml(...)), written in one pass without the document as text.
QByteArray BuildRequestForm(const QSMessageRequests &aRequests, const QString &strReplyEmail,
                            const QString &strUsername, const QString &strPassword);

// 6 when any request was refused or got no result ("N messages failed out of"
// the number of requests); 0 only when every request was accepted.
qint32 CheckGatewayResponse(const QString &strResponse, QString &strError, qint16 &intBalance,
                            QSMessageRequests &aRequests);
// The result count is 32 bits: a send to a large group has more than 32,767 requests.
qint32 ParseGatewayResponse(const QString &strResponse, QString &strError, QSMessageRequests &aRequests,
                            qint32 &lngResultCount, qint16 &intBalance);
QSMessageResponse ParseMessageResult(const QString &strText);

// Major, first three digits of minor + "000", last four of "0000" + revision:
// 2.3.138 gives 23000138.
qint32 VersionNumber();
qint32 VersionNumber(int lngMajor, int lngMinor, int lngRevision);

} // namespace SendingSMS
