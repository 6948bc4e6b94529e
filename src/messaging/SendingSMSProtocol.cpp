// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/SendingSMSProtocol.h"

#include "core/Toolkit.h"
#include "messaging/GatewayEncodings.h"
#include "numbers/PhoneNumbers.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSContactList.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <string_view>

namespace SendingSMS {
namespace {

// Plain decimal with an optional sign and point, spaces around allowed.
std::optional<double> ReadNumber(QStringView strText)
{
    // Plain digits, as the gateway writes its numbers, are read without the
    // expression: a large send's answer holds one for every message.
    if (!strText.isEmpty() && strText.size() <= 9) {
        qint32 lngValue = 0;
        bool blnDigits = true;
        for (QChar chr : strText) {
            if (chr < u'0' || chr > u'9') {
                blnDigits = false;
                break;
            }
            lngValue = lngValue * 10 + (chr.unicode() - u'0');
        }
        if (blnDigits)
            return double(lngValue);
    }
    static const QRegularExpression rxNumber(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    const QString strCopy = strText.toString();
    if (!rxNumber.match(strCopy).hasMatch())
        return std::nullopt;
    bool blnOK = false;
    const double dblValue = strText.trimmed().toDouble(&blnOK);
    if (!blnOK)
        return std::nullopt;
    return std::floor(dblValue);
}

template <typename T> std::optional<T> ReadInteger(QStringView strText)
{
    const std::optional<double> dblValue = ReadNumber(strText);
    if (!dblValue || *dblValue < double(std::numeric_limits<T>::min()) ||
        *dblValue > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(*dblValue);
}

// An exact search: over the answer's many short stretches, one result block
// at a time, the standard library's plain scan costs less than indexOf.
qsizetype Find(QStringView strText, QStringView strTag, qsizetype lngFrom = 0)
{
    const std::u16string_view strHaystack(strText.utf16(), std::size_t(strText.size()));
    const std::size_t lngAt =
        strHaystack.find(std::u16string_view(strTag.utf16(), std::size_t(strTag.size())), std::size_t(lngFrom));
    return lngAt == std::u16string_view::npos ? -1 : qsizetype(lngAt);
}

// The text between the first strOpen and the first strClose of the whole
// text, when that close does not begin before the open ends.
std::optional<QStringView> TagText(QStringView strText, QStringView strOpen, QStringView strClose)
{
    const qsizetype lngOpen = Find(strText, strOpen);
    if (lngOpen < 0)
        return std::nullopt;
    const qsizetype lngStart = lngOpen + strOpen.size();
    const qsizetype lngClose = Find(strText, strClose);
    if (lngClose < lngStart)
        return std::nullopt;
    return strText.sliced(lngStart, lngClose - lngStart);
}

QSMessageResponse ParseResultBlock(QStringView strText)
{
    QSMessageResponse objResponse;
    if (const std::optional<QStringView> strID = TagText(strText, u"<ID>", u"</ID>"))
        objResponse.ID = ReadInteger<qint16>(*strID).value_or(0);
    objResponse.IsOK = Find(strText, u"<STATUS>OK</STATUS>") >= 0;
    if (const std::optional<QStringView> strInfo = TagText(strText, u"<INFO>", u"</INFO>"))
        objResponse.Info = strInfo->toString();
    return objResponse;
}

// A piece of the document's own markup, as text and as it goes in the form body.
struct Markup
{
    explicit Markup(QStringView strMarkup) : Text(strMarkup), Form(GatewayEncodings::UrlEncodeBytes(strMarkup)) {}
    QStringView Text;
    QByteArray Form;
};

struct DocumentMarkup
{
    Markup Head{u"<?xml version=\"1.0\"?>\r\n<SESSION>\r\n   <CLIENT>"};
    Markup ClientEnd{u"</CLIENT> \r\n   <PW>"};
    Markup PasswordEnd{u"</PW>\r\n"};
    Markup Reply{u"   <REPLY>"};
    Markup ReplyEnd{u"</REPLY>\r\n"};
    Markup Version{u"   <VERSION>"};
    Markup VersionEnd{u"</VERSION>\r\n   <MSGLST>\r\n"};
    Markup MsgHead{u"       <MSG> \r\n           <OP>1</OP>\r\n           <TEXT>"};
    Markup TextEnd{u"</TEXT>\r\n           <RCV>"};
    Markup ReceiverEnd{u"</RCV>\r\n           <NAME>"};
    Markup MsgEnd{u"</NAME>\r\n       </MSG>\r\n"};
    Markup ListEnd{u"   </MSGLST>\r\n</SESSION>\r\n"};
    Markup SessionEnd{u"</SESSION>\r\n"};
};

const DocumentMarkup &Markups()
{
    static const DocumentMarkup kMarkups;
    return kMarkups;
}

// Writes the document as text.
class TextSink
{
public:
    void Reserve(qsizetype lngCharacters) { m_strText.reserve(lngCharacters + lngCharacters / 8); }
    void Put(const Markup &objMarkup) { m_strText += objMarkup.Text; }
    void PutPlain(QStringView strText) { m_strText += strText; }
    void PutEscaped(QStringView strText) { GatewayEncodings::AppendXmlEscaped(m_strText, strText); }
    QString m_strText;
};

// Writes it straight into the form body, byte for byte as FormParameters
// encodes the text: a large send's document runs to megabytes, and is not
// needed as text on the way.
class FormSink
{
public:
    FormSink() : m_bytBody(QByteArrayLiteral("XML=")) {}
    // Three bytes a character, and room to encode the last text in place.
    void Reserve(qsizetype lngCharacters) { m_bytBody.reserve(m_bytBody.size() + lngCharacters * 3 + 64); }
    void Put(const Markup &objMarkup) { m_bytBody += objMarkup.Form; }
    void PutPlain(QStringView strText) { GatewayEncodings::AppendUrlEncoded(m_bytBody, strText); }
    void PutEscaped(QStringView strText) { GatewayEncodings::AppendUrlEncodedXmlEscaped(m_bytBody, strText); }
    QByteArray m_bytBody;
};

// The credentials are escaped like the message text: a password with "&" or
// "<" must still make a document the gateway can read.
template <typename Sink> void WriteHeaderLines(Sink &objSink, const QString &strUsername, const QString &strPassword)
{
    const DocumentMarkup &objMarkup = Markups();
    objSink.Put(objMarkup.Head);
    objSink.PutEscaped(strUsername);
    objSink.Put(objMarkup.ClientEnd);
    objSink.PutEscaped(strPassword);
    objSink.Put(objMarkup.PasswordEnd);
}

template <typename Sink>
void WriteRequestXml(Sink &objSink, const QSMessageRequests &aRequests, const QString &strReplyEmail,
                     const QString &strUsername, const QString &strPassword)
{
    const DocumentMarkup &objMarkup = Markups();
    // The document goes in one buffer of about its final size.
    qsizetype lngSize = 256 + strUsername.size() + strPassword.size() + strReplyEmail.size();
    const qsizetype lngPerRequest = objMarkup.MsgHead.Text.size() + objMarkup.TextEnd.Text.size() +
                                    objMarkup.ReceiverEnd.Text.size() + objMarkup.MsgEnd.Text.size();
    for (const QSMessageRequest &objRequest : aRequests)
        lngSize +=
            lngPerRequest + objRequest.Message.size() + objRequest.InternationalMobile.size() + objRequest.Name.size();
    objSink.Reserve(lngSize);
    WriteHeaderLines(objSink, strUsername, strPassword);
    if (!strReplyEmail.isEmpty()) {
        objSink.Put(objMarkup.Reply);
        objSink.PutEscaped(strReplyEmail);
        objSink.Put(objMarkup.ReplyEnd);
    }
    objSink.Put(objMarkup.Version);
    objSink.PutPlain(QString::number(VersionNumber()));
    objSink.Put(objMarkup.VersionEnd);
    for (const QSMessageRequest &objRequest : aRequests) {
        objSink.Put(objMarkup.MsgHead);
        objSink.PutEscaped(objRequest.Message);
        objSink.Put(objMarkup.TextEnd);
        objSink.PutPlain(PhoneNumbers::StripPlus(objRequest.InternationalMobile));
        objSink.Put(objMarkup.ReceiverEnd);
        objSink.PutEscaped(PhoneNumbers::StripPlus(objRequest.Name));
        objSink.Put(objMarkup.MsgEnd);
    }
    objSink.Put(objMarkup.ListEnd);
}

} // namespace

QSMessageRequests BuildRequests(const QSContactList &objRecipients, const QSMessage &objMessage)
{
    const QStringList aParts = objMessage.MessageParts();
    QSMessageRequests aRequests;
    aRequests.reserve(qsizetype(objRecipients.Count()) * aParts.size());
    for (const QSContactPtr &objContact : objRecipients) {
        for (const QString &strPart : aParts) {
            QSMessageRequest objRequest;
            objRequest.InternationalMobile = objContact->InternationalMobile();
            objRequest.Name = objContact->Name();
            objRequest.Message = strPart;
            aRequests.append(objRequest);
        }
    }
    return aRequests;
}

QString BuildRequestXml(const QSMessageRequests &aRequests, const QString &strReplyEmail, const QString &strUsername,
                        const QString &strPassword)
{
    TextSink objSink;
    WriteRequestXml(objSink, aRequests, strReplyEmail, strUsername, strPassword);
    return objSink.m_strText;
}

QByteArray BuildRequestForm(const QSMessageRequests &aRequests, const QString &strReplyEmail,
                            const QString &strUsername, const QString &strPassword)
{
    FormSink objSink;
    WriteRequestXml(objSink, aRequests, strReplyEmail, strUsername, strPassword);
    return objSink.m_bytBody;
}

QString BuildBalanceXml(const QString &strUsername, const QString &strPassword)
{
    TextSink objSink;
    WriteHeaderLines(objSink, strUsername, strPassword);
    objSink.Put(Markups().SessionEnd);
    return objSink.m_strText;
}

QByteArray FormParameters(const QString &strDocument)
{
    QByteArray bytBody = QByteArrayLiteral("XML=");
    GatewayEncodings::AppendUrlEncoded(bytBody, strDocument);
    return bytBody;
}

qint32 CheckGatewayResponse(const QString &strResponse, QString &strError, qint16 &intBalance,
                            QSMessageRequests &aRequests)
{
    qint32 lngResultCount = 0;
    const qint32 lngCode = ParseGatewayResponse(strResponse, strError, aRequests, lngResultCount, intBalance);
    if (lngCode != CodeSuccess) {
        // A refused logon took none of the messages; the send results window
        // (shown for the gateway's code 6) must say so rather than leave them unconfirmed.
        if (lngCode != CodeEmptyResponse) {
            for (QSMessageRequest &objRequest : aRequests)
                objRequest.Response = QSMessageResponse();
        }
        return lngCode;
    }
    // A request the answer has no result for (an answer cut short, or one
    // with too few results) may or may not have gone out: it is no success.
    qsizetype lngFailed = 0;
    for (const QSMessageRequest &objRequest : aRequests) {
        if (!objRequest.Response || !objRequest.Response->IsOK)
            ++lngFailed;
    }
    if (lngFailed == 0) {
        strError = QStringLiteral("No error!");
        return CodeSuccess;
    }
    strError =
        QString::number(lngFailed) +
        (lngFailed == 1 ? QStringLiteral(" message failed out of ") : QStringLiteral(" messages failed out of ")) +
        QString::number(aRequests.size());
    return CodeSomeFailed;
}

qint32 ParseGatewayResponse(const QString &strResponse, QString &strError, QSMessageRequests &aRequests,
                            qint32 &lngResultCount, qint16 &intBalance)
{
    lngResultCount = 0;
    intBalance = -1;
    if (strResponse.isEmpty()) {
        strError = QStringLiteral("Response is empty");
        return CodeEmptyResponse;
    }
    if (!strResponse.contains(u"<LOGON>OK</LOGON>")) {
        const std::optional<QStringView> strCode = TagText(strResponse, u"<ERR>", u"</ERR>");
        const std::optional<qint32> lngCode = strCode ? ReadInteger<qint32>(*strCode) : std::nullopt;
        strError = TagText(strResponse, u"<REASON>", u"</REASON>").value_or(QStringView()).toString();
        // Without "<LOGON>OK</LOGON>" nothing was sent, whatever code came with it.
        const qint32 lngRefusal = lngCode.value_or(CodeLogonRefused);
        return lngRefusal == CodeSuccess ? CodeLogonRefused : lngRefusal;
    }
    strError = QStringLiteral("No error!");

    constexpr QStringView kOpen = u"<MSG>";
    constexpr QStringView kClose = u"</MSG>";
    // The next "<MSG>" is searched for again only once the scan has passed
    // it, so stray closes before it cost one pass, not one pass each.
    qsizetype lngScan = 0;
    qsizetype lngOpen = -1;
    for (;;) {
        if (lngOpen < lngScan) {
            lngOpen = Find(strResponse, kOpen, lngScan);
            if (lngOpen < 0)
                break;
        }
        const qsizetype lngClose = Find(strResponse, kClose, lngScan);
        if (lngClose < 0)
            break;
        if (lngClose >= lngOpen + kOpen.size() && lngResultCount < aRequests.size()) {
            const qsizetype lngStart = lngOpen + kOpen.size();
            aRequests[lngResultCount].Response =
                ParseResultBlock(QStringView(strResponse).sliced(lngStart, lngClose - lngStart));
            ++lngResultCount;
        }
        lngScan = lngClose + kClose.size();
    }

    if (const std::optional<QStringView> strBalance = TagText(strResponse, u"<BAL>", u"</BAL>"))
        intBalance = ReadInteger<qint16>(*strBalance).value_or(-1);
    return CodeSuccess;
}

QSMessageResponse ParseMessageResult(const QString &strText)
{
    return ParseResultBlock(strText);
}

qint32 VersionNumber(int lngMajor, int lngMinor, int lngRevision)
{
    const QString strText = QString::number(lngMajor) + (QString::number(lngMinor) + QStringLiteral("000")).left(3) +
                            (QStringLiteral("0000") + QString::number(lngRevision)).right(4);
    return strText.toInt();
}

qint32 VersionNumber()
{
    return VersionNumber(Toolkit::AppMajor(), Toolkit::AppMinor(), Toolkit::AppRevision());
}

} // namespace SendingSMS
