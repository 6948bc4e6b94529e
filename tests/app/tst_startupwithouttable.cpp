// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ApplicationModule.h"
#include "core/Settings.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

// Start-up of a program whose folder holds no country table: this test is
// built into a folder of its own for that.
class TestStartupWithoutTable : public QObject
{
    Q_OBJECT

private slots:
    void missingTableIsReportedAndStartGoesOn();
    void phoneBookErrorFollowsTheTableMessage();
};

// Everything worth checking is copied into locals first, then the program is closed down, and only
// then do the checks run. A failing QVERIFY or QCOMPARE returns from the function at once, so a
// check placed before Shutdown could leave the program running into the next test.
void TestStartupWithoutTable::missingTableIsReportedAndStartGoesOn()
{
    TestFolders objFolders;
    // The test rests on this: with a table in place no message would be due. The path is printed
    // on failure so that a stray file can be found.
    QVERIFY2(!QFileInfo::exists(QSCountryList::DefaultCountriesFile()),
             qPrintable(QSCountryList::DefaultCountriesFile()));

    ScriptedToolkit tk;
    // The answer must be queued before Main, which shows the box while it runs.
    tk.Answer(Toolkit::Answer::OK);
    const bool blnStarted = ApplicationModule::Main();
    const QList<Toolkit::MessageBox> boxes = tk.Boxes();
    // The version is recorded once the window is up.
    QTRY_VERIFY(!Settings::GetSetting(QStringLiteral("Version"), QStringLiteral("Revision")).isEmpty());
    // After the shutdown this pointer is only tested for null and never followed, because the
    // window may be gone by then.
    QWidget *frmMain = nullptr;
    for (QWidget *frm : QApplication::topLevelWidgets()) {
        if (frm->objectName() == QStringLiteral("Compose") && frm->isVisible())
            frmMain = frm;
    }
    const QString strMajor = Settings::GetSetting(QStringLiteral("Version"), QStringLiteral("Major"));
    const QString strMinor = Settings::GetSetting(QStringLiteral("Version"), QStringLiteral("Minor"));
    const QString strRevision = Settings::GetSetting(QStringLiteral("Version"), QStringLiteral("Revision"));
    const qsizetype lngCountries = gCountries.Count();
    QApplication::closeAllWindows();
    ApplicationModule::Shutdown();

    QVERIFY(blnStarted);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].Text,
             QStringLiteral("Cannot open countries.csv for reading.\r\n\r\nPlease re-install Quillsend."));
    QCOMPARE(boxes[0].Caption, QStringLiteral("Quillsend"));
    QCOMPARE(boxes[0].MsgIcon, Toolkit::Icon::Critical);
    QCOMPARE(boxes[0].MsgButtons, Toolkit::Buttons::OK);
    QCOMPARE(lngCountries, 0);
    // The rest of the start is made all the same.
    QCOMPARE(strMajor, QStringLiteral("2"));
    QCOMPARE(strMinor, QStringLiteral("3"));
    QCOMPARE(strRevision, QStringLiteral("138"));
    QVERIFY(frmMain);
}

// Two things go wrong in one start here, the missing table and a phone book that is none, and the
// order of the boxes shows that the table is read first.
void TestStartupWithoutTable::phoneBookErrorFollowsTheTableMessage()
{
    TestFolders objFolders;
    const QString strPhoneBook = QSPhoneBook::DefaultFileName();
    // QFile::copy neither creates folders nor overwrites a file, so the folder has to be made
    // beforehand.
    QVERIFY(QDir().mkpath(QFileInfo(strPhoneBook).absolutePath()));
    QVERIFY(QFile::copy(QStringLiteral(QS_TEST_DATA_DIR "/phonebook/not_a_phonebook.txt"), strPhoneBook));

    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK).Answer(Toolkit::Answer::OK);
    const bool blnStarted = ApplicationModule::Main();
    const QList<Toolkit::MessageBox> boxes = tk.Boxes();
    QApplication::closeAllWindows();
    ApplicationModule::Shutdown();
    // gCountries is global and outlives this test, so it is emptied before a failing check can
    // return.
    gCountries.Clear();

    QVERIFY(blnStarted);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].Text,
             QStringLiteral("Cannot open countries.csv for reading.\r\n\r\nPlease re-install Quillsend."));
    QCOMPARE(boxes[1].Text, QStringLiteral("Problem reading from the phone book: ") + strPhoneBook +
                                QStringLiteral(" is not a phone book file\r\n\r\nThe phonebook file is: \r\n\r\n") +
                                strPhoneBook);
    QCOMPARE(boxes[1].MsgIcon, Toolkit::Icon::Exclamation);
}

QTEST_MAIN(TestStartupWithoutTable)
#include "tst_startupwithouttable.moc"
