// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Toolkit.h"

#include <QKeySequence>
#include <QString>

class QAbstractItemView;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;
class QWidget;

// Stateless helpers for windows and controls: layouts that come back the way
// the user left them, and small combo box, text box and list view helpers.
//
// Layouts live in the settings store as the decimal text of twips, under the
// objectName() of the window or control. Loading never fails: a value that is
// absent, not a number or out of any sensible range leaves that measure as it
// was. Saving never raises either, so a window always closes.
namespace Controls {

// A label or a button with the object name tests and layouts find it by; the
// button never becomes the dialog's default on focus.
QLabel *NamedLabel(const QString &strName, const QString &strText, QWidget *objParent);
QPushButton *NamedButton(const QString &strName, const QString &strText, QWidget *objParent);

// A top-level window's frame position ("Left", "Top") and, when the user can
// resize it, its client size ("Width", "Height"). A window is resizable unless
// its minimum and maximum sizes are equal, its layout fixes its size, or it
// carries Qt::MSWindowsFixedSizeDialogHint. A minimised, maximised or
// full-screen window stores nothing, so its last normal layout stays.
void LoadFormPosition(QWidget *frm);
void SaveFormPosition(QWidget *frm);

// A control's geometry within its parent under the four keys.
void LoadControlPosition(QWidget *ctl);
void SaveControlPosition(QWidget *ctl);

// Column widths in the section objectName() + " Column Widths", keyed by each
// column's header text; columns with the same header share one key. Hidden
// columns are left alone.
void LoadColumnWidths(QTreeView *lvw);
void SaveColumnWidths(QTreeView *lvw);

// A dialog with one list keeps its frame and that list's column widths: call
// ShowLayout from showEvent and DoneLayout from done. blnLoaded (the dialog's
// own flag) makes a dialog shown again without closing keep what it has, and
// one shown after closing start from what was saved.
void ShowLayout(QWidget *frm, QTreeView *lvw, bool &blnLoaded);
void DoneLayout(QWidget *frm, QTreeView *lvw, bool &blnLoaded);

// A new menu item named strName, owned by frmOwner so that the window finds
// it by name, added at the end of mnuMenu.
QAction *AddItem(QWidget *frmOwner, QMenu *mnuMenu, const QString &strName, const QString &strCaption,
                 const QKeySequence &objShortcut = QKeySequence());

// Show a dialog the caller has set up; false when the user cancelled (any
// other failure raises QSError), true with the chosen path in dlg.FileName.
bool ShowOpenDialog(Toolkit::FileDialog &dlg);
bool ShowSaveDialog(Toolkit::FileDialog &dlg);

// Index of the first item whose Qt::UserRole number is lngData (an item
// without one counts as 0), else intDefault.
int FindComboItemData(const QComboBox *cbo, qint32 lngData, qint16 intDefault);
// Index of the first item whose text equals strText regardless of case, else intDefault.
int FindComboText(const QComboBox *cbo, const QString &strText, qint16 intDefault);
// The selected item's index; otherwise the item matching the typed text, or -1.
// In an editable box, text typed over a selected item counts as typed text:
// Qt keeps the old current index while the user edits.
int ComboSelectedIndex(const QComboBox *cbo);

void SelectAllText(QLineEdit *txt);
// Number of rows with at least one selected cell.
int CountSelectedItems(const QAbstractItemView *lvw);
// The larger; intA when they are equal.
qint16 MaxInt(qint16 intA, qint16 intB);

} // namespace Controls
