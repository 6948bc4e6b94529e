// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PhoneBookTestData.h"
#include "RealisticBook.h"
#include "TestFolders.h"
#include "core/QSError.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSPhoneBook.h"
#include "phonebook/ReadCuts.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

using namespace PhoneBookTestData;

Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {

// The offsets right after each CR LF, where a read may be cut.
std::vector<qint64> LineStarts(const QByteArray &bytText)
{
    std::vector<qint64> colStarts;
    for (qsizetype i = bytText.indexOf("\r\n"); i >= 0; i = bytText.indexOf("\r\n", i + 2))
        colStarts.push_back(i + 2);
    return colStarts;
}

// lngPieces pieces of about the same size, each cut moved on to the next line start.
std::vector<qint64> EvenCuts(const QByteArray &bytText, qint64 lngPieces)
{
    std::vector<qint64> colCuts;
    for (qint64 k = 1; k < lngPieces; ++k) {
        const qsizetype lngEnd = bytText.indexOf("\r\n", bytText.size() * k / lngPieces);
        if (lngEnd >= 0 && (colCuts.empty() || colCuts.back() < lngEnd + 2))
            colCuts.push_back(lngEnd + 2);
    }
    return colCuts;
}

// Everything an open leaves: the outcome, every group and contact with its
// fields, the order of all identities handed out (as ranks: another book
// alive takes other values), each membership in order, the lines kept for
// unknown codes (in the saved bytes), and whether dropped lines were copied.
QStringList Model(const QString &strFile, const std::optional<std::vector<qint64>> &colCuts)
{
    TestFolders objFolders;
    const QString strPath = objFolders.Path(QStringLiteral("book.qpb"));
    QFile::copy(strFile, strPath);
    ReadCuts::SetForTesting(colCuts);
    const auto objReset = qScopeGuard([] { ReadCuts::SetForTesting(std::nullopt); });
    QSPhoneBook objBook;
    QStringList colLines;
    try {
        objBook.OpenPhoneBook(strPath);
        colLines << QStringLiteral("opened");
    } catch (const QSError &objError) {
        colLines << QStringLiteral("refused %1: %2")
                        .arg(objError.Number())
                        .arg(QString(objError.Description()).replace(strPath, QStringLiteral("<file>")));
        return colLines;
    }
    ReadCuts::SetForTesting(std::nullopt);
    std::map<qint32, int> mapRanks;
    for (const QSGroup *objGroup : objBook.Groups())
        mapRanks[objGroup->GroupID()] = 0;
    for (const QSContactPtr &objContact : objBook.AllContacts())
        mapRanks[objContact->ContactID()] = 0;
    int lngRank = 0;
    for (auto &[lngID, lngValue] : mapRanks)
        lngValue = lngRank++;
    for (const QSGroup *objGroup : objBook.Groups()) {
        QString strLine = QStringLiteral("group #%1 \"%2\" %3:")
                              .arg(mapRanks[objGroup->GroupID()])
                              .arg(objGroup->Name())
                              .arg(objGroup->Count());
        for (const QSContactPtr &objMember : *objGroup)
            strLine += QStringLiteral(" #%1").arg(mapRanks[objMember->ContactID()]);
        colLines << strLine;
    }
    for (const QSContactPtr &objContact : objBook.AllContacts()) {
        QString strLine = QStringLiteral("contact #%1 \"%2\" %3 \"%4\":")
                              .arg(mapRanks[objContact->ContactID()])
                              .arg(objContact->Name())
                              .arg(objContact->CountryCode())
                              .arg(objContact->UserMobile());
        for (const QSGroup *objGroup : objContact->GroupMembership())
            strLine += QStringLiteral(" #%1").arg(mapRanks[objGroup->GroupID()]);
        colLines << strLine;
    }
    objBook.SavePhoneBook();
    colLines << QString::fromLatin1(ReadFile(strPath).toBase64());
    colLines << QStringLiteral("dropped copies: %1")
                    .arg(QDir(objFolders.Path(QString())).entryList({QStringLiteral("book.qpb.dropped-*")}).size());
    return colLines;
}

// The first line where two models part, so a failure says what differs
// rather than printing two books.
void CompareModels(const QStringList &colGot, const QStringList &colWanted)
{
    const auto itGot = std::mismatch(colGot.begin(), colGot.end(), colWanted.begin(), colWanted.end());
    if (itGot.first != colGot.end() || itGot.second != colWanted.end()) {
        const QString strGot = itGot.first != colGot.end() ? *itGot.first : QStringLiteral("(end)");
        const QString strWanted = itGot.second != colWanted.end() ? *itGot.second : QStringLiteral("(end)");
        QCOMPARE(strGot, strWanted);
    }
}

void UseBookCountries()
{
    UseTestCountries();
    gCountries.Add(QStringLiteral("Erewhon"), 49, true);
    gCountries.Add(QStringLiteral("Lilliput"), 353, true);
}

} // namespace

