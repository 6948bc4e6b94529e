// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

class QAbstractItemView;
class QModelIndex;
class QTreeView;

// Column widths that follow what the lists hold, and tool tips for the cells
// they still cut.
namespace ListColumns {

// The width of a column's header or its widest text among the first
// lngRowLimit rows, whichever is wider; at most lngCap when that is above 0.
int ContentWidth(const QTreeView *lvw, int lngColumn, int lngCap = 0, int lngRowLimit = 5000);

// Sets each of aColumns to its ContentWidth, except the columns whose width
// was set otherwise (by the user's drag or a stored layout) since the list
// was first fitted: those keep theirs.
void FitToContent(QTreeView *lvw, const QList<int> &aColumns, int lngCap = 0);

// Widens each of aColumns to its ContentWidth; never narrows one.
void WidenToContent(QTreeView *lvw, const QList<int> &aColumns);

// The width a cell needs to show all of its text, its icon and its margins.
int CellWidth(const QAbstractItemView *lvw, const QModelIndex &objIndex);

// The cell's whole text when the view shows it cut, else "". A text the
// model gives as its own tool tip wins.
QString CutCellToolTip(const QAbstractItemView *lvw, const QModelIndex &objIndex);

// Shows CutCellToolTip as the tool tip of the cell under the pointer.
void InstallCutCellToolTips(QAbstractItemView *lvw);

// Rows tall enough for the accents above capitals (the dots of Ü, the ring
// of Å) and the tails below the line, which some fonts (DejaVu Sans) draw
// beyond the line height that rows are given by default.
void RoomForAccents(QAbstractItemView *lvw);

} // namespace ListColumns
