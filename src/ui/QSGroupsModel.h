// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSPhoneBook.h"
#include "ui/QSLazyIcon.h"

#include <QAbstractListModel>

#include <vector>

// The rows of the phone book window's groups list: "Everyone" first, then
// the user's groups, each new one inserted directly below "Everyone". Names
// come from the groups themselves; renamed and destroyed groups reach the
// list through the phone book's signals.
class QSGroupsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The row's key, "g" and the group's identity.
    static constexpr int KeyRole = Qt::UserRole;

    explicit QSGroupsModel(QSPhoneBook &objPhoneBook, QObject *objParent = nullptr);
    ~QSGroupsModel() override;

    int rowCount(const QModelIndex &objParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &objIndex, int lngRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &objIndex) const override;
    // The row text never changes here: an edited name is handed on through
    // nameEdited, and the row shows whatever the group then holds.
    bool setData(const QModelIndex &objIndex, const QVariant &varValue, int lngRole = Qt::EditRole) override;

    static QString GroupKey(const QSGroup &objGroup);

    // "Everyone" and then every other group, the last created on top.
    void Rebuild();
    void Clear();
    // Inserts the group's row below "Everyone", unless it has one.
    void AddGroup(QSGroup &objGroup);
    void RemoveGroup(const QString &strKey);

    int RowOf(qint32 lngGroupID) const;
    QSGroupPtr GroupAt(int lngRow) const;

signals:
    void nameEdited(const QModelIndex &objIndex, const QString &strName);

private:
    void OnGroupAdded(qint32 lngGroupID);
    void OnGroupRenamed(qint32 lngGroupID);
    void OnGroupAboutToBeRemoved(qint32 lngGroupID);

    QSPhoneBook &m_objPhoneBook;
    std::vector<QSGroupPtr> m_rows;
    bool m_blnShown = false; // rows follow the phone book only while shown
    QSLazyIcon m_objEveryoneIcon;
    QSLazyIcon m_objGroupIcon;
};