class TestReadPieces : public QObject
{
    Q_OBJECT

private slots:
    void init() { UseBookCountries(); }
    void cleanupTestCase() { gCountries.Clear(); }

    void fixtureReadInPiecesIsTheFixtureReadWhole_data()
    {
        QTest::addColumn<QString>("strFixture");
        for (const char *strName :
             {"quotes_commas.qpb", "invalid_lines.qpb", "lf_only_one.qpb", "lf_only_two.qpb", "lf_in_quoted_name.qpb",
              "cr_only.qpb", "groups.qpb", "nul_bytes.qpb", "windows1252.qpb", "utf8_bom_greek.qpb",
              "utf8_one_windows1252_line.qpb", "utf8_cut_mid_character.qpb", "blank_lines.qpb", "utf16.qpb",
              "unknown_countries.qpb", "long_group_name.qpb", "not_a_phonebook.txt", "binary.bin"})
            QTest::newRow(strName) << kFixtures.Path(QString::fromLatin1(strName));
        QTest::newRow("mixed line ends") << kFixtures.Path(QStringLiteral("mixed_line_ends.qpb"));
        // CR LF alone, so every line start is a cut a read on several
        // threads takes: a group first named in a later piece, one group
        // named in both encodings, a group named as the book's own.
        QTest::newRow("two encodings of a group") << kFixtures.Path(QStringLiteral("split_two_encodings.qpb"));
        QTest::newRow("the book's own group named") << kFixtures.Path(QStringLiteral("split_everyone.qpb"));
    }
    // Each fixture cut at each of its line starts alone, then at all of them
    // at once, and as the reader cuts it by itself.
    void fixtureReadInPiecesIsTheFixtureReadWhole()
    {
        QFETCH(QString, strFixture);
        const QStringList colWhole = Model(strFixture, std::vector<qint64>{});
        QVERIFY(!colWhole.isEmpty());
        CompareModels(Model(strFixture, std::nullopt), colWhole);
        const std::vector<qint64> colStarts = LineStarts(ReadFile(strFixture));
        for (const qint64 lngCut : colStarts) {
            CompareModels(Model(strFixture, std::vector<qint64>{lngCut}), colWhole);
            if (QTest::currentTestFailed())
                qWarning("cut at byte %lld", static_cast<long long>(lngCut));
            if (QTest::currentTestFailed())
                return;
        }
        if (!colStarts.empty())
            CompareModels(Model(strFixture, colStarts), colWhole);
    }

