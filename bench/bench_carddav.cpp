// Requests and time of a shared phone book's syncs against a real Radicale:
// the first sync of a phone book of N contacts (argument, 10000 unless
// given), then incremental syncs of 10 changes made here and 10 made on
// another desk, which must fetch none of the unchanged cards.
#include "BenchFigures.h"
#include "RadicaleServer.h"
#include "messaging/QSCardDavSync.h"
#include "numbers/QSCountryList.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSPhoneBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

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
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lngContacts = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int lngRuns = argc > 2 ? std::atoi(argv[2]) : 5;
    gCountries.Clear();
    gCountries.Add(QStringLiteral("Utopia"), 44, true);
    RadicaleServer objServer;
    if (!objServer.Start()) {
        std::fprintf(stderr, "%s\n", qPrintable(objServer.Why()));
        return 1;
    }
    std::printf("Shared phone book, %d contacts, Radicale on loopback:\n", lngContacts);
    BenchFigures objFirst, objOther, objHere, objThere;
    qint64 lngFirst = 0, lngOther = 0, lngHere = 0, lngThere = 0;
    for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
        const QString strURL = objServer.CreateAddressBook(QStringLiteral("bench%1").arg(lngRun), QStringLiteral("B"));
        Desk objA(strURL, objServer);
        Desk objB(strURL, objServer);
        for (int lngAt = 0; lngAt < lngContacts; ++lngAt) {
            const QSContactPtr objContact = QSContact::Create();
            objContact->SetName(QStringLiteral("Person %1").arg(lngAt));
            objContact->SetMobile(QStringLiteral("+447%1").arg(lngAt, 9, 10, QLatin1Char('0')));
            objContact->SetUserMobile(objContact->UserMobile());
            objA.objBook.AllContacts().Add(*objContact);
        }
        objFirst.Add(objA.Sync(lngFirst));
        // The peer: the same book's first sync on a second desk (download only).
        objOther.Add(objB.Sync(lngOther));
        int lngChanged = 0;
        for (const QSContactPtr &objContact : objA.objBook.AllContacts()) {
            if (lngChanged++ == 10)
                break;
            objContact->SetName(objContact->Name() + QStringLiteral(" changed"));
        }
        objHere.Add(objA.Sync(lngHere));
        objThere.Add(objB.Sync(lngThere));
    }
    objFirst.Print(qPrintable(QStringLiteral("first sync, upload (%1 requests)").arg(lngFirst)), 0);
    objOther.Print(qPrintable(QStringLiteral("first sync, download (%1 requests)").arg(lngOther)), 0);
    objHere.Print(qPrintable(QStringLiteral("10 changes made here (%1 requests)").arg(lngHere)), 0);
    objThere.Print(qPrintable(QStringLiteral("10 changes from the other desk (%1 requests)").arg(lngThere)), 0);
    return 0;
}
