// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Templates.h"

#include "core/Toolkit.h"
#include "ui/Controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user save, rename, delete and pick texts held by QSSavedTexts. After a change the
// commands call Fill, which rebuilds the list from the store and passes through SelectionChanged
// to bring the buttons, preview and name box into line. Insert leaves its text in m_strChosen and
// accepts the dialog, and the caller then reads ChosenText. Line ends are simplified for the
// preview alone; the inserted text is handed back as the store gave it.
QString Plain(QString strText)
{
    strText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return strText;
}

} // namespace

// The window flags name the title bar and close button explicitly, since CustomizeWindowHint turns
// off the default decorations. The texts come from the store's default file.
Templates::Templates(const QString &strCurrentText, QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_objTexts(QSSavedTexts::DefaultFileName()), m_strCurrent(strCurrentText)
{
    setObjectName(QStringLiteral("Templates"));
    setWindowTitle(QStringLiteral("Templates"));
    setModal(true);

    auto *lblTexts = new QLabel(QStringLiteral("Saved &texts:"), this);
    lstTexts = new QListWidget(this);
    lstTexts->setObjectName(QStringLiteral("lstTexts"));
    lblTexts->setBuddy(lstTexts);
    txtPreview = new QPlainTextEdit(this);
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    txtPreview->setReadOnly(true);
    txtPreview->setAccessibleName(QStringLiteral("Saved text"));
    lblName = new QLabel(QStringLiteral("&Name:"), this);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    // Holds for names set by the program as well as typed ones: QLineEdit cuts longer text to this
    // length.
    txtName->setMaxLength(int(QSSavedTexts::MaxNameLength));
    lblName->setBuddy(txtName);

    cmdSave = new QPushButton(QStringLiteral("&Save Current Text"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdInsert = new QPushButton(QStringLiteral("&Insert"), this);
    cmdInsert->setObjectName(QStringLiteral("cmdInsert"));
    cmdInsert->setDefault(true);
    cmdRename = new QPushButton(QStringLiteral("&Rename"), this);
    cmdRename->setObjectName(QStringLiteral("cmdRename"));
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *objLayout = new QHBoxLayout(this);
    auto *objLeft = new QVBoxLayout;
    objLeft->addWidget(lblTexts);
    objLeft->addWidget(lstTexts, 1);
    objLeft->addWidget(txtPreview, 1);
    auto *objNameRow = new QHBoxLayout;
    objNameRow->addWidget(lblName);
    objNameRow->addWidget(txtName, 1);
    objLeft->addLayout(objNameRow);
    objLayout->addLayout(objLeft, 1);
    auto *objButtons = new QVBoxLayout;
    for (QPushButton *cmd : {cmdInsert, cmdSave, cmdRename, cmdDelete})
        objButtons->addWidget(cmd);
    objButtons->addStretch(1);
    objButtons->addWidget(cmdClose);
    objLayout->addLayout(objButtons);

    connect(cmdSave, &QPushButton::clicked, this, &Templates::SaveCommand);
    connect(cmdInsert, &QPushButton::clicked, this, &Templates::InsertCommand);
    connect(cmdRename, &QPushButton::clicked, this, &Templates::RenameCommand);
    connect(cmdDelete, &QPushButton::clicked, this, &Templates::DeleteCommand);
    connect(cmdClose, &QPushButton::clicked, this, &Templates::reject);
    connect(lstTexts, &QListWidget::currentRowChanged, this, &Templates::SelectionChanged);
    // A double click does the same as selecting a text and pressing Insert.
    connect(lstTexts, &QListWidget::itemDoubleClicked, this, &Templates::InsertCommand);

    // The current text never changes while the dialog lives, so with nothing to save the button
    // stays off throughout.
    cmdSave->setEnabled(!m_strCurrent.isEmpty());
    Fill(QString());
    // An unreadable store does not keep the dialog from opening; the message comes up during
    // construction, before the dialog itself is shown.
    if (!m_objTexts.Error().isEmpty())
        Tell(QStringLiteral("The saved texts cannot be read: ") + m_objTexts.Error());
}

Templates::~Templates() = default;

void Templates::Tell(const QString &strText)
{
    Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
}

// Rebuilds the list and selects strSelect. Selecting a row overwrites the name box, so callers
// must read that box before they call this.
void Templates::Fill(const QString &strSelect)
{
    lstTexts->clear();
    const QStringList aNames = m_objTexts.Names();
    lstTexts->addItems(aNames);
    const qsizetype lngRow = aNames.indexOf(strSelect);
    // With the names "A" and "B", asking for "B" selects row 1 and asking for an unlisted name
    // selects row 0. An empty list gets -1, meaning no row.
    lstTexts->setCurrentRow(lngRow >= 0 ? int(lngRow) : (aNames.isEmpty() ? -1 : 0));
    // On an empty list the row stays at -1 and no change is signalled, so this direct call is what
    // turns the buttons off.
    SelectionChanged();
}

// An empty result stands for no selection, and the commands return at once on it.
QString Templates::SelectedName() const
{
    const QListWidgetItem *objItem = lstTexts->currentItem();
    return objItem ? objItem->text() : QString();
}

void Templates::SelectionChanged()
{
    const QString strName = SelectedName();
    const bool blnAny = !strName.isEmpty();
    cmdInsert->setEnabled(blnAny);
    cmdRename->setEnabled(blnAny);
    cmdDelete->setEnabled(blnAny);
    // A text that cannot be read shows as an empty preview; only InsertCommand reports the error.
    txtPreview->setPlainText(blnAny ? Plain(m_objTexts.Text(strName).value_or(QString())) : QString());
    // With nothing selected, the name box keeps what was typed in it.
    if (blnAny)
        txtName->setText(strName);
}

void Templates::SaveCommand()
{
    // The first try passes false for replacing, so a text already saved under the name is
    // overwritten only after the user agrees and the second call passes true.
    QSSavedTexts::Result enmResult = m_objTexts.Save(txtName->text(), m_strCurrent, false);
    if (enmResult == QSSavedTexts::Result::NameInUse) {
        // The store's own error text opens the question. Cancel leaves without a further message,
        // with the store and list as they were.
        if (Toolkit::Ask(m_objTexts.Error() + QStringLiteral(" Replace it with the current text?"),
                         QStringLiteral("&Replace"), QStringLiteral("Cancel")) != Toolkit::Answer::Yes)
            return;
        enmResult = m_objTexts.Save(txtName->text(), m_strCurrent, true);
    }
    if (enmResult != QSSavedTexts::Result::Done) {
        Tell(QStringLiteral("The text was not saved: ") + m_objTexts.Error());
        return;
    }
    QString strIgnored;
    // The list is searched for the cleaned name, as the box may hold it in a form that differs
    // from the one listed. The argument is worked out before Fill runs and changes the box.
    Fill(QSSavedTexts::CleanName(txtName->text(), strIgnored));
}

void Templates::InsertCommand()
{
    const QString strName = SelectedName();
    if (strName.isEmpty())
        return;
    // Read again from the store rather than taken from the preview, which has altered line ends.
    // If the read fails, the list is rebuilt, as it may no longer match the store.
    std::optional<QString> strText = m_objTexts.Text(strName);
    if (!strText) {
        Tell(m_objTexts.Error());
        Fill(QString());
        return;
    }
    // Set before accept, so the text is in place when exec returns; closing the dialog any other
    // way leaves it without a value.
    m_strChosen = std::move(strText);
    accept();
}

// The old name comes from the list and the new one from the name box, which selecting a text has
// filled with the old name ready for editing.
void Templates::RenameCommand()
{
    const QString strOld = SelectedName();
    if (strOld.isEmpty())
        return;
    if (m_objTexts.Rename(strOld, txtName->text()) != QSSavedTexts::Result::Done) {
        Tell(QStringLiteral("The text was not renamed: ") + m_objTexts.Error());
        return;
    }
    QString strIgnored;
    Fill(QSSavedTexts::CleanName(txtName->text(), strIgnored));
}

void Templates::DeleteCommand()
{
    const QString strName = SelectedName();
    if (strName.isEmpty())
        return;
    if (Toolkit::Ask(QStringLiteral("Delete the text saved as \"%1\"?").arg(strName), QStringLiteral("&Delete"),
                     QStringLiteral("Cancel")) != Toolkit::Answer::Yes)
        return;
    // The error is read before Fill uses the store again. The list is rebuilt after a failure too,
    // so it shows what the store really holds.
    if (m_objTexts.Remove(strName) != QSSavedTexts::Result::Done)
        Tell(QStringLiteral("The text was not deleted: ") + m_objTexts.Error());
    Fill(QString());
}