    void realisticBookReadInPiecesIsTheBookReadWhole_data()
    {
        QTest::addColumn<std::vector<qint64>>("colCuts");
        const QByteArray bytBook = RealisticBook::FileBytes(kContacts);
        for (const qint64 lngPieces : {2, 3, 4, 7, 16, 64})
            QTest::addRow("%lld pieces", static_cast<long long>(lngPieces)) << EvenCuts(bytBook, lngPieces);
        QTest::newRow("a piece a line") << LineStarts(bytBook);
    }
    void realisticBookReadInPiecesIsTheBookReadWhole()
    {
        QFETCH(std::vector<qint64>, colCuts);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("realistic.qpb"));
        QVERIFY(RealisticBook::WriteFile(strPath, kContacts));
        const QStringList colWhole = Model(strPath, std::vector<qint64>{});
        // Every contact came in, with its groups: the comparison is not of two empty books.
        QCOMPARE(colWhole.filter(QStringLiteral("contact #")).size(), kContacts);
        QCOMPARE(colWhole.filter(QStringLiteral("group #")).size(), RealisticBook::kGroups + 1);
        CompareModels(Model(strPath, colCuts), colWhole);
        CompareModels(Model(strPath, std::nullopt), colWhole);
    }

    void contactsReadOutliveTheirBook_data()
    {
        QTest::addColumn<std::vector<qint64>>("colCuts");
        QTest::newRow("read whole") << std::vector<qint64>{};
        QTest::newRow("read in pieces") << EvenCuts(RealisticBook::FileBytes(kContacts), 7);
    }
    // A read makes its contacts in shared memory (their texts in shared
    // blocks): contacts a caller keeps stay whole after the book has gone,
    // and so do texts kept after their contacts have gone; joining more
    // groups than the read made room for, and leaving them, work as well.
    void contactsReadOutliveTheirBook()
    {
        QFETCH(std::vector<qint64>, colCuts);
        TestFolders objFolders;
        const QString strPath = objFolders.Path(QStringLiteral("realistic.qpb"));
        QVERIFY(RealisticBook::WriteFile(strPath, kContacts));
        ReadCuts::SetForTesting(colCuts);
        const auto objReset = qScopeGuard([] { ReadCuts::SetForTesting(std::nullopt); });
        auto objBook = std::make_unique<QSPhoneBook>();
        objBook->OpenPhoneBook(strPath);
        ReadCuts::SetForTesting(std::nullopt);
        QCOMPARE(objBook->AllContacts().Count(), kContacts);
        QSContactList colKept;
        QStringList colTexts;
        for (const QSContactPtr &objContact : objBook->AllContacts()) {
            colKept.Add(*objContact);
            // Copies of their own, not views of the same block.
            colTexts << QString(objContact->Name().constData(), objContact->Name().size()) + u'|' +
                            QString(objContact->UserMobile().constData(), objContact->UserMobile().size());
        }
        auto colExtra = std::make_unique<QSGroupList>();
        QSContact &objBusy = *colKept.Item(kContacts / 2);
        const qint32 lngRead = objBusy.GroupMembership().Count();
        QVERIFY(lngRead >= 2);
        for (int i = 0; i < 12; ++i) {
            const QSGroupPtr objGroup = QSGroup::Create();
            objGroup->Add(objBusy);
            colExtra->Add(*objGroup);
        }
        QCOMPARE(objBusy.GroupMembership().Count(), lngRead + 12);
        objBook.reset();
        QCOMPARE(objBusy.GroupMembership().Count(), 12);
        colExtra.reset();
        QCOMPARE(objBusy.GroupMembership().Count(), 0);
        QStringList colNames;
        QStringList colNow;
        for (const QSContactPtr &objContact : colKept) {
            QVERIFY(objContact->GroupMembership().Items().empty());
            colNow << objContact->Name() + u'|' + objContact->UserMobile();
            colNames << objContact->Name();
        }
        QCOMPARE(colNow, colTexts);
        colKept.ClearAll();
        // Only the texts hold their blocks now; one grows in place or not at all.
        colNames.first() += QStringLiteral(" and more");
        for (qsizetype i = 1; i < colNames.size(); ++i)
            QCOMPARE(colNames.at(i), colTexts.at(i).section(u'|', 0, 0));
        QCOMPARE(colNames.first(), colTexts.first().section(u'|', 0, 0) + QStringLiteral(" and more"));
    }

    // A cut the reader must not make (not after a CR LF) is passed over, so
    // a plan that names one still reads the book as it is.
    void cutsThatAreNotLineStartsArePassedOver()
    {
        const QString strFixture = kFixtures.Path(QStringLiteral("mixed_line_ends.qpb"));
        const QByteArray bytText = ReadFile(strFixture);
        std::vector<qint64> colAll;
        for (qint64 i = 1; i < bytText.size(); ++i)
            colAll.push_back(i);
        CompareModels(Model(strFixture, colAll), Model(strFixture, std::vector<qint64>{}));
    }

private:
    static constexpr int kContacts = 3000;
};

QTEST_GUILESS_MAIN(TestReadPieces)
#include "tst_readpieces.moc"
