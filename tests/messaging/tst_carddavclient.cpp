// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RadicaleServer.h"
#include "messaging/QSCardDavClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {
// Builds a card with CRLF line ends and the name in both FN and N. The three values go in with one
// call of arg, so a "%1" inside a name would not be replaced in turn.
QByteArray Card(const QString &strUID, const QString &strName, const QString &strTel)
{
    return QStringLiteral(
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\nTEL;TYPE=CELL:%3\r\nEND:VCARD\r\n")
        .arg(strUID, strName, strTel)
        .toUtf8();
}

// A loopback server that answers every request with one fixed answer, sent
// whole or (blnFlood) followed by bytes without end.
class FixedServer : public QObject
{
public:
    // The server lives in the thread of the test that makes it. It accepts and answers only while
    // that thread's event loop runs, which happens inside the client's calls.
    FixedServer(QByteArray bytAnswer, bool blnFlood, bool blnSilent)
        : m_bytAnswer(std::move(bytAnswer)), m_blnFlood(blnFlood), m_blnSilent(blnSilent)
    {
        // Port 0 lets the system pick a free one, and URL() then asks the server which it got.
        // Several servers can therefore run side by side, as in the listing test.
        m_objServer.listen(QHostAddress::LocalHost, 0);
        connect(&m_objServer, &QTcpServer::newConnection, this, [this]() {
            QTcpSocket *objSocket = m_objServer.nextPendingConnection();
            connect(objSocket, &QTcpSocket::readyRead, objSocket, [this, objSocket]() {
                // What arrives on any connection is added to one buffer, which Requests() hands
                // out, so a test can tell what was or wasn't sent.
                m_bytRequests += objSocket->readAll();
                // An answer has to wait for the blank line that ends the request's headers. A
                // silent server returns here each time and leaves the connection open, so the
                // client sees neither an answer nor an end.
                if (m_blnSilent || !m_bytRequests.contains("\r\n\r\n"))
                    return;
                if (m_lngDelayMs > 0) {
                    // With the socket as context, the delayed write is dropped if the socket is
                    // destroyed during the wait. This branch returns before the flood, so a
                    // delayed answer is never followed by endless bytes.
                    QTimer::singleShot(m_lngDelayMs, objSocket, [this, objSocket]() { objSocket->write(m_bytAnswer); });
                    return;
                }
                objSocket->write(m_bytAnswer);
                if (m_blnFlood) {
                    // Each time the system takes some bytes, another 64 KB are added, but only
                    // while less than that is waiting. The stream has no end, yet the test's own
                    // memory stays small. The write after this connection starts the chain.
                    connect(objSocket, &QTcpSocket::bytesWritten, objSocket, [objSocket]() {
                        if (objSocket->bytesToWrite() < 65536)
                            objSocket->write(QByteArray(65536, 'x'));
                    });
                    objSocket->write(QByteArray(65536, 'x'));
                }
            });
        });
    }
    QString URL() const { return QStringLiteral("http://127.0.0.1:%1/book/").arg(m_objServer.serverPort()); }
    const QByteArray &Requests() const { return m_bytRequests; }
    int m_lngDelayMs = 0; // before the answer starts

private:
    QTcpServer m_objServer;
    QByteArray m_bytAnswer;
    QByteArray m_bytRequests;
    bool m_blnFlood;
    bool m_blnSilent;
};
// A loopback server that answers each request by its method, one request a
// connection, and keeps the methods in the order they came. An answer given
// for "METHOD word" serves the requests of that method whose body has word.
class MethodServer : public QObject
{
public:
    // Collects each connection's request until it is complete, picks an answer, notes the method
    // and closes the connection. The tests compare m_lstMethods with the requests they expect from
    // the client.
    explicit MethodServer(QHash<QByteArray, QByteArray> colAnswers) : m_colAnswers(std::move(colAnswers))
    {
        m_objServer.listen(QHostAddress::LocalHost, 0);
        connect(&m_objServer, &QTcpServer::newConnection, this, [this]() {
            QTcpSocket *objSocket = m_objServer.nextPendingConnection();
            // Data may arrive in several pieces, so each connection gets a buffer that lasts as
            // long as its socket. The lambda that frees it uses nothing but the captured pointer,
            // so it also works when the sockets go down together with m_objServer.
            auto *pbytRequest = new QByteArray;
            connect(objSocket, &QObject::destroyed, this, [pbytRequest]() { delete pbytRequest; });
            connect(objSocket, &QTcpSocket::readyRead, objSocket, [this, objSocket, pbytRequest]() {
                *pbytRequest += objSocket->readAll();
                const qsizetype lngEnd = pbytRequest->indexOf("\r\n\r\n");
                if (lngEnd < 0)
                    return;
                // Without the header the body counts as empty. Otherwise the 15 characters of the
                // name are skipped and the value runs to the end of its line: "Content-Length: 42"
                // gives 42.
                const qsizetype lngLength = pbytRequest->indexOf("Content-Length:") < 0
                                                ? 0
                                                : pbytRequest->mid(pbytRequest->indexOf("Content-Length:") + 15)
                                                      .split('\r')
                                                      .first()
                                                      .trimmed()
                                                      .toLongLong();
                // The 4 is the blank line's "\r\n\r\n". With the headers ending at 200 and a
                // length of 42, nothing is answered before 246 bytes are in. Answering earlier
                // could miss the word that decides between two answers.
                if (pbytRequest->size() < lngEnd + 4 + lngLength)
                    return;
                const QByteArray bytMethod = pbytRequest->left(pbytRequest->indexOf(' '));
                // The answer given for the method alone is the starting point, and it is empty
                // when there is none.
                QByteArray bytBody = m_colAnswers.value(bytMethod);
                QString strName = QString::fromLatin1(bytMethod);
                // A key of two words replaces the plain answer, and the whole key is noted in
                // place of the method. The hash has no fixed order, so the words given for one
                // method should be such that a request holds only one of them; otherwise the last
                // match visited wins.
                for (auto itAnswer = m_colAnswers.cbegin(); itAnswer != m_colAnswers.cend(); ++itAnswer) {
                    const QList<QByteArray> lstKey = itAnswer.key().split(' ');
                    if (lstKey.size() == 2 && lstKey.first() == bytMethod && pbytRequest->contains(lstKey.last())) {
                        bytBody = itAnswer.value();
                        strName = QString::fromLatin1(itAnswer.key());
                    }
                }
                m_lstMethods.append(strName);
                m_bytRequests += *pbytRequest;
                pbytRequest->clear();
                // A request no answer was given for gets a 500, so a test fails on it at once and
                // doesn't wait for a timeout.
                objSocket->write(bytBody.isEmpty() ? QByteArray("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n"
                                                                "Connection: close\r\n\r\n")
                                                   : bytBody);
                // The socket closes only after the waiting bytes are written, so the answer still
                // goes out whole.
                objSocket->disconnectFromHost();
            });
        });
    }
    QString URL() const { return QStringLiteral("http://127.0.0.1:%1/book/").arg(m_objServer.serverPort()); }
    QStringList m_lstMethods;
    QByteArray m_bytRequests;

private:
    QTcpServer m_objServer;
    QHash<QByteArray, QByteArray> m_colAnswers;
};

// The length is taken from the body, so the two can't drift apart. The result is never empty, even
// for an empty body, and MethodServer therefore sends it and not its own 500.
QByteArray Answer(const QByteArray &bytStatus, const QByteArray &bytBody)
{
    return "HTTP/1.1 " + bytStatus +
           "\r\nContent-Type: application/xml\r\nContent-Length: " + QByteArray::number(bytBody.size()) +
           "\r\nConnection: close\r\n\r\n" + bytBody;
}

// Two cards, with the collection's token (as a sync-collection answers) or
// with the token in the collection's own response (as a PROPFIND does).
QByteArray TwoCards(bool blnTokenAtEnd, bool blnToken = true)
{
    QByteArray bytXml = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
    // This form also lists the collection itself. The client has to leave that response out, as
    // the tests expect two cards from either form.
    if (!blnTokenAtEnd)
        bytXml += "<d:response><d:href>/book/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
                  "</d:resourcetype><d:sync-token>t-propfind</d:sync-token></d:prop>"
                  "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    // Gives /book/a.vcf and /book/b.vcf. The quotes are part of the ETag, so the tests expect
    // "e-b" with its quotes.
    for (const char *strName : {"a", "b"})
        bytXml += QByteArray("<d:response><d:href>/book/") + strName +
                  ".vcf</d:href><d:propstat><d:prop><d:getetag>\"e-" + strName +
                  "\"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    // blnToken matters only for the form with the token at the end; turned off, it gives a listing
    // without any token.
    if (blnTokenAtEnd && blnToken)
        bytXml += "<d:sync-token>t-report</d:sync-token>";
    return bytXml + "</d:multistatus>";
}
} // namespace

