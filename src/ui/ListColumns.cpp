// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ListColumns.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

namespace ListColumns {
namespace {

// Cut cells tell their whole text when the pointer rests on them.
class CutCellToolTipFilter final : public QObject
{
public:
    // The view is the parent and so deletes the filter; m_lvw therefore stays valid for as long as
    // the filter can be called.
    CutCellToolTipFilter(QAbstractItemView *lvw) : QObject(lvw), m_lvw(lvw) {}

    // Watches the viewport, so the event's position is already in the coordinates indexAt()
    // expects. Returning true for every tool tip event there keeps the view from showing a tip of
    // its own; all other events pass on untouched.
    bool eventFilter(QObject *objWatched, QEvent *objEvent) override
    {
        if (objEvent->type() != QEvent::ToolTip || objWatched != m_lvw->viewport())
            return false;
        auto *objHelp = static_cast<QHelpEvent *>(objEvent);
        const QModelIndex objIndex = m_lvw->indexAt(objHelp->pos());
        const QString strTip = objIndex.isValid() ? CutCellToolTip(m_lvw, objIndex) : QString();
        if (strTip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(objHelp->globalPos(), strTip, m_lvw->viewport(), m_lvw->visualRect(objIndex));
        return true;
    }

private:
    QAbstractItemView *m_lvw;
};

// Which columns got their width from elsewhere than fitting.
class WidthTracker final : public QObject
{
public:
    // Created as a child of the header it watches. Only resizes after that moment are noticed, so
    // widths set earlier do not count as set elsewhere.
    explicit WidthTracker(QHeaderView *objHeader) : QObject(objHeader)
    {
        setObjectName(QStringLiteral("qsWidthTracker"));
        connect(objHeader, &QHeaderView::sectionResized, this, [this](int lngColumn, int, int) {
            if (!m_blnFitting)
                m_aSetElsewhere.insert(lngColumn);
        });
    }
    // Keeps one tracker per header. The class has no Q_OBJECT, so the type given to findChild
    // matches any QObject; the object name is what picks out the tracker.
    static WidthTracker *Of(QHeaderView *objHeader)
    {
        auto *objTracker =
            objHeader->findChild<WidthTracker *>(QStringLiteral("qsWidthTracker"), Qt::FindDirectChildrenOnly);
        return objTracker ? objTracker : new WidthTracker(objHeader);
    }
    bool SetElsewhere(int lngColumn) const { return m_aSetElsewhere.contains(lngColumn); }
    // resizeSection() emits sectionResized before it returns, so the flag has to be up around the
    // call or the fit itself would be recorded as a width set elsewhere.
    void Fit(QHeaderView *objHeader, int lngColumn, int lngWidth)
    {
        m_blnFitting = true;
        objHeader->resizeSection(lngColumn, lngWidth);
        m_blnFitting = false;
    }

private:
    QSet<int> m_aSetElsewhere;
    bool m_blnFitting = false;
};

class AccentRoomDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &objOption, const QModelIndex &objIndex) const override
    {
        QSize objSize = QStyledItemDelegate::sizeHint(objOption, objIndex);
        const QFontMetrics &objMetrics = objOption.fontMetrics;
        // The ink of the tallest letters against the line the text is given.
        const QRect rctInk = objMetrics.tightBoundingRect(QStringLiteral("\u00C5\u00C9\u00D6\u00DC\u00C7gjpqy|"));
        // The rectangle is measured from the baseline, so its top is negative. With top -15,
        // ascent 13, bottom 5 and descent 4 the ink goes 2 over above and 1 below, so 2 is taken.
        // The text is centred in its row, hence the doubling: a line height of 17 gives 17 + 4 + 2
        // = 23.
        const int lngOver = std::max({0, -rctInk.top() - objMetrics.ascent(), rctInk.bottom() - objMetrics.descent()});
        objSize.setHeight(std::max(objSize.height(), objMetrics.height() + 2 * lngOver + 2));
        return objSize;
    }
};

// Stands in for the option the view builds while painting, so that a delegate can be asked for its
// size outside of painting. An unset icon size falls back to the style's small icon.
QStyleOptionViewItem ItemOption(const QAbstractItemView *lvw, const QModelIndex &objIndex)
{
    QStyleOptionViewItem objOption;
    objOption.initFrom(lvw);
    objOption.font = lvw->font();
    objOption.fontMetrics = lvw->fontMetrics();
    objOption.decorationSize = lvw->iconSize().isValid()
                                   ? lvw->iconSize()
                                   : QSize(lvw->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, lvw),
                                           lvw->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, lvw));
    objOption.features |= QStyleOptionViewItem::HasDisplay;
    objOption.index = objIndex;
    return objOption;
}

} // namespace

