// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/History.h"

#include "core/QSError.h"
#include "core/Toolkit.h"
#include "messaging/QSSendHistory.h"
#include "messaging/QSSendOrder.h"
#include "ui/Controls.h"
#include "ui/ListColumns.h"
#include "ui/QSHistoryModel.h"
#include "ui/ScheduledList.h"
#include "ui/SendAgain.h"
#include "ui/SendResults.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

// Shows recorded sends in an upper list and the messages of the current one below it. Control runs
// through the current row: a search, a refresh or a click changes it, and ShowSend() then reads
// that send's messages into m_aShown, which feeds the lower list and decides which buttons work.
// Searching, sending again and returning from the scheduled list all finish in SelectNewest(),
// which puts the first row on show. The history object is held by reference, so it must outlive
// the dialog.
History::History(QWidget *objParent) : History(QSSendHistory::Shared(), objParent) {}

History::History(QSSendHistory &objHistory, QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_objHistory(objHistory)
{
    setObjectName(QStringLiteral("History"));
    setWindowTitle(QStringLiteral("History"));
    setModal(true);
    setSizeGripEnabled(true);
    BuildControls();
    SelectNewest();
}

// Creates the controls first and connects them last, so no slot runs while a control it uses is
// still missing.
void History::BuildControls()
{
    auto *objLayout = new QVBoxLayout(this);
    auto *objSearch = new QHBoxLayout;
    lblSearch = new QLabel(QStringLiteral("&Search:"), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setToolTip(QStringLiteral("Find sends by their text, or a recipient's name or number"));
    txtSearch->setClearButtonEnabled(true);
    lblSearch->setBuddy(txtSearch);
    objSearch->addWidget(lblSearch);
    objSearch->addWidget(txtSearch);
    objLayout->addLayout(objSearch);

    auto *objSplitter = new QSplitter(Qt::Vertical, this);
    objSplitter->setObjectName(QStringLiteral("splHistory"));
    // Keeps either pane from being dragged down to nothing.
    objSplitter->setChildrenCollapsible(false);
    m_objModel = new QSHistoryModel(m_objHistory, this);
    lvwSends = new QTreeView(objSplitter);
    lvwSends->setObjectName(QStringLiteral("lvwSends"));
    lvwSends->setRootIsDecorated(false);
    lvwSends->setUniformRowHeights(true);
    lvwSends->setAllColumnsShowFocus(true);
    lvwSends->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwSends->setModel(m_objModel);
    // Only the message column may stretch; a stretching last column would compete with it for the
    // spare width.
    lvwSends->header()->setStretchLastSection(false);
    lvwSends->header()->setSectionResizeMode(QSHistoryModel::ColMessage, QHeaderView::Stretch);
    ListColumns::InstallCutCellToolTips(lvwSends);
    ListColumns::RoomForAccents(lvwSends);

    auto *fraSend = new QWidget(objSplitter);
    auto *objSendLayout = new QVBoxLayout(fraSend);
    objSendLayout->setContentsMargins(0, 0, 0, 0);
    lblSend = new QLabel(fraSend);
    lblSend->setObjectName(QStringLiteral("lblSend"));
    lblSend->setWordWrap(true);
    // Message text and errors can hold characters that look like markup; plain text format shows
    // them as they are.
    lblSend->setTextFormat(Qt::PlainText);
    lvwMessages = SendResults::MakeResultsList(fraSend, QStringLiteral("lvwMessages"));
    objSendLayout->addWidget(lblSend);
    objSendLayout->addWidget(lvwMessages);
    objLayout->addWidget(objSplitter, 1);

    auto *objButtons = new QHBoxLayout;
    cmdExport = new QPushButton(QStringLiteral("&Export..."), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the search box
    // would then press one of them. The other buttons are set the same way.
    cmdExport->setAutoDefault(false);
    cmdSendAgain = new QPushButton(QStringLiteral("Send again to the failed"), this);
    cmdSendAgain->setObjectName(QStringLiteral("cmdSendAgain"));
    cmdSendAgain->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    objButtons->addWidget(cmdExport);
    objButtons->addWidget(cmdSendAgain);
    auto *cmdScheduled = new QPushButton(QStringLiteral("Sc&heduled..."), this);
    cmdScheduled->setObjectName(QStringLiteral("cmdScheduled"));
    cmdScheduled->setAutoDefault(false);
    objButtons->addWidget(cmdScheduled);
    connect(cmdScheduled, &QPushButton::clicked, this, [this] {
        ScheduledList dlgScheduled(this);
        dlgScheduled.exec();
        // A send made there is recorded: it comes first.
        m_objModel->Refresh();
        SelectNewest();
    });
    objButtons->addStretch();
    objButtons->addWidget(cmdClose);
    objLayout->addLayout(objButtons);
    // At least 9600 twips (6 2/3 inches) wide, or more when the results list with 240 twips on
    // each side needs it.
    resize(std::max(Toolkit::TwipsToPixels(9600),
                    2 * Toolkit::TwipsToPixels(240) + SendResults::ResultsListWidth(lvwMessages)),
           Toolkit::TwipsToPixels(7200));

    connect(txtSearch, &QLineEdit::textChanged, this, &History::SearchChanged);
    // This must follow setModel(), which gives the view the selection model that is connected
    // here.
    connect(lvwSends->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &History::ShowSend);
    // A reset clears the current row without a currentRowChanged signal, so the lower pane has to
    // be told separately. Connected after setModel(), this runs once the view has dropped its old
    // row.
    connect(m_objModel, &QAbstractItemModel::modelReset, this, &History::ShowSend);
    connect(cmdExport, &QPushButton::clicked, this, &History::ExportClicked);
    connect(cmdSendAgain, &QPushButton::clicked, this, &History::SendAgainClicked);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void History::SearchChanged(const QString &strText)
{
    m_objModel->SetSearch(strText);
    SelectNewest();
}

void History::SelectNewest()
{
    // The time and the counts show whole; the text takes the rest.
    ListColumns::FitToContent(lvwSends,
                              {QSHistoryModel::ColTime, QSHistoryModel::ColRecipients, QSHistoryModel::ColSent,
                               QSHistoryModel::ColNotSent, QSHistoryModel::ColNotConfirmed});
    // Making row 0 current brings ShowSend() in through currentRowChanged. With no rows there is
    // no such signal, so the direct call empties the lower pane.
    if (m_objModel->rowCount() > 0)
        lvwSends->setCurrentIndex(m_objModel->index(0, 0));
    else
        ShowSend();
}

// Runs for a new current row, a model reset and an empty list alike, so it must cope with having
// no current row.
void History::ShowSend()
{
    const QModelIndex objCurrent = lvwSends->currentIndex();
    // Cleared before the test so that with no send on show the messages of the previous one cannot
    // be exported or sent again.
    m_aShown.clear();
    if (!objCurrent.isValid()) {
        lblSend->clear();
        lvwMessages->clear();
    } else {
        const QSSendSummary &objSend = m_objModel->Send(objCurrent.row());
        m_aShown = m_objHistory.Messages(objSend.ID);
        QString strAbout = objSend.Description;
        // A negative balance adds nothing. The description "Hello" with a balance of 12 reads
        // "Hello. 12 messages remaining", and a failed send's error text follows that.
        if (objSend.Balance >= 0)
            strAbout += QStringLiteral(". ") + QString::number(objSend.Balance) + QStringLiteral(" messages remaining");
        if (objSend.ResultCode != 0 && !objSend.Error.isEmpty())
            strAbout += QStringLiteral(". ") + objSend.Error;
        lblSend->setText(strAbout);
        SendResults::FillResultsList(lvwMessages, m_aShown);
    }
    cmdExport->setEnabled(!m_aShown.isEmpty());
    cmdSendAgain->setEnabled(SendAgain::HasAnyToOffer(m_aShown));
}

// Saves the rows of the lower list, so the export covers the send on show and not the whole
// history.
void History::ExportClicked()
{
    SendResults::SaveListAs(lvwMessages);
}

// Offers the failed messages of the send on show and sends what the user settles on. Declining
// leaves everything as it was.
void History::SendAgainClicked()
{
    QSRetryChoice objChoice;
    if (!SendAgain::Offer(this, m_aShown, objChoice))
        return;
    try {
        QSSendOrder(QSAccount::Stored(), objChoice.Requests, objChoice.Description)
            .SendWithRetries(&QSSendOrder::AskInBox);
    } catch (const QSError &objError) {
        // The error is shown and not passed on, so the refresh below runs after a failed attempt
        // too.
        Toolkit::MsgBox(objError.Description(), Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
    }
    // The new send is recorded: it comes first.
    m_objModel->Refresh();
    SelectNewest();
}

void History::showEvent(QShowEvent *objEvent)
{
    // The stored layout goes in first, as the fitting after it works on the widths it leaves. Only
    // the results list's widths are kept; those of the sends list are worked out afresh in
    // SelectNewest().
    Controls::ShowLayout(this, lvwMessages, m_blnLayoutLoaded);
    // A stored layout may be older than the longest number shown now.
    SendResults::FitResultsColumns(lvwMessages, false);
    QDialog::showEvent(objEvent);
}

// The Close button, Escape and the title bar all end here by way of reject(), so the layout is
// saved however the dialog closes, and before it is hidden.
void History::done(int lngResult)
{
    Controls::DoneLayout(this, lvwMessages, m_blnLayoutLoaded);
    QDialog::done(lngResult);
}
