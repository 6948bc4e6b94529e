// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DoNotTextList.h"

#include "core/QSError.h"
#include "core/Toolkit.h"
#include "ui/Controls.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shows the stored do-not-text numbers in a list and lets the user remove some or import more.
// Both changes go straight through m_objList to the store, and Fill() then reads the whole list
// again, so the rows show what is stored and not what the dialog expects. Fill() also records
// whether the list could be read, and the Import and Remove buttons follow that. m_blnChanged
// gathers successful changes over the dialog's life for the caller to ask about afterwards. The
// column numbers here must keep the order of the header labels and of the texts given to each row.
enum Column { ColMobile, ColName, ColAdded };

// Both forms carry the noun and any verb that must agree with it: 1 gives "1 number was" and 2
// gives "2 numbers were". Zero takes the plural.
QString Counted(qint64 lngCount, const QString &strOne, const QString &strMany)
{
    return QString::number(lngCount) + u' ' + (lngCount == 1 ? strOne : strMany);
}

// "1, 4 and 9", the first ten and how many more.
QString LineList(const QList<qint32> &aLines)
{
    // Twelve lines give the first ten, joined by commas, " and 2 more"; exactly ten are all
    // written out, with "and" before the last.
    constexpr qsizetype kShown = 10;
    QStringList aShown;
    for (qsizetype i = 0; i < aLines.size() && i < kShown; ++i)
        aShown << QString::number(aLines[i]);
    if (aLines.size() > kShown)
        return aShown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + QString::number(aLines.size() - kShown) +
               QStringLiteral(" more");
    if (aShown.size() == 1)
        return aShown.first();
    // The list must not be empty, as takeLast() needs an element; ImportReport() calls this only
    // when lines were skipped.
    const QString strLast = aShown.takeLast();
    return aShown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + strLast;
}

} // namespace

