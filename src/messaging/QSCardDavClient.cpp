// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSCardDavClient.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QUuid>
#include <QXmlStreamReader>

namespace {
// XML names are matched by namespace URI plus local name, so it does not matter whether a server
// writes d:response, D:response or a default namespace. DAV: covers the WebDAV elements; the
// CardDAV namespace is needed for addressbook and address-data.
const QString strDav = QStringLiteral("DAV:");
const QString strCardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// One <response> of a multistatus answer, with the properties of its
// successful propstat.
struct Response
{
    // Kept as the server wrote it, which may be a full URL, an absolute path or a relative one.
    // Callers resolve it against the collection before comparing or using it.
    QString strHref;
    int lngStatus = 0; // the response's own status (sync-collection removals), 0 if none
    // The ETag stays quoted and with any W/ prefix, because it goes back unchanged in If-Match and
    // Put looks at that prefix.
    QByteArray bytETag;
    QByteArray bytData;
    QString strName;
    // A sync token given as a property of the collection. The token a sync-collection answer
    // carries outside its responses does not land here but in the bytToken argument of
    // ParseMultistatus.
    QByteArray bytToken;
    bool blnAddressBook = false;
    bool blnCollection = false;
};

// Takes the second word of a status line: "HTTP/1.1 404 Not Found" splits into four parts and
// gives 404. A line with fewer than two words, or whose second word is no number, gives 0, which
// callers treat as no status.
int StatusCode(const QString &strLine)
{
    // "HTTP/1.1 404 Not Found"
    const QStringList lstParts = strLine.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return lstParts.size() >= 2 ? lstParts.at(1).toInt() : 0;
}

// Tests the element the reader stands on now, so it has to be called before readElementText moves
// the reader on to the end tag.
bool IsDav(const QXmlStreamReader &objXml, QLatin1StringView strName)
{
    return objXml.namespaceUri() == strDav && objXml.name() == strName;
}

// Reads the answer as a stream with two flags for where the reader stands: inside a response, and
// inside one of its propstats. Properties are gathered in objProps and reach the response only
// once their propstat closes with a 2xx status. Returns false for broken or truncated XML and for
// well-formed XML without a multistatus element; lstResponses may then hold the part read so far,
// so callers must not use it.
bool ParseMultistatus(const QByteArray &bytXml, QList<Response> &lstResponses, QByteArray &bytToken)
{
    QXmlStreamReader objXml(bytXml);
    Response objResponse;
    Response objProps;
    int lngPropStatus = 0;
    bool blnInResponse = false;
    bool blnInPropstat = false;
    bool blnSawMultistatus = false;
    while (!objXml.atEnd()) {
        objXml.readNext();
        if (objXml.isStartElement()) {
            if (IsDav(objXml, QLatin1StringView("multistatus"))) {
                blnSawMultistatus = true;
            } else if (IsDav(objXml, QLatin1StringView("response"))) {
                blnInResponse = true;
                objResponse = Response();
            } else if (!blnInResponse && IsDav(objXml, QLatin1StringView("sync-token"))) {
                bytToken = objXml.readElementText().trimmed().toUtf8();
            } else if (blnInResponse && IsDav(objXml, QLatin1StringView("propstat"))) {
                blnInPropstat = true;
                objProps = Response();
                lngPropStatus = 0;
            } else if (blnInResponse && !blnInPropstat && IsDav(objXml, QLatin1StringView("href"))) {
                objResponse.strHref = objXml.readElementText().trimmed();
            } else if (blnInResponse && IsDav(objXml, QLatin1StringView("status"))) {
                // The same element means two things: inside a propstat it judges that group of
                // properties, outside it judges the whole resource, as with the 404 of a removed
                // card.
                const int lngCode = StatusCode(objXml.readElementText());
                if (blnInPropstat)
                    lngPropStatus = lngCode;
                else
                    objResponse.lngStatus = lngCode;
            } else if (blnInPropstat && IsDav(objXml, QLatin1StringView("getetag"))) {
                objProps.bytETag = objXml.readElementText().trimmed().toUtf8();
            } else if (blnInPropstat && IsDav(objXml, QLatin1StringView("displayname"))) {
                objProps.strName = objXml.readElementText().trimmed();
            } else if (blnInPropstat && IsDav(objXml, QLatin1StringView("sync-token"))) {
                objProps.bytToken = objXml.readElementText().trimmed().toUtf8();
            } else if (blnInPropstat && IsDav(objXml, QLatin1StringView("collection"))) {
                objProps.blnCollection = true;
            } else if (blnInPropstat && objXml.namespaceUri() == strCardDav &&
                       objXml.name() == QLatin1StringView("addressbook")) {
                objProps.blnAddressBook = true;
            } else if (blnInPropstat && objXml.namespaceUri() == strCardDav &&
                       objXml.name() == QLatin1StringView("address-data")) {
                // Not trimmed, unlike the other texts, so the card's own line ends stay.
                // readElementText raises a reader error if it meets a child element, and that
                // makes the whole answer invalid.
                objProps.bytData = objXml.readElementText().toUtf8();
            }
        } else if (objXml.isEndElement()) {
            if (IsDav(objXml, QLatin1StringView("propstat"))) {
                blnInPropstat = false;
                // The status usually follows the properties it applies to, so the decision can be
                // made only at the end tag. For a card with getetag under 200 and displayname
                // under 404, the ETag is taken over and the name is left out.
                if (lngPropStatus >= 200 && lngPropStatus < 300) {
                    // Only filled values are copied, so a second successful propstat adds to the
                    // first instead of wiping it. The two flags below are joined with "or" for the
                    // same reason.
                    if (!objProps.bytETag.isEmpty())
                        objResponse.bytETag = objProps.bytETag;
                    if (!objProps.bytData.isEmpty())
                        objResponse.bytData = objProps.bytData;
                    if (!objProps.strName.isEmpty())
                        objResponse.strName = objProps.strName;
                    if (!objProps.bytToken.isEmpty())
                        objResponse.bytToken = objProps.bytToken;
                    objResponse.blnAddressBook = objResponse.blnAddressBook || objProps.blnAddressBook;
                    objResponse.blnCollection = objResponse.blnCollection || objProps.blnCollection;
                }
            } else if (IsDav(objXml, QLatin1StringView("response"))) {
                blnInResponse = false;
                // A response without an address cannot be tied to any card, so it is dropped.
                if (!objResponse.strHref.isEmpty())
                    lstResponses.append(objResponse);
            }
        }
    }
    // The loop also ends when the reader hits an error, so hasError is what tells a complete
    // document from one that broke off.
    return blnSawMultistatus && !objXml.hasError();
}

// Escapes the characters that would end or break XML text, then encodes as UTF-8 to match the
// encoding the request bodies declare. A token or path holding a&b is sent as a&amp;b.
QByteArray XmlEscaped(const QString &strText)
{
    return strText.toHtmlEscaped().toUtf8();
}
} // namespace