class TestCardDavClient : public QObject
{
    Q_OBJECT

private slots:
    // One server is started for the whole class. If that fails, QtTest runs none of the test
    // functions, and the reason given is the server's own.
    void initTestCase()
    {
        if (!m_objServer.Start())
            QFAIL(qPrintable(m_objServer.Why()));
    }

    void CheckURL_data()
    {
        QTest::addColumn<QString>("strURL");
        QTest::addColumn<bool>("blnAccepted");
        QTest::newRow("https") << "https://dav.example.org/book/" << true;
        QTest::newRow("http localhost") << "http://localhost:5232/u/book/" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:5232/u/book/" << true;
        QTest::newRow("http ::1") << "http://[::1]:5232/u/book/" << true;
        QTest::newRow("http elsewhere") << "http://dav.example.org/book/" << false;
        // The name begins with "localhost" but is another host, so comparing only the beginning
        // would wrongly accept it.
        QTest::newRow("http lookalike") << "http://localhost.example.org/book/" << false;
        QTest::newRow("ftp") << "ftp://dav.example.org/book/" << false;
        QTest::newRow("user info") << "https://me:pw@dav.example.org/book/" << false;
        QTest::newRow("no host") << "https:///book/" << false;
    }
    void CheckURL()
    {
        QFETCH(QString, strURL);
        QFETCH(bool, blnAccepted);
        // CheckURL returns a text that is empty when the address is accepted, so emptiness is
        // compared with the expected answer.
        QCOMPARE(QSCardDavClient::CheckURL(strURL).isEmpty(), blnAccepted);
    }

