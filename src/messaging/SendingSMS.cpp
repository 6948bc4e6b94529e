#include "messaging/SendingSMS.h"

#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Toolkit.h"
#include "messaging/QSHttpPoster.h"
#include "messaging/QSResultsPresenter.h"
#include "messaging/ServerAddress.h"
#include "numbers/PhoneNumbers.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace SendingSMS {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Plain decimal with an optional sign and point, spaces around allowed.
std::optional<double> ReadNumber(const QString &strText)
{
    static const QRegularExpression rxNumber(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (!rxNumber.match(strText).hasMatch())
        return std::nullopt;
    bool blnOK = false;
    const double dblValue = strText.trimmed().toDouble(&blnOK);
    if (!blnOK)
        return std::nullopt;
    return std::floor(dblValue);
}

template <typename T> std::optional<T> ReadInteger(const QString &strText)
{
    const std::optional<double> dblValue = ReadNumber(strText);
    if (!dblValue || *dblValue < double(std::numeric_limits<T>::min()) ||
        *dblValue > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(*dblValue);
}

// The text between the first strOpen and the first strClose of the whole
// text, when that close does not begin before the open ends.
std::optional<QString> TagText(const QString &strText, const QString &strOpen, const QString &strClose)
{
    const qsizetype lngOpen = strText.indexOf(strOpen);
    if (lngOpen < 0)
        return std::nullopt;
    const qsizetype lngStart = lngOpen + strOpen.size();
    const qsizetype lngClose = strText.indexOf(strClose);
    if (lngClose < lngStart)
        return std::nullopt;
    return strText.mid(lngStart, lngClose - lngStart);
}

// The credentials are escaped like the message text: a password with "&" or
// "<" must still make a document the gateway can read.
QString HeaderLines(const QString &strUsername, const QString &strPassword)
{
    return QStringLiteral("<?xml version=\"1.0\"?>") + kCrLf + QStringLiteral("<SESSION>") + kCrLf +
           QStringLiteral("   <CLIENT>") + Encodings::XmlEscape(strUsername) + QStringLiteral("</CLIENT> ") + kCrLf +
           QStringLiteral("   <PW>") + Encodings::XmlEscape(strPassword) + QStringLiteral("</PW>") + kCrLf;
}

// false when the gateway's address was refused before anything was sent;
// strRefused then names the address without the credentials it may hold.
bool PostToGateway(const QString &strParameters, const QString &strWindowTitle, const QString &strDescription,
                   QSHttpPostResult &objPost, QString &strRefused)
{
    const QString strURL = ServerAddress::GatewayURL();
    try {
        objPost = QSHttpPoster::Current().Post(strURL, strParameters, strWindowTitle, strDescription);
        return true;
    } catch (const QSError &objError) {
        strRefused = objError.Description();
        strRefused.replace(strURL, ServerAddress::WithoutCredentials(strURL));
        return false;
    }
}

} // namespace

void ShowProblem(const QString &strText)
{
    Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
}

QString BuildRequestXml(const QSMessageRequests &aRequests, const QString &strReplyEmail, const QString &strUsername,
                        const QString &strPassword)
{
    QString strXml = HeaderLines(strUsername, strPassword);
    if (!strReplyEmail.isEmpty())
        strXml +=
            QStringLiteral("   <REPLY>") + Encodings::XmlEscape(strReplyEmail) + QStringLiteral("</REPLY>") + kCrLf;
    strXml += QStringLiteral("   <VERSION>") + QString::number(VersionNumber()) + QStringLiteral("</VERSION>") + kCrLf;
    strXml += QStringLiteral("   <MSGLST>") + kCrLf;
    for (const QSMessageRequest &objRequest : aRequests) {
        strXml += QStringLiteral("       <MSG> ") + kCrLf;
        strXml += QStringLiteral("           <OP>1</OP>") + kCrLf;
        strXml += QStringLiteral("           <TEXT>") + Encodings::XmlEscape(objRequest.Message) +
                  QStringLiteral("</TEXT>") + kCrLf;
        strXml += QStringLiteral("           <RCV>") + PhoneNumbers::StripPlus(objRequest.InternationalMobile) +
                  QStringLiteral("</RCV>") + kCrLf;
        strXml += QStringLiteral("           <NAME>") + Encodings::XmlEscape(PhoneNumbers::StripPlus(objRequest.Name)) +
                  QStringLiteral("</NAME>") + kCrLf;
        strXml += QStringLiteral("       </MSG>") + kCrLf;
    }
    strXml += QStringLiteral("   </MSGLST>") + kCrLf + QStringLiteral("</SESSION>") + kCrLf;
    return strXml;
}

QString BuildBalanceXml(const QString &strUsername, const QString &strPassword)
{
    return HeaderLines(strUsername, strPassword) + QStringLiteral("</SESSION>") + kCrLf;
}

QString FormParameters(const QString &strDocument)
{
    return QStringLiteral("XML=") + Encodings::UrlEncode(strDocument);
}

bool SendRequests(const QString &strUsername, const QString &strPassword, const QString &strReplyEmail,
                  QSMessageRequests &aRequests, const QString &strDescription, qint16 &intMessagesRemaining)
{
    intMessagesRemaining = -1;
    const QString strParameters = FormParameters(BuildRequestXml(aRequests, strReplyEmail, strUsername, strPassword));
    QSHttpPostResult objPost;
    QString strRefused;
    if (!PostToGateway(strParameters, QStringLiteral("Sending Message"), strDescription, objPost, strRefused)) {
        ShowProblem(QStringLiteral("Your message could not be sent:") + kCrLf + kCrLf + strRefused);
        return false;
    }
    if (!objPost.Succeeded()) {
        if (!objPost.Canceled)
            ShowProblem(QStringLiteral("Could not connect over the internet to Orvanto. Message was not sent.") +
                        kCrLf + kCrLf + QStringLiteral("Please check you are connected to the internet."));
        return false;
    }
    QString strError;
    const qint32 lngCode = CheckGatewayResponse(objPost.Response, strError, intMessagesRemaining, aRequests);
    if (lngCode == CodeSomeFailed)
        ShowSendResults(aRequests);
    else if (lngCode != CodeSuccess)
        ShowProblem(QStringLiteral("Your message could not be sent:") + kCrLf + kCrLf + strError);
    return lngCode == CodeSuccess;
}

qint32 GetBalance(const QString &strUsername, const QString &strPassword, qint16 &intBalance, QString &strError)
{
    const QString strParameters = FormParameters(BuildBalanceXml(strUsername, strPassword));
    QSHttpPostResult objPost;
    if (!PostToGateway(strParameters, QStringLiteral("Getting Balance"), QStringLiteral("Username: ") + strUsername,
                       objPost, strError)) {
        intBalance = -1;
        return CodeTransferFailed;
    }
    if (objPost.Succeeded()) {
        QSMessageRequests aNone;
        return CheckGatewayResponse(objPost.Response, strError, intBalance, aNone);
    }
    intBalance = -1;
    if (objPost.Canceled) {
        strError = QStringLiteral("Canceled by user");
        return CodeCanceled;
    }
    strError = objPost.WhyFailed;
    return CodeTransferFailed;
}

void ShowSendResults(const QSMessageRequests &aRequests)
{
    if (QSResultsPresenter *objPresenter = QSResultsPresenter::Current())
        objPresenter->ShowResults(aRequests);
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
    if (!strResponse.contains(QStringLiteral("<LOGON>OK</LOGON>"))) {
        const std::optional<QString> strCode = TagText(strResponse, QStringLiteral("<ERR>"), QStringLiteral("</ERR>"));
        const std::optional<qint32> lngCode = strCode ? ReadInteger<qint32>(*strCode) : std::nullopt;
        strError = TagText(strResponse, QStringLiteral("<REASON>"), QStringLiteral("</REASON>")).value_or(QString());
        // Without "<LOGON>OK</LOGON>" nothing was sent, whatever code came with it.
        const qint32 lngRefusal = lngCode.value_or(CodeLogonRefused);
        return lngRefusal == CodeSuccess ? CodeLogonRefused : lngRefusal;
    }
    strError = QStringLiteral("No error!");

    const QString strOpen = QStringLiteral("<MSG>");
    const QString strClose = QStringLiteral("</MSG>");
    // The next "<MSG>" is searched for again only once the scan has passed
    // it, so stray closes before it cost one pass, not one pass each.
    qsizetype lngScan = 0;
    qsizetype lngOpen = -1;
    for (;;) {
        if (lngOpen < lngScan) {
            lngOpen = strResponse.indexOf(strOpen, lngScan);
            if (lngOpen < 0)
                break;
        }
        const qsizetype lngClose = strResponse.indexOf(strClose, lngScan);
        if (lngClose < 0)
            break;
        if (lngClose >= lngOpen + strOpen.size() && lngResultCount < aRequests.size()) {
            const qsizetype lngStart = lngOpen + strOpen.size();
            aRequests[lngResultCount].Response = ParseMessageResult(strResponse.mid(lngStart, lngClose - lngStart));
            ++lngResultCount;
        }
        lngScan = lngClose + strClose.size();
    }

    if (const std::optional<QString> strBalance =
            TagText(strResponse, QStringLiteral("<BAL>"), QStringLiteral("</BAL>")))
        intBalance = ReadInteger<qint16>(*strBalance).value_or(-1);
    return CodeSuccess;
}

QSMessageResponse ParseMessageResult(const QString &strText)
{
    QSMessageResponse objResponse;
    if (const std::optional<QString> strID = TagText(strText, QStringLiteral("<ID>"), QStringLiteral("</ID>")))
        objResponse.ID = ReadInteger<qint16>(*strID).value_or(0);
    objResponse.IsOK = strText.contains(QStringLiteral("<STATUS>OK</STATUS>"));
    objResponse.Info = TagText(strText, QStringLiteral("<INFO>"), QStringLiteral("</INFO>")).value_or(QString());
    return objResponse;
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
