// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Requests and time of a shared phone book's syncs, each beside a peer in
// the same run: a bare QNetworkAccessManager sending the same requests (one
// connection kept open, no sync logic, no store), so the figures show which
// part of a sync's time is this program's and which the server's.
//
//   bench_carddav download N [runs [put-runs]]
//     Radicale 3.1 with N cards written straight into its storage and its
//     caches built once, as a server's own would be; then in each run: the
//     first sync of an empty phone book (a sync token, one addressbook-
//     query), the peer's same requests and the peer's listing and multigets
//     instead (once above 10,000), 10 contacts changed here and synced, the
//     other desk's incremental sync of those 10 beside the peer's REPORT and
//     multiget (none of the unchanged cards may be fetched). Then, in
//     put-runs runs, 20 new contacts synced up by an in-step desk beside
//     the peer's 20 PUTs: what a new card costs at that size (each makes
//     Radicale read every stored card, to check its UID).
//   bench_carddav upload N [runs]
//     the first sync of N contacts into an empty Radicale book (N+1
//     requests) beside the peer's N PUTs, with the peer's time a PUT as the
//     collection grows. Hours from about 5,000 on.
//   bench_carddav floor N [runs [download]]
//     the same first upload, first download and incremental syncs against an
//     in-bench server that costs next to nothing a request (cards kept in
//     memory): this program's own cost, beside the peer's ("download": the
//     download and incremental syncs only).
#include "BenchFigures.h"
#include "RadicaleServer.h"
#include "messaging/QSCardDavSync.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSPhoneBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <semaphore>

namespace {
struct Login
{
    QString strUser;
    QString strPassword;
};

struct Desk
{
    Desk(const QString &strURL, const Login &objLogin)
        : objMap(objDir.filePath(QStringLiteral("history.sqlite")), strURL)
    {
        objClient.SetCollection(strURL);
        objClient.SetCredentials(objLogin.strUser, objLogin.strPassword);
    }
    // Milliseconds, and the requests it took in lngRequests.
    double Sync(qint64 &lngRequests)
    {
        QSCardDavSync objSync(objBook, objClient, objMap);
        objSync.SetAskUpload([](qint64) { return true; });
        QSSyncReport objReport;
        const qint64 lngBefore = objClient.Requests();
        QElapsedTimer objTimer;
        objTimer.start();
        if (!objSync.Run(objReport))
            std::fprintf(stderr, "sync failed: %s\n", qPrintable(objSync.LastError()));
        lngRequests = objClient.Requests() - lngBefore;
        return double(objTimer.nsecsElapsed()) / 1e6;
    }
    void AddContacts(int lngFrom, int lngCount)
    {
        for (int lngAt = lngFrom; lngAt < lngFrom + lngCount; ++lngAt) {
            const QSContactPtr objContact = QSContact::Create();
            objContact->SetName(QStringLiteral("Person %1").arg(lngAt));
            objContact->SetMobile(QStringLiteral("+447%1").arg(lngAt, 9, 10, QLatin1Char('0')));
            objContact->SetUserMobile(objContact->UserMobile());
            objBook.AllContacts().Add(*objContact);
        }
    }
    QTemporaryDir objDir;
    QSPhoneBook objBook;
    QSCardDavClient objClient;
    QSCardDavMap objMap;
};

QString Mobile(int lngAt)
{
    return QStringLiteral("+447%1").arg(lngAt, 9, 10, QLatin1Char('0'));
}

QByteArray Card(const QString &strUID, int lngAt)
{
    QSSyncContent objContent;
    objContent.strName = QStringLiteral("Person %1").arg(lngAt);
    objContent.strMobile = Mobile(lngAt);
    return QSCardDavSync::RewriteCard(QByteArray(), {}, objContent, strUID);
}

double Since(const QElapsedTimer &objTimer)
{
    return double(objTimer.nsecsElapsed()) / 1e6;
}

// Ours and the peer's, the peer first every other run, so that neither
// always meets the server warmer.
void InTurn(int lngRun, const std::function<void()> &fnOurs, const std::function<void()> &fnPeer)
{
    if (lngRun % 2) {
        fnPeer();
        fnOurs();
    } else {
        fnOurs();
        fnPeer();
    }
}

// A CardDAV server costing next to nothing a request, on its own thread:
// cards in memory, one change log for sync tokens ("t<n>"), answers built
// straight into one buffer, connections kept open. Just enough of the
// protocol for these syncs: PROPFIND, sync-collection, addressbook-multiget,
// PUT and DELETE with If-Match / If-None-Match.
class NullServer : public QThread
{
public:
    ~NullServer() override
    {
        quit();
        wait();
    }
    // Cards given before Start() are there from the beginning.
    void Fill(int lngCards)
    {
        for (int lngAt = 0; lngAt < lngCards; ++lngAt) {
            const QString strUID = QUuid::createUuid().toString(QUuid::WithoutBraces);
            Store("/book/" + strUID.toUtf8() + ".vcf", Card(strUID, lngAt));
        }
    }
    QString URL()
    {
        if (!isRunning()) {
            start();
            m_semReady.acquire();
        }
        return QStringLiteral("http://127.0.0.1:%1/book/").arg(m_lngPort);
    }

protected:
    void run() override
    {
        QTcpServer objServer;
        objServer.listen(QHostAddress::LocalHost, 0);
        m_lngPort = objServer.serverPort();
        QObject::connect(&objServer, &QTcpServer::newConnection, &objServer, [&]() {
            QTcpSocket *objSocket = objServer.nextPendingConnection();
            auto *pbytIn = new QByteArray;
            QObject::connect(objSocket, &QObject::destroyed, [pbytIn]() { delete pbytIn; });
            QObject::connect(objSocket, &QTcpSocket::disconnected, objSocket, &QObject::deleteLater);
            QObject::connect(objSocket, &QTcpSocket::readyRead, objSocket, [this, objSocket, pbytIn]() {
                *pbytIn += objSocket->readAll();
                while (Serve(*pbytIn, *objSocket)) {
                }
            });
        });
        m_semReady.release();
        exec();
    }

private:
    struct Stored
    {
        QByteArray bytETag;
        QByteArray bytData;
        bool blnAlive = true;
    };

