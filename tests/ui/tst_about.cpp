// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "core/Toolkit.h"
#include "ui/About.h"

#include "ScriptedToolkit.h"
#include "TestFolders.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

QString ShownText(const QLabel *lbl)
{
    QTextDocument objDocument;
    objDocument.setHtml(lbl->text());
    return lbl->textFormat() == Qt::PlainText ? lbl->text() : objDocument.toPlainText();
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_objFolders = std::make_unique<TestFolders>();
        m_objToolkit = std::make_unique<ScriptedToolkit>();
    }
    void cleanup()
    {
        QVERIFY(m_objToolkit->VerifyAllUsed());
        m_objToolkit.reset();
        m_objFolders.reset();
    }

    void showsTheVersionLineAndTheLinks()
    {
        About frm;
        frm.show();
        QCOMPARE(frm.windowTitle(), QStringLiteral("About"));
        QCOMPARE(Child<QLabel>(frm, "lblVersion")->text(), QStringLiteral("Quillsend Version 2.3.138 "));
        QCOMPARE(Child<QLabel>(frm, "lblCopyright")->text(), Toolkit::AppCopyright());
        QVERIFY(!Toolkit::AppCopyright().isEmpty());
        QCOMPARE(ShownText(Child<QLabel>(frm, "lblPromptWebsite")),
                 QStringLiteral("To find out more about this software:"));
        QCOMPARE(ShownText(Child<QLabel>(frm, "lblLinkWeb")), QStringLiteral("Visit the Quillsend website"));
        QCOMPARE(ShownText(Child<QLabel>(frm, "lblPromptEmail")), QStringLiteral("Comments?"));
        QCOMPARE(ShownText(Child<QLabel>(frm, "lblLinkEmail")), QStringLiteral("Send us an email!"));
        QVERIFY(Child<QLabel>(frm, "imgMainIcon")->pixmap().width() > 0);
        QCOMPARE(Child<QPushButton>(frm, "cmdClose")->text(), QStringLiteral("OK"));
    }

    void linksOpenTheWebSiteAndTheMailLink_data()
    {
        QTest::addColumn<QString>("strBaseURL");
        QTest::addColumn<QString>("strContact");
        QTest::addColumn<QStringList>("aOpened");
        QTest::newRow("defaults") << QString() << QString()
                                  << QStringList({QStringLiteral("http://www.orvanto.example/quillsend/"),
                                                  QStringLiteral("mailto:quillsend@orvanto.example")});
        QTest::newRow("configured") << QStringLiteral("https://web.orvanto.example/")
                                    << QStringLiteral("me@orvanto.example")
                                    << QStringList({QStringLiteral("https://web.orvanto.example/quillsend/"),
                                                    QStringLiteral("mailto:me@orvanto.example")});
    }
    void linksOpenTheWebSiteAndTheMailLink()
    {
        QFETCH(QString, strBaseURL);
        QFETCH(QString, strContact);
        QFETCH(QStringList, aOpened);
        if (!strBaseURL.isEmpty())
            Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("BaseURL"), strBaseURL);
        if (!strContact.isEmpty())
            Settings::SaveSetting(QStringLiteral("Server"), QStringLiteral("ContactEmail"), strContact);
        About frm;
        frm.show();
        for (const char *strName : {"lblLinkWeb", "lblLinkEmail"}) {
            QLabel *lbl = Child<QLabel>(frm, strName);
            // Where the label shows its link: the middle of its text.
            QTest::mouseClick(lbl, Qt::LeftButton, {}, LinkPoint(lbl));
        }
        QCOMPARE(m_objToolkit->OpenedDocuments(), aOpened);
        QVERIFY(frm.isVisible());
        QTest::mouseClick(Child<QPushButton>(frm, "cmdClose"), Qt::LeftButton);
        QVERIFY(!frm.isVisible());
    }

    void linksThatCannotOpenShowTheirAddress()
    {
        // No browser and no mail program are set up on this desktop.
        m_objToolkit->SetOpensDocuments(false);
        m_objToolkit->Answer(Toolkit::Answer::OK).Answer(Toolkit::Answer::OK);
        About frm;
        frm.show();
        for (const char *strName : {"lblLinkWeb", "lblLinkEmail"}) {
            QLabel *lbl = Child<QLabel>(frm, strName);
            QTest::mouseClick(lbl, Qt::LeftButton, {}, LinkPoint(lbl));
        }
        QCOMPARE(m_objToolkit->Boxes().size(), 2);
        QCOMPARE(m_objToolkit->Boxes()[0].Text,
                 QStringLiteral("No web browser could be started to show this page.\r\n\r\nPlease open this "
                                "address in your browser:\r\nhttp://www.orvanto.example/quillsend/"));
        QCOMPARE(m_objToolkit->Boxes()[1].Text,
                 QStringLiteral("No mail program could be started to write this message.\r\n\r\nPlease write to "
                                "this address from your mail program:\r\nquillsend@orvanto.example"));
        QCOMPARE(m_objToolkit->Boxes()[0].MsgIcon, Toolkit::Icon::Exclamation);
        QCOMPARE(m_objToolkit->Boxes()[0].Caption, QStringLiteral("Quillsend"));
        QVERIFY(frm.isVisible());
    }

private:
    template <typename T> static T *Child(const QWidget &frm, const char *strName)
    {
        T *objChild = frm.findChild<T *>(QString::fromLatin1(strName));
        if (!objChild)
            qFatal("no control %s", strName);
        return objChild;
    }
    static QPoint LinkPoint(const QLabel *lbl)
    {
        const QRect rctText = lbl->contentsRect();
        const int lngWidth = lbl->fontMetrics().horizontalAdvance(ShownText(lbl));
        int lngX = rctText.left() + lngWidth / 2;
        if (lbl->alignment() & Qt::AlignHCenter)
            lngX = rctText.center().x();
        return QPoint(lngX, rctText.center().y());
    }

    std::unique_ptr<TestFolders> m_objFolders;
    std::unique_ptr<ScriptedToolkit> m_objToolkit;
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
