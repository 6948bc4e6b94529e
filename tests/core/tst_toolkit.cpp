/*
 * Checks the static Toolkit calls against a scripted backend, and against the backend that answers
 * when no script is alive. A test that needs a box answered or a DPI set puts a ScriptedToolkit on
 * its stack; the static calls made while it lives reach it, and what they passed is read back from
 * it. Answers are queued before the boxes that use them, first in, first out. The version, path
 * and filter checks need no script.
 */
#include "core/Toolkit.h"
#include "core/WidgetToolkit.h"

#include "ScriptedToolkit.h"

#include <QTest>

class TestToolkit : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxCaptionDefaultsToTitle();
    void messageBoxPassesTextUnchanged();
    void busyPointerIsOnForItsLifetime();
    void twipsToPixels_data();
    void twipsToPixels();
    void applicationFacts();
    void nameFilters_data();
    void nameFilters();
    void consoleBackendTakesTheCautiousAnswer();
};

void TestToolkit::messageBoxCaptionDefaultsToTitle()
{
    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK).Answer(Toolkit::Answer::No);
    QCOMPARE(Toolkit::MsgBox(QStringLiteral("a")), Toolkit::Answer::OK);
    QCOMPARE(Toolkit::MsgBox(QStringLiteral("b"), Toolkit::Buttons::YesNo, Toolkit::Icon::Question,
                             QStringLiteral("Import Failed")),
             Toolkit::Answer::No);
    QCOMPARE(tk.Boxes().size(), 2);
    QCOMPARE(tk.Boxes()[0].Caption, QStringLiteral("Quillsend"));
    // The first call gave only its text, so this caption and icon are the defaults; the second
    // call's own values must win over them.
    QCOMPARE(tk.Boxes()[0].MsgIcon, Toolkit::Icon::None);
    QCOMPARE(tk.Boxes()[1].Caption, QStringLiteral("Import Failed"));
    QCOMPARE(tk.Boxes()[1].MsgButtons, Toolkit::Buttons::YesNo);
    QCOMPARE(tk.Boxes()[1].MsgIcon, Toolkit::Icon::Question);
}

void TestToolkit::messageBoxPassesTextUnchanged()
{
    ScriptedToolkit tk;
    tk.Answer(Toolkit::Answer::OK);
    // The CRLF pairs and the blank line would show any trimming or line end conversion on the way.
    const QString strText = QStringLiteral("line one\r\n\r\nline two");
    Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Critical);
    QCOMPARE(tk.Boxes().constFirst().Text, strText);
}

void TestToolkit::busyPointerIsOnForItsLifetime()
{
    ScriptedToolkit tk;
    {
        // The inner braces end this object before the second check, which must find the pointer
        // off again.
        Toolkit::BusyPointer objBusy;
        QVERIFY(tk.Busy());
    }
    QVERIFY(!tk.Busy());
    QCOMPARE(tk.BusyCount(), 1);
}

void TestToolkit::twipsToPixels_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("one pixel at 96 dpi") << 96.0 << 15.0 << 1;
    QTest::newRow("one inch at 96 dpi") << 96.0 << 1440.0 << 96;
    QTest::newRow("one inch at 120 dpi") << 120.0 << 1440.0 << 120;
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so 22 twips are 1.47 pixels and give 1.
    QTest::newRow("rounds to nearest") << 96.0 << 22.0 << 1;
    QTest::newRow("negative position") << 96.0 << -150.0 << -10;
}

void TestToolkit::twipsToPixels()
{
    QFETCH(double, dpi);
    QFETCH(double, twips);
    QFETCH(int, pixels);
    ScriptedToolkit tk;
    tk.SetLogicalDpi(dpi);
    QCOMPARE(Toolkit::TwipsToPixels(twips), pixels);
    // The round trip starts from whole pixels, since twips need not come back: 22 twips give 1
    // pixel, which is 15 twips.
    QCOMPARE(Toolkit::TwipsToPixels(Toolkit::PixelsToTwips(pixels)), pixels);
}

void TestToolkit::applicationFacts()
{
    QCOMPARE(Toolkit::AppTitle(), QStringLiteral("Quillsend"));
    QCOMPARE(Toolkit::AppVersionText(), QStringLiteral("2.3.138"));
    // 2 * 10000 + 3 * 1000 + 138 = 23138, so the numeric parts must agree with the text above.
    QCOMPARE(Toolkit::AppMajor() * 10000 + Toolkit::AppMinor() * 1000 + Toolkit::AppRevision(), 23138);
    QVERIFY(!Toolkit::AppPath().endsWith(QLatin1Char('/')));
    QCOMPARE(Toolkit::CommandLine(), Toolkit::Arguments().join(QLatin1Char(' ')));
}

void TestToolkit::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain description")
        << QStringLiteral("Text files|*.txt;*.csv|All files|*.*")
        << QStringList{QStringLiteral("Text files (*.txt *.csv)"), QStringLiteral("All files (*.*)")};
    QTest::newRow("description that shows its patterns")
        << QStringLiteral("Phone book files (*.qpb)|*.qpb")
        << QStringList{QStringLiteral("Phone book files (*.qpb)")};
    // "Odd" has no pattern after it, so only the complete pair gives a filter.
    QTest::newRow("dangling description is dropped") << QStringLiteral("CSV|*.csv|Odd")
                                                     << QStringList{QStringLiteral("CSV (*.csv)")};
    QTest::newRow("empty") << QString() << QStringList();
}

void TestToolkit::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(WidgetToolkit::NameFilters(filter), expected);
}

void TestToolkit::consoleBackendTakesTheCautiousAnswer()
{
    // No ScriptedToolkit lives here, so the default backend answers: No to the question, and false
    // for the file dialog.
    QCOMPARE(Toolkit::MsgBox(QStringLiteral("Continue?"), Toolkit::Buttons::YesNo, Toolkit::Icon::Question),
             Toolkit::Answer::No);
    Toolkit::FileDialog objDialog;
    QVERIFY(!Toolkit::ShowFileDialog(objDialog));
}

QTEST_MAIN(TestToolkit)
#include "tst_toolkit.moc"