    void Store(const QByteArray &bytHref, const QByteArray &bytData)
    {
        Stored &objCard = m_colCards[bytHref];
        objCard = {"\"" + QByteArray::number(++m_lngSeq) + "\"", bytData, true};
        m_colLog.push_back({m_lngSeq, bytHref});
    }

    static QByteArray Header(const QByteArray &bytHead, const QByteArray &bytName)
    {
        const qsizetype lngAt = bytHead.indexOf("\r\n" + bytName + ":");
        if (lngAt < 0)
            return QByteArray();
        const qsizetype lngFrom = lngAt + bytName.size() + 3;
        return bytHead.mid(lngFrom, bytHead.indexOf("\r\n", lngFrom) - lngFrom).trimmed();
    }

    static void Escape(QByteArray &bytOut, const QByteArray &bytText)
    {
        if (!bytText.contains('&') && !bytText.contains('<')) {
            bytOut += bytText;
            return;
        }
        bytOut += QString::fromUtf8(bytText).toHtmlEscaped().toUtf8();
    }

    static void Response(QByteArray &bytOut, const QByteArray &bytHref, const Stored *pobjCard, bool blnData)
    {
        bytOut += "<d:response><d:href>" + bytHref + "</d:href>";
        if (!pobjCard || !pobjCard->blnAlive) {
            bytOut += "<d:status>HTTP/1.1 404 Not Found</d:status></d:response>";
            return;
        }
        bytOut += "<d:propstat><d:prop><d:getetag>" + pobjCard->bytETag + "</d:getetag>";
        if (blnData) {
            bytOut += "<c:address-data>";
            Escape(bytOut, pobjCard->bytData);
            bytOut += "</c:address-data>";
        }
        bytOut += "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }

    // Answers one whole request at the start of bytIn, if there is one.
    bool Serve(QByteArray &bytIn, QTcpSocket &objSocket)
    {
        const qsizetype lngHead = bytIn.indexOf("\r\n\r\n");
        if (lngHead < 0)
            return false;
        const QByteArray bytHead = bytIn.left(lngHead + 2);
        const qsizetype lngLength = Header(bytHead, "Content-Length").toLongLong();
        if (bytIn.size() < lngHead + 4 + lngLength)
            return false;
        const QByteArray bytBody = bytIn.mid(lngHead + 4, lngLength);
        bytIn.remove(0, lngHead + 4 + lngLength);
        const QList<QByteArray> lstLine = bytHead.left(bytHead.indexOf("\r\n")).split(' ');
        const QByteArray bytMethod = lstLine.value(0);
        const QByteArray bytPath = lstLine.value(1);
        QByteArray bytStatus = "207 Multi-Status";
        QByteArray bytExtra;
        QByteArray bytOut;
        if (bytMethod == "PUT" || bytMethod == "DELETE") {
            const auto itCard = m_colCards.constFind(bytPath);
            const bool blnThere = itCard != m_colCards.cend() && itCard->blnAlive;
            const QByteArray bytMatch = Header(bytHead, "If-Match");
            if ((Header(bytHead, "If-None-Match") == "*" && blnThere) ||
                (!bytMatch.isEmpty() && (!blnThere || itCard->bytETag != bytMatch))) {
                bytStatus = "412 Precondition Failed";
            } else if (bytMethod == "PUT") {
                bytStatus = blnThere ? "204 No Content" : "201 Created";
                Store(bytPath, bytBody);
                bytExtra = "ETag: " + m_colCards.value(bytPath).bytETag + "\r\n";
            } else if (!blnThere) {
                bytStatus = "404 Not Found";
            } else {
                m_colCards[bytPath].blnAlive = false;
                m_colLog.push_back({++m_lngSeq, bytPath});
                bytStatus = "204 No Content";
            }
        } else if (bytMethod == "PROPFIND") {
            bytOut = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
                     "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:response><d:href>/book/</d:href><d:propstat>"
                     "<d:prop><d:displayname>Null</d:displayname><d:resourcetype><d:collection/><c:addressbook/>"
                     "</d:resourcetype><d:sync-token>t" +
                     QByteArray::number(m_lngSeq) +
                     "</d:sync-token></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
            if (Header(bytHead, "Depth") == "1")
                for (auto itCard = m_colCards.cbegin(); itCard != m_colCards.cend(); ++itCard)
                    if (itCard->blnAlive)
                        Response(bytOut, itCard.key(), &*itCard, false);
            bytOut += "</d:multistatus>";
        } else if (bytMethod == "REPORT" && bytBody.contains("sync-collection")) {
            const qsizetype lngFrom = bytBody.indexOf("<d:sync-token>") + 14;
            const QByteArray bytToken = bytBody.mid(lngFrom, bytBody.indexOf("</d:sync-token>") - lngFrom);
            bool blnOk = bytToken.isEmpty();
            const qint64 lngSince = bytToken.startsWith('t') ? bytToken.mid(1).toLongLong(&blnOk) : 0;
            if (!blnOk || lngSince > m_lngSeq) {
                bytStatus = "403 Forbidden";
            } else {
                bytOut = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
                QSet<QByteArray> setSeen;
                for (auto itLog = m_colLog.crbegin(); itLog != m_colLog.crend() && itLog->first > lngSince; ++itLog) {
                    if (setSeen.contains(itLog->second))
                        continue;
                    setSeen.insert(itLog->second);
                    const Stored &objCard = m_colCards[itLog->second];
                    if (objCard.blnAlive || lngSince > 0)
                        Response(bytOut, itLog->second, &objCard, false);
                }
                bytOut += "<d:sync-token>t" + QByteArray::number(m_lngSeq) + "</d:sync-token></d:multistatus>";
            }
        } else if (bytMethod == "REPORT" && bytBody.contains("addressbook-query")) {
            bytOut = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
                     "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">";
            for (auto itCard = m_colCards.cbegin(); itCard != m_colCards.cend(); ++itCard)
                if (itCard->blnAlive)
                    Response(bytOut, itCard.key(), &*itCard, true);
            bytOut += "</d:multistatus>";
        } else if (bytMethod == "REPORT") {
            bytOut = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
                     "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">";
            for (qsizetype lngAt = bytBody.indexOf("<d:href>"); lngAt >= 0;
                 lngAt = bytBody.indexOf("<d:href>", lngAt + 1)) {
                const QByteArray bytHref = bytBody.mid(lngAt + 8, bytBody.indexOf("</d:href>", lngAt) - lngAt - 8);
                const auto itCard = m_colCards.constFind(bytHref);
                Response(bytOut, bytHref, itCard == m_colCards.cend() ? nullptr : &*itCard, true);
            }
            bytOut += "</d:multistatus>";
        } else {
            bytStatus = "405 Method Not Allowed";
        }
        objSocket.write("HTTP/1.1 " + bytStatus + "\r\n" + bytExtra +
                        (bytOut.isEmpty() ? QByteArray() : "Content-Type: application/xml; charset=utf-8\r\n") +
                        "Content-Length: " + QByteArray::number(bytOut.size()) + "\r\n\r\n" + bytOut);
        return true;
    }

    QHash<QByteArray, Stored> m_colCards;
    std::vector<std::pair<qint64, QByteArray>> m_colLog;
    qint64 m_lngSeq = 0;
    quint16 m_lngPort = 0;
    std::binary_semaphore m_semReady{0};
};

// The peer: the same requests, one connection kept open, nothing else.
class Peer
{
public:
    Peer(const QString &strURL, const Login &objLogin)
        : m_objCollection(strURL),
          m_bytAuth("Basic " + (objLogin.strUser + QLatin1Char(':') + objLogin.strPassword).toUtf8().toBase64())
    {
        m_objManager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    // The status, the body in bytBody.
    int Send(const QByteArray &bytMethod, const QString &strHref,
             const QList<QPair<QByteArray, QByteArray>> &lstHeaders, const QByteArray &bytBody, QByteArray &bytAnswer)
    {
        QNetworkRequest objRequest(strHref.isEmpty() ? m_objCollection : m_objCollection.resolved(QUrl(strHref)));
        objRequest.setRawHeader("Authorization", m_bytAuth);
        for (const auto &objHeader : lstHeaders)
            objRequest.setRawHeader(objHeader.first, objHeader.second);
        QNetworkReply *objReply = m_objManager.sendCustomRequest(objRequest, bytMethod, bytBody);
        QEventLoop objLoop;
        QObject::connect(objReply, &QNetworkReply::finished, &objLoop, &QEventLoop::quit);
        objLoop.exec();
        ++m_lngRequests;
        bytAnswer = objReply->readAll();
        const int lngStatus = objReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        objReply->deleteLater();
        return lngStatus;
    }

    bool Put(const QString &strUID, const QByteArray &bytCard)
    {
        QByteArray bytAnswer;
        return Send("PUT", strUID + QStringLiteral(".vcf"),
                    {{"Content-Type", "text/vcard; charset=utf-8"}, {"If-None-Match", "*"}}, bytCard, bytAnswer) == 201;
    }

    static QStringList Hrefs(const QByteArray &bytAnswer, const QString &strSkip)
    {
        QStringList lstHrefs;
        static const QRegularExpression rexHref(QStringLiteral("<(?:\\w+:)?href>([^<]+)</(?:\\w+:)?href>"));
        for (auto itMatch = rexHref.globalMatch(QString::fromUtf8(bytAnswer)); itMatch.hasNext();) {
            const QString strHref = itMatch.next().captured(1);
            if (strHref != strSkip && strHref.endsWith(QLatin1String(".vcf")))
                lstHrefs.append(strHref);
        }
        return lstHrefs;
    }

    // The token, then every card in one addressbook-query, as a first sync
    // asks; the bytes of the answer.
    qint64 Download()
    {
        Token();
        QByteArray bytAnswer;
        Send("REPORT", QString(), {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}},
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><c:addressbook-query xmlns:d=\"DAV:\" "
             "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:prop><d:getetag/><c:address-data/></d:prop>"
             "<c:filter test=\"allof\"/></c:addressbook-query>",
             bytAnswer);
        return bytAnswer.size();
    }
    // Every card's href and ETag, then the cards in batches: what a sync
    // does where the server will not answer the query.
    qint64 ListAndFetch() { return Changes(QByteArray()); }

