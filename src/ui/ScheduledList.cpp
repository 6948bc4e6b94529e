// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ScheduledList.h"

#include "core/Toolkit.h"
#include "messaging/QSAccount.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/ScheduledSending.h"
#include "ui/ScheduleSend.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shows the stored sends that wait and lets the user send, cancel or move the current one. Refresh
// reads the store into rows, each carrying its send's ID, and CurrentID gives that ID back to the
// button handlers. Each handler opens the store afresh and asks it to make the change, since the
// rows are only a copy and a send may have been taken since they were read. A change the store
// turns down is reported through TellTaken, and the list is then read again.
enum Column { ColTime, ColRecipients, ColText, ColState };

} // namespace

ScheduledList::ScheduledList(QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ScheduledList"));
    setWindowTitle(QStringLiteral("Scheduled"));
    setModal(true);
    setSizeGripEnabled(true);
    auto *objLayout = new QVBoxLayout(this);
    lvwScheduled = new QTreeWidget(this);
    lvwScheduled->setObjectName(QStringLiteral("lvwScheduled"));
    lvwScheduled->setRootIsDecorated(false);
    lvwScheduled->setUniformRowHeights(true);
    lvwScheduled->setAllColumnsShowFocus(true);
    lvwScheduled->setHeaderLabels(
        {QStringLiteral("Time"), QStringLiteral("Recipients"), QStringLiteral("Text"), QStringLiteral("State")});
    lvwScheduled->header()->setStretchLastSection(false);
    // The text column alone takes the spare width; with the last section stretching as well, the
    // state column would share it.
    lvwScheduled->header()->setSectionResizeMode(ColText, QHeaderView::Stretch);
    objLayout->addWidget(lvwScheduled, 1);

    auto *objButtons = new QHBoxLayout;
    cmdSendNow = new QPushButton(QStringLiteral("Send &Now"), this);
    cmdSendNow->setObjectName(QStringLiteral("cmdSendNow"));
    cmdCancelSend = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancelSend->setObjectName(QStringLiteral("cmdCancelSend"));
    cmdChangeTime = new QPushButton(QStringLiteral("Change &Time..."), this);
    cmdChangeTime->setObjectName(QStringLiteral("cmdChangeTime"));
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // A dialog's push buttons are auto-default unless told otherwise, so Enter in the list could
    // press one of them, such as Send Now.
    for (QPushButton *cmdButton : {cmdSendNow, cmdCancelSend, cmdChangeTime, cmdClose})
        cmdButton->setAutoDefault(false);
    objButtons->addWidget(cmdSendNow);
    objButtons->addWidget(cmdCancelSend);
    objButtons->addWidget(cmdChangeTime);
    objButtons->addStretch();
    objButtons->addWidget(cmdClose);
    objLayout->addLayout(objButtons);
    resize(Toolkit::TwipsToPixels(9600), Toolkit::TwipsToPixels(4800));

    connect(lvwScheduled, &QTreeWidget::currentItemChanged, this, &ScheduledList::SelectionChanged);
    connect(cmdSendNow, &QPushButton::clicked, this, &ScheduledList::SendNowClicked);
    connect(cmdCancelSend, &QPushButton::clicked, this, &ScheduledList::CancelClicked);
    connect(cmdChangeTime, &QPushButton::clicked, this, &ScheduledList::ChangeTimeClicked);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it fills the list and switches the buttons, so all of them must exist by
    // now.
    Refresh();
}

void ScheduledList::Refresh()
{
    // Read before the list is cleared, which drops the current row; 0 on the first fill, when
    // there is none.
    const qint64 lngWas = CurrentID();
    lvwScheduled->clear();
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    for (const QSScheduledSend &objSend : objStore.Waiting()) {
        auto *objItem = new QTreeWidgetItem(lvwScheduled);
        objItem->setText(ColTime, QLocale().toString(objSend.DueAt.toLocalTime(), QLocale::ShortFormat));
        objItem->setText(ColRecipients, objSend.RecipientNames());
        QString strText = objSend.Text;
        // Keeps a text of several lines on one row: "Hello\r\nBob" shows as "Hello Bob".
        strText.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        objItem->setText(ColText, strText);
        objItem->setText(ColState, QSScheduledSend::StateText(objSend.SendState));
        // Stored before the row can become current, because setCurrentItem runs SelectionChanged,
        // which reads this ID.
        objItem->setData(ColTime, Qt::UserRole, objSend.ID);
        if (objSend.ID == lngWas)
            lvwScheduled->setCurrentItem(objItem);
    }
    // The send that was current is gone, or there was none: the first row takes its place, so the
    // buttons have something to act on.
    if (!lvwScheduled->currentItem() && lvwScheduled->topLevelItemCount() > 0)
        lvwScheduled->setCurrentItem(lvwScheduled->topLevelItem(0));
    // Sets the buttons for an empty list too, where no row became current.
    SelectionChanged();
}

// 0 stands for no current row, and SelectionChanged relies on that to disable the three buttons
// that act on a send.
qint64 ScheduledList::CurrentID() const
{
    const QTreeWidgetItem *objItem = lvwScheduled->currentItem();
    return objItem ? objItem->data(ColTime, Qt::UserRole).toLongLong() : 0;
}

void ScheduledList::SelectionChanged()
{
    const bool blnAny = CurrentID() != 0;
    cmdSendNow->setEnabled(blnAny);
    cmdCancelSend->setEnabled(blnAny);
    cmdChangeTime->setEnabled(blnAny);
}

void ScheduledList::TellTaken()
{
    Toolkit::MsgBox(QStringLiteral("This send is being sent now, or has been sent or canceled meanwhile."),
                    Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
}

void ScheduledList::SendNowClicked()
{
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    // The send must be claimed before it goes out; when the claim yields nothing, nothing is sent
    // from here.
    const std::optional<QSScheduledSend> objClaimed = objStore.ClaimNow(CurrentID());
    if (!objClaimed)
        TellTaken();
    else
        ScheduledSending::SendClaimed(objStore, QSAccount::Stored(), *objClaimed);
    Refresh();
}

void ScheduledList::CancelClicked()
{
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    if (!objStore.Cancel(CurrentID()))
        TellTaken();
    Refresh();
}

void ScheduledList::ChangeTimeClicked()
{
    QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
    const std::optional<QSScheduledSend> objSend = objStore.Find(CurrentID());
    if (!objSend)
        return;
    const QTimeZone objZone = QTimeZone::systemTimeZone();
    // The send may fall due while this dialog is open, so what Find returned can be out of date by
    // the time the user answers.
    const std::optional<QDateTime> objWhen = ScheduleSend::Ask(this, objSend->DueAt, objZone);
    // After a cancelled dialog objWhen is empty, so the store is not touched and no message
    // appears.
    if (objWhen && !objStore.Reschedule(objSend->ID, *objWhen))
        TellTaken();
    Refresh();
}