    void ProbeGivesNameSizeAndToken()
    {
        QSCardDavClient objClient = NewBook(QStringLiteral("probe"), QStringLiteral("Club members"));
        QSDavCollectionInfo objInfo;
        QVERIFY2(objClient.Probe(objInfo), qPrintable(objClient.LastError()));
        QCOMPARE(objInfo.strName, QStringLiteral("Club members"));
        QCOMPARE(objInfo.lngCards, 0);
        QVERIFY(!objInfo.bytToken.isEmpty());

        // An empty ETag, here {}, tells Put to create the card; replacing one takes the ETag the
        // card has now.
        QByteArray bytETag;
        QVERIFY(objClient.Put(objClient.NewHref(QStringLiteral("a")), Card("a", "Ann", "+441234567890"), {}, bytETag));
        QVERIFY(objClient.Put(objClient.NewHref(QStringLiteral("b")), Card("b", "Bob", "+441234567891"), {}, bytETag));
        // The same objInfo is passed again and must show the new count, not the 0 of the first
        // call.
        QVERIFY(objClient.Probe(objInfo));
        QCOMPARE(objInfo.lngCards, 2);
    }

    void ProbeRefusesWrongPasswordAndNonAddressBook()
    {
        QSCardDavClient objClient;
        QVERIFY(objClient.SetCollection(m_objServer.CreateAddressBook(QStringLiteral("refuse"), QStringLiteral("R"))));
        objClient.SetCredentials(m_objServer.User(), QStringLiteral("wrong"));
        QSDavCollectionInfo objInfo;
        QVERIFY(!objClient.Probe(objInfo));
        QCOMPARE(objClient.LastError(), QStringLiteral("The server refused the user name or password."));

        // The user's home is a collection, not an address book.
        QVERIFY(objClient.SetCollection(m_objServer.BaseURL() + m_objServer.User() + QLatin1Char('/')));
        // The right password is set again, so the refusal below can only come from the kind of
        // collection.
        objClient.SetCredentials(m_objServer.User(), m_objServer.Password());
        QVERIFY(!objClient.Probe(objInfo));
        QCOMPARE(objClient.LastError(), QStringLiteral("This address is not an address book."));
    }

