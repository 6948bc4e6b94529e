// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SendAgain.h"

#include "messaging/Retry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user choose who gets a text again after a send that partly failed. The constructor
// sorts the outcomes from Retry::Recipients into refused and unconfirmed, and lists each group.
// Chosen combines all the refused with the ticked unconfirmed, and both the Send button's state
// and the result of Offer come from it. Offer is the way in for callers: it runs the dialog and
// has Retry turn the choice into new requests, leaving the sending to the caller.
QString RecipientText(const QSRecipientOutcome &objRecipient)
{
    // A recipient whose name is just the number shows it once; otherwise "Ann" with +49151 shows
    // as "Ann (+49151)".
    return objRecipient.Name == objRecipient.InternationalMobile
               ? objRecipient.Name
               : objRecipient.Name + QStringLiteral(" (") + objRecipient.InternationalMobile + u')';
}

} // namespace

SendAgain::SendAgain(const QSMessageRequests &aRequests, QWidget *objParent) : QDialog(objParent)
{
    setObjectName(QStringLiteral("SendAgain"));
    setWindowTitle(QStringLiteral("Send Again"));
    setModal(true);
    // Recipients with any other outcome go in neither list, so they can't be chosen here.
    for (const QSRecipientOutcome &objRecipient : Retry::Recipients(aRequests)) {
        if (objRecipient.Outcome == QSRecipientOutcome::Status::NotSent)
            m_aNotSent.append(objRecipient);
        else if (objRecipient.Outcome == QSRecipientOutcome::Status::NotConfirmed)
            m_aNotConfirmed.append(objRecipient);
    }

    auto *objLayout = new QVBoxLayout(this);
    lblNotSent =
        new QLabel(QStringLiteral("The text is sent again to these recipients, whose messages were not sent:"), this);
    lblNotSent->setObjectName(QStringLiteral("lblNotSent"));
    lblNotSent->setWordWrap(true);
    lstNotSent = new QListWidget(this);
    lstNotSent->setObjectName(QStringLiteral("lstNotSent"));
    for (const QSRecipientOutcome &objRecipient : m_aNotSent)
        lstNotSent->addItem(RecipientText(objRecipient));
    lblNotConfirmed = new QLabel(QStringLiteral("These messages were not confirmed, and the recipients may already "
                                                "have them. Tick those who should get the text again:"),
                                 this);
    lblNotConfirmed->setObjectName(QStringLiteral("lblNotConfirmed"));
    lblNotConfirmed->setWordWrap(true);
    lstNotConfirmed = new QListWidget(this);
    lstNotConfirmed->setObjectName(QStringLiteral("lstNotConfirmed"));
    // Row i must stay the recipient at index i of m_aNotConfirmed, as Chosen matches them by
    // index; sorting or filtering this list would send to the wrong people.
    for (const QSRecipientOutcome &objRecipient : m_aNotConfirmed) {
        auto *objItem = new QListWidgetItem(RecipientText(objRecipient), lstNotConfirmed);
        // Without the selectable flag a row can only be ticked, so a highlight can't be mistaken
        // for a choice.
        objItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        objItem->setCheckState(Qt::Unchecked);
    }
    objLayout->addWidget(lblNotSent);
    objLayout->addWidget(lstNotSent);
    objLayout->addWidget(lblNotConfirmed);
    objLayout->addWidget(lstNotConfirmed);
    // A group without recipients is hidden together with its label.
    lblNotSent->setVisible(!m_aNotSent.isEmpty());
    lstNotSent->setVisible(!m_aNotSent.isEmpty());
    lblNotConfirmed->setVisible(!m_aNotConfirmed.isEmpty());
    lstNotConfirmed->setVisible(!m_aNotConfirmed.isEmpty());

    auto *objButtons = new QHBoxLayout;
    objButtons->addStretch();
    cmdSend = new QPushButton(QStringLiteral("Send"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    objButtons->addWidget(cmdSend);
    objButtons->addWidget(cmdCancel);
    objLayout->addLayout(objButtons);

    // Connected only after the rows are filled and cmdSend exists, since UpdateSendButton uses
    // both.
    connect(lstNotConfirmed, &QListWidget::itemChanged, this, &SendAgain::UpdateSendButton);
    connect(cmdSend, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateSendButton();
}

QList<QSRecipientOutcome> SendAgain::Chosen() const
{
    // With two refused and the second of three unconfirmed ticked, the result holds three
    // recipients.
    QList<QSRecipientOutcome> aChosen = m_aNotSent;
    for (int i = 0; i < lstNotConfirmed->count(); ++i) {
        if (lstNotConfirmed->item(i)->checkState() == Qt::Checked)
            aChosen.append(m_aNotConfirmed[i]);
    }
    return aChosen;
}

void SendAgain::UpdateSendButton()
{
    // When nobody was refused, Send stays disabled until a row is ticked, and again once the last
    // tick is removed.
    cmdSend->setEnabled(!Chosen().isEmpty());
}

bool SendAgain::HasAnyToOffer(const QSMessageRequests &aRequests)
{
    for (const QSMessageRequest &objRequest : aRequests) {
        // A request without a response counts as not confirmed, so it's tested before IsOK is
        // read; an empty list gives false.
        if (!objRequest.Response || !objRequest.Response->IsOK)
            return true;
    }
    return false;
}

bool SendAgain::Offer(QWidget *objOwner, const QSMessageRequests &aRequests, QSRetryChoice &objChoice)
{
    SendAgain dlgSendAgain(aRequests, objOwner);
    // On cancel objChoice is left as the caller passed it.
    if (dlgSendAgain.exec() != QDialog::Accepted)
        return false;
    const QList<QSRecipientOutcome> aChosen = dlgSendAgain.Chosen();
    objChoice.Requests = Retry::BuildRequests(aRequests, aChosen);
    objChoice.Description = Retry::Description(aChosen);
    // Also false after Send if the choice came out empty, so true means there is something to
    // send.
    return !objChoice.IsEmpty();
}