// fnNameOf may be empty, in which case the Name column stays blank. The list is filled before the
// constructor returns, so the dialog can be shown at once.
DoNotTextList::DoNotTextList(NameOf fnNameOf, QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_objList(QSDoNotText::DefaultFileName()), m_fnNameOf(std::move(fnNameOf))
{
    setObjectName(QStringLiteral("DoNotTextList"));
    setWindowTitle(QStringLiteral("Do Not Text List"));
    setModal(true);

    auto *lblNumbers = new QLabel(QStringLiteral("&Numbers that every send leaves out:"), this);
    lvwNumbers = new QTreeWidget(this);
    lvwNumbers->setObjectName(QStringLiteral("lvwNumbers"));
    lvwNumbers->setRootIsDecorated(false);
    lvwNumbers->setUniformRowHeights(true);
    lvwNumbers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwNumbers->setHeaderLabels({QStringLiteral("Mobile"), QStringLiteral("Name"), QStringLiteral("Added")});
    lvwNumbers->setAccessibleName(QStringLiteral("Do-not-text numbers"));
    lblNumbers->setBuddy(lvwNumbers);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setWordWrap(true);

    cmdImport = new QPushButton(QStringLiteral("&Import..."), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdRemove = new QPushButton(QStringLiteral("&Remove"), this);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);

    auto *objLayout = new QHBoxLayout(this);
    auto *objLeft = new QVBoxLayout;
    objLeft->addWidget(lblNumbers);
    objLeft->addWidget(lvwNumbers, 1);
    objLeft->addWidget(lblCount);
    objLayout->addLayout(objLeft, 1);
    auto *objButtons = new QVBoxLayout;
    objButtons->addWidget(cmdImport);
    objButtons->addWidget(cmdRemove);
    objButtons->addStretch(1);
    objButtons->addWidget(cmdClose);
    objLayout->addLayout(objButtons);
    resize(520, 340);

    connect(cmdImport, &QPushButton::clicked, this, &DoNotTextList::ImportCommand);
    connect(cmdRemove, &QPushButton::clicked, this, &DoNotTextList::RemoveCommand);
    // Closing has nothing to save or undo: removals and imports are already made by then.
    connect(cmdClose, &QPushButton::clicked, this, &DoNotTextList::accept);
    connect(lvwNumbers, &QTreeWidget::itemSelectionChanged, this, &DoNotTextList::SelectionChanged);

    Fill();
}

DoNotTextList::~DoNotTextList() = default;

// Rebuilds the rows from the store, which drops the selection. An unreadable list leaves no rows,
// puts the reason in the label and turns off both Import and Remove; an empty but readable one
// still allows Import.
void DoNotTextList::Fill()
{
    lvwNumbers->clear();
    const std::optional<QList<QSDoNotText::Entry>> aEntries = m_objList.List();
    m_blnReadable = aEntries.has_value();
    if (!aEntries) {
        lblCount->setText(QStringLiteral("The do-not-text list cannot be read from ") +
                          QDir::toNativeSeparators(QSDoNotText::DefaultFileName()) + QStringLiteral(": ") +
                          m_objList.Error());
    } else {
        QList<QTreeWidgetItem *> aItems;
        aItems.reserve(aEntries->size());
        const QLocale objLocale;
        for (const QSDoNotText::Entry &objEntry : *aEntries) {
            // The name is looked up anew for each row at every fill, while the added time is
            // turned to local time for display only.
            auto *objItem =
                new QTreeWidgetItem({objEntry.Mobile, m_fnNameOf ? m_fnNameOf(objEntry.Mobile) : QString(),
                                     objLocale.toString(objEntry.AddedAt.toLocalTime(), QLocale::ShortFormat)});
            aItems.append(objItem);
        }
        // Adding the rows in one call spares the view an update for each.
        lvwNumbers->addTopLevelItems(aItems);
        lblCount->setText(aEntries->isEmpty() ? QStringLiteral("No numbers are on the list.")
                                              : Counted(aEntries->size(), QStringLiteral("number is on the list."),
                                                        QStringLiteral("numbers are on the list.")));
    }
    // The Added column is left out because a tree view's last column stretches over the remaining
    // width by default.
    for (int lngColumn : {ColMobile, ColName})
        lvwNumbers->resizeColumnToContents(lngColumn);
    cmdImport->setEnabled(m_blnReadable);
    // Called directly because the selection signal need not fire here, for instance on the first
    // fill, and the Remove button depends on m_blnReadable as well.
    SelectionChanged();
}

void DoNotTextList::SelectionChanged()
{
    cmdRemove->setEnabled(m_blnReadable && !lvwNumbers->selectedItems().isEmpty());
}

// Removes the selected numbers after asking once for all of them. The numbers are copied out as
// text first, since Fill() deletes the row items.
void DoNotTextList::RemoveCommand()
{
    QStringList aNumbers;
    // Walking the rows takes the numbers in the order shown, which selectedItems() does not
    // promise.
    for (int lngRow = 0; lngRow < lvwNumbers->topLevelItemCount(); ++lngRow) {
        const QTreeWidgetItem *objItem = lvwNumbers->topLevelItem(lngRow);
        if (objItem->isSelected())
            aNumbers << objItem->text(ColMobile);
    }
    if (aNumbers.isEmpty())
        return;
    // Removing means those people can be texted again.
    const QString strWhat =
        aNumbers.size() == 1 ? aNumbers.first() : Counted(aNumbers.size(), QString(), QStringLiteral("numbers"));
    if (Toolkit::Ask(
            QStringLiteral("Remove ") + strWhat + QStringLiteral(" from the do-not-text list? Sends will text ") +
                (aNumbers.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) + QStringLiteral(" again."),
            QStringLiteral("Remove"), QStringLiteral("Cancel")) != Toolkit::Answer::Yes)
        return;
    for (const QString &strNumber : aNumbers) {
        // The first failure ends the run but keeps what was done: if the second of three numbers
        // fails, the first is gone, the third is not tried and m_blnChanged is true. Fill() then
        // shows the two that remain.
        if (!m_objList.Remove(strNumber)) {
            Toolkit::MsgBox(QStringLiteral("The number could not be removed: ") + m_objList.Error(),
                            Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
            break;
        }
        m_blnChanged = true;
    }
    Fill();
}

// A cancelled file dialog ends this silently, and one that fails shows its error. Only a
// successful import reaches Fill() and the report.
void DoNotTextList::ImportCommand()
{
    Toolkit::FileDialog dlgOpen;
    dlgOpen.Title = QStringLiteral("Import Numbers");
    dlgOpen.Filter = QStringLiteral("Text and CSV files (*.txt, *.csv)|*.txt;*.csv|All files (*.*)|*.*");
    dlgOpen.FilterIndex = 1;
    dlgOpen.FileMustExist = true;
    dlgOpen.HideReadOnly = true;
    try {
        if (!Controls::ShowOpenDialog(dlgOpen) || dlgOpen.FileName.isEmpty())
            return;
    } catch (const QSError &objError) {
        Toolkit::MsgBox(objError.Description(), Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
        return;
    }
    QSDoNotText::ImportResult objResult;
    bool blnImported = false;
    {
        // The block ends the busy pointer's life before either message box below can open.
        Toolkit::BusyPointer objBusy;
        blnImported = m_objList.Import(dlgOpen.FileName, objResult);
    }
    if (!blnImported) {
        Toolkit::MsgBox(QStringLiteral("No numbers were imported from ") + QDir::toNativeSeparators(dlgOpen.FileName) +
                            QStringLiteral(":\r\n\r\n") + m_objList.Error(),
                        Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
        return;
    }
    // Keeps an earlier change: an import that adds nothing must not reset the flag.
    m_blnChanged = m_blnChanged || objResult.Added > 0;
    Fill();
    Toolkit::MsgBox(ImportReport(objResult), Toolkit::Buttons::OK, Toolkit::Icon::Information);
}

QString DoNotTextList::ImportReport(const QSDoNotText::ImportResult &objResult)
{
    QString strText = objResult.Added == 0
                          ? QStringLiteral("No numbers were added to the do-not-text list.")
                          : Counted(objResult.Added, QStringLiteral("number was"), QStringLiteral("numbers were")) +
                                QStringLiteral(" added to the do-not-text list.");
    if (objResult.AlreadyListed > 0)
        strText += u' ' + Counted(objResult.AlreadyListed, QStringLiteral("was"), QStringLiteral("were")) +
                   QStringLiteral(" on it already.");
    if (!objResult.SkippedLines.isEmpty())
        strText += QStringLiteral("\r\n\r\n") +
                   (objResult.SkippedLines.size() == 1 ? QStringLiteral("Line ") : QStringLiteral("Lines ")) +
                   LineList(objResult.SkippedLines) +
                   (objResult.SkippedLines.size() == 1 ? QStringLiteral(" holds") : QStringLiteral(" hold")) +
                   QStringLiteral(" no mobile number and ") +
                   (objResult.SkippedLines.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")) +
                   QStringLiteral(" skipped.");
    return strText;
}
