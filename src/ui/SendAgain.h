// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessageRequest.h"
#include "messaging/QSRecipientOutcome.h"
#include "messaging/QSRetryChoice.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// Sends a text again to the recipients of a send whose messages did not go
// out. Those refused are listed and always included; those not confirmed
// may already have the message, so each is included only when ticked.
class SendAgain final : public QDialog
{
    Q_OBJECT

public:
    SendAgain(const QSMessageRequests &aRequests, QWidget *objParent = nullptr);

    // The refused recipients and the ticked unconfirmed ones, in the send's order.
    QList<QSRecipientOutcome> Chosen() const;

    // true when some recipient's message was refused or not confirmed.
    static bool HasAnyToOffer(const QSMessageRequests &aRequests);
    // Shows the window; on Send, objChoice receives the requests to send and
    // what the post window shows. false when cancelled. Sends nothing.
    static bool Offer(QWidget *objOwner, const QSMessageRequests &aRequests, QSRetryChoice &objChoice);

private:
    void UpdateSendButton();

    QList<QSRecipientOutcome> m_aNotSent;
    QList<QSRecipientOutcome> m_aNotConfirmed;
    QLabel *lblNotSent = nullptr;
    QListWidget *lstNotSent = nullptr;
    QLabel *lblNotConfirmed = nullptr;
    QListWidget *lstNotConfirmed = nullptr;
    QPushButton *cmdSend = nullptr;
    QPushButton *cmdCancel = nullptr;
};