QSCardDavClient::QSCardDavClient() = default;
QSCardDavClient::~QSCardDavClient() = default;
QSCardDavClient::QSCardDavClient(QSCardDavClient &&) noexcept = default;
QSCardDavClient &QSCardDavClient::operator=(QSCardDavClient &&) noexcept = default;

// Returns an empty string for a usable address and otherwise the message for the user.
// SetCollection stores the result directly as its error, so the empty string must keep meaning
// success.
QString QSCardDavClient::CheckURL(const QString &strURL)
{
    // StrictMode turns down malformed addresses instead of repairing them, so what is checked is
    // what the user typed, apart from spaces around it.
    const QUrl objUrl(strURL.trimmed(), QUrl::StrictMode);
    const QString strScheme = objUrl.scheme().toLower();
    if (!objUrl.isValid() || objUrl.host().isEmpty() ||
        (strScheme != QLatin1String("https") && strScheme != QLatin1String("http")))
        return QStringLiteral("The address must be an https:// address of the address book.");
    if (!objUrl.userInfo().isEmpty())
        return QStringLiteral("Put the user name and password in their own boxes, not in the address.");
    if (strScheme == QLatin1String("http")) {
        // The host is parsed as a literal IP address and no name is looked up. Any name other than
        // localhost gives a null address, which is not loopback, so plain http is refused for it
        // even if it would resolve to this computer.
        const QHostAddress objHost(objUrl.host());
        if (objUrl.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 && !objHost.isLoopback())
            return QStringLiteral("A plain http:// address is allowed only for this computer (localhost): the "
                                  "password would travel unprotected. Use https://.");
    }
    return QString();
}

