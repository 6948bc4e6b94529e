#pragma once

#include "messaging/QSMessageRequest.h"
#include "messaging/QSRecipientOutcome.h"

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
    // Shows the window; on Send, aAgain receives the requests to send and
    // strDescription what the post window shows. false when cancelled.
    static bool Offer(QWidget *objOwner, const QSMessageRequests &aRequests, QSMessageRequests &aAgain,
                      QString &strDescription);
    // Asks the cost question as a send from Compose does, then sends them
    // through the program's send path with the stored account, which records
    // them too; true for a complete success.
    static bool Send(QSMessageRequests aAgain, const QString &strDescription);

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
