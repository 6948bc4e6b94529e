// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StoreWrites.h"
#include "core/QSError.h"
#include "messaging/QSCardDavMap.h"

#include <QtTest>

namespace {
const QString strBook = QStringLiteral("https://dav.example/team/");
const QString strOtherBook = QStringLiteral("https://dav.example/club/");
// Cards are numbered 0 to 49, so 3, 7 and 20 name stored links, while 60 and 70 name hrefs the
// store doesn't hold yet.
constexpr qsizetype lngMany = 50;

// The link of card lngAt; strVersion tells a changed one apart.
QSCardLink Link(int lngAt, const QString &strVersion = QString())
{
    QSCardLink objLink;
    objLink.strHref = QStringLiteral("/team/%1.vcf").arg(lngAt);
    objLink.strUID = QStringLiteral("uid-%1").arg(lngAt);
    // The quotes are part of the value, as in an HTTP ETag: Link(7, " changed") gives "7 changed"
    // with its quotes. The version also goes into the name below but not into the href, so a
    // changed link replaces the old one instead of standing beside it.
    objLink.bytETag = "\"" + QByteArray::number(lngAt) + strVersion.toUtf8() + "\"";
    objLink.bytCard = "BEGIN:VCARD\r\nFN:Person " + QByteArray::number(lngAt) + "\r\nEND:VCARD\r\n";
    objLink.objContent.strName = QStringLiteral("Person %1%2").arg(lngAt).arg(strVersion);
    // Padded to five digits, so card 7 gets +447700900007 and the numbers keep one length.
    objLink.objContent.strMobile = QStringLiteral("+4477009%1").arg(lngAt, 5, 10, QLatin1Char('0'));
    // Cards 0, 3, 6 and so on have groups and the others none, so both filled and empty lists must
    // survive the store.
    if (lngAt % 3 == 0)
        objLink.objContent.lstGroups = {QStringLiteral("Choir"), QStringLiteral("Board")};
    return objLink;
}

// A fresh map's view of what the store holds for strCollection.
void Stored(const QString &strFile, const QString &strCollection, QHash<QString, QSCardLink> &colLinks,
            QByteArray &bytToken)
{
    // A separate map is loaded from the file, so the result can't come from what the map under
    // test still holds in memory.
    QSCardDavMap objMap(strFile, strCollection);
    objMap.Load();
    colLinks = objMap.Links();
    bytToken = objMap.Token();
}
} // namespace