// Must succeed before any request, since every path is resolved and checked against
// m_objCollection. On failure the earlier collection stays in place and m_strError says why; on
// success CheckURL's empty result has cleared the error.
bool QSCardDavClient::SetCollection(const QString &strURL)
{
    m_strError = CheckURL(strURL);
    if (!m_strError.isEmpty())
        return false;
    QUrl objUrl(strURL.trimmed());
    QString strPath = objUrl.path();
    // The rest of the class relies on this trailing slash. Without it, a relative a.vcf under
    // /book would resolve to /a.vcf, and the prefix test in Inside would accept /bookmarks as
    // lying under /book.
    if (!strPath.endsWith(QLatin1Char('/')))
        strPath += QLatin1Char('/');
    objUrl.setPath(strPath);
    // Send copies this URL and replaces only the path, so a query left here would go out with
    // every request.
    objUrl.setQuery(QString());
    objUrl.setFragment(QString());
    m_objCollection = objUrl;
    return true;
}

// Builds the value of the Basic Authorization header once, for Send to add to each request. An
// empty user name means no header at all, and the password is then ignored.
void QSCardDavClient::SetCredentials(const QString &strUser, const QString &strPassword)
{
    m_bytAuth =
        strUser.isEmpty() ? QByteArray() : "Basic " + (strUser.toUtf8() + ':' + strPassword.toUtf8()).toBase64();
}

// Stores the message and returns false, so a failing method can end with a single return
// statement.
bool QSCardDavClient::Fail(const QString &strError)
{
    m_strError = strError;
    return false;
}

// Turns an href from the server or the caller into the encoded path of one card, or into an empty
// string if it is not a direct child of the collection. With the collection at /dav/book/, both
// a.vcf and /dav/book/a.vcf give /dav/book/a.vcf, while /dav/book/ itself, /dav/book/sub/a.vcf and
// a URL on another host give nothing. Paths for Put, Delete and Fetch pass through here before
// they go into a request.
QString QSCardDavClient::Inside(const QString &strHref) const
{
    // Resolving first also folds "../" steps away, so the prefix test below sees where the href
    // really leads.
    const QUrl objResolved = m_objCollection.resolved(QUrl(strHref));
    if (objResolved.scheme() != m_objCollection.scheme() || objResolved.host() != m_objCollection.host() ||
        objResolved.port() != m_objCollection.port())
        return QString();
    // Both sides are compared fully encoded, so a space written raw and one written as %20 count
    // as the same path.
    QString strPath = objResolved.path(QUrl::FullyEncoded);
    const QString strBase = m_objCollection.path(QUrl::FullyEncoded);
    // One card directly inside the collection: no "..", no sub-collection.
    if (!strPath.startsWith(strBase) || strPath.size() == strBase.size())
        return QString();
    const QString strName = strPath.mid(strBase.size());
    if (strName.contains(QLatin1Char('/')) || strName == QLatin1String(".") || strName == QLatin1String(".."))
        return QString();
    return strPath;
}