    qint64 Multiget(const QStringList &lstHrefs)
    {
        qint64 lngBytes = 0;
        for (qsizetype lngStart = 0; lngStart < lstHrefs.size(); lngStart += QSCardDavClient::MultigetBatch) {
            QByteArray bytBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                 "<c:addressbook-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                                 "<d:prop><d:getetag/><c:address-data/></d:prop>";
            for (qsizetype lngAt = lngStart; lngAt < qMin(lstHrefs.size(), lngStart + QSCardDavClient::MultigetBatch);
                 ++lngAt)
                bytBody += "<d:href>" + lstHrefs.at(lngAt).toUtf8() + "</d:href>";
            bytBody += "</c:addressbook-multiget>";
            QByteArray bytAnswer;
            Send("REPORT", QString(), {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}}, bytBody,
                 bytAnswer);
            lngBytes += bytAnswer.size();
        }
        return lngBytes;
    }

    QByteArray Token()
    {
        QByteArray bytAnswer;
        Send("PROPFIND", QString(), {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:sync-token/>"
             "</d:prop></d:propfind>",
             bytAnswer);
        static const QRegularExpression rexToken(QStringLiteral("<(?:\\w+:)?sync-token>([^<]+)<"));
        return rexToken.match(QString::fromUtf8(bytAnswer)).captured(1).toUtf8();
    }

    // What changed since bytToken (empty: every card), then those cards.
    qint64 Changes(const QByteArray &bytToken)
    {
        QByteArray bytAnswer;
        Send("REPORT", QString(), {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>" + bytToken +
                 "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                 "</d:sync-collection>",
             bytAnswer);
        return Multiget(Hrefs(bytAnswer, m_objCollection.path()));
    }

    qint64 Requests() const { return m_lngRequests; }

private:
    QUrl m_objCollection;
    QByteArray m_bytAuth;
    QNetworkAccessManager m_objManager;
    qint64 m_lngRequests = 0;
};

// The first sync of N local contacts into the empty book at strURL beside
// the peer's N PUTs into strPeerURL; fnBook gives each run's pair of books.
void UploadRuns(const std::function<std::pair<QString, QString>(int)> &fnBooks, const Login &objLogin, int lngContacts,
                int lngRuns, bool blnTenths)
{
    BenchFigures objOurs, objPeer;
    qint64 lngOurs = 0, lngPeer = 0;
    std::vector<double> colPerPut(10, 0.0); // the peer's ms a PUT, by tenth of the upload
    const int lngTenth = qMax(1, lngContacts / 10);
    for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
        const auto [strOurs, strPeer] = fnBooks(lngRun);
        Desk objA(strOurs, objLogin);
        objA.AddContacts(0, lngContacts);
        Peer objPeerClient(strPeer, objLogin);
        auto fnPeer = [&] {
            QElapsedTimer objTimer, objTenth;
            objTimer.start();
            objTenth.start();
            for (int lngAt = 0; lngAt < lngContacts; ++lngAt) {
                const QString strUID = QUuid::createUuid().toString(QUuid::WithoutBraces);
                if (!objPeerClient.Put(strUID, Card(strUID, lngAt)))
                    std::fprintf(stderr, "peer PUT failed\n");
                if ((lngAt + 1) % lngTenth == 0 && (lngAt + 1) / lngTenth <= 10) {
                    colPerPut[std::size_t((lngAt + 1) / lngTenth - 1)] += Since(objTenth) / lngTenth / lngRuns;
                    objTenth.restart();
                }
            }
            objPeer.Add(Since(objTimer));
            lngPeer = objPeerClient.Requests();
        };
        InTurn(
            lngRun, [&] { objOurs.Add(objA.Sync(lngOurs)); }, fnPeer);
        std::fflush(stdout);
    }
    objOurs.Print(qPrintable(QStringLiteral("first sync, upload (%1 requests)").arg(lngOurs)), 0);
    objPeer.Print(qPrintable(QStringLiteral("peer: the same PUTs (%1 requests)").arg(lngPeer)), 0);
    BenchFigures::PrintRatio("first sync, upload", objOurs.Median(), objPeer.Median(), nullptr);
    if (blnTenths) {
        std::printf("  peer's mean ms a PUT, by tenth of the upload (collection growing):");
        for (const double dblMs : colPerPut)
            std::printf(" %.1f", dblMs);
        std::printf("\n");
    }
    std::fflush(stdout);
}

int Upload(RadicaleServer &objServer, const Login &objLogin, int lngContacts, int lngRuns)
{
    UploadRuns(
        [&](int lngRun) {
            return std::pair{objServer.CreateAddressBook(QStringLiteral("up%1").arg(lngRun), QStringLiteral("Upload")),
                             objServer.CreateAddressBook(QStringLiteral("peer%1").arg(lngRun), QStringLiteral("P"))};
        },
        objLogin, lngContacts, lngRuns, true);
    return 0;
}

// Each run: an empty desk's first sync (download) beside the peer's same
// requests, 10 changes made there and synced, and the other (in-step)
// desk's incremental sync of them beside the peer's.
void DownloadRuns(const QString &strURL, const Login &objLogin, int lngContacts, int lngRuns)
{
    BenchFigures objOurs, objPeer, objHere, objThere, objPeerThere, objPeerListing;
    qint64 lngOurs = 0, lngPeer = 0, lngHere = 0, lngThere = 0, lngPeerThere = 0, lngBytes = 0, lngPeerListing = 0;
    Desk objB(strURL, objLogin);
    {
        qint64 lngIgnored = 0;
        std::printf("  the other desk's own first sync, once: %.0f ms\n", objB.Sync(lngIgnored));
    }
    for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
        Desk objA(strURL, objLogin);
        Peer objPeerClient(strURL, objLogin);
        auto fnPeer = [&] {
            QElapsedTimer objPeerTimer;
            objPeerTimer.start();
            lngBytes = objPeerClient.Download();
            objPeer.Add(Since(objPeerTimer));
            lngPeer = objPeerClient.Requests();
        };
        InTurn(
            lngRun, [&] { objOurs.Add(objA.Sync(lngOurs)); }, fnPeer);
        // Above 10,000 cards once: minutes a time on Radicale.
        if (lngRun == 0 || lngContacts <= 10000) {
            Peer objListing(strURL, objLogin);
            QElapsedTimer objListingTimer;
            objListingTimer.start();
            objListing.ListAndFetch();
            objPeerListing.Add(Since(objListingTimer));
            lngPeerListing = objListing.Requests();
        }
        if (objA.objBook.AllContacts().Count() != lngContacts || objB.objBook.AllContacts().Count() != lngContacts)
            std::fprintf(stderr, "a desk has %d and %d contacts, not %d\n", objA.objBook.AllContacts().Count(),
                         objB.objBook.AllContacts().Count(), lngContacts);

        Peer objPeerThereClient(strURL, objLogin);
        const QByteArray bytToken = objPeerThereClient.Token();
        int lngChanged = 0;
        for (const QSContactPtr &objContact : objA.objBook.AllContacts()) {
            if (lngChanged++ == 10)
                break;
            objContact->SetName(objContact->Name() + QStringLiteral(" %1").arg(lngRun));
        }
        objHere.Add(objA.Sync(lngHere));
        objThere.Add(objB.Sync(lngThere));
        const qint64 lngBefore = objPeerThereClient.Requests();
        QElapsedTimer objPeerTimer;
        objPeerTimer.start();
        objPeerThereClient.Changes(bytToken);
        objPeerThere.Add(Since(objPeerTimer));
        lngPeerThere = objPeerThereClient.Requests() - lngBefore;
        std::fflush(stdout);
    }
    objOurs.Print(qPrintable(QStringLiteral("first sync, download (%1 requests)").arg(lngOurs)), 0);
    objPeer.Print(qPrintable(QStringLiteral("peer: token + addressbook-query (%1 requests, %2 MB)")
                                 .arg(lngPeer)
                                 .arg(double(lngBytes) / 1e6, 0, 'f', 1)),
                  0);
    BenchFigures::PrintRatio("first sync, download", objOurs.Median(), objPeer.Median(), nullptr);
    objPeerListing.Print(
        qPrintable(QStringLiteral("peer: sync-collection + multigets instead (%1 requests)").arg(lngPeerListing)), 0);
    objHere.Print(qPrintable(QStringLiteral("10 changes made here (%1 requests)").arg(lngHere)), 0);
    objThere.Print(qPrintable(QStringLiteral("10 changes from the other desk (%1 requests)").arg(lngThere)), 0);
    objPeerThere.Print(qPrintable(QStringLiteral("peer: REPORT + multiget of the 10 (%1 requests)").arg(lngPeerThere)),
                       0);
    BenchFigures::PrintRatio("10 changes from the other desk", objThere.Median(), objPeerThere.Median(), nullptr);
    std::fflush(stdout);
}

// An address book of N cards written straight into Radicale's storage (an
// upload of 100,000 would take days on it), with the caches a server keeps
// built once: its cost once, not a sync's, so it is paid before the runs.
QString BigBook(RadicaleServer &objServer, const Login &objLogin, int lngContacts)
{
    const QString strName = QStringLiteral("big");
    const QString strURL = objServer.CreateAddressBook(strName, QStringLiteral("Big"));
    QElapsedTimer objTimer;
    objTimer.start();
    const QDir dirCards(objServer.CollectionFolder(strName));
    for (int lngAt = 0; lngAt < lngContacts; ++lngAt) {
        const QString strUID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QFile objFile(dirCards.filePath(strUID + QStringLiteral(".vcf")));
        if (!objFile.open(QIODevice::WriteOnly) || objFile.write(Card(strUID, lngAt)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(objFile.fileName()));
            return QString();
        }
    }
    std::printf("  %d cards written into the server's storage in %.0f ms\n", lngContacts, Since(objTimer));
    // A sync token makes Radicale read every card (parsing each into its
    // item cache) and write a history entry for each (an fsync each), both
    // in one pass; a server whose cards came through PUTs has both already.
    objTimer.restart();
    Peer objWarm(strURL, objLogin);
    objWarm.Token();
    std::printf("  the server's caches built (first sync token: every card parsed, a history entry each): %.0f ms\n",
                Since(objTimer));
    objTimer.restart();
    objWarm.Token();
    std::printf("  a sync token with the caches built: %.0f ms\n", Since(objTimer));
    std::fflush(stdout);
    return strURL;
}

// What a PUT costs Radicale at N cards: an in-step desk syncs 20 new
// contacts up (a sync-collection, 20 PUTs), beside the peer's 20 PUTs.
void PutRuns(const QString &strURL, const Login &objLogin, int lngContacts, int lngRuns)
{
    // "put-runs" 0 leaves the new cards out (their desk's download alone takes a while).
    if (lngRuns <= 0)
        return;
    constexpr int lngNew = 20;
    Desk objA(strURL, objLogin);
    qint64 lngOurs = 0;
    std::printf("  the desk's first sync (download), once: %.0f ms\n", objA.Sync(lngOurs));
    BenchFigures objOurs, objPeer;
    Peer objPeerClient(strURL, objLogin);
    for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
        objA.AddContacts(lngContacts + lngRun * 2 * lngNew, lngNew);
        auto fnPeer = [&] {
            QElapsedTimer objTimer;
            objTimer.start();
            for (int lngAt = 0; lngAt < lngNew; ++lngAt) {
                const QString strUID = QUuid::createUuid().toString(QUuid::WithoutBraces);
                if (!objPeerClient.Put(strUID, Card(strUID, lngContacts + (lngRun * 2 + 1) * lngNew + lngAt)))
                    std::fprintf(stderr, "peer PUT failed\n");
            }
            objPeer.Add(Since(objTimer) / lngNew);
        };
        InTurn(
            lngRun, [&] { objOurs.Add(objA.Sync(lngOurs) / lngNew); }, fnPeer);
        std::fflush(stdout);
    }
    objOurs.Print(qPrintable(QStringLiteral("20 new contacts synced up, a contact (%1 requests)").arg(lngOurs)), 0);
    objPeer.Print("peer: 20 PUTs, a PUT", 0);
    BenchFigures::PrintRatio("a new contact", objOurs.Median(), objPeer.Median(), nullptr);
    std::fflush(stdout);
}

