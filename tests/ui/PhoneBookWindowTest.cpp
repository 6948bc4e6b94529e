// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PhoneBookWindowTest.h"

#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Sets up the phone book window with its own folders, toolkit and countries, takes it down again,
// and finds contacts and groups by name. StartWindow makes the folders before it asks for the
// default file name, so that the path falls inside them. gCountries is global, so it is cleared at
// both ends.
QString WindowFixture()
{
    return FixtureFolder(QStringLiteral("ui")).Path(QStringLiteral("phonebook_window.qpb"));
}

QStringList Column(const QAbstractItemModel &objModel, int lngColumn, int lngRole)
{
    QStringList colTexts;
    // Reads top-level rows only, not the children of a tree node.
    for (int lngRow = 0; lngRow < objModel.rowCount(); ++lngRow)
        colTexts << objModel.index(lngRow, lngColumn).data(lngRole).toString();
    return colTexts;
}

void PhoneBookWindowTest::StartWindow(const QString &strFixture)
{
    m_folders = std::make_unique<TestFolders>();
    m_toolkit = std::make_unique<ScriptedToolkit>();
    gCountries.Clear();
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    gCountries.Add(QStringLiteral("France"), 33, false);
    gCountries.Add(QStringLiteral("USA"), 1, false);
    m_strFile = QSPhoneBook::DefaultFileName();
    // A failed QVERIFY leaves StartWindow before m_frm is made, so the caller must not go on to
    // use Contacts() or Groups().
    QVERIFY(QDir().mkpath(QFileInfo(m_strFile).absolutePath()));
    if (!strFixture.isEmpty()) {
        QVERIFY(QFile::copy(strFixture, m_strFile));
        // The copy takes over the fixture's permissions, and a read-only fixture would give a file
        // that cannot be saved to.
        QFile::setPermissions(m_strFile, QFile::ReadOwner | QFile::WriteOwner);
    }
    m_frm = std::make_unique<PhoneBook>();
    m_contactsTester = std::make_unique<QAbstractItemModelTester>(
        Contacts()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_groupsTester = std::make_unique<QAbstractItemModelTester>(Groups()->model(),
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void PhoneBookWindowTest::StopWindow()
{
    // The testers go before the window whose models they watch.
    m_contactsTester.reset();
    m_groupsTester.reset();
    m_frm.reset();
    // Checked after the window is gone, so a box shown while it closes can still take its answer.
    if (m_toolkit)
        m_toolkit->VerifyAllUsed();
    m_toolkit.reset();
    m_folders.reset();
    gCountries.Clear();
}

QSContact &PhoneBookWindowTest::ContactNamed(const QString &strName)
{
    // When two contacts share the name, the first in AllContacts() is returned.
    for (const QSContactPtr &objContact : m_frm->ReadOnlyPhoneBook().AllContacts())
        if (objContact->Name() == strName)
            return *objContact;
    qFatal("no contact %s", qPrintable(strName));
}

QSGroup &PhoneBookWindowTest::GroupNamed(const QString &strName)
{
    QSGroupPtr objGroup = m_frm->ReadOnlyPhoneBook().Groups().Lookup(strName);
    if (!objGroup)
        qFatal("no group %s", qPrintable(strName));
    return *objGroup;
}
