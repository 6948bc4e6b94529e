// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ChooseGroup.h"

#include "phonebook/QSGroup.h"
#include "phonebook/QSGroupList.h"
#include "ui/Controls.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Lets the user pick one group from a combo box and remembers the choice between showings. The
// remembered ID is kept in m_lngDefaultGroupID, apart from the box, so Populate can empty and
// refill the list and then select the same group again. OK and Cancel both copy the box's
// selection into it and differ in the flag they set, while the close box leaves it alone. The
// window position is loaded at the first show and saved on destruction.
ChooseGroup::ChooseGroup(QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ChooseGroup"));
    setWindowTitle(QStringLiteral("Select Group"));
    setModal(true);

    lblGroupPrompt = new QLabel(QStringLiteral("Group:"), this);
    lblGroupPrompt->setObjectName(QStringLiteral("lblGroupPrompt"));
    cboGroup = new QComboBox(this);
    cboGroup->setObjectName(QStringLiteral("cboGroup"));
    cboGroup->setEditable(false);
    cboGroup->setMinimumContentsLength(24);
    lblGroupPrompt->setBuddy(cboGroup);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter presses OK even while Cancel has the focus, since a button that is not auto-default
    // does not take over as the default.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *objLayout = new QVBoxLayout(this);
    auto *objRow = new QHBoxLayout;
    objRow->addWidget(lblGroupPrompt);
    objRow->addWidget(cboGroup, 1);
    objLayout->addLayout(objRow);
    auto *objButtons = new QHBoxLayout;
    objButtons->addStretch(1);
    objButtons->addWidget(cmdOK);
    objButtons->addWidget(cmdCancel);
    objLayout->addLayout(objButtons);

    connect(cmdOK, &QPushButton::clicked, this, &ChooseGroup::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &ChooseGroup::reject);
}

// A dialog that was never shown skips the save, so the stored position is not replaced by one the
// user never saw.
ChooseGroup::~ChooseGroup()
{
    // Hidden, never unloaded, during the run: its place is kept when it ends.
    if (m_blnLoaded)
        Controls::SaveFormPosition(this);
}

void ChooseGroup::ActionTitle(const QString &strAction)
{
    setWindowTitle(strAction);
    // A window manager draws the title bold, beside up to four buttons, and
    // cuts what does not fit: the dialog is made wide enough for it.
    QFont objTitleFont = font();
    objTitleFont.setBold(true);
    const int lngButtons = 4 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // A quarter is added to the bold text's width as slack: a 200-pixel title with a 24-pixel
    // title bar gives 250 + 96 = 346.
    setMinimumWidth(QFontMetrics(objTitleFont).horizontalAdvance(strAction) * 5 / 4 + lngButtons);
}

// Names and IDs are copied into the entries, so a later change to the groups shows up only after
// another call.
void ChooseGroup::Populate(const QSGroupList &objGroupList)
{
    cboGroup->clear();
    for (const QSGroup *objGroup : objGroupList)
        cboGroup->addItem(objGroup->Name(), objGroup->GroupID());
    SetChosenGroupID(m_lngDefaultGroupID);
}

// The ID is remembered even if no entry carries it, so it may be set before Populate. With entries
// 3, 7 and 9, ID 7 selects the second; ID 5 selects the first, yet 5 stays remembered until OK or
// Cancel stores the selection.
void ChooseGroup::SetChosenGroupID(qint32 lngGroupID)
{
    const int lngIndex = Controls::FindComboItemData(cboGroup, lngGroupID, 0);
    m_lngDefaultGroupID = lngGroupID;
    if (cboGroup->count() > 0)
        cboGroup->setCurrentIndex(lngIndex);
}

qint32 ChooseGroup::ChosenGroupID() const
{
    const int lngIndex = cboGroup->currentIndex();
    return lngIndex < 0 ? 0 : cboGroup->itemData(lngIndex).toInt();
}

void ChooseGroup::accept()
{
    // With an empty list this stores 0.
    m_lngDefaultGroupID = ChosenGroupID();
    m_blnCancel = false;
    QDialog::accept();
}

void ChooseGroup::reject()
{
    // Escape is the Cancel button.
    m_lngDefaultGroupID = ChosenGroupID();
    // ChosenGroupID still returns the selected entry after a cancel, so callers have to check this
    // flag first.
    m_blnCancel = true;
    QDialog::reject();
}

void ChooseGroup::showEvent(QShowEvent *objEvent)
{
    // Later showings skip this and stay where the user last left the dialog.
    if (!m_blnLoaded) {
        m_blnLoaded = true;
        Controls::LoadFormPosition(this);
    }
    QDialog::showEvent(objEvent);
}

void ChooseGroup::closeEvent(QCloseEvent *objEvent)
{
    // The close box cancels, and unlike Cancel keeps the remembered choice.
    m_blnCancel = true;
    objEvent->accept();
    // The base closeEvent would call reject(), whose override here stores the selection. If 7 is
    // remembered and the user selects 9 and closes, DefaultGroupID stays 7, while ChosenGroupID
    // returns 9 until the box is set again.
    QDialog::done(QDialog::Rejected);
}
