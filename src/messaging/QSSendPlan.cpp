// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSSendPlan.h"

#include "messaging/NameFields.h"
#include "messaging/QSMessage.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include <QSet>
#include <algorithm>

namespace {

// Recipients must still be the count before this one, as zero marks the first recipient, whose
// values set both ends. Taking the minimum against the initial 0 would keep the fewest at 0. Parts
// of 2, 1 and 3 give fewest 1 and most 3.
void CountText(QSSendPlan &objPlan, qint64 lngCharacters, qint64 lngParts)
{
    if (objPlan.Recipients == 0) {
        objPlan.FewestCharacters = objPlan.MostCharacters = lngCharacters;
        objPlan.FewestParts = objPlan.MostParts = lngParts;
    } else {
        objPlan.FewestCharacters = std::min(objPlan.FewestCharacters, lngCharacters);
        objPlan.MostCharacters = std::max(objPlan.MostCharacters, lngCharacters);
        objPlan.FewestParts = std::min(objPlan.FewestParts, lngParts);
        objPlan.MostParts = std::max(objPlan.MostParts, lngParts);
    }
    ++objPlan.Recipients;
}

} // namespace

// The checks run in a fixed order: listed, duplicate, too long. A contact left out is therefore
// counted under one reason only; two contacts sharing a listed number add 2 to DoNotText and none
// to Duplicates.
QSSendPlan QSSendPlan::Of(const QSContactList &objRecipients, const QSMessage &objMessage, bool blnOnePerPhone,
                          const QSet<QString> &colDoNotText)
{
    QSSendPlan objPlan;
    const bool blnFields = NameFields::HasFields(objMessage.Text());
    // A text without fields is the same for everyone, so it is split once here and shared.
    const QStringList aCommonParts = blnFields ? QStringList() : objMessage.MessageParts();
    QSet<QString> colNumbers;
    if (blnOnePerPhone)
        colNumbers.reserve(objRecipients.Count());
    // With a shared text of 2 parts, 100 contacts reserve 200 places. With fields the parts are
    // not known yet, so one each is reserved and the list grows if needed.
    objPlan.Requests.reserve(qsizetype(objRecipients.Count()) * std::max<qsizetype>(aCommonParts.size(), 1));
    for (const QSContactPtr &objContact : objRecipients) {
        const QString strMobile = objContact->InternationalMobile();
        if (!colDoNotText.isEmpty() && colDoNotText.contains(strMobile)) {
            ++objPlan.DoNotText;
            continue;
        }
        if (blnOnePerPhone) {
            const qsizetype lngBefore = colNumbers.size();
            colNumbers.insert(strMobile);
            // A set that did not grow already held the number, which saves a separate lookup.
            if (colNumbers.size() == lngBefore) {
                ++objPlan.Duplicates;
                continue;
            }
        }
        qint64 lngCharacters = objMessage.Text().size();
        QStringList aOwnParts;
        if (blnFields) {
            // The typed text holds allowed characters only and the name is
            // filtered as it goes in, so the filled text needs no filter again.
            QString strOwn = NameFields::Fill(objMessage.Text(), objContact->Name());
            lngCharacters = strOwn.size();
            if (lngCharacters > QSMessage::MaxLength()) {
                objPlan.TooLong << objContact->Name() + QStringLiteral(" (") + strMobile + u')';
                continue;
            }
            // A filled text of up to PartSize characters is its own single part; only a longer one
            // needs QSMessage to split it.
            if (lngCharacters <= QSMessage::PartSize) {
                aOwnParts.append(std::move(strOwn));
            } else {
                QSMessage objOwn;
                objOwn.SetText(strOwn);
                aOwnParts = objOwn.MessageParts();
            }
        }
        const QStringList &aParts = blnFields ? aOwnParts : aCommonParts;
        // Reached only by contacts who are not left out, so the ranges and Recipients cover just
        // those with requests.
        CountText(objPlan, lngCharacters, aParts.size());
        const QString strName = objContact->Name();
        for (const QString &strPart : aParts) {
            QSMessageRequest objRequest;
            objRequest.InternationalMobile = strMobile;
            objRequest.Name = strName;
            objRequest.Message = strPart;
            objPlan.Requests.append(std::move(objRequest));
        }
    }
    return objPlan;
}