// Asks the delegate in charge of this very cell, so fonts, icons and margins count as it would
// draw them; without a delegate the width is 0.
int CellWidth(const QAbstractItemView *lvw, const QModelIndex &objIndex)
{
    const QAbstractItemDelegate *objDelegate = lvw->itemDelegateForIndex(objIndex);
    return objDelegate ? objDelegate->sizeHint(ItemOption(lvw, objIndex), objIndex).width() : 0;
}

// Measures only the rows directly below the view's root. With a header of 60 and cells of 80 and
// 140 the result is 140, or 120 with a cap of 120; the cap limits the header as well.
int ContentWidth(const QTreeView *lvw, int lngColumn, int lngCap, int lngRowLimit)
{
    const QAbstractItemModel *objModel = lvw->model();
    if (!objModel)
        return 0;
    const int lngRows = std::min(objModel->rowCount(lvw->rootIndex()), lngRowLimit);
    // The header's own measure (its text, margins and sort mark).
    int lngWidth = lvw->header()->sectionSizeHint(lngColumn);
    for (int lngRow = 0; lngRow < lngRows; ++lngRow)
        lngWidth = std::max(lngWidth, CellWidth(lvw, objModel->index(lngRow, lngColumn, lvw->rootIndex())));
    return lngCap > 0 ? std::min(lngWidth, lngCap) : lngWidth;
}

// Hidden columns are passed over, and the width is measured only for columns that will be set.
void FitToContent(QTreeView *lvw, const QList<int> &aColumns, int lngCap)
{
    WidthTracker *objTracker = WidthTracker::Of(lvw->header());
    for (int lngColumn : aColumns)
        if (!lvw->isColumnHidden(lngColumn) && !objTracker->SetElsewhere(lngColumn))
            objTracker->Fit(lvw->header(), lngColumn, ContentWidth(lvw, lngColumn, lngCap));
}

// Does not ask the tracker whether a width was set elsewhere, so a column the user dragged can
// still grow: at 120 with content of 150 it becomes 150, with content of 90 it stays.
void WidenToContent(QTreeView *lvw, const QList<int> &aColumns)
{
    WidthTracker *objTracker = WidthTracker::Of(lvw->header());
    for (int lngColumn : aColumns) {
        if (lvw->isColumnHidden(lngColumn))
            continue;
        const int lngWidth = ContentWidth(lvw, lngColumn);
        if (lngWidth > lvw->columnWidth(lngColumn))
            objTracker->Fit(lvw->header(), lngColumn, lngWidth);
    }
}

QString CutCellToolTip(const QAbstractItemView *lvw, const QModelIndex &objIndex)
{
    QString strOwn = objIndex.data(Qt::ToolTipRole).toString();
    if (!strOwn.isEmpty())
        return strOwn;
    const QString strText = objIndex.data(Qt::DisplayRole).toString();
    if (strText.isEmpty())
        return QString();
    // A cell needing 180 in a column of 120 gives its text; one needing exactly its width is not
    // cut and gives none.
    return CellWidth(lvw, objIndex) > lvw->visualRect(objIndex).width() ? strText : QString();
}

// The view does not take ownership of a delegate, so the view is made its parent. This replaces
// the view's present delegate, an editing one included.
void RoomForAccents(QAbstractItemView *lvw)
{
    lvw->setItemDelegate(new AccentRoomDelegate(lvw));
}

// Tool tip events arrive at the viewport and not at the view itself. Call it once for each view,
// as every call adds another filter.
void InstallCutCellToolTips(QAbstractItemView *lvw)
{
    lvw->viewport()->installEventFilter(new CutCellToolTipFilter(lvw));
}

} // namespace ListColumns
