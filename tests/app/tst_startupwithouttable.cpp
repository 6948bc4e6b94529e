#include "app/ApplicationModule.h"
#include "core/Settings.h"
#include "numbers/QSCountryList.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QApplication>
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
};

void TestStartupWithoutTable::missingTableIsReportedAndStartGoesOn()
{
    TestFolders objFolders;
    QVERIFY2(!QFileInfo::exists(QSCountryList::DefaultCountriesFile()),
             qPrintable(QSCountryList::DefaultCountriesFile()));

    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK);
    const bool blnStarted = ApplicationModule::Main();
    const QList<Toolkit::MessageBox> boxes = tk.Boxes();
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

QTEST_MAIN(TestStartupWithoutTable)
#include "tst_startupwithouttable.moc"
