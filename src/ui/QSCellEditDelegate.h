// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStyledItemDelegate>

// Renaming in place in a plain line edit that stays inside its cell and
// inside the list: the stock editor widens with the text it is given and
// then covers the columns beside it.
class QSCellEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *objParent, const QStyleOptionViewItem &objOption,
                          const QModelIndex &objIndex) const override;
    void updateEditorGeometry(QWidget *objEditor, const QStyleOptionViewItem &objOption,
                              const QModelIndex &objIndex) const override;
};
