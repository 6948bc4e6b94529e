// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/QSHistoryModel.h"

#include "messaging/QSSendHistory.h"

namespace {

// The start of the text, on one line.
QString TextStart(const QString &strText)
{
    constexpr qsizetype kShown = 60;
    QString strStart = strText.left(kShown + 1);
    // The pair is replaced first; otherwise the two steps below would turn one line break into two
    // spaces.
    strStart.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    strStart.replace(u'\n', u' ');
    strStart.replace(u'\r', u' ');
    if (strStart.size() > kShown)
        strStart = strStart.left(kShown) + QStringLiteral("...");
    return strStart;
}

} // namespace

QSHistoryModel::QSHistoryModel(QSSendHistory &objHistory, QObject *objParent)
    : QAbstractTableModel(objParent), m_objHistory(objHistory)
{
    Refresh();
}

void QSHistoryModel::SetSearch(const QString &strSearch)
{
    // Kept because fetchMore needs the same search for later pages; the immediate Refresh ensures
    // the rows held always belong to it.
    m_strSearch = strSearch;
    Refresh();
}

void QSHistoryModel::Refresh()
{
    beginResetModel();
    m_aSends = m_objHistory.Sends(m_strSearch, 0, PageSize);
    // A full page means there may be more. With exactly 100 sends this stays true until fetchMore
    // reads an empty page and clears it.
    m_blnMore = m_aSends.size() == PageSize;
    endResetModel();
}

int QSHistoryModel::rowCount(const QModelIndex &objParent) const
{
    return objParent.isValid() ? 0 : int(m_aSends.size());
}

int QSHistoryModel::columnCount(const QModelIndex &objParent) const
{
    return objParent.isValid() ? 0 : ColumnCount;
}

QVariant QSHistoryModel::data(const QModelIndex &objIndex, int lngRole) const
{
    // Rejects rows and columns out of range, so the row can index m_aSends directly.
    if (!checkIndex(objIndex, CheckIndexOption::IndexIsValid))
        return QVariant();
    const QSSendSummary &objSend = m_aSends[objIndex.row()];
    if (lngRole == SendIDRole)
        return objSend.ID;
    // Relies on the order of the Column enum: ColRecipients and those after it are the counts,
    // aligned right.
    if (lngRole == Qt::TextAlignmentRole && objIndex.column() >= ColRecipients)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (lngRole == Qt::ToolTipRole && objIndex.column() == ColMessage)
        return objSend.Text;
    if (lngRole != Qt::DisplayRole)
        return QVariant();
    switch (objIndex.column()) {
    case ColTime: return objSend.SentAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ColMessage: return TextStart(objSend.Text);
    case ColRecipients: return objSend.Recipients;
    case ColSent: return objSend.Sent;
    case ColNotSent: return objSend.NotSent;
    case ColNotConfirmed: return objSend.NotConfirmed;
    default: return QVariant();
    }
}

QVariant QSHistoryModel::headerData(int lngSection, Qt::Orientation enmOrientation, int lngRole) const
{
    // Row headers and other roles keep Qt's defaults.
    if (enmOrientation != Qt::Horizontal || lngRole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(lngSection, enmOrientation, lngRole);
    switch (lngSection) {
    case ColTime: return QStringLiteral("Time");
    case ColMessage: return QStringLiteral("Message");
    case ColRecipients: return QStringLiteral("Recipients");
    case ColSent: return QStringLiteral("Sent");
    case ColNotSent: return QStringLiteral("Not sent");
    case ColNotConfirmed: return QStringLiteral("Not confirmed");
    default: return QVariant();
    }
}

bool QSHistoryModel::canFetchMore(const QModelIndex &objParent) const
{
    // The list must not be empty, since fetchMore continues from its last row's ID.
    return !objParent.isValid() && m_blnMore && !m_aSends.isEmpty();
}

void QSHistoryModel::fetchMore(const QModelIndex &objParent)
{
    if (!canFetchMore(objParent))
        return;
    // Continues from the last row's ID rather than from a row count, where Refresh passes 0 to
    // start at the newest.
    const QList<QSSendSummary> aPage = m_objHistory.Sends(m_strSearch, m_aSends.last().ID, PageSize);
    m_blnMore = aPage.size() == PageSize;
    // Nothing to announce: with 100 rows held, an empty page would give the range 100 to 99, which
    // beginInsertRows doesn't allow.
    if (aPage.isEmpty())
        return;
    // The last row is inclusive: 100 rows held and 37 read announce 100 to 136.
    beginInsertRows(QModelIndex(), int(m_aSends.size()), int(m_aSends.size() + aPage.size() - 1));
    m_aSends.append(aPage);
    endInsertRows();
}