// Tests that QSCardDavMap saves only the differences from what the store holds, and saves them as
// a whole or not at all. Each test starts from a store with two filled address books, changes one
// through a map, and saves. StoreWrites watches the same file to count writes and to make one
// fail, while Stored() reads the outcome back through a fresh map.
class TestCardDavMap : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so no row sees what another
    // one saved.
    void init()
    {
        // Assigning the new directory destroys the previous one, which removes its files.
        m_objDir = std::make_unique<QTemporaryDir>();
        m_strFile = m_objDir->filePath(QStringLiteral("history.sqlite"));
        // Many links, and another address book's under the same hrefs.
        for (const QString &strCollection : {strBook, strOtherBook}) {
            QSCardDavMap objMap(m_strFile, strCollection);
            objMap.Load();
            for (int lngAt = 0; lngAt < int(lngMany); ++lngAt)
                objMap.SetLink(Link(lngAt));
            objMap.SetToken("token-1");
            objMap.Save();
        }
    }

    // Each row: what a sync does to the loaded links ("change N", "remove N",
    // "add N", "token", "save" in between), the rows it must write and delete.
    void SaveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QStringList>("lstSteps");
        QTest::addColumn<qint64>("lngWritten");
        QTest::addColumn<qint64>("lngDeleted");
        QTest::newRow("one changed among many") << QStringList{"change 7"} << qint64(1) << qint64(0);
        QTest::newRow("one removed") << QStringList{"remove 3"} << qint64(0) << qint64(1);
        QTest::newRow("one added") << QStringList{"add 60"} << qint64(1) << qint64(0);
        QTest::newRow("changed, removed and added")
            << QStringList{"change 7", "remove 3", "add 60", "token"} << qint64(2) << qint64(1);
        // The href is still in the store, so the two steps come down to one write of the new
        // content and no delete.
        QTest::newRow("removed, then made again") << QStringList{"remove 3", "add 3"} << qint64(1) << qint64(0);
        // Link 60 never reached the store, so there is nothing to write or delete.
        QTest::newRow("added, then removed") << QStringList{"add 60", "remove 60"} << qint64(0) << qint64(0);
        QTest::newRow("set as it was") << QStringList{"same 7"} << qint64(0) << qint64(0);
        QTest::newRow("only the token") << QStringList{"token"} << qint64(0) << qint64(0);
        // The counts span both saves: 7 is written by the first, 8 by the last. A total of 3 would
        // mean that the last save wrote 7 again.
        QTest::newRow("two saves") << QStringList{"change 7", "save", "change 8", "remove 9"} << qint64(2) << qint64(1);
    }
    void SaveWritesOnlyWhatChanged()
    {
        QFETCH(QStringList, lstSteps);
        QFETCH(qint64, lngWritten);
        QFETCH(qint64, lngDeleted);
        QHash<QString, QSCardLink> colOther;
        QByteArray bytOtherToken;
        Stored(m_strFile, strOtherBook, colOther, bytOtherToken);
        // Created once the store is filled, as the expected counts cover only the steps below.
        StoreWrites objWrites(m_strFile);

        QSCardDavMap objMap(m_strFile, strBook);
        objMap.Load();
        QCOMPARE(objMap.Links().size(), lngMany);
        for (const QString &strStep : std::as_const(lstSteps)) {
            const QString strWhat = strStep.section(QLatin1Char(' '), 0, 0);
            // Steps without a number, such as "token", give an empty section and so 0, which their
            // branches don't use.
            const int lngAt = strStep.section(QLatin1Char(' '), 1).toInt();
            if (strWhat == QLatin1String("change"))
                objMap.SetLink(Link(lngAt, QStringLiteral(" changed")));
            else if (strWhat == QLatin1String("remove"))
                objMap.RemoveLink(Link(lngAt).strHref);
            else if (strWhat == QLatin1String("add"))
                objMap.SetLink(Link(lngAt, QStringLiteral(" new")));
            else if (strWhat == QLatin1String("same"))
                objMap.SetLink(Link(lngAt));
            else if (strWhat == QLatin1String("token"))
                objMap.SetToken("token-2");
            else if (strWhat == QLatin1String("save"))
                objMap.Save();
            else
                QFAIL(qPrintable(strStep));
        }
        objMap.Save();

        QCOMPARE(objWrites.Written(), lngWritten);
        QCOMPARE(objWrites.Deleted(), lngDeleted);
        QCOMPARE(objWrites.TokensWritten(), qint64(lstSteps.contains(QStringLiteral("token")) ? 1 : 0));
        QHash<QString, QSCardLink> colStored;
        QByteArray bytToken;
        Stored(m_strFile, strBook, colStored, bytToken);
        QCOMPARE(bytToken, objMap.Token());
        // The loop below goes over the map's links only, so the size check is what catches a
        // removed link that is still stored. A link absent from the store yields a default one
        // there, whose empty href fails the comparison.
        QCOMPARE(colStored.size(), objMap.Links().size());
        for (const QSCardLink &objLink : objMap.Links())
            QVERIFY2(colStored.value(objLink.strHref) == objLink, qPrintable(objLink.strHref));
        // The other address book's links under the same hrefs are its own.
        QHash<QString, QSCardLink> colOtherAfter;
        QByteArray bytOtherTokenAfter;
        Stored(m_strFile, strOtherBook, colOtherAfter, bytOtherTokenAfter);
        QCOMPARE(bytOtherTokenAfter, bytOtherToken);
        QVERIFY(colOtherAfter == colOther);
    }

    void SaveWithNothingChangedCommitsNothing()
    {
        StoreWrites objWrites(m_strFile);
        QSCardDavMap objMap(m_strFile, strBook);
        objMap.Load();
        objMap.Save();
        // Setting values equal to the loaded ones must not count as a change, for the link or for
        // the token.
        objMap.SetLink(Link(4));
        objMap.SetToken("token-1");
        objMap.Save();
        // Covers both saves above: the one straight after loading and the one after setting equal
        // values.
        QVERIFY(!objWrites.Committed());
        // The watch sees a commit when there is one.
        objMap.SetLink(Link(4, QStringLiteral(" changed")));
        objMap.Save();
        QVERIFY(objWrites.Committed());
    }

    // The token goes last: every link is written when the failure comes.
    void FailedSaveKeepsTheOldStateWhole()
    {
        QHash<QString, QSCardLink> colBefore;
        QByteArray bytBefore;
        Stored(m_strFile, strBook, colBefore, bytBefore);
        StoreWrites objWrites(m_strFile);
        objWrites.FailTokenWrites(true);

        QSCardDavMap objMap(m_strFile, strBook);
        objMap.Load();
        // The failing save carries all three kinds of change: ten links changed, one removed and
        // one added.
        for (int lngAt = 0; lngAt < 10; ++lngAt)
            objMap.SetLink(Link(lngAt, QStringLiteral(" changed")));
        objMap.RemoveLink(Link(20).strHref);
        objMap.SetLink(Link(70));
        objMap.SetToken("token-2");
        // Without this flag the test would pass when Save() raises nothing, since the catch block
        // would simply be skipped.
        bool blnRaised = false;
        try {
            objMap.Save();
        } catch (const QSError &objError) {
            blnRaised = true;
            // The text shows that the failure is the one set up here and not some other store
            // error.
            QVERIFY2(objError.Description().contains(QStringLiteral("the test fails this write")),
                     qPrintable(objError.Description()));
        }
        QVERIFY(blnRaised);
        QHash<QString, QSCardLink> colStored;
        QByteArray bytToken;
        Stored(m_strFile, strBook, colStored, bytToken);
        QCOMPARE(bytToken, bytBefore);
        // The link changes made before the token failed must be undone with it, or the old token
        // would stand beside newer links.
        QVERIFY(colStored == colBefore);

        // Nothing of it was forgotten: the next save writes it all.
        objWrites.FailTokenWrites(false);
        // Nothing is set again on the map, so these changes can only come from what it kept after
        // the failed save.
        objMap.Save();
        Stored(m_strFile, strBook, colStored, bytToken);
        QCOMPARE(bytToken, QByteArray("token-2"));
        QVERIFY(colStored == objMap.Links());
        // The comparison above would also hold if the map itself had lost its changes, so a
        // removed and a changed link are checked against fixed expectations.
        QVERIFY(!colStored.contains(Link(20).strHref));
        QCOMPARE(colStored.value(Link(3).strHref), Link(3, QStringLiteral(" changed")));
    }

private:
    // Owns the directory that holds m_strFile, so the path is valid only until the next init() or
    // the end of the test object.
    std::unique_ptr<QTemporaryDir> m_objDir;
    QString m_strFile;
};

QTEST_GUILESS_MAIN(TestCardDavMap)
#include "tst_carddavmap.moc"
