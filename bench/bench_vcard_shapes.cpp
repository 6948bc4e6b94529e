// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Times the vCard reader over files of one shape at four sizes, so that a
// time growing faster than the size shows: one long quoted-printable value
// in soft-broken lines, one long folded value, and many small cards. By hand:
//   bench_vcard_shapes [--runs N]

#include "BenchFigures.h"
#include "numbers/QSCountryList.h"
#include "phonebook/VCard.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

const char *const kHead = "BEGIN:VCARD\r\nVERSION:2.1\r\nTEL;CELL:07700900123\r\n";

// One name of about lngBytes, quoted-printable, in lines ending in "=".
QString SoftBroken(qsizetype lngBytes)
{
    QString strOut = QString::fromLatin1(kHead) + QStringLiteral("FN;ENCODING=QUOTED-PRINTABLE:");
    while (strOut.size() < lngBytes)
        strOut += QStringLiteral("=41=42=43=44=45=46=47=48=49=4A=4B=4C=4D=4E=4F=50=51=52=53=54=55=56=57=58=59=\r\n");
    return strOut + QStringLiteral("\r\nEND:VCARD\r\n");
}

// One name of about lngBytes in folded lines.
QString Folded(qsizetype lngBytes)
{
    QString strOut = QString::fromLatin1(kHead) + QStringLiteral("FN:Bob");
    while (strOut.size() < lngBytes)
        strOut += QStringLiteral("\r\n abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv");
    return strOut + QStringLiteral("\r\nEND:VCARD\r\n");
}

// Small cards up to about lngBytes.
QString ManyCards(qsizetype lngBytes)
{
    QString strOut;
    while (strOut.size() < lngBytes)
        strOut +=
            QString::fromLatin1(kHead) + QStringLiteral("FN:Bob Smith\r\nCATEGORIES:Friends,Work\r\nEND:VCARD\r\n");
    return strOut;
}

} // namespace

int main(int argc, char **argv)
{
    int lngRuns = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--runs")
            lngRuns = qMax(5, QByteArray(argv[i + 1]).toInt());
    }
    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    const std::pair<const char *, std::function<QString(qsizetype)>> colShapes[] = {
        {"quoted-printable soft breaks", SoftBroken}, {"folded lines", Folded}, {"many cards", ManyCards}};
    std::printf("bench_vcard_shapes: %d runs of VCard::Read each\n", lngRuns);
    for (const auto &[strShape, fnMake] : colShapes) {
        for (const qsizetype lngKB : {47, 94, 188, 375}) {
            const QString strText = fnMake(lngKB * 1024);
            BenchFigures objFigures;
            for (int lngRun = 0; lngRun < lngRuns; ++lngRun) {
                QSImportReport objReport;
                QElapsedTimer objTimer;
                objTimer.start();
                const std::vector<QSContactRecord> colRecords = VCard::Read(strText, objReport);
                objFigures.Add(double(objTimer.nsecsElapsed()) / 1e6);
                if (colRecords.empty()) {
                    std::fprintf(stderr, "%s: no contact read\n", strShape);
                    return 1;
                }
            }
            const QByteArray bytWhat = QByteArray(strShape) + ", " + QByteArray::number(lngKB) + " KB";
            objFigures.Print(bytWhat.constData(), 0);
        }
    }
    return 0;
}
