// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The message text rules (the allowed characters, the cutting into parts)
// and the gateway's encodings of the texts that go into a request.
#include "FuzzSupport.h"
#include "core/Encodings.h"
#include "messaging/GatewayEncodings.h"
#include "messaging/QSMessage.h"
#include "messaging/SendingSMS.h"

#include <QRegularExpression>

using FuzzSupport::Check;

namespace {

// The 115 characters a message may hold.
const QString &AllowedCharacters()
{
    // Built on the first call and shared from then on, since CheckFilter looks it up for each code
    // point of its input.
    static const QString kAllowed =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") +
        QStringLiteral(u"\u00E4\u00F6\u00FC\u00C4\u00D6\u00DC\u00E0\u00F9\u00F2\u00EC\u00E8\u00E9\u00A7\u00E7"
                       u"\u00D1\u00F1 \n\u00A3$@/?!\"#%&'()*+,-\r:;<=>.\u00E6\u00C6\u00A5\u00D8\u00F8\u00C5\u00E5"
                       u"\u00DF\u00C9\u00A4\u00BF");
    return kAllowed;
}

// The code points of a text, a surrogate pair as one.
QList<char32_t> CodePoints(QStringView strText)
{
    QList<char32_t> colCodes;
    for (qsizetype i = 0; i < strText.size(); ++i) {
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end is read alone. D83D DE00 gives the one code 1F600, while a D83D without its partner
        // is kept as the code D83D.
        if (strText[i].isHighSurrogate() && i + 1 < strText.size() && strText[i + 1].isLowSurrogate()) {
            colCodes.append(QChar::surrogateToUcs4(strText[i], strText[i + 1]));
            ++i;
        } else {
            colCodes.append(strText[i].unicode());
        }
    }
    return colCodes;
}

// Works out the filter's result a second way, code point by code point, and compares. The kept
// text then goes through a QSMessage, whose parts are counted, stripped of their markers and
// joined again. All part checks rest on strKept, not on the unfiltered text.
void CheckFilter(FuzzSupport::Stopwatch &objWatch, const QString &strText)
{
    QString strInvalid;
    const QString strKept = objWatch.Time([&] { return QSMessage::RemoveInvalidChars(strText, strInvalid); });
    QString strExpectedKept;
    QList<char32_t> colExpectedInvalid;
    for (const char32_t chrCode : CodePoints(strText)) {
        // The range test must come first: the cast to char16_t cuts off the upper bits, so U+10041
        // would turn into "A" and count as allowed.
        if (chrCode < 0x10000 && AllowedCharacters().contains(QChar(char16_t(chrCode))))
            strExpectedKept += QChar(char16_t(chrCode));
        else if (!colExpectedInvalid.contains(chrCode))
            colExpectedInvalid.append(chrCode);
    }
    Check(strKept == strExpectedKept, "RemoveInvalidChars keeps exactly the allowed characters, in order");
    // Compared as code points, so a rejected surrogate pair is one entry and not two.
    Check(CodePoints(strInvalid) == colExpectedInvalid,
          "RemoveInvalidChars names each rejected character once, in order of first occurrence");

    QSMessage objMessage;
    objWatch.Time([&] { objMessage.SetText(strText); });
    Check(objMessage.Text() == strKept, "Text stores the filtered text");
    const QStringList colParts = objWatch.Time([&] { return objMessage.MessageParts(); });
    Check(!colParts.isEmpty(), "a message has at least one part");
    const qsizetype lngLength = strKept.size();
    // A text of up to 160 characters, the empty one included, is one part. In a longer text the
    // first and the last part each lose two characters to a marker and carry 158, together 316,
    // and each part between them loses four and carries 156. So 161 characters give 2 parts, 317
    // give 2 + (1 + 155) / 156 = 3, 472 still 3 and 473 give 4.
    const qsizetype lngExpectedParts = lngLength <= 160 ? 1 : 2 + (std::max<qsizetype>(lngLength - 316, 0) + 155) / 156;
    Check(colParts.size() == lngExpectedParts, "the number of parts follows from the length",
          QStringLiteral("%1 characters, %2 parts").arg(lngLength).arg(colParts.size()));
    QString strJoined;
    // A part is viewed, not copied, so cutting the markers off leaves colParts as it is. Exactly
    // two characters go at each end, because "." is an allowed character and the text itself may
    // have dots next to a marker.
    for (qsizetype i = 0; i < colParts.size(); ++i) {
        QStringView strPart = colParts.at(i);
        Check(strPart.size() <= 160, "no part exceeds 160 characters");
        if (i > 0) {
            Check(strPart.startsWith(u".."), "every part after the first begins with the marker");
            strPart = strPart.sliced(2);
        }
        if (i + 1 < colParts.size()) {
            Check(strPart.endsWith(u".."), "every part followed by another ends with the marker");
            strPart.chop(2);
        }
        strJoined += strPart;
    }
    Check(strJoined == strKept, "the parts joined without their markers give back the filtered text");
}

// Undoes the percent encoding by hand, so that CheckEncodings can compare bytes. The form is
// checked before the loop, which relies on two hexadecimal digits after each "%".
QByteArray PercentDecoded(const QByteArray &bytEncoded)
{
    static const QRegularExpression rxForm(QStringLiteral("^([0-9A-Za-z]|%[0-9A-F]{2})*$"));
    Check(rxForm.match(QString::fromLatin1(bytEncoded)).hasMatch(),
          "UrlEncode writes letters and digits as themselves and all else as %XX in upper case");
    QByteArray bytDecoded;
    for (qsizetype i = 0; i < bytEncoded.size(); ++i) {
        if (bytEncoded[i] != '%') {
            bytDecoded += bytEncoded[i];
            continue;
        }
        // An "A" written as %41 would decode to the right byte and pass the later comparison, so
        // it has to be caught here.
        const int lngByte = bytEncoded.mid(i + 1, 2).toInt(nullptr, 16);
        Check(!((lngByte >= '0' && lngByte <= '9') || (lngByte >= 'A' && lngByte <= 'Z') ||
                (lngByte >= 'a' && lngByte <= 'z')),
              "UrlEncode encodes no letter or digit");
        bytDecoded += char(lngByte);
        // Steps over the two digits; the loop's own increment passes the "%".
        i += 2;
    }
    return bytDecoded;
}

// Takes each encoding of the text back to what went in. The percent encoding is compared twice, as
// bytes against an expected array and as text with its references resolved, and the XML escaping
// is undone by replacement.
void CheckEncodings(FuzzSupport::Stopwatch &objWatch, const QString &strText)
{
    const QString strEncoded = objWatch.Time([&] { return GatewayEncodings::UrlEncode(strText); });
    Check(strEncoded.isEmpty() == strText.isEmpty(), "only the empty text encodes as the empty text");
    const QByteArray bytEncoded = strEncoded.toLatin1();
    Check(objWatch.Time([&] { return GatewayEncodings::UrlEncodeBytes(strText); }) == bytEncoded,
          "UrlEncodeBytes gives UrlEncode's bytes");
    // Each character's Windows-1252 byte, or a numeric reference when it has none.
    QByteArray bytExpected;
    for (const char32_t chrCode : CodePoints(strText)) {
        // A negative result means the code page has no byte for the character. The euro sign gives
        // the byte 80 hexadecimal, while U+1F600 has none and is expected as "&#128512;".
        const int lngByte = Encodings::Windows1252Byte(chrCode);
        if (lngByte >= 0)
            bytExpected += char(lngByte);
        else
            bytExpected += "&#" + QByteArray::number(quint32(chrCode)) + ';';
    }
    const QByteArray bytDecoded = PercentDecoded(bytEncoded);
    Check(bytDecoded == bytExpected, "UrlEncode decodes back to each character's byte or reference");
    // A text that itself holds "&#65;" can't be told from one with a reference to "A", so
    // resolving references would not give it back. Such texts have only the byte comparison above.
    if (!strText.contains(QLatin1String("&#"))) {
        // Read back as the gateway does: Windows-1252 with references resolved.
        QString strBack = Encodings::FromWindows1252(bytDecoded);
        static const QRegularExpression rxReference(QStringLiteral("&#([0-9]+);"));
        QString strResolved;
        qsizetype lngAt = 0;
        // Copies the stretch between the previous match and this one, then the character the
        // reference stands for. lngAt marks the end of what is already copied.
        for (QRegularExpressionMatchIterator it = rxReference.globalMatch(strBack); it.hasNext();) {
            const QRegularExpressionMatch objMatch = it.next();
            strResolved += QStringView(strBack).sliced(lngAt, objMatch.capturedStart() - lngAt);
            const char32_t chrCode = objMatch.captured(1).toUInt();
            // 128512 needs two units, D83D and DE00. A reference to a lone surrogate, such as
            // 55357, takes the other branch and comes back as the same single unit.
            if (QChar::requiresSurrogates(chrCode)) {
                strResolved += QChar(QChar::highSurrogate(chrCode));
                strResolved += QChar(QChar::lowSurrogate(chrCode));
            } else {
                strResolved += QChar(char16_t(chrCode));
            }
            lngAt = objMatch.capturedEnd();
        }
        // The rest after the last reference, or the whole text when there was none.
        strResolved += QStringView(strBack).sliced(lngAt);
        Check(strResolved == strText, "UrlEncode output decodes back to the text");
    }

    const QString strEscaped = objWatch.Time([&] { return GatewayEncodings::XmlEscape(strText); });
    for (const QChar chr : {QChar(u'<'), QChar(u'>'), QChar(u'"'), QChar(u'\''), QChar(0x00A3)})
        Check(!strEscaped.contains(chr), "XmlEscape leaves none of the marked characters");
    static const QRegularExpression rxLooseAmpersand(QStringLiteral("&(?!amp;|quot;|apos;|lt;|gt;|#163;)"));
    Check(!strEscaped.contains(rxLooseAmpersand), "every & XmlEscape leaves begins one of its entities");
    QString strUnescaped = strEscaped;
    // "&amp;" has to be replaced last. The text "&lt;" is escaped as "&amp;lt;"; were the
    // ampersand restored first, the "&lt;" it leaves would then turn into "<".
    strUnescaped.replace(QLatin1String("&#163;"), QStringLiteral(u"\u00A3"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    Check(strUnescaped == strText, "XmlEscape undoes back to the text");

    // The array starts with a byte of its own, to show that the call appends and leaves what is
    // there.
    QByteArray bytBoth = "x";
    objWatch.Time([&] { GatewayEncodings::AppendUrlEncodedXmlEscaped(bytBoth, strText); });
    Check(bytBoth == "x" + GatewayEncodings::UrlEncodeBytes(GatewayEncodings::XmlEscape(strText)),
          "AppendUrlEncodedXmlEscaped appends UrlEncode(XmlEscape(text))");
}

// The request written straight into the form body is the document encoded.
void CheckRequestForm(FuzzSupport::Stopwatch &objWatch, const QString &strText)
{
    // The first three pieces are the arguments that go with the whole request. From piece 4 on,
    // each three make one message: a number and two texts.
    const QStringList colPieces = strText.split(QChar(u'\x1F'));
    // A piece past the end reads as empty, so a last message that is cut off still goes in. With 8
    // pieces the loop below runs for 4 and 7, and the second message has only its number piece.
    const auto fnPiece = [&](qsizetype i) { return i < colPieces.size() ? colPieces.at(i) : QString(); };
    QSMessageRequests aRequests;
    for (qsizetype i = 4; i + 2 < colPieces.size() + 2; i += 3) {
        // A request's number is "+" and digits, as contacts give it.
        QString strMobile = fnPiece(i);
        strMobile.removeIf([](QChar chr) { return chr != u'+' && (chr < u'0' || chr > u'9'); });
        aRequests.append(QSMessageRequest{strMobile, fnPiece(i + 1), fnPiece(i + 2), std::nullopt});
    }
    const QByteArray bytForm =
        objWatch.Time([&] { return SendingSMS::BuildRequestForm(aRequests, fnPiece(0), fnPiece(1), fnPiece(2)); });
    const QString strDocument =
        objWatch.Time([&] { return SendingSMS::BuildRequestXml(aRequests, fnPiece(0), fnPiece(1), fnPiece(2)); });
    Check(bytForm == SendingSMS::FormParameters(strDocument), "BuildRequestForm is FormParameters of BuildRequestXml");
    // A text that holds "<MSG>" itself must come out escaped, or the count would exceed the number
    // of requests.
    Check(strDocument.count(QLatin1String("<MSG>")) == aRequests.size(),
          "the document holds one MSG element a request, whatever the texts hold");
}

} // namespace

// Turns the input into one text and puts it through the three groups of checks. The stopwatch is
// made with the input's size and shared by all calls that are timed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t lngSize)
{
    const QByteArray bytInput(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(lngSize));
    FuzzSupport::Stopwatch objWatch(bytInput.size());
    const QString strText = FuzzSupport::MixedText(bytInput);
    CheckFilter(objWatch, strText);
    CheckEncodings(objWatch, strText);
    CheckRequestForm(objWatch, strText);
    return 0;
}
