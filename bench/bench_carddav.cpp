// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Requests and time of a shared phone book's syncs against a real Radicale,
// each beside a peer in the same run: a bare QNetworkAccessManager sending
// the same requests (one connection kept open, no sync logic, no store), so
// the figures show which part of a sync's time is this program's and which
// the server's.
//
//   bench_carddav upload N [runs]
//     the first sync of a phone book of N contacts into an empty address
//     book (N+1 requests), and the peer's N PUTs; with the peer's time per
//     PUT as the collection grows.
//   bench_carddav download N [runs]
//     an address book of N cards written straight into the server's storage
//     (an upload of 100,000 would take hours on this server), then in each
//     run: the first sync of an empty phone book (download), the peer's
//     PROPFIND and multigets, 10 contacts changed here and synced, and the
//     other desk's incremental sync of those 10 (with the peer's REPORT and
//     multiget), which must fetch none of the unchanged cards.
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
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <cstring>

namespace {
struct Desk
{
    Desk(const QString &strURL, const RadicaleServer &objServer)
        : objMap(objDir.filePath(QStringLiteral("history.sqlite")), strURL)
    {
        objClient.SetCollection(strURL);
        objClient.SetCredentials(objServer.User(), objServer.Password());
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

// The peer: the same requests, one connection kept open, nothing else.
class Peer
{
public:
    Peer(const QString &strURL, const RadicaleServer &objServer)
        : m_objCollection(strURL),
          m_bytAuth("Basic " + (objServer.User() + QLatin1Char(':') + objServer.Password()).toUtf8().toBase64())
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

    // Every card's href and ETag, then the cards 200 at a time.
    qint64 Download()
    {
        QByteArray bytAnswer;
        Send("PROPFIND", QString(), {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}},
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/></d:prop>"
             "</d:propfind>",
             bytAnswer);
        return Multiget(Hrefs(bytAnswer, m_objCollection.path()));
    }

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

    // What changed since bytToken, then those cards.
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

double Since(const QElapsedTimer &objTimer)
{
    return double(objTimer.nsecsElapsed()) / 1e6;
}

int Upload(RadicaleServer &objServer, int lngContacts, int lngRuns)
{
    BenchFigures objOurs, objPeer;
    qint64 lngOurs = 0, lngPeer = 0;
    std::vector<double> colPerPut(10, 0.0); // the peer's ms a PUT, by tenth of the upload
    for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
        const QString strOurs =
            objServer.CreateAddressBook(QStringLiteral("up%1").arg(lngRun), QStringLiteral("Upload"));
        Desk objA(strOurs, objServer);
        for (int lngAt = 0; lngAt < lngContacts; ++lngAt) {
            const QSContactPtr objContact = QSContact::Create();
            objContact->SetName(QStringLiteral("Person %1").arg(lngAt));
            objContact->SetMobile(Mobile(lngAt));
            objContact->SetUserMobile(objContact->UserMobile());
            objA.objBook.AllContacts().Add(*objContact);
        }
        objOurs.Add(objA.Sync(lngOurs));

        const QString strPeer = objServer.CreateAddressBook(QStringLiteral("peer%1").arg(lngRun), QStringLiteral("P"));
        Peer objPeerClient(strPeer, objServer);
        QElapsedTimer objTimer, objTenth;
        objTimer.start();
        objTenth.start();
        for (int lngAt = 0; lngAt < lngContacts; ++lngAt) {
            const QString strUID = QUuid::createUuid().toString(QUuid::WithoutBraces);
            if (!objPeerClient.Put(strUID, Card(strUID, lngAt)))
                std::fprintf(stderr, "peer PUT failed\n");
            if ((lngAt + 1) % qMax(1, lngContacts / 10) == 0 && (lngAt + 1) / qMax(1, lngContacts / 10) <= 10) {
                colPerPut[std::size_t((lngAt + 1) / qMax(1, lngContacts / 10) - 1)] +=
                    Since(objTenth) / qMax(1, lngContacts / 10) / lngRuns;
                objTenth.restart();
            }
        }
        objPeer.Add(Since(objTimer));
        lngPeer = objPeerClient.Requests();
        std::fflush(stdout);
    }
    objOurs.Print(qPrintable(QStringLiteral("first sync, upload (%1 requests)").arg(lngOurs)), 0);
    objPeer.Print(qPrintable(QStringLiteral("peer: the same PUTs (%1 requests)").arg(lngPeer)), 0);
    BenchFigures::PrintRatio("first sync, upload", objOurs.Median(), objPeer.Median(), nullptr);
    std::printf("  peer's mean ms a PUT, by tenth of the upload (collection growing):");
    for (const double dblMs : colPerPut)
        std::printf(" %.1f", dblMs);
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

int Download(RadicaleServer &objServer, int lngContacts, int lngRuns)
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
            return 1;
        }
    }
    std::printf("  %d cards written into the server's storage in %.0f ms\n", lngContacts, Since(objTimer));
    // The server reads and caches every card at the first listing: its cost
    // once, not a sync's, so it is paid before the runs.
    objTimer.restart();
    Peer objWarm(strURL, objServer);
    objWarm.Download();
    std::printf("  the server's first listing and read of them all (its cache built): %.0f ms\n", Since(objTimer));
    // Its first sync token writes a history entry for every card (an fsync
    // each): longer than a request may stay silent, the first time only.
    objTimer.restart();
    objWarm.Token();
    std::printf("  the server's first sync token (a history entry written for each card): %.0f ms\n", Since(objTimer));
    std::fflush(stdout);

