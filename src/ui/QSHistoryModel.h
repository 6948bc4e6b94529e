// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSSendSummary.h"

#include <QAbstractTableModel>
#include <QList>

class QSSendHistory;

// The recorded sends, newest first, read a page at a time as the view
// scrolls, so a long history opens as fast as a short one.
class QSHistoryModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColTime, ColMessage, ColRecipients, ColSent, ColNotSent, ColNotConfirmed, ColumnCount };
    static constexpr int SendIDRole = Qt::UserRole;
    static constexpr qint32 PageSize = 100;

    explicit QSHistoryModel(QSSendHistory &objHistory, QObject *objParent = nullptr);

    // Shows the sends whose text, or a recipient's name or number, contains strSearch.
    void SetSearch(const QString &strSearch);
    // Reads the list again from the newest, after a send.
    void Refresh();
    const QSSendSummary &Send(int lngRow) const { return m_aSends[lngRow]; }

    int rowCount(const QModelIndex &objParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &objParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &objIndex, int lngRole = Qt::DisplayRole) const override;
    QVariant headerData(int lngSection, Qt::Orientation enmOrientation, int lngRole = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &objParent) const override;
    void fetchMore(const QModelIndex &objParent) override;

private:
    QSSendHistory &m_objHistory;
    QString m_strSearch;
    QList<QSSendSummary> m_aSends;
    bool m_blnMore = true;
};
