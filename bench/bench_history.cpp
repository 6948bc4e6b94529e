// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times the History window over a long history, under the offscreen
// platform: 10,000 recorded sends of 100 recipients each are written through
// the recording the send path uses, then the window is opened to its first
// paint, each time on a newly opened history file (goal < 200 ms), and the
// search box is timed for a name, a number and a text. Run by hand; it prints
// its figures. "--runs N" sets how often each is timed (10). The exit code is
// 1 when the window showed the wrong sends.

#include "BenchFigures.h"
#include "BenchSupport.h"
#include "YesBackend.h"
#include "messaging/QSSendHistory.h"
#include "ui/History.h"
#include "ui/QSHistoryModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSends = 10000;
constexpr int kRecipients = 100;
constexpr int kPeople = 2000;

// One send's messages: 100 of the phone book's 2,000 people, one part each,
// about one in twenty refused and one in fifty not confirmed.
QSMessageRequests MakeSend(int lngSend)
{
    QSMessageRequests aRequests;
    aRequests.reserve(kRecipients);
    const QString strText = QStringLiteral("Reminder %1: the meeting moves to room %2 at half past ten, bring the "
                                           "papers from last week please")
                                .arg(lngSend)
                                .arg(lngSend % 40);
    for (int i = 0; i < kRecipients; ++i) {
        const int lngPerson = (lngSend * 37 + i * 13) % kPeople;
        QSMessageRequest objRequest;
        objRequest.Name = QStringLiteral("Person %1 Surname%2").arg(lngPerson).arg(lngPerson % 97);
        objRequest.InternationalMobile = QStringLiteral("+4477009%1").arg(lngPerson, 5, 10, QLatin1Char('0'));
        objRequest.Message = strText;
        const int lngRoll = (lngSend + i * 7) % 100;
        if (lngRoll >= 2)
            objRequest.Response = QSMessageResponse{qint16(i + 1), lngRoll >= 7,
                                                    lngRoll >= 7 ? QStringLiteral("Queued") : QStringLiteral("Barred")};
        aRequests.append(objRequest);
    }
    return aRequests;
}

class PaintWatch final : public QObject
{
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject *objWatched, QEvent *objEvent) override
    {
        if (objEvent->type() == QEvent::Paint)
            Painted = true;
        return QObject::eventFilter(objWatched, objEvent);
    }
};

void Wrong(const char *strWhat)
{
    std::printf("WRONG: %s\n", strWhat);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int lngRuns = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            lngRuns = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir objHome;
    UseThrowAwayProfile(objHome);
    QApplication app(argc, argv);
    YesBackend objBackend;

    const QString strFile = QSSendHistory::DefaultFileName();
    std::printf("bench_history: %d sends of %d recipients in %s\n", kSends, kRecipients, qPrintable(strFile));
    {
        QElapsedTimer tmrFill;
        tmrFill.start();
        QSSendHistory objHistory(strFile);
        BenchFigures objRecord;
        for (int lngSend = 1; lngSend <= kSends; ++lngSend) {
            const QSMessageRequests aRequests = MakeSend(lngSend);
            QElapsedTimer tmrOne;
            tmrOne.start();
            if (objHistory.Add(aRequests, QStringLiteral("To: Everyone"), 6, QStringLiteral("some failed"), 500) < 0)
                Wrong("a send was not recorded");
            objRecord.Add(Ms(tmrOne));
        }
        std::printf("  filled in %.1f s, file %.1f MB\n", Ms(tmrFill) / 1000, QFileInfo(strFile).size() / 1e6);
        objRecord.Print("recording one send of 100 recipients", 0);
    }

    BenchFigures objOpen;
    for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
        QElapsedTimer tmrOpen;
        tmrOpen.start();
        QSSendHistory objHistory(strFile);
        History frmHistory(objHistory);
        auto *lvwSends = frmHistory.findChild<QTreeView *>(QStringLiteral("lvwSends"));
        PaintWatch objWatch;
        lvwSends->viewport()->installEventFilter(&objWatch);
        frmHistory.show();
        while (!objWatch.Painted)
            QCoreApplication::processEvents();
        objOpen.Add(Ms(tmrOpen));
        if (lvwSends->model()->index(0, QSHistoryModel::ColMessage).data().toString().left(15) !=
            QStringLiteral("Reminder 10000:"))
            Wrong("the newest send is not first");
        frmHistory.hide();
        Settle();
    }
    objOpen.Print("opening the History window to its first paint", 200);

    QSSendHistory objHistory(strFile);
    History frmHistory(objHistory);
    frmHistory.show();
    Settle();
    auto *txtSearch = frmHistory.findChild<QLineEdit *>(QStringLiteral("txtSearch"));
    auto *lvwSends = frmHistory.findChild<QTreeView *>(QStringLiteral("lvwSends"));
    for (const auto &[strWhat, strSearch] :
         {std::pair{"search by a name (\"Person 1234 \")", "Person 1234 "},
          std::pair{"search by a number part (\"0901234\")", "0901234"},
          std::pair{"search by text (\"room 17 \")", "room 17 "}, std::pair{"search that finds nothing", "zqxw"}}) {
        BenchFigures objSearch;
        for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
            txtSearch->clear();
            Settle();
            QElapsedTimer tmrSearch;
            tmrSearch.start();
            txtSearch->setText(QString::fromLatin1(strSearch));
            Settle();
            objSearch.Add(Ms(tmrSearch));
        }
        objSearch.Print(strWhat, 0);
        if (std::strcmp(strSearch, "zqxw") != 0 && lvwSends->model()->rowCount() == 0)
            Wrong("a search found nothing");
    }
    return 0;
}
