// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Controls.h"

#include "core/QSError.h"
#include "core/Settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTreeView>
#include <QWidget>
#include <cmath>
#include <optional>

namespace Controls {

QLabel *NamedLabel(const QString &strName, const QString &strText, QWidget *objParent)
{
    auto *lbl = new QLabel(strText, objParent);
    lbl->setObjectName(strName);
    return lbl;
}

QPushButton *NamedButton(const QString &strName, const QString &strText, QWidget *objParent)
{
    auto *cmd = new QPushButton(strText, objParent);
    cmd->setObjectName(strName);
    cmd->setAutoDefault(false);
    return cmd;
}
namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

// A stored measure in pixels, or nothing when it is absent or not a usable
// number. Values beyond what a widget can take are as unusable as text.
std::optional<int> ReadPixels(const QString &strSection, const QString &strKey)
{
    bool blnOk = false;
    const double dblTwips = Settings::GetSetting(strSection, strKey).toDouble(&blnOk);
    if (!blnOk || !std::isfinite(dblTwips) || std::abs(dblTwips) > Toolkit::PixelsToTwips(QWIDGETSIZE_MAX))
        return std::nullopt;
    return Toolkit::TwipsToPixels(dblTwips);
}

// Layout writes must never keep a window from closing, so a store that
// cannot be written costs only the layout.
void WritePixels(const QString &strSection, const QString &strKey, int lngPixels)
{
    try {
        Settings::SaveSetting(strSection, strKey, QString::number(std::lround(Toolkit::PixelsToTwips(lngPixels))));
    } catch (const QSError &) {
    }
}

// Only measures actually stored are applied: move() and resize() on a window
// not yet shown would also stop the window manager placing it and the layout
// sizing it.
void ApplyPosition(QWidget *objWidget, const QString &strSection, bool blnSize)
{
    const std::optional<int> intLeft = ReadPixels(strSection, kLeft);
    const std::optional<int> intTop = ReadPixels(strSection, kTop);
    if (intLeft || intTop)
        objWidget->move(intLeft.value_or(objWidget->x()), intTop.value_or(objWidget->y()));
    if (!blnSize)
        return;
    const std::optional<int> intWidth = ReadPixels(strSection, kWidth);
    const std::optional<int> intHeight = ReadPixels(strSection, kHeight);
    if (intWidth || intHeight)
        objWidget->resize(intWidth.value_or(objWidget->width()), intHeight.value_or(objWidget->height()));
}

// pos() is the frame position of a window and the place within the parent of
// a control; size() the client size of both. move() and resize() take the
// same, so what is stored comes back unchanged.
void StorePosition(const QWidget *objWidget, const QString &strSection, bool blnSize)
{
    WritePixels(strSection, kLeft, objWidget->x());
    WritePixels(strSection, kTop, objWidget->y());
    if (!blnSize)
        return;
    WritePixels(strSection, kWidth, objWidget->width());
    WritePixels(strSection, kHeight, objWidget->height());
}

bool IsResizable(const QWidget *frm)
{
    if (frm->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint))
        return false;
    // A fixed-size layout only fixes the minimum and maximum once activated,
    // which may not have happened before the window is first shown.
    if (frm->layout() && frm->layout()->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    return frm->minimumSize() != frm->maximumSize();
}

QString ColumnSection(const QTreeView *lvw)
{
    return lvw->objectName() + QStringLiteral(" Column Widths");
}

QString HeaderText(const QTreeView *lvw, int lngColumn)
{
    return lvw->model()->headerData(lngColumn, Qt::Horizontal, Qt::DisplayRole).toString();
}

// The text a user typed into the box, or its current text when it cannot be typed into.
QString TypedText(const QComboBox *cbo)
{
    return cbo->lineEdit() ? cbo->lineEdit()->text() : cbo->currentText();
}

} // namespace

// A widget without a name has no section of its own; writing it under an
// empty name would mix the layouts of every such widget.
void LoadFormPosition(QWidget *frm)
{
    if (!frm || frm->objectName().isEmpty())
        return;
    ApplyPosition(frm, frm->objectName(), IsResizable(frm));
}

