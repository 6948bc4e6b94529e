// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/QSCellEditDelegate.h"

#include <QLineEdit>
#include <QStyle>

QWidget *QSCellEditDelegate::createEditor(QWidget *objParent, const QStyleOptionViewItem &objOption,
                                          const QModelIndex &objIndex) const
{
    if (objIndex.data(Qt::EditRole).typeId() != QMetaType::QString)
        return QStyledItemDelegate::createEditor(objParent, objOption, objIndex);
    auto *txtEditor = new QLineEdit(objParent);
    // As the stock editor does: a frame only where the style draws one round cells.
    txtEditor->setFrame(txtEditor->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, txtEditor) != 0);
    return txtEditor;
}

void QSCellEditDelegate::updateEditorGeometry(QWidget *objEditor, const QStyleOptionViewItem &objOption,
                                              const QModelIndex &objIndex) const
{
    QStyledItemDelegate::updateEditorGeometry(objEditor, objOption, objIndex);
    QRect objRect = objEditor->geometry().intersected(objOption.rect);
    // A cell wider than the list, as a long name in a list without columns is,
    // keeps its editor in sight.
    if (objEditor->parentWidget())
        objRect = objRect.intersected(objEditor->parentWidget()->rect());
    objEditor->setGeometry(objRect);
}