    // Follows one client through a series of tokens: a complete listing, the changes after it,
    // nothing new, and a token the server doesn't know. Each step uses the token or the ETags of
    // those before it, so their order matters.
    void ChangesSinceTokenListOnlyWhatChanged()
    {
        QSCardDavClient objClient = NewBook(QStringLiteral("changes"), QStringLiteral("C"));
        QByteArray bytA, bytB, bytC;
        const QString strA = objClient.NewHref(QStringLiteral("a"));
        const QString strB = objClient.NewHref(QStringLiteral("b"));
        const QString strC = objClient.NewHref(QStringLiteral("c"));
        QVERIFY(objClient.Put(strA, Card("a", "Ann", "+441234567890"), {}, bytA));
        QVERIFY(objClient.Put(strB, Card("b", "Bob", "+441234567891"), {}, bytB));

        QSDavChanges objAll;
        // With an empty token there is nothing to compare with, so the answer is the complete list
        // and gives the first token.
        QVERIFY(objClient.Changes({}, objAll));
        QVERIFY(objAll.blnComplete);
        QCOMPARE(objAll.lstChanged.size(), 2);
        QVERIFY(!objAll.bytToken.isEmpty());

        // One changed, one new, one deleted: exactly those are listed.
        QByteArray bytNew;
        QVERIFY(objClient.Put(strA, Card("a", "Ann Lee", "+441234567890"), bytA, bytNew));
        QVERIFY(objClient.Put(strC, Card("c", "Cy", "+441234567892"), {}, bytC));
        QVERIFY(objClient.Delete(strB, bytB));
        QSDavChanges objSince;
        QVERIFY2(objClient.Changes(objAll.bytToken, objSince), qPrintable(objClient.LastError()));
        QVERIFY(!objSince.blnComplete);
        QStringList lstChanged;
        for (const QSDavCard &objCard : objSince.lstChanged)
            lstChanged.append(objCard.strHref);
        // The order in which the server lists changes is not part of what is tested, so the hrefs
        // are sorted before they are compared.
        lstChanged.sort();
        QCOMPARE(lstChanged, (QStringList{strA, strC}));
        QCOMPARE(objSince.lstRemoved, QStringList{strB});
        QVERIFY(objSince.bytToken != objAll.bytToken);

        // Nothing since the newest token.
        QSDavChanges objNone;
        QVERIFY(objClient.Changes(objSince.bytToken, objNone));
        QVERIFY(objNone.lstChanged.isEmpty());
        QVERIFY(objNone.lstRemoved.isEmpty());

        // A token the server does not know: the complete list instead.
        QSDavChanges objUnknown;
        QVERIFY(objClient.Changes("http://radicale.org/ns/sync/0123456789abcdef", objUnknown));
        QVERIFY(objUnknown.blnComplete);
        // "a" and "c" are left at this point, as "b" was deleted above.
        QCOMPARE(objUnknown.lstChanged.size(), 2);
    }

    void FetchGivesCardsInBatches()
    {
        QSCardDavClient objClient = NewBook(QStringLiteral("fetch"), QStringLiteral("F"));
        QStringList lstHrefs;
        QByteArray bytETag;
        // Three cards more than fit in one batch, so Fetch has to send one full request and one
        // for the remaining three.
        for (int lngAt = 0; lngAt < QSCardDavClient::MultigetBatch + 3; ++lngAt) {
            const QString strUID = QStringLiteral("u%1").arg(lngAt);
            lstHrefs.append(objClient.NewHref(strUID));
            // The number is padded to five digits, so each card gets its own of equal length: 7
            // gives "+441234500007".
            QVERIFY(objClient.Put(
                lstHrefs.last(), Card(strUID, strUID, QStringLiteral("+4412345%1").arg(lngAt, 5, 10, QLatin1Char('0'))),
                {}, bytETag));
        }
        // Read after the cards are written, so that the difference below counts only the requests
        // Fetch makes.
        const qint64 lngBefore = objClient.Requests();
        QList<QSDavCard> lstCards;
        QVERIFY(objClient.Fetch(lstHrefs, lstCards));
        QCOMPARE(objClient.Requests() - lngBefore, 2);
        QCOMPARE(lstCards.size(), lstHrefs.size());
        QVERIFY(lstCards.last().bytData.contains("BEGIN:VCARD"));
        QVERIFY(!lstCards.last().bytETag.isEmpty());
    }

    // Each write or delete names the ETag it expects, and the server refuses when the card has
    // another by now. bytFirst is out of date as soon as the second write succeeds, and only
    // bytSecond can delete the card at the end.
    void WritesNeverOverwriteAnotherClientsChange()
    {
        QSCardDavClient objClient = NewBook(QStringLiteral("etags"), QStringLiteral("E"));
        const QString strHref = objClient.NewHref(QStringLiteral("a"));
        QByteArray bytFirst, bytSecond, bytIgnored;
        QVERIFY(objClient.Put(strHref, Card("a", "Ann", "+441234567890"), {}, bytFirst));
        QVERIFY(!bytFirst.isEmpty());
        // Creating again where a card is: refused.
        QVERIFY(!objClient.Put(strHref, Card("a", "Ann", "+441234567899"), {}, bytIgnored));
        // Conflict() tells a refusal over the card's state from other failures; without this check
        // a lost connection would pass as well.
        QVERIFY(objClient.Conflict());
        QVERIFY(objClient.Put(strHref, Card("a", "Ann B", "+441234567890"), bytFirst, bytSecond));
        // The first ETag is stale now: neither a write nor a delete goes through.
        QVERIFY(!objClient.Put(strHref, Card("a", "Ann C", "+441234567890"), bytFirst, bytIgnored));
        QVERIFY(objClient.Conflict());
        QVERIFY(!objClient.Delete(strHref, bytFirst));
        QVERIFY(objClient.Conflict());
        QList<QSDavCard> lstCards;
        // Looks at what is stored: it must be the one replacement that was accepted, not any of
        // the refused texts.
        QVERIFY(objClient.Fetch({strHref}, lstCards));
        QCOMPARE(lstCards.size(), 1);
        QVERIFY(lstCards.first().bytData.contains("Ann B"));
        QVERIFY(objClient.Delete(strHref, bytSecond));
        // Asking for a deleted card is no error. The list held one card before this call and must
        // be empty after it, so Fetch may not merely add to what it is given.
        QVERIFY(objClient.Fetch({strHref}, lstCards));
        QVERIFY(lstCards.isEmpty());
    }

