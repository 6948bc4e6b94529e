// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QSTestGateway.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

// Runs the test gateway as a command-line program. Options are parsed first, then turned into
// accounts, refused numbers, a mode and timings on one gateway object, and only after that does it
// start listening. It prints the port and URL, then a line per request, while the event loop
// serves clients. Bad accounts, modes or certificate files end it with status 2, and a port that
// can't be used with status 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillsend-test-gateway"));

    QCommandLineParser objParser;
    objParser.setApplicationDescription(QStringLiteral("A local stand-in for the Orvanto gateway, on 127.0.0.1."));
    objParser.addHelpOption();
    const QCommandLineOption optPort(QStringLiteral("port"), QStringLiteral("Port to listen on (default: a free one)."),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption optAccount(QStringLiteral("account"),
                                        QStringLiteral("An account user:password[:balance] (default test:secret:100)."),
                                        QStringLiteral("account"));
    const QCommandLineOption optFail(QStringLiteral("fail-number"),
                                     QStringLiteral("Refuse messages to this number (digits as sent)."),
                                     QStringLiteral("number"));
    const QCommandLineOption optMode(
        QStringLiteral("mode"),
        QStringLiteral(
            "normal, instant, empty, garbage, trickle, noanswer, close, reset, huge, http500, cutclose, cutreset, "
            "resetearly, drip, flood, chunked, nul, badutf8, tags or redirect (default normal)."),
        QStringLiteral("mode"), QStringLiteral("normal"));
    const QCommandLineOption optTrickle(
        QStringLiteral("trickle-ms"),
        QStringLiteral("Delay between pieces in trickle mode (default 50) and bytes in drip mode (default 1000)."),
        QStringLiteral("ms"));
    const QCommandLineOption optRedirect(
        QStringLiteral("redirect-to"),
        QStringLiteral("Where redirect mode sends the client (default the gateway URL on 127.0.0.2)."),
        QStringLiteral("url"));
    const QCommandLineOption optResults(QStringLiteral("results"),
                                        QStringLiteral("Answer with at most N message results (default: all)."),
                                        QStringLiteral("n"), QStringLiteral("-1"));
    const QCommandLineOption optSlowRead(
        QStringLiteral("slow-read"), QStringLiteral("Read each request this many bytes at a time (default: at once)."),
        QStringLiteral("bytes"), QStringLiteral("0"));
    const QCommandLineOption optSlowReadMs(QStringLiteral("slow-read-ms"),
                                           QStringLiteral("Pause between pieces with --slow-read (default 100)."),
                                           QStringLiteral("ms"), QStringLiteral("100"));
    const QCommandLineOption optLog(
        QStringLiteral("log"), QStringLiteral("Append every document received to this file."), QStringLiteral("file"));
    const QCommandLineOption optCert(QStringLiteral("cert"), QStringLiteral("Serve https with this PEM certificate."),
                                     QStringLiteral("file"));
    const QCommandLineOption optKey(QStringLiteral("key"), QStringLiteral("The PEM private key of --cert."),
                                    QStringLiteral("file"));
    objParser.addOptions({optPort, optAccount, optFail, optMode, optTrickle, optRedirect, optResults, optSlowRead,
                          optSlowReadMs, optLog, optCert, optKey});
    // Handles --help and unknown options itself by printing a message and ending the process, so
    // the code below sees only options declared above.
    objParser.process(app);

    QSTestGateway objGateway;
    QStringList aAccounts = objParser.values(optAccount);
    // The built-in account is a fallback: a single --account replaces it, so test:secret then no
    // longer exists unless it is given too.
    if (aAccounts.isEmpty())
        aAccounts.append(QStringLiteral("test:secret:100"));
    for (const QString &strAccount : aAccounts) {
        // Splits at every colon, so neither the name nor the password can contain one. "ann:pw:5"
        // gives a balance of 5, "ann:pw" gets 100, and a balance that is not a number becomes 0.
        const QStringList aPieces = strAccount.split(QLatin1Char(':'));
        if (aPieces.size() < 2) {
            std::fprintf(stderr, "Invalid account: %s\n", qPrintable(strAccount));
            return 2;
        }
        objGateway.AddAccount(aPieces[0], aPieces[1], aPieces.size() > 2 ? aPieces[2].toInt() : 100);
    }
    for (const QString &strNumber : objParser.values(optFail))
        objGateway.AddFailingNumber(strNumber);
    QSTestGateway::Mode enmMode = QSTestGateway::Mode::Normal;
    if (!QSTestGateway::ParseMode(objParser.value(optMode), enmMode)) {
        std::fprintf(stderr, "Unknown mode: %s\n", qPrintable(objParser.value(optMode)));
        return 2;
    }
    objGateway.SetMode(enmMode);
    // Drip sends single bytes and gets a longer default pause than the other modes. An explicit
    // --trickle-ms overrides either default, so the mode has to be known before this point.
    const int lngTrickleMs = enmMode == QSTestGateway::Mode::Drip ? 1000 : 50;
    objGateway.SetTrickleDelayMs(objParser.isSet(optTrickle) ? objParser.value(optTrickle).toInt() : lngTrickleMs);
    objGateway.SetRedirectTarget(objParser.value(optRedirect));
    // The option's default of -1 means one result per message, while 0 is a real limit that leaves
    // no results.
    objGateway.SetResultLimit(objParser.value(optResults).toInt());
    objGateway.SetLogFile(objParser.value(optLog));
    // Has to come before Listen, as does SetTls below. The default of 0 bytes reads at full speed,
    // whatever the pause.
    objGateway.SetSlowRead(objParser.value(optSlowRead).toLongLong(), objParser.value(optSlowReadMs).toInt());

    if (objParser.isSet(optCert)) {
        QFile objCert(objParser.value(optCert));
        QFile objKey(objParser.value(optKey));
        // --cert without --key ends here too, because a file with an empty name can't be opened.
        // --key alone is ignored.
        if (!objCert.open(QIODevice::ReadOnly) || !objKey.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read the certificate or key\n");
            return 2;
        }
        // Both constructors read PEM by default, and the key is parsed as RSA, so a key of another
        // type does not load.
        objGateway.SetTls(QSslCertificate(&objCert), QSslKey(&objKey, QSsl::Rsa));
    }

    bool blnPortOK = false;
    const uint lngPort = objParser.value(optPort).toUInt(&blnPortOK);
    // The range is checked before the cast, which would turn 65536 into 0 and silently pick a free
    // port. Listen runs only once the number has passed.
    if (!blnPortOK || lngPort > 65535 || !objGateway.Listen(quint16(lngPort))) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1 port %s\n", qPrintable(objParser.value(optPort)));
        return 1;
    }
    // Asks the gateway for the port instead of repeating the option, since port 0 is replaced by a
    // real one in Listen.
    std::printf("Listening on port %u\n", unsigned(objGateway.Port()));
    std::printf("Gateway: %s/quillsend/gateway/gateway.php\n", qPrintable(objGateway.BaseURL()));
    // Output to a pipe is buffered in blocks, so without the flush a script waiting for the port
    // would see nothing yet.
    std::fflush(stdout);
    // One line a request, so a client's silent second attempt shows.
    QObject::connect(&objGateway, &QSTestGateway::RequestReceived, &objGateway, [&objGateway] {
        // last() needs a non-empty list, so the signal must come after both the target and the
        // body are stored. The number counts request heads, so it can run ahead of the bodies when
        // one never arrives.
        std::printf("Request %d: %s, %lld bytes\n", objGateway.RequestCount(), qPrintable(objGateway.Targets().last()),
                    static_cast<long long>(objGateway.Bodies().last().size()));
        std::fflush(stdout);
    });
    // Connections are handled only once this loop runs, so connecting the signal after Listen
    // misses no request.
    return QCoreApplication::exec();
}
