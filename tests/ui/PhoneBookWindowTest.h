// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/PhoneBook.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <memory>

// The phone book the window tests start from.
QString WindowFixture();
// The texts of one column of objModel, top to bottom.
QStringList Column(const QAbstractItemModel &objModel, int lngColumn, int lngRole = Qt::DisplayRole);

// What the tests of the phone book window share: their own folders, a
// scripted toolkit, the countries 44, 33 and 1, the phone book file at its
// default path, and the window with both lists checked by
// QAbstractItemModelTester.
class PhoneBookWindowTest
{
protected:
    // strFixture, when given, is copied to the phone book file (mode 0600)
    // before the window is made; the window is not loaded.
    void StartWindow(const QString &strFixture = QString());
    // Fails the test when a scripted answer was left unused.
    void StopWindow();

    // The contact or group of that name; the test ends when there is none.
    QSContact &ContactNamed(const QString &strName);
    QSGroup &GroupNamed(const QString &strName);

    QTreeView *Contacts() const { return m_frm->findChild<QTreeView *>(QStringLiteral("lvwContacts")); }
    QListView *Groups() const { return m_frm->findChild<QListView *>(QStringLiteral("lvwGroups")); }
    QLineEdit *Find() const { return m_frm->findChild<QLineEdit *>(QStringLiteral("txtFind")); }
    QString StatusText() const { return m_frm->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(); }

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedToolkit> m_toolkit;
    std::unique_ptr<PhoneBook> m_frm;
    std::unique_ptr<QAbstractItemModelTester> m_contactsTester;
    std::unique_ptr<QAbstractItemModelTester> m_groupsTester;
    QString m_strFile;
};