    void HrefsOutsideTheCollectionAreIgnored()
    {
        // A server naming cards elsewhere on the host (or in a sub-folder)
        // cannot steer a fetch, write or delete there.
        const QByteArray bytXml =
            "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">"
            "<d:response><d:href>/book/ok.vcf</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag></d:prop>"
            "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
            "<d:response><d:href>/other/evil.vcf</d:href><d:propstat><d:prop><d:getetag>\"2\"</d:getetag></d:prop>"
            "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
            "<d:response><d:href>/book/../other/evil.vcf</d:href><d:propstat><d:prop><d:getetag>\"3\"</d:getetag>"
            "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
            "<d:response><d:href>http://elsewhere.example/book/x.vcf</d:href><d:propstat><d:prop><d:getetag>\"4\""
            "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
            "<d:response><d:href>/book/sub/x.vcf</d:href><d:propstat><d:prop><d:getetag>\"5\"</d:getetag></d:prop>"
            "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
            "</d:multistatus>";
        FixedServer objFake("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: " +
                                QByteArray::number(bytXml.size()) + "\r\nConnection: close\r\n\r\n" + bytXml,
                            false, false);
        QSCardDavClient objClient;
        QVERIFY(objClient.SetCollection(objFake.URL()));
        QSDavChanges objChanges;
        QVERIFY(objClient.Changes({}, objChanges));
        // Of the five hrefs only the first is a card directly in /book/. The others lie in another
        // folder, get out by "..", name another host or sit one level deeper.
        QCOMPARE(objChanges.lstChanged.size(), 1);
        QCOMPARE(objChanges.lstChanged.first().strHref, QStringLiteral("/book/ok.vcf"));
        QByteArray bytIgnored;
        QVERIFY(!objClient.Put(QStringLiteral("/other/evil.vcf"), "x", "\"2\"", bytIgnored));
        QVERIFY(!objClient.Delete(QStringLiteral("/book/../other/evil.vcf"), "\"3\""));
        // Both calls must fail before anything is sent. A refusal by the server would look the
        // same from their return values, so the bytes that reached it are searched.
        QVERIFY(!objFake.Requests().contains("evil"));
    }

    void AnswersAreBounded_data()
    {
        QTest::addColumn<QByteArray>("bytAnswer");
        QTest::addColumn<bool>("blnFlood");
        QTest::addColumn<bool>("blnSilent");
        QTest::addColumn<QString>("strError");
        // The answer names no length, so the client can't refuse it in advance and has to count as
        // it reads. The limit set below is 100000, and a listing such as Probe's may take four
        // times that, hence 400000 in the message.
        QTest::newRow("endless") << QByteArray("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n\r\n")
                                 << true << false << QStringLiteral("The server's answer is larger than 400000 bytes.");
        QTest::newRow("silent") << QByteArray() << false << true
                                << QStringLiteral("The server did not answer in time.");
        // The five bytes arrive complete and under a good status, so only reading them as XML can
        // fail.
        QTest::newRow("not xml")
            << QByteArray("HTTP/1.1 207 Multi-Status\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello") << false
            << false << QStringLiteral("The server's answer is not a valid WebDAV answer.");
    }
    void AnswersAreBounded()
    {
        QFETCH(QByteArray, bytAnswer);
        QFETCH(bool, blnFlood);
        QFETCH(bool, blnSilent);
        QFETCH(QString, strError);
        FixedServer objFake(bytAnswer, blnFlood, blnSilent);
        QSCardDavClient objClient;
        QVERIFY(objClient.SetCollection(objFake.URL()));
        // Small limits keep the rows short: the endless one ends after a few hundred KB and the
        // silent one after a brief wait. They must be set before Probe, the only request made
        // here.
        QSDavRequest::Limits objLimits;
        objLimits.lngMaxAnswerBytes = 100000;
        objLimits.lngTimeoutMs = 300;
        objClient.SetLimits(objLimits);
        QSDavCollectionInfo objInfo;
        QVERIFY(!objClient.Probe(objInfo));
        QCOMPARE(objClient.LastError(), strError);
    }