void SaveFormPosition(QWidget *frm)
{
    if (!frm || frm->objectName().isEmpty())
        return;
    if (frm->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    StorePosition(frm, frm->objectName(), IsResizable(frm));
}

void LoadControlPosition(QWidget *ctl)
{
    if (!ctl || ctl->objectName().isEmpty())
        return;
    ApplyPosition(ctl, ctl->objectName(), true);
}

void SaveControlPosition(QWidget *ctl)
{
    if (!ctl || ctl->objectName().isEmpty())
        return;
    StorePosition(ctl, ctl->objectName(), true);
}

void LoadColumnWidths(QTreeView *lvw)
{
    if (!lvw || !lvw->model() || lvw->objectName().isEmpty())
        return;
    const QString strSection = ColumnSection(lvw);
    const int lngCount = lvw->header()->count();
    for (int lngColumn = 0; lngColumn < lngCount; ++lngColumn) {
        if (lvw->isColumnHidden(lngColumn))
            continue;
        const std::optional<int> intWidth = ReadPixels(strSection, HeaderText(lvw, lngColumn));
        if (intWidth)
            lvw->setColumnWidth(lngColumn, *intWidth);
    }
}

void SaveColumnWidths(QTreeView *lvw)
{
    if (!lvw || !lvw->model() || lvw->objectName().isEmpty())
        return;
    const QString strSection = ColumnSection(lvw);
    const int lngCount = lvw->header()->count();
    for (int lngColumn = 0; lngColumn < lngCount; ++lngColumn) {
        // A hidden column reports width 0, which would hide it for good.
        if (!lvw->isColumnHidden(lngColumn))
            WritePixels(strSection, HeaderText(lvw, lngColumn), lvw->columnWidth(lngColumn));
    }
}

void ShowLayout(QWidget *frm, QTreeView *lvw, bool &blnLoaded)
{
    if (blnLoaded)
        return;
    blnLoaded = true;
    LoadFormPosition(frm);
    LoadColumnWidths(lvw);
}

void DoneLayout(QWidget *frm, QTreeView *lvw, bool &blnLoaded)
{
    SaveFormPosition(frm);
    SaveColumnWidths(lvw);
    blnLoaded = false;
}

QAction *AddItem(QWidget *frmOwner, QMenu *mnuMenu, const QString &strName, const QString &strCaption,
                 const QKeySequence &objShortcut)
{
    auto *mnuItem = new QAction(strCaption, frmOwner);
    mnuItem->setObjectName(strName);
    mnuItem->setShortcut(objShortcut);
    mnuMenu->addAction(mnuItem);
    return mnuItem;
}

bool ShowOpenDialog(Toolkit::FileDialog &dlg)
{
    dlg.Save = false;
    return Toolkit::ShowFileDialog(dlg);
}

bool ShowSaveDialog(Toolkit::FileDialog &dlg)
{
    dlg.Save = true;
    return Toolkit::ShowFileDialog(dlg);
}

int FindComboItemData(const QComboBox *cbo, qint32 lngData, qint16 intDefault)
{
    if (!cbo)
        return intDefault;
    for (int lngIndex = 0; lngIndex < cbo->count(); ++lngIndex) {
        if (cbo->itemData(lngIndex).toInt() == lngData)
            return lngIndex;
    }
    return intDefault;
}

int FindComboText(const QComboBox *cbo, const QString &strText, qint16 intDefault)
{
    if (!cbo)
        return intDefault;
    for (int lngIndex = 0; lngIndex < cbo->count(); ++lngIndex) {
        if (cbo->itemText(lngIndex).compare(strText, Qt::CaseInsensitive) == 0)
            return lngIndex;
    }
    return intDefault;
}

int ComboSelectedIndex(const QComboBox *cbo)
{
    if (!cbo)
        return -1;
    const int lngCurrent = cbo->currentIndex();
    const QString strTyped = TypedText(cbo);
    if (lngCurrent >= 0 && (!cbo->isEditable() || cbo->itemText(lngCurrent) == strTyped))
        return lngCurrent;
    return FindComboText(cbo, strTyped, -1);
}

void SelectAllText(QLineEdit *txt)
{
    if (txt)
        txt->setSelection(0, int(txt->text().size()));
}

int CountSelectedItems(const QAbstractItemView *lvw)
{
    const QItemSelectionModel *objSelection = lvw ? lvw->selectionModel() : nullptr;
    if (!objSelection)
        return 0;
    // A selected row has one selected index per column.
    QSet<QModelIndex> rows;
    const QModelIndexList indexes = objSelection->selectedIndexes();
    for (const QModelIndex &objIndex : indexes)
        rows.insert(objIndex.siblingAtColumn(0));
    return int(rows.size());
}

qint16 MaxInt(qint16 intA, qint16 intB)
{
    return intB > intA ? intB : intA;
}

} // namespace Controls
