// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DeleteMany.h"

#include "core/Toolkit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a modal dialog around one text box and hands its text back with CR LF line breaks. OK,
// Cancel and Ctrl+Enter all end in accept() or reject(), which set the flag that Canceled()
// returns and then close the dialog. A caller shows the dialog, asks Canceled() and then reads
// ExclusionList(); the box keeps its text between showings, and each showing selects all of it.
int Px(double dblTwips)
{
    return Toolkit::TwipsToPixels(dblTwips);
}

} // namespace

DeleteMany::DeleteMany(QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DeleteMany"));
    setWindowTitle(QStringLiteral("Delete Multiple"));
    setModal(true);
    setSizeGripEnabled(true);

    auto *lblHeading = new QLabel(QStringLiteral("To delete mutliple contacts from the phone book, enter their names "
                                                 "or mobile numbers below, one per line."),
                                  this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setWordWrap(true);
    txtExclude = new QPlainTextEdit(this);
    txtExclude->setObjectName(QStringLiteral("txtExclude"));
    // The box keeps Enter for new lines; Tab must still reach the buttons.
    txtExclude->setTabChangesFocus(true);
    txtExclude->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtExclude->setPlainText(QStringLiteral("07971001234\nFred Bloggs\n"));
    lblHeading->setBuddy(txtExclude);

    auto *cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto *cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *objButtons = new QHBoxLayout;
    objButtons->addStretch(1);
    objButtons->addWidget(cmdOK);
    objButtons->addWidget(cmdCancel);
    auto *objLayout = new QVBoxLayout(this);
    objLayout->addWidget(lblHeading);
    objLayout->addWidget(txtExclude, 1);
    objLayout->addLayout(objButtons);
    // A twip is 1/1440 inch, so the starting size is 3 1/3 by 2 1/2 inches.
    resize(Px(4800), Px(3600));

    connect(cmdOK, &QPushButton::clicked, this, &DeleteMany::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &DeleteMany::reject);
    // Key presses go to the box while it has the focus, so the dialog must filter the box's events
    // to see Ctrl+Enter before the box does.
    txtExclude->installEventFilter(this);
}

DeleteMany::~DeleteMany() = default;

// Converts only the breaks that are in the text: a last line typed without Enter has no CR LF
// after it.
QString DeleteMany::ExclusionList() const
{
    // The box breaks lines with LF alone.
    QString strText = txtExclude->toPlainText();
    strText.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return strText;
}

void DeleteMany::accept()
{
    m_blnCanceled = false;
    QDialog::accept();
}

// Escape and the title bar's close button reach this through QDialog, so they count as Cancel too.
void DeleteMany::reject()
{
    m_blnCanceled = true;
    QDialog::reject();
}

void DeleteMany::showEvent(QShowEvent *objEvent)
{
    QDialog::showEvent(objEvent);
    txtExclude->selectAll();
    txtExclude->setFocus(Qt::ActiveWindowFocusReason);
}

bool DeleteMany::eventFilter(QObject *objWatched, QEvent *objEvent)
{
    if (objWatched == txtExclude && objEvent->type() == QEvent::KeyPress) {
        const auto *objKey = static_cast<QKeyEvent *>(objEvent);
        // Tested with & because the keypad's Enter also carries Qt::KeypadModifier, which an
        // equality test would reject.
        if ((objKey->key() == Qt::Key_Return || objKey->key() == Qt::Key_Enter) &&
            (objKey->modifiers() & Qt::ControlModifier)) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(objWatched, objEvent);
}
