// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ContactProperties.h"
#include "ui/Icons.h"
#include "ui/WidgetToolkit.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The order matters in one place: namedIconsAreTheirOwnPictures uses a position in this list to
// name the picture that another one resembles.
const QStringList kNames = {"program", "contact",  "group",  "everyone",    "phonebook", "spreadsheet", "tick",
                            "cross",   "question", "mobile", "new-contact", "new-group", "import",      "do-not-text"};

// A style that asks for icons on dialog buttons or not, whatever the desktop says.
class ButtonIconStyle : public QProxyStyle
{
public:
    // Built on Fusion, so apart from the one hint the buttons look the same on each desktop.
    explicit ButtonIconStyle(bool blnIcons) : QProxyStyle(QStringLiteral("Fusion")), m_blnIcons(blnIcons) {}
    int styleHint(StyleHint enmHint, const QStyleOption *objOption, const QWidget *objWidget,
                  QStyleHintReturn *objReturn) const override
    {
        // Only this hint is answered here, and the rest go on to Fusion. Dialog button boxes ask
        // it when deciding whether their buttons get icons.
        if (enmHint == SH_DialogButtonBox_ButtonsHaveIcons)
            return m_blnIcons ? 1 : 0;
        return QProxyStyle::styleHint(enmHint, objOption, objWidget, objReturn);
    }

private:
    bool m_blnIcons;
};

// Sets the search path, theme name and fallback together, so that nothing set by an earlier test
// remains. With true, icons come from the "qstest" theme in the test data.
void UseTheme(bool blnTheme)
{
    QIcon::setThemeSearchPaths(blnTheme ? QStringList{QStringLiteral(QS_TEST_DATA_DIR "/ui/icons")} : QStringList());
    QIcon::setThemeName(blnTheme ? QStringLiteral("qstest") : QString());
    QIcon::setFallbackThemeName(QString());
}

// True at the first pixel that is not fully transparent. An image with no pixels has no ink.
bool HasInk(const QImage &objImage)
{
    for (int y = 0; y < objImage.height(); ++y)
        for (int x = 0; x < objImage.width(); ++x)
            if (qAlpha(objImage.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    // The theme and style belong to the whole application and outlast a test, so both are put back
    // before each one.
    void init()
    {
        UseTheme(false);
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    void everyNamedIconDrawsAtTheAskedSize_data();
    void everyNamedIconDrawsAtTheAskedSize();
    void namedIconsAreTheirOwnPictures();
    void unknownNameHasNoIcon();
    void dialogButtonsCarryIconsOnlyWhenTheStyleAsks_data();
    void dialogButtonsCarryIconsOnlyWhenTheStyleAsks();
    void messageBoxButtonsCarryNoStandInPictures();
};

// Makes 14 names times 3 sizes, or 42 rows, labelled in the manner of "contact 32".
void TestIcons::everyNamedIconDrawsAtTheAskedSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    for (const QString &strName : kNames)
        for (int lngSize : {16, 32, 48})
            QTest::addRow("%s %d", qPrintable(strName), lngSize) << strName << lngSize;
}

void TestIcons::everyNamedIconDrawsAtTheAskedSize()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    // No theme: what is drawn is the program's own picture, through the SVG engine.
    const QIcon objIcon = Icons::Named(name);
    QVERIFY(!objIcon.isNull());
    const QPixmap pixIcon = objIcon.pixmap(size, size);
    // QIcon may hand back a smaller pixmap than was asked for, so a picture that does not scale up
    // is caught here.
    QCOMPARE(pixIcon.size(), QSize(size, size));
    QVERIFY2(HasInk(pixIcon.toImage()), "blank: the SVG icon engine is missing");
    // A selected row shows the same picture, not a blank.
    QVERIFY(HasInk(objIcon.pixmap(QSize(size, size), QIcon::Selected).toImage()));
}

void TestIcons::namedIconsAreTheirOwnPictures()
{
    QList<QImage> colImages;
    for (const QString &strName : kNames) {
        const QImage objImage = Icons::Named(strName).pixmap(16, 16).toImage();
        // Compares with the earlier pictures only, which covers each pair once. The picture is
        // appended after the loop, so it never meets itself.
        for (qsizetype lngOther = 0; lngOther < colImages.size(); ++lngOther)
            QVERIFY2(objImage != colImages.at(lngOther),
                     qPrintable(strName + QStringLiteral(" looks like ") + kNames.at(lngOther)));
        colImages.append(objImage);
    }
}

// An unknown or empty name must give a null icon, not a blank picture, so that a caller can test
// for it with isNull().
void TestIcons::unknownNameHasNoIcon()
{
    QVERIFY(Icons::Named(QStringLiteral("computer")).isNull());
    QVERIFY(Icons::Named(QString()).isNull());
}

// Icons need both conditions: a style that asks for them and a theme that has them.
void TestIcons::dialogButtonsCarryIconsOnlyWhenTheStyleAsks_data()
{
    QTest::addColumn<bool>("styleAsks");
    QTest::addColumn<bool>("themeHasThem");
    QTest::addColumn<bool>("icons");
    QTest::newRow("style asks, theme has them") << true << true << true;
    QTest::newRow("style asks, no theme") << true << false << false;
    QTest::newRow("style does not ask") << false << true << false;
}

void TestIcons::dialogButtonsCarryIconsOnlyWhenTheStyleAsks()
{
    QFETCH(bool, styleAsks);
    QFETCH(bool, themeHasThem);
    QFETCH(bool, icons);
    TestFolders objFolders;
    UseTheme(themeHasThem);
    // The application takes ownership of the style. It and the theme are set before the dialog is
    // built, so its buttons are created under them.
    QApplication::setStyle(new ButtonIconStyle(styleAsks));
    ContactProperties dlg;
    for (const char *strButton : {"cmdOK", "cmdCancel"}) {
        auto *cmd = dlg.findChild<QPushButton *>(QLatin1String(strButton));
        QVERIFY(cmd);
        // Passes when exactly one of the two is true: a null icon where none is expected, or a
        // real one where icons are.
        QVERIFY2(cmd->icon().isNull() != icons, strButton);
    }
}

// The style asks for icons but init has set no theme, so the buttons must stay bare and not get a
// substitute picture.
void TestIcons::messageBoxButtonsCarryNoStandInPictures()
{
    QApplication::setStyle(new ButtonIconStyle(true));
    WidgetToolkit objToolkit;
    QList<bool> colHasIcon;
    // ShowMessage blocks until the box is answered, so the timer is started first and fires in the
    // box's own event loop.
    QTimer::singleShot(0, this, [&colHasIcon] {
        auto *dlg = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        for (QAbstractButton *cmd : dlg->buttons())
            colHasIcon.append(!cmd->icon().isNull());
        dlg->button(QMessageBox::No)->click();
    });
    Toolkit::MessageBox objBox;
    objBox.Text = QStringLiteral("Are you sure?");
    objBox.MsgButtons = Toolkit::Buttons::YesNo;
    objBox.MsgIcon = Toolkit::Icon::Question;
    QCOMPARE(objToolkit.ShowMessage(objBox), Toolkit::Answer::No);
    // Two entries also prove that the callback ran and saw both buttons; had it found no box, the
    // list would be empty and differ.
    QCOMPARE(colHasIcon, (QList<bool>{false, false}));
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
