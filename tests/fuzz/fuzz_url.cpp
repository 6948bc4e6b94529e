// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// ParseURL: a URL it accepts splits into a scheme, a host, a port and a
// path that put together give the URL back.
#include "FuzzSupport.h"
#include "messaging/QSHttpPost.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    FuzzSupport::Stopwatch objWatch(bytInput.size());
    const QString strURL = FuzzSupport::MixedText(bytInput);
    QString strScheme, strHost, strPath;
    // -1 lies outside the range checked below, so an accepted URL whose port was never set is
    // noticed.
    qint32 lngPort = -1;
    const bool blnValid =
        objWatch.Time([&] { return QSHttpPost::ParseURL(strURL, strScheme, strHost, lngPort, strPath); });

    const QString strTrimmed = strURL.trimmed();
    // Negative when the URL names no scheme; the checks below then expect http and read the text
    // from its start.
    const qsizetype lngSchemeEnd = strTrimmed.indexOf(QLatin1String("://"));
    const QString strGivenScheme = lngSchemeEnd < 0 ? QString() : strTrimmed.left(lngSchemeEnd).toLower();
    if (lngSchemeEnd >= 0 && strGivenScheme != QLatin1String("http") && strGivenScheme != QLatin1String("https"))
        Check(!blnValid, "a scheme other than http or https is invalid");
    if (!blnValid)
        return 0;

    Check(strScheme == (lngSchemeEnd < 0 ? QStringLiteral("http") : strGivenScheme),
          "the scheme is the URL's, in lower case, or http");
    Check(!strHost.isEmpty() && !strHost.contains(u'/') && !strHost.contains(u':'),
          "an accepted URL has a host without \"/\" or \":\"");
    Check(lngPort >= 1 && lngPort <= 65535, "the port lies in 1 to 65535");
    Check(strPath.startsWith(u'/'), "the path begins with \"/\"");
    // The 3 skips "://". What follows up to the first "/" is the host with its port, if it has
    // one.
    const QString strRest = lngSchemeEnd < 0 ? strTrimmed : strTrimmed.mid(lngSchemeEnd + 3);
    const qsizetype lngSlash = strRest.indexOf(u'/');
    const QString strAuthority = lngSlash < 0 ? strRest : strRest.left(lngSlash);
    Check(strPath == (lngSlash < 0 ? QStringLiteral("/") : strRest.mid(lngSlash)),
          "the path runs from the first \"/\" after the host to the end");
    if (strAuthority.contains(u':')) {
        // Compared as written: the host keeps its upper and lower case, unlike the scheme.
        Check(strAuthority.startsWith(strHost + QLatin1Char(':')), "the host is the text before the port");
        // The port is the leading digits after the ":", leading zeros aside.
        QStringView strDigits = QStringView(strAuthority).sliced(strHost.size() + 1);
        qsizetype lngDigits = 0;
        // Stops at the first character that is no digit, so "80abc" counts as 80.
        while (lngDigits < strDigits.size() && strDigits[lngDigits] >= u'0' && strDigits[lngDigits] <= u'9')
            ++lngDigits;
        strDigits = strDigits.first(lngDigits);
        // QString::number writes no leading zeros, so "0443" has to become "443" before the two
        // are compared. A port of 0 would leave nothing here, but the range check above has ruled
        // it out.
        while (strDigits.startsWith(u'0'))
            strDigits = strDigits.sliced(1);
        Check(strDigits == QString::number(lngPort), "the port is the number after the host's \":\"");
    } else {
        Check(strAuthority == strHost, "without a port the host is all before the path");
        Check(lngPort == (strScheme == QLatin1String("https") ? 443 : 80), "the port is the scheme's own by default");
    }
    return 0;
}