    BenchFigures objOurs, objPeer, objHere, objThere, objPeerThere;
    qint64 lngOurs = 0, lngPeer = 0, lngHere = 0, lngThere = 0, lngPeerThere = 0, lngBytes = 0;
    for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
        Desk objA(strURL, objServer);
        Desk objB(strURL, objServer);
        // Ours and the peer's in turn, which goes first changing each run.
        Peer objPeerClient(strURL, objServer);
        auto fnPeer = [&] {
            QElapsedTimer objPeerTimer;
            objPeerTimer.start();
            lngBytes = objPeerClient.Download();
            objPeer.Add(Since(objPeerTimer));
            lngPeer = objPeerClient.Requests();
        };
        if (lngRun % 2)
            fnPeer();
        objOurs.Add(objA.Sync(lngOurs));
        if (lngRun % 2 == 0)
            fnPeer();
        qint64 lngIgnored = 0;
        objB.Sync(lngIgnored);
        if (objA.objBook.AllContacts().Count() != lngContacts || objB.objBook.AllContacts().Count() != lngContacts)
            std::fprintf(stderr, "a desk has %d and %d contacts, not %d\n", objA.objBook.AllContacts().Count(),
                         objB.objBook.AllContacts().Count(), lngContacts);

        Peer objPeerThereClient(strURL, objServer);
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
    objPeer.Print(qPrintable(QStringLiteral("peer: PROPFIND + multigets (%1 requests, %2 MB)")
                                 .arg(lngPeer)
                                 .arg(double(lngBytes) / 1e6, 0, 'f', 1)),
                  0);
    BenchFigures::PrintRatio("first sync, download", objOurs.Median(), objPeer.Median(), nullptr);
    objHere.Print(qPrintable(QStringLiteral("10 changes made here (%1 requests)").arg(lngHere)), 0);
    objThere.Print(qPrintable(QStringLiteral("10 changes from the other desk (%1 requests)").arg(lngThere)), 0);
    objPeerThere.Print(qPrintable(QStringLiteral("peer: REPORT + multiget of the 10 (%1 requests)").arg(lngPeerThere)),
                       0);
    BenchFigures::PrintRatio("10 changes from the other desk", objThere.Median(), objPeerThere.Median(), nullptr);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool blnUpload = argc > 1 && std::strcmp(argv[1], "upload") == 0;
    const int lngContacts = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int lngRuns = argc > 3 ? std::atoi(argv[3]) : 5;
    gCountries.Clear();
    gCountries.Add(QStringLiteral("Utopia"), 44, true);
    RadicaleServer objServer;
    if (!objServer.Start()) {
        std::fprintf(stderr, "%s\n", qPrintable(objServer.Why()));
        return 1;
    }
    std::printf("Shared phone book, %d contacts, Radicale 3.1 on loopback:\n", lngContacts);
    return blnUpload ? Upload(objServer, lngContacts, lngRuns) : Download(objServer, lngContacts, lngRuns);
}
