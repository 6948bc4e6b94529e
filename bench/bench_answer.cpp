// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads a 960 KB gateway answer made of 160,000 stray "</MSG>" closes before
// its three results (under the answer cap, and once a scan per stray close),
// and for comparison an ordinary answer of 33,000 results. Run by hand in a
// Release build; the goal is well under a second for each.
#include "messaging/SendingSMS.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRounds = 15;

QSMessageRequests Requests(int lngCount)
{
    QSMessageRequests aRequests(lngCount);
    for (int i = 0; i < lngCount; ++i)
        aRequests[i].InternationalMobile = QStringLiteral("+44770090%1").arg(i, 4, 10, QLatin1Char('0'));
    return aRequests;
}

void Measure(const char *szName, const QString &strAnswer, int lngRequests, int lngExpectedResults)
{
    std::vector<double> aTimes;
    for (int i = 0; i < kRounds; ++i) {
        QSMessageRequests aRequests = Requests(lngRequests);
        QString strError;
        qint32 lngResults = 0;
        qint16 intBalance = 0;
        QElapsedTimer tmrParse;
        tmrParse.start();
        SendingSMS::ParseGatewayResponse(strAnswer, strError, aRequests, lngResults, intBalance);
        aTimes.push_back(tmrParse.nsecsElapsed() / 1e6);
        if (lngResults != lngExpectedResults) {
            std::fprintf(stderr, "%s: %d results, expected %d\n", szName, lngResults, lngExpectedResults);
            std::exit(1);
        }
    }
    std::sort(aTimes.begin(), aTimes.end());
    std::printf("%s (%lld characters): median %.2f ms, min %.2f ms, max %.2f ms over %d rounds\n", szName,
                static_cast<long long>(strAnswer.size()), aTimes[aTimes.size() / 2], aTimes.front(), aTimes.back(),
                kRounds);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString strLogon = QStringLiteral("<LOGON>OK</LOGON>");
    const QString strResult = QStringLiteral("<MSG><ID>1</ID><STATUS>OK</STATUS><INFO>Q</INFO></MSG>");

    Measure("160,000 stray closes, then 3 results",
            strLogon + QStringLiteral("</MSG>").repeated(160000) + strResult.repeated(3) +
                QStringLiteral("<BAL>5</BAL>"),
            3, 3);
    Measure("33,000 results", strLogon + strResult.repeated(33000) + QStringLiteral("<BAL>5</BAL>"), 33000, 33000);
    return 0;
}