// Makes the path for a card that is not on the server yet. It does not check whether the name is
// taken; a Put with an empty ETag does that, as it refuses to overwrite and reports a conflict.
QString QSCardDavClient::NewHref(const QString &strUID) const
{
    QString strName = strUID;
    // Only characters that need no escaping in a path; a UID with others
    // gets a fresh name (the UID inside the card stays as it is).
    static const QString strSafe = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.");
    // An empty UID, one over 100 characters or one starting with a dot gets a generated name too.
    // The loop below can only turn the flag off, so one bad character is enough.
    bool blnSafe = !strName.isEmpty() && strName.size() <= 100 && !strName.startsWith(QLatin1Char('.'));
    for (const QChar chr : strName)
        blnSafe = blnSafe && strSafe.contains(chr);
    if (!blnSafe)
        strName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return m_objCollection.path(QUrl::FullyEncoded) + strName + QStringLiteral(".vcf");
}

// All requests of this class go through here, which adds the credentials, the limits and the
// shared network manager. An empty strHref addresses the collection itself; otherwise it must be
// an encoded path such as Inside returns.
QSDavAnswer QSCardDavClient::Send(const QByteArray &bytMethod, const QString &strHref,
                                  const QSDavRequest::Headers &lstHeaders, const QByteArray &bytBody,
                                  bool blnWholeCollection)
{
    QUrl objUrl = m_objCollection;
    // The path is already percent-encoded. StrictMode takes it as such, where setPath's default
    // mode would encode the percent sign again and turn %20 into %2520.
    if (!strHref.isEmpty())
        objUrl.setPath(strHref, QUrl::StrictMode);
    QSDavRequest::Headers lstAll = lstHeaders;
    if (!m_bytAuth.isEmpty())
        lstAll.append({QByteArrayLiteral("Authorization"), m_bytAuth});
    // Put brings its own vCard Content-Type, so only the XML bodies get one here.
    if (!bytBody.isEmpty() && bytMethod != "PUT")
        lstAll.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/xml; charset=utf-8")});
    // Counted before the request runs, so failed ones count as well.
    ++m_lngRequests;
    // A copy, so the raised limits apply to this request and the next one starts from m_objLimits
    // again.
    QSDavRequest::Limits objLimits = m_objLimits;
    // A server works out an answer about every card before it sends its
    // first byte (Radicale takes over 20 s for 10,000 cards on a busy
    // machine), so such an answer may stay silent longer; the overall limit
    // still holds.
    // It is also as large as the collection: about 340 bytes a card from
    // Radicale, so 100,000 cards would not fit the cap of one answer.
    if (blnWholeCollection) {
        // Multiplied in 64 bits and capped at INT_MAX before going back to int, since a large
        // configured timeout times the factor could overflow an int.
        objLimits.lngTimeoutMs = int(qMin<qint64>(qint64{objLimits.lngTimeoutMs} * kListingSilenceFactor, INT_MAX));
        objLimits.lngMaxAnswerBytes *= kListingSizeFactor;
    }
    // Created on first use and then kept, so later requests can reuse an open connection. A
    // QNetworkAccessManager belongs to the thread that creates it, so the client has to stay on
    // the thread that made the first request.
    if (!m_objManager) {
        m_objManager = std::make_unique<QNetworkAccessManager>();
        m_objManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    QSDavAnswer objAnswer = QSDavRequest::Run(bytMethod, objUrl, lstAll, bytBody, objLimits, m_objManager.get());
    // Replaces whatever text came with the answer, so each caller that passes strError on shows
    // the same message for refused credentials.
    if (objAnswer.lngStatus == 401)
        objAnswer.strError = QStringLiteral("The server refused the user name or password.");
    return objAnswer;
}

// Checks that the address is an address book and fills in its name, sync token and number of
// cards. objInfo is filled in stages: if the listing at the end fails, the name and token are
// already set while the result is false.
bool QSCardDavClient::Probe(QSDavCollectionInfo &objInfo)
{
    m_blnConflict = false;
    // The collection alone, then its cards through the listing a sync uses:
    // a Depth 1 PROPFIND costs some servers time growing with the square of
    // the cards (Radicale lists the folder again for each card).
    static const QByteArray bytBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                      "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:displayname/><d:resourcetype/>"
                                      "<d:sync-token/></d:prop></d:propfind>";
    // The token is worked out from every card, so this too may take a while.
    const QSDavAnswer objAnswer =
        Send("PROPFIND", QString(), {{QByteArrayLiteral("Depth"), QByteArrayLiteral("0")}}, bytBody, true);
    // 207 is the multistatus answer every PROPFIND and REPORT here needs. Any other status, a
    // plain 200 included, is a failure; the text from the request is preferred, and the general
    // one serves when there is none.
    if (objAnswer.lngStatus != 207)
        return Fail(objAnswer.strError.isEmpty() ? QStringLiteral("The server does not speak CardDAV at this address.")
                                                 : objAnswer.strError);
    QList<Response> lstResponses;
    QByteArray bytIgnored;
    if (!ParseMultistatus(objAnswer.bytBody, lstResponses, bytIgnored))
        return Fail(QStringLiteral("The server's answer is not a valid WebDAV answer."));
    objInfo = QSDavCollectionInfo();
    bool blnFound = false;
    const QString strBase = m_objCollection.path(QUrl::FullyEncoded);
    for (const Response &objResponse : lstResponses) {
        const QString strPath = m_objCollection.resolved(QUrl(objResponse.strHref)).path(QUrl::FullyEncoded);
        // Servers may name the collection without its final slash, so /book is accepted for
        // /book/. Inside cannot be used here, because it returns nothing for the collection
        // itself.
        if (strPath == strBase || strPath + QLatin1Char('/') == strBase) {
            if (!objResponse.blnAddressBook)
                return Fail(QStringLiteral("This address is not an address book."));
            blnFound = true;
            objInfo.strName = objResponse.strName;
            objInfo.bytToken = objResponse.bytToken;
        }
    }
    if (!blnFound)
        return Fail(QStringLiteral("This address is not an address book."));
    QSDavChanges objAll;
    if (!ListAll(objAll))
        return false;
    objInfo.lngCards = objAll.lstChanged.size();
    return true;
}

// Asks for what changed since bytToken; an empty token asks for every card. Only ETags are
// requested, so the cards' contents have to be fetched separately. The answer is returned unread,
// for ReadChanges to parse.
QSDavAnswer QSCardDavClient::SyncCollection(const QByteArray &bytToken)
{
    const QByteArray bytBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                               "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>" +
                               XmlEscaped(QString::fromUtf8(bytToken)) +
                               "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                               "</d:sync-collection>";
    QSDavAnswer objAnswer =
        Send("REPORT", QString(), {{QByteArrayLiteral("Depth"), QByteArrayLiteral("0")}}, bytBody, true);
    // No sync-collection here (400/501), or a token the server has forgotten
    // (403/409 valid-sync-token).
    if (objAnswer.lngStatus == 403 || objAnswer.lngStatus == 409 || objAnswer.lngStatus == 400 ||
        objAnswer.lngStatus == 405 || objAnswer.lngStatus == 501)
        objAnswer.lngStatus = kRefused;
    return objAnswer;
}

// Sorts a sync-collection answer into changed and removed cards. An answer without a new token
// counts as unreadable, since the next sync would have no point to continue from. It sets no error
// text; the caller decides whether to fail or fall back.
bool QSCardDavClient::ReadChanges(const QSDavAnswer &objAnswer, QSDavChanges &objChanges)
{
    QList<Response> lstResponses;
    objChanges = QSDavChanges();
    if (!ParseMultistatus(objAnswer.bytBody, lstResponses, objChanges.bytToken) || objChanges.bytToken.isEmpty())
        return false;
    for (const Response &objResponse : lstResponses) {
        // The collection itself and anything not directly in it give an empty path and are passed
        // over.
        const QString strHref = Inside(objResponse.strHref);
        if (strHref.isEmpty())
            continue;
        // A removed card comes as a response whose own status is 404, not as a propstat with one.
        if (objResponse.lngStatus == 404)
            objChanges.lstRemoved.append(strHref);
        else if (!objResponse.blnCollection && !objResponse.bytETag.isEmpty())
            objChanges.lstChanged.append({strHref, objResponse.bytETag, QByteArray()});
    }
    return true;
}

// Lists every card with its ETag, first by sync-collection and, where that is refused or
// unreadable, by a Depth 1 PROPFIND. Both ways set blnComplete.
bool QSCardDavClient::ListAll(QSDavChanges &objChanges)
{
    // A sync-collection without a token lists every card, with the token in
    // the same answer; Radicale answers it in time about in step with the
    // cards, where its Depth 1 PROPFIND takes time growing with their
    // square (two hours for 100,000). A server without it gets the PROPFIND.
    if (!m_blnNoInitialSync) {
        const QSDavAnswer objAnswer = SyncCollection(QByteArray());
        if (objAnswer.lngStatus == 207 && ReadChanges(objAnswer, objChanges)) {
            objChanges.blnComplete = true;
            return true;
        }
        // Only a refusal or an unreadable 207 goes on to the PROPFIND. Anything else, such as a
        // 401 or a timeout, ends here, because a second and slower request would not help.
        if (objAnswer.lngStatus != kRefused && objAnswer.lngStatus != 207)
            return Fail(objAnswer.strError.isEmpty()
                            ? QStringLiteral("The server's answer is not a valid WebDAV answer.")
                            : objAnswer.strError);
        // Remembered for the life of this client, so later listings go straight to the PROPFIND.
        m_blnNoInitialSync = true;
    }
    static const QByteArray bytBody =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/><d:sync-token/>"
        "</d:prop></d:propfind>";
    const QSDavAnswer objAnswer =
        Send("PROPFIND", QString(), {{QByteArrayLiteral("Depth"), QByteArrayLiteral("1")}}, bytBody, true);
    if (objAnswer.lngStatus != 207)
        return Fail(objAnswer.strError.isEmpty() ? QStringLiteral("The server's answer is not a valid WebDAV answer.")
                                                 : objAnswer.strError);
    QList<Response> lstResponses;
    QByteArray bytIgnored;
    if (!ParseMultistatus(objAnswer.bytBody, lstResponses, bytIgnored))
        return Fail(QStringLiteral("The server's answer is not a valid WebDAV answer."));
    // Clears what a failed ReadChanges above may have left behind.
    objChanges = QSDavChanges();
    // This way fills no lstRemoved. The flag marks the list as whole, so a card's absence from it
    // is the only sign that it is gone.
    objChanges.blnComplete = true;
    for (const Response &objResponse : lstResponses) {
        const QString strHref = Inside(objResponse.strHref);
        // The collection's own entry gives an empty path, and its properties hold the token. If
        // the server sends none, bytToken stays empty, and passing that back to Changes asks for
        // the full list again.
        if (strHref.isEmpty()) {
            if (!objResponse.bytToken.isEmpty())
                objChanges.bytToken = objResponse.bytToken;
            continue;
        }
        if (!objResponse.blnCollection && !objResponse.bytETag.isEmpty())
            objChanges.lstChanged.append({strHref, objResponse.bytETag, QByteArray()});
    }
    return true;
}

// Fetches all cards with their contents in one answer. False means only that this shortcut did not
// work: m_strError is not set, and Changes goes on to the plain listing.
bool QSCardDavClient::QueryAll(QSDavChanges &objChanges)
{
    // The token first: a change in between is listed again next time, and
    // a card whose ETag is already known is not fetched for it.
    static const QByteArray bytTokenBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                           "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:sync-token/></d:prop></d:propfind>";
    const QSDavAnswer objTokenAnswer =
        Send("PROPFIND", QString(), {{QByteArrayLiteral("Depth"), QByteArrayLiteral("0")}}, bytTokenBody, true);
    QList<Response> lstResponses;
    QByteArray bytIgnored;
    QByteArray bytToken;
    if (objTokenAnswer.lngStatus != 207 || !ParseMultistatus(objTokenAnswer.bytBody, lstResponses, bytIgnored))
        return false;
    for (const Response &objResponse : std::as_const(lstResponses))
        if (Inside(objResponse.strHref).isEmpty() && !objResponse.bytToken.isEmpty())
            bytToken = objResponse.bytToken;
    // Without a token the next sync could not ask for changes only, so this way is given up before
    // the large query is sent.
    if (bytToken.isEmpty())
        return false;
    // No condition, all of which every card meets.
    static const QByteArray bytBody =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<c:addressbook-query xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
        "<d:prop><d:getetag/><c:address-data/></d:prop><c:filter test=\"allof\"/></c:addressbook-query>";
    const QSDavAnswer objAnswer =
        Send("REPORT", QString(), {{QByteArrayLiteral("Depth"), QByteArrayLiteral("1")}}, bytBody, true);
    lstResponses.clear();
    if (objAnswer.lngStatus != 207 || !ParseMultistatus(objAnswer.bytBody, lstResponses, bytIgnored))
        return false;
    objChanges = QSDavChanges();
    for (const Response &objResponse : std::as_const(lstResponses)) {
        const QString strHref = Inside(objResponse.strHref);
        if (strHref.isEmpty()) {
            // The server cut the list short (507): not every card is here.
            if (objResponse.lngStatus == 507)
                return false;
            continue;
        }
        // A card without its data here is fetched as from a plain listing.
        if (!objResponse.blnCollection && !objResponse.bytETag.isEmpty())
            objChanges.lstChanged.append({strHref, objResponse.bytETag, objResponse.bytData});
    }
    objChanges.bytToken = bytToken;
    objChanges.blnComplete = true;
    return true;
}

// Chooses between three ways. With a token it asks for the changes since then and falls back to
// the full list if the token is refused. Without one it tries QueryAll when blnWithCards is set,
// and otherwise uses ListAll. Callers should look at blnComplete to know whether they hold the
// whole collection or only differences, and must expect cards with empty data.
bool QSCardDavClient::Changes(const QByteArray &bytToken, QSDavChanges &objChanges, bool blnWithCards)
{
    m_blnConflict = false;
    // Radicale answers this in 7 s at 100,000 cards, where the listing and
    // its fetches take minutes (it looks for each card named through the
    // whole folder). An answer too large for the cap, or refused, leaves
    // the listing; the query is not tried again.
    if (bytToken.isEmpty() && blnWithCards && !m_blnNoQuery) {
        if (QueryAll(objChanges))
            return true;
        // Set after any failure of the query, whatever its cause, and not reset here.
        m_blnNoQuery = true;
    }
    if (bytToken.isEmpty())
        return ListAll(objChanges);
    const QSDavAnswer objAnswer = SyncCollection(bytToken);
    // Start over from the complete list.
    if (objAnswer.lngStatus == kRefused)
        return ListAll(objChanges);
    if (objAnswer.lngStatus != 207)
        return Fail(objAnswer.strError.isEmpty() ? QStringLiteral("The server's answer is not a valid WebDAV answer.")
                                                 : objAnswer.strError);
    // Unlike in ListAll, an unreadable answer to a known token is an error and does not lead to
    // another listing.
    if (!ReadChanges(objAnswer, objChanges))
        return Fail(QStringLiteral("The server's answer is not a valid WebDAV answer."));
    return true;
}

// Fetches the named cards in batches. If MultigetBatch were 50, 120 hrefs would go out as 50, 50
// and 20. True means that every request was answered, not that every card came back, so the caller
// must match the results by href. After a failure lstCards still holds the cards of the earlier
// batches.
bool QSCardDavClient::Fetch(const QStringList &lstHrefs, QList<QSDavCard> &lstCards)
{
    m_blnConflict = false;
    lstCards.clear();
    for (qsizetype lngStart = 0; lngStart < lstHrefs.size(); lngStart += MultigetBatch) {
        QByteArray bytBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<c:addressbook-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                             "<d:prop><d:getetag/><c:address-data/></d:prop>";
        for (qsizetype lngAt = lngStart; lngAt < qMin(lstHrefs.size(), lngStart + MultigetBatch); ++lngAt) {
            // Hrefs outside the collection are left out of the request without an error.
            const QString strHref = Inside(lstHrefs.at(lngAt));
            if (!strHref.isEmpty())
                bytBody += "<d:href>" + XmlEscaped(strHref) + "</d:href>";
        }
        bytBody += "</c:addressbook-multiget>";
        const QSDavAnswer objAnswer =
            Send("REPORT", QString(), {{QByteArrayLiteral("Depth"), QByteArrayLiteral("1")}}, bytBody);
        if (objAnswer.lngStatus != 207)
            return Fail(objAnswer.strError.isEmpty()
                            ? QStringLiteral("The server's answer is not a valid WebDAV answer.")
                            : objAnswer.strError);
        QList<Response> lstResponses;
        QByteArray bytIgnored;
        if (!ParseMultistatus(objAnswer.bytBody, lstResponses, bytIgnored))
            return Fail(QStringLiteral("The server's answer is not a valid WebDAV answer."));
        for (const Response &objResponse : lstResponses) {
            const QString strHref = Inside(objResponse.strHref);
            // A card deleted since the listing comes back without data and is skipped here.
            if (!strHref.isEmpty() && !objResponse.bytData.isEmpty())
                lstCards.append({strHref, objResponse.bytETag, objResponse.bytData});
        }
    }
    return true;
}

// Stores one card, as a new one if bytETag is empty and otherwise as a replacement of exactly that
// version. bytNewETag stays empty on failure and also when the server gives no strong ETag, so
// success with an empty value is normal.
bool QSCardDavClient::Put(const QString &strHref, const QByteArray &bytCard, const QByteArray &bytETag,
                          QByteArray &bytNewETag)
{
    m_blnConflict = false;
    bytNewETag.clear();
    const QString strPath = Inside(strHref);
    if (strPath.isEmpty())
        return Fail(QStringLiteral("The card's address lies outside the address book."));
    QSDavRequest::Headers lstHeaders{
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/vcard; charset=utf-8")}};
    // If-None-Match with * lets the write through only if nothing exists at that path; If-Match
    // only if the stored version is still the known one. Either way, a change by somebody else is
    // not overwritten.
    if (bytETag.isEmpty())
        lstHeaders.append({QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*")});
    else
        lstHeaders.append({QByteArrayLiteral("If-Match"), bytETag});
    const QSDavAnswer objAnswer = Send("PUT", strPath, lstHeaders, bytCard);
    // 412 means that the condition sent above did not hold. The flag lets the caller tell this
    // from other failures; each public operation clears it at its start, so it describes the last
    // one only.
    if (objAnswer.lngStatus == 412) {
        m_blnConflict = true;
        return Fail(QStringLiteral("The card was changed on the server in the meantime."));
    }
    if (!objAnswer.Succeeded())
        return Fail(objAnswer.strError);
    // A weak ETag means the server changed what it stores; it cannot vouch
    // for our bytes, so the next sync fetches the card again.
    if (!objAnswer.bytETag.startsWith("W/"))
        bytNewETag = objAnswer.bytETag;
    return true;
}

// Removes one card, on the condition that it is still the version bytETag names. With an empty
// ETag no condition is sent and whatever is stored at that path is deleted.
bool QSCardDavClient::Delete(const QString &strHref, const QByteArray &bytETag)
{
    m_blnConflict = false;
    const QString strPath = Inside(strHref);
    if (strPath.isEmpty())
        return Fail(QStringLiteral("The card's address lies outside the address book."));
    QSDavRequest::Headers lstHeaders;
    if (!bytETag.isEmpty())
        lstHeaders.append({QByteArrayLiteral("If-Match"), bytETag});
    const QSDavAnswer objAnswer = Send("DELETE", strPath, lstHeaders, QByteArray());
    if (objAnswer.lngStatus == 412) {
        m_blnConflict = true;
        return Fail(QStringLiteral("The card was changed on the server in the meantime."));
    }
    // Already gone is what we wanted.
    if (!objAnswer.Succeeded() && objAnswer.lngStatus != 404)
        return Fail(objAnswer.strError);
    return true;
}
