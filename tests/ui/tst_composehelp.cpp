// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"
#include "ui/Compose.h"
#include "ui/PhoneBook.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <memory>

// F1 in the main window and the phone book window. Built twice: beside the
// program, where the build puts the help page (QS_LOCAL_HELP 1), and in a
// folder of its own without it (QS_LOCAL_HELP 0).
class TestComposeHelp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void helpOpensTheLocalPageElseTheOnlineOne();
    void helpThatCannotOpenShowsItsAddress();

private:
    static QString ExpectedAddress();

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedToolkit> m_toolkit;
    // Deleting the window elsewhere turns this into null, and a test that failed before creating
    // the window leaves it null too, so the delete in cleanup() works in either case.
    QPointer<Compose> m_frmCompose;
};

void TestComposeHelp::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_toolkit = std::make_unique<ScriptedToolkit>();
    gCountries.Clear();
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    // A phone book file to save to when the windows close.
    QVERIFY(QDir().mkpath(QFileInfo(QSPhoneBook::DefaultFileName()).absolutePath()));
    PhoneBook::Instance().LoadData();
}

void TestComposeHelp::cleanup()
{
    // Both windows go before the toolkit and the folders, because closing them may still save the
    // phone book or ask the toolkit for something.
    delete m_frmCompose;
    PhoneBook::DestroyInstance();
    m_toolkit.reset();
    m_folders.reset();
    gCountries.Clear();
}

// Gives the address as text, in the same form as the toolkit records it. The choice is fixed when
// the test is built, so one binary can expect just one of the two addresses.
QString TestComposeHelp::ExpectedAddress()
{
    const QString strLocal = QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html");
    if (QS_LOCAL_HELP)
        return QUrl::fromLocalFile(strLocal).toString();
    return QStringLiteral("http://www.orvanto.example/quillsend/help.html");
}

void TestComposeHelp::helpOpensTheLocalPageElseTheOnlineOne()
{
    const QString strLocal = QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html");
    // Checks first that the page on disk agrees with the build setting. Without this, a misplaced
    // help page would show up later as a puzzling wrong address.
    QCOMPARE(QFileInfo::exists(strLocal), bool(QS_LOCAL_HELP));

    m_frmCompose = new Compose;
    m_frmCompose->show();
    // Qt sends shortcuts to the active window, so pressing F1 before activation could be lost.
    QVERIFY(QTest::qWaitForWindowActive(m_frmCompose));
    QTest::keyClick(m_frmCompose, Qt::Key_F1);
    QCOMPARE(m_toolkit->OpenedDocuments(), QStringList{ExpectedAddress()});

    // Empties the record of the first F1. Otherwise the list would hold two addresses and the
    // comparison with a single one would fail.
    m_toolkit->Clear();
    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    frmPhoneBook.show();
    QVERIFY(QTest::qWaitForWindowActive(&frmPhoneBook));
    QTest::keyClick(&frmPhoneBook, Qt::Key_F1);
    QCOMPARE(m_toolkit->OpenedDocuments(), QStringList{ExpectedAddress()});
}

void TestComposeHelp::helpThatCannotOpenShowsItsAddress()
{
    m_toolkit->SetOpensDocuments(false);
    // The answer is queued before the key press, since the box is asked for while F1 is being
    // handled.
    m_toolkit->Answer(Toolkit::Answer::OK);
    m_frmCompose = new Compose;
    m_frmCompose->show();
    QVERIFY(QTest::qWaitForWindowActive(m_frmCompose));
    QTest::keyClick(m_frmCompose, Qt::Key_F1);
    QCOMPARE(m_toolkit->Boxes().size(), 1);
    // The address must stand last, on a line of its own after a CR LF pair. The wording before it
    // is left free.
    QVERIFY2(m_toolkit->Boxes().first().Text.endsWith(QStringLiteral("\r\n") + ExpectedAddress()),
             qPrintable(Describe(m_toolkit->Boxes().first())));
    QVERIFY(m_toolkit->VerifyAllUsed());
}

QTEST_MAIN(TestComposeHelp)
#include "tst_composehelp.moc"
