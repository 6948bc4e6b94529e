// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The country-table reader: whatever the file holds, the list has unique
// codes, each country found by its code, and every line that failed was
// asked about once, in order.
#include "FuzzSupport.h"
#include "core/Toolkit.h"
#include "numbers/QSCountryList.h"

#include <QRegularExpression>

using FuzzSupport::Check;

namespace {

// Answers every question Yes, so that the reader goes through the whole file,
// and keeps what it was shown.
class YesToolkit final : public Toolkit::Backend
{
public:
    Toolkit::Answer ShowMessage(const Toolkit::MessageBox &objBox) override
    {
        m_colShown.append(objBox);
        return objBox.MsgButtons == Toolkit::Buttons::YesNo ? Toolkit::Answer::Yes : Toolkit::Answer::OK;
    }
    bool ShowFileDialog(Toolkit::FileDialog &) override { return false; }
    void SetBusy(bool) override {}
    void DoEvents() override {}
    bool OpenDocument(const QString &) override { return false; }
    double LogicalDpi() const override { return 96.0; }
    QList<Toolkit::MessageBox> m_colShown;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    const QString strPath = FuzzSupport::ScratchFolder() + QStringLiteral("/countries.csv");
    FuzzSupport::WriteFile(strPath, bytInput);
    FuzzSupport::Stopwatch objWatch(bytInput.size());

    YesToolkit objToolkit;
    Toolkit::Backend *objBefore = Toolkit::SetBackend(&objToolkit);
    QSCountryList objList;
    // The test country rides on every other input.
    const bool blnTestCountry = lngSize % 2 == 1;
    objWatch.Time(
        [&] { objList.LoadCountries(strPath, blnTestCountry ? QStringLiteral("x UseTestCountry") : QString()); });
    Toolkit::SetBackend(objBefore);

    const QList<QSCountry> &colCountries = objList.Countries();
    for (qsizetype i = 0; i < colCountries.size(); ++i) {
        Check(objList.CountryExists(colCountries.at(i).CountryCode), "every country is found by its code");
        Check(objList.IndexOf(colCountries.at(i).CountryCode) == i, "a code finds its own country: codes are unique");
        Check(&objList.Lookup(colCountries.at(i).CountryCode) == &colCountries.at(i), "Lookup gives that country");
    }
    // Lines end at LF (a CR before it belongs to the end) or the file's end.
    const qsizetype lngLines = bytInput.count('\n') + (bytInput.endsWith('\n') ? 0 : 1);
    static const QRegularExpression rxQuestion(
        QStringLiteral("^Error reading line (\\d+) in countries.csv\r\n\r\nContinue reading data from the file\\?$"));
    qint64 lngLastLine = 1;
    qsizetype lngQuestions = 0;
    for (const Toolkit::MessageBox &objBox : objToolkit.m_colShown) {
        const QRegularExpressionMatch objMatch = rxQuestion.match(objBox.Text);
        if (!objMatch.hasMatch())
            continue;
        ++lngQuestions;
        const qint64 lngLine = objMatch.captured(1).toLongLong();
        Check(lngLine > lngLastLine && lngLine <= lngLines, "questions name lines after the header, in order",
              QStringLiteral("line %1 after %2 of %3").arg(lngLine).arg(lngLastLine).arg(lngLines));
        lngLastLine = lngLine;
    }
    Check(colCountries.size() + lngQuestions <= lngLines - 1 + (blnTestCountry ? 1 : 0),
          "each line after the header gives at most one country or one question");
    if (blnTestCountry && objList.IndexOf(99) < 0)
        Check(objToolkit.m_colShown.size() == 1 && objToolkit.m_colShown.first().Text.startsWith(u"Wrong number"),
              "the test country is added unless the header is refused");
    if (colCountries.isEmpty())
        Check(!objToolkit.m_colShown.isEmpty(), "an empty list is always reported");
    return 0;
}