    // A server works out an answer about every card before its first byte:
    // such a request may stay silent longer than one about a single card.
    void ListingMayStaySilentLongerAndBeLargerThanOneCard()
    {
        const QByteArray bytBody = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
                                   "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:response><d:href>/book/</d:href>"
                                   "<d:propstat><d:prop><d:displayname>Slow</d:displayname><d:resourcetype>"
                                   "<d:collection/><c:addressbook/></d:resourcetype></d:prop>"
                                   "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
        FixedServer objFake("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: " +
                                QByteArray::number(bytBody.size()) + "\r\nConnection: close\r\n\r\n" + bytBody,
                            false, false);
        // The delay is longer than the 400 ms set below. Probe must get through in spite of it,
        // and the write at the end of this test must fail because of it.
        objFake.m_lngDelayMs = 900;
        QSCardDavClient objClient;
        QVERIFY(objClient.SetCollection(objFake.URL()));
        QSDavRequest::Limits objLimits;
        objLimits.lngTimeoutMs = 400;
        objClient.SetLimits(objLimits);
        QSDavCollectionInfo objInfo;
        QVERIFY2(objClient.Probe(objInfo), qPrintable(objClient.LastError()));
        QCOMPARE(objInfo.strName, QStringLiteral("Slow"));
        // It may also be larger than the cap of one answer (a listing is as
        // large as the collection), up to four times.
        FixedServer objLarge("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: " +
                                 QByteArray::number(bytBody.size() + 300000 + 7) + "\r\nConnection: close\r\n\r\n" +
                                 bytBody + "<!--" + QByteArray(300000, 'x') + "-->",
                             false, false);
        QSCardDavClient objLargeClient;
        QVERIFY(objLargeClient.SetCollection(objLarge.URL()));
        // The large answer is 300000 bytes of filler, 7 for the comment marks around them and the
        // body. That is more than this cap but less than four times as much, so it has to be
        // accepted.
        objLimits.lngMaxAnswerBytes = 100000;
        objLargeClient.SetLimits(objLimits);
        QVERIFY2(objLargeClient.Probe(objInfo), qPrintable(objLargeClient.LastError()));
        // One card's write is held to the plain limit.
        QByteArray bytETag;
        QVERIFY(!objClient.Put(objClient.NewHref(QStringLiteral("u1")), "BEGIN:VCARD\r\nEND:VCARD\r\n", QByteArray(),
                               bytETag));
        // The same server and delay as for the first Probe, but 900 ms is too long for a request
        // about one card. The message shows that the timeout ended it and not the server's status.
        QCOMPARE(objClient.LastError(), QStringLiteral("The server did not answer in time."));
    }

    // The complete list of cards comes from one sync-collection without a
    // token where the server has it: a Depth 1 PROPFIND costs Radicale time
    // growing with the square of the cards (two hours at 100,000). A server
    // without it, or refusing it, is asked by PROPFIND, and only that from
    // then on.
    void FirstListing_data()
    {
        // Each row gives the answer to REPORT, the methods expected over two listings, and the
        // token. The token tells which of the two answers was used, as each form carries its own.
        QTest::addColumn<QByteArray>("bytReport");
        QTest::addColumn<QStringList>("lstMethods");
        QTest::addColumn<QByteArray>("bytToken");
        QTest::newRow("sync-collection") << Answer("207 Multi-Status", TwoCards(true))
                                         << QStringList{"REPORT", "REPORT"} << QByteArray("t-report");
        // The first listing tries REPORT and falls back to PROPFIND; the second goes straight to
        // PROPFIND, so three requests are expected and not four.
        QTest::newRow("none (501)") << Answer("501 Not Implemented", QByteArray())
                                    << QStringList{"REPORT", "PROPFIND", "PROPFIND"} << QByteArray("t-propfind");
        QTest::newRow("refused (403)") << Answer("403 Forbidden", "<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/>"
                                                                  "</d:error>")
                                       << QStringList{"REPORT", "PROPFIND", "PROPFIND"} << QByteArray("t-propfind");
        // The cards are all there, but without a token the next sync could not ask for changes
        // only, so this answer has to count as no answer.
        QTest::newRow("answer without token")
            << Answer("207 Multi-Status", TwoCards(true, false)) << QStringList{"REPORT", "PROPFIND", "PROPFIND"}
            << QByteArray("t-propfind");
    }
    void FirstListing()
    {
        QFETCH(QByteArray, bytReport);
        QFETCH(QStringList, lstMethods);
        QFETCH(QByteArray, bytToken);
        MethodServer objFake({{"REPORT", bytReport}, {"PROPFIND", Answer("207 Multi-Status", TwoCards(false))}});
        QSCardDavClient objClient;
        QVERIFY(objClient.SetCollection(objFake.URL()));
        // Both rounds use the same client, since what it learned about the server in the first has
        // to shape the second.
        for (int lngTime = 0; lngTime < 2; ++lngTime) {
            QSDavChanges objChanges;
            QVERIFY2(objClient.Changes({}, objChanges), qPrintable(objClient.LastError()));
            QVERIFY(objChanges.blnComplete);
            QCOMPARE(objChanges.bytToken, bytToken);
            QCOMPARE(objChanges.lstChanged.size(), 2);
            // The second entry must be b.vcf. Were the collection's own response counted as a
            // card, the size and this position would both be wrong.
            QCOMPARE(objChanges.lstChanged.at(1).strHref, QStringLiteral("/book/b.vcf"));
            QCOMPARE(objChanges.lstChanged.at(1).bytETag, QByteArray("\"e-b\""));
        }
        QCOMPARE(objFake.m_lstMethods, lstMethods);
        // A first listing must still send the token element, only empty.
        if (lstMethods.first() == QLatin1String("REPORT"))
            QVERIFY(objFake.m_bytRequests.contains("<d:sync-token></d:sync-token>"));
    }