int Download(RadicaleServer &objServer, const Login &objLogin, int lngContacts, int lngRuns, int lngPutRuns)
{
    const QString strURL = BigBook(objServer, objLogin, lngContacts);
    if (strURL.isEmpty())
        return 1;
    DownloadRuns(strURL, objLogin, lngContacts, lngRuns);
    PutRuns(strURL, objLogin, lngContacts, lngPutRuns);
    return 0;
}

int Floor(int lngContacts, int lngRuns, bool blnUpload)
{
    std::vector<std::unique_ptr<NullServer>> colServers;
    if (blnUpload) {
        std::printf(" upload into an empty book:\n");
        UploadRuns(
            [&](int) {
                colServers.push_back(std::make_unique<NullServer>());
                const QString strOurs = colServers.back()->URL();
                colServers.push_back(std::make_unique<NullServer>());
                return std::pair{strOurs, colServers.back()->URL()};
            },
            {}, lngContacts, lngRuns, false);
    }
    colServers.clear();
    std::printf(" download, and 10 changes:\n");
    NullServer objServer;
    objServer.Fill(lngContacts);
    DownloadRuns(objServer.URL(), {}, lngContacts, lngRuns);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray bytMode = argc > 1 ? QByteArray(argv[1]) : QByteArray("download");
    const int lngContacts = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int lngRuns = argc > 3 ? std::atoi(argv[3]) : 5;
    gCountries.Clear();
    gCountries.Add(QStringLiteral("Utopia"), 44, true);
    if (bytMode == "floor") {
        std::printf("Shared phone book, %d contacts, an in-bench server costing next to nothing:\n", lngContacts);
        return Floor(lngContacts, lngRuns, argc <= 4 || std::strcmp(argv[4], "download") != 0);
    }
    RadicaleServer objServer;
    if (!objServer.Start()) {
        std::fprintf(stderr, "%s\n", qPrintable(objServer.Why()));
        return 1;
    }
    const Login objLogin{objServer.User(), objServer.Password()};
    std::printf("Shared phone book, %d contacts, Radicale 3.1 on loopback:\n", lngContacts);
    if (bytMode == "upload")
        return Upload(objServer, objLogin, lngContacts, lngRuns);
    return Download(objServer, objLogin, lngContacts, lngRuns, argc > 4 ? std::atoi(argv[4]) : lngRuns);
}