    // A first sync takes every card with its data from one addressbook-query
    // after the token: Radicale answers it in 7 s at 100,000 cards, where a
    // listing and its 500 multigets take minutes. A server that refuses it,
    // cuts it short or answers beyond the cap gives the plain listing, and
    // is not asked again.
    void FirstSyncTakesEveryCardInOneQuery_data()
    {
        QTest::addColumn<QByteArray>("bytQuery");
        QTest::addColumn<QStringList>("lstMethods");
        QTest::addColumn<bool>("blnData");
        // An XML reader turns a plain CRLF into a single line feed. The carriage returns are
        // therefore written as character references, and the test can expect the card's data with
        // its CRLF line ends intact.
        const QByteArray bytCards = "<d:response><d:href>/book/a.vcf</d:href><d:propstat><d:prop><d:getetag>\"e-a\""
                                    "</d:getetag><c:address-data>BEGIN:VCARD&#13;\nUID:a&#13;\nEND:VCARD&#13;\n"
                                    "</c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                                    "</d:response><d:response><d:href>/book/b.vcf</d:href><d:propstat><d:prop>"
                                    "<d:getetag>\"e-b\"</d:getetag><c:address-data>BEGIN:VCARD&#13;\nUID:b&#13;\n"
                                    "END:VCARD&#13;\n</c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                                    "</d:propstat></d:response>";
        const QByteArray bytOpen =
            "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">";
        // The first sync asks for the token, tries the query and falls back to sync-collection.
        // The second sends sync-collection at once, which makes four requests in all.
        const QStringList lstFallback{"PROPFIND", "REPORT addressbook-query", "REPORT sync-collection",
                                      "REPORT sync-collection"};
        // Nothing is refused here, so both rounds take the same two steps: the token by PROPFIND,
        // then the query.
        QTest::newRow("answered") << Answer("207 Multi-Status", bytOpen + bytCards + "</d:multistatus>")
                                  << QStringList{"PROPFIND", "REPORT addressbook-query", "PROPFIND",
                                                 "REPORT addressbook-query"}
                                  << true;
        QTest::newRow("refused") << Answer("403 Forbidden", QByteArray()) << lstFallback << false;
        // Both cards come before the 507 for the collection itself. They must not be taken as the
        // complete list, or the cards that were left out would look deleted.
        QTest::newRow("cut short (507)")
            << Answer("207 Multi-Status", bytOpen + bytCards +
                                              "<d:response><d:href>/book/</d:href><d:status>HTTP/1.1 507 Insufficient "
                                              "Storage</d:status></d:response></d:multistatus>")
            << lstFallback << false;
        // The 500000 bytes of filler exceed four times the cap of 100000 that the test sets.
        QTest::newRow("beyond the cap") << Answer("207 Multi-Status", bytOpen + bytCards + "<!--" +
                                                                          QByteArray(500000, 'x') +
                                                                          "--></d:multistatus>")
                                        << lstFallback << false;
    }
    void FirstSyncTakesEveryCardInOneQuery()
    {
        QFETCH(QByteArray, bytQuery);
        QFETCH(QStringList, lstMethods);
        QFETCH(bool, blnData);
        // The two kinds of REPORT are told apart by a word in the request, and m_lstMethods then
        // holds the full key, such as "REPORT addressbook-query".
        MethodServer objFake({{"PROPFIND", Answer("207 Multi-Status", TwoCards(false))},
                              {"REPORT addressbook-query", bytQuery},
                              {"REPORT sync-collection", Answer("207 Multi-Status", TwoCards(true))}});
        QSCardDavClient objClient;
        QVERIFY(objClient.SetCollection(objFake.URL()));
        QSDavRequest::Limits objLimits;
        objLimits.lngMaxAnswerBytes = 100000; // a listing may take four times that
        objClient.SetLimits(objLimits);
        for (int lngTime = 0; lngTime < 2; ++lngTime) {
            QSDavChanges objChanges;
            QVERIFY2(objClient.Changes({}, objChanges, true), qPrintable(objClient.LastError()));
            QVERIFY(objChanges.blnComplete);
            // When the query works, the token is the one fetched before it. A card changed between
            // the two requests is then listed again by the next sync; with a token taken
            // afterwards it could be missed. In the fallback the token comes with the listing
            // itself.
            QCOMPARE(objChanges.bytToken, QByteArray(blnData ? "t-propfind" : "t-report"));
            QCOMPARE(objChanges.lstChanged.size(), 2);
            QCOMPARE(objChanges.lstChanged.at(1).strHref, QStringLiteral("/book/b.vcf"));
            QCOMPARE(objChanges.lstChanged.at(1).bytETag, QByteArray("\"e-b\""));
            // The fallback lists only hrefs and ETags, so the data must be empty there and the
            // cards have yet to be fetched.
            QCOMPARE(objChanges.lstChanged.at(1).bytData,
                     blnData ? QByteArray("BEGIN:VCARD\r\nUID:b\r\nEND:VCARD\r\n") : QByteArray());
        }
        QCOMPARE(objFake.m_lstMethods, lstMethods);
    }

    // Against the real server: the cards and a token that works next time.
    void FirstSyncQueryAgainstRadicale()
    {
        QSCardDavClient objClient = NewBook(QStringLiteral("query"), QStringLiteral("Q"));
        QByteArray bytETag;
        // One card more than a multiget batch: fetching them in batches would take two requests on
        // top of the listing. The count of 2 below leaves room only for the token and one query.
        for (int lngAt = 0; lngAt < QSCardDavClient::MultigetBatch + 1; ++lngAt) {
            const QString strUID = QStringLiteral("q%1").arg(lngAt);
            QVERIFY(objClient.Put(
                objClient.NewHref(strUID),
                Card(strUID, strUID, QStringLiteral("+4412345%1").arg(lngAt, 5, 10, QLatin1Char('0'))), {}, bytETag));
        }
        const qint64 lngBefore = objClient.Requests();
        QSDavChanges objAll;
        QVERIFY2(objClient.Changes({}, objAll, true), qPrintable(objClient.LastError()));
        QCOMPARE(objClient.Requests() - lngBefore, 2);
        QCOMPARE(objAll.lstChanged.size(), QSCardDavClient::MultigetBatch + 1);
        for (const QSDavCard &objCard : std::as_const(objAll.lstChanged)) {
            QVERIFY(objCard.bytData.startsWith("BEGIN:VCARD"));
            QVERIFY(!objCard.bytETag.isEmpty());
        }
        // Written after the first sync, so the next one, given that sync's token, must list this
        // card and none of the earlier ones.
        QVERIFY(objClient.Put(objClient.NewHref(QStringLiteral("late")), Card("late", "Late", "+441234599999"), {},
                              bytETag));
        QSDavChanges objSince;
        QVERIFY2(objClient.Changes(objAll.bytToken, objSince), qPrintable(objClient.LastError()));
        QCOMPARE(objSince.lstChanged.size(), 1);
        QCOMPARE(objSince.lstChanged.first().strHref, objClient.NewHref(QStringLiteral("late")));
    }

private:
    // Gives a client that is signed in to a new address book. Each test passes a name of its own,
    // since they share one server and would otherwise count each other's cards.
    QSCardDavClient NewBook(const QString &strName, const QString &strDisplayName)
    {
        QSCardDavClient objClient;
        const QString strURL = m_objServer.CreateAddressBook(strName, strDisplayName);
        // QVERIFY returns without a value when it fails, which a function with a result can't do,
        // so the failure ends the program.
        if (!objClient.SetCollection(strURL))
            qFatal("no address book %s", qPrintable(strName));
        objClient.SetCredentials(m_objServer.User(), m_objServer.Password());
        return objClient;
    }

    RadicaleServer m_objServer;
};

// Needs no display, but does set up the application object that the sockets and timers used here
// depend on.
QTEST_GUILESS_MAIN(TestCardDavClient)
#include "tst_carddavclient.moc"
