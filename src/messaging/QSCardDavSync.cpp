#include "messaging/QSCardDavSync.h"

#include "core/QSError.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"
#include "phonebook/VCard.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <vector>

namespace {
QString Key(const QSSyncContent &objContent)
{
    return objContent.strName + QChar(0) + objContent.strMobile + QChar(0) + objContent.lstGroups.join(QChar(1));
}

QByteArray Escaped(const QString &strText)
{
    QString strOut;
    for (const QChar chrText : strText) {
        if (chrText == u'\\' || chrText == u',' || chrText == u';')
            strOut += u'\\';
        if (chrText == u'\n' || chrText == u'\r') {
            strOut += QStringLiteral("\\n");
            continue;
        }
        strOut += chrText;
    }
    return strOut.toUtf8();
}

// Lines of more than 75 bytes continue on lines that start with a space,
// never inside a UTF-8 sequence.
QByteArray Folded(const QByteArray &bytLine)
{
    QByteArray bytOut;
    qsizetype lngLineBytes = 0;
    for (qsizetype i = 0; i < bytLine.size(); ++i) {
        const auto chrByte = static_cast<unsigned char>(bytLine[i]);
        if ((chrByte & 0xC0) != 0x80) {
            qsizetype lngCharacter = 1;
            while (i + lngCharacter < bytLine.size() &&
                   (static_cast<unsigned char>(bytLine[i + lngCharacter]) & 0xC0) == 0x80)
                ++lngCharacter;
            if (lngLineBytes + lngCharacter > 75) {
                bytOut += "\r\n ";
                lngLineBytes = 1;
            }
        }
        bytOut += char(chrByte);
        ++lngLineBytes;
    }
    return bytOut + "\r\n";
}

// The card's logical lines, each with its folds as they were.
QList<QByteArray> LogicalLines(const QByteArray &bytCard)
{
    QList<QByteArray> lstLines;
    for (QByteArray bytLine : bytCard.split('\n')) {
        if (bytLine.endsWith('\r'))
            bytLine.chop(1);
        if ((bytLine.startsWith(' ') || bytLine.startsWith('\t')) && !lstLines.isEmpty())
            lstLines.last() += "\r\n" + bytLine;
        else if (!bytLine.isEmpty())
            lstLines.append(bytLine);
    }
    return lstLines;
}

// The property's name without its group, upper case, and its parameters.
QByteArray PropertyName(const QByteArray &bytLine, QByteArray &bytParams)
{
    qsizetype lngEnd = 0;
    while (lngEnd < bytLine.size() && bytLine[lngEnd] != ';' && bytLine[lngEnd] != ':')
        ++lngEnd;
    QByteArray bytName = bytLine.left(lngEnd).trimmed();
    const qsizetype lngDot = bytName.lastIndexOf('.');
    if (lngDot >= 0)
        bytName = bytName.mid(lngDot + 1);
    const qsizetype lngColon = bytLine.indexOf(':', lngEnd);
    bytParams = bytLine.mid(lngEnd, lngColon < 0 ? -1 : lngColon - lngEnd).toUpper();
    return bytName.toUpper();
}

QString StoredGroupName(const QString &strName)
{
    return QSGroup::StoredName(strName);
}
} // namespace

QSCardDavSync::QSCardDavSync(QSPhoneBook &objBook, QSCardDavClient &objClient, QSCardDavMap &objMap)
    : m_objBook(objBook), m_objClient(objClient), m_objMap(objMap)
{
}

QSSyncContent QSCardDavSync::ContentOf(const QSContact &objContact, const QSGroup *objAll)
{
    QSSyncContent objContent;
    objContent.strName = objContact.Name();
    objContent.strMobile = objContact.InternationalMobile();
    for (const QSGroup *objGroup : objContact.GroupMembership()) {
        if (objGroup != objAll)
            objContent.lstGroups.append(objGroup->Name());
    }
    objContent.lstGroups.removeDuplicates();
    objContent.lstGroups.sort();
    return objContent;
}

bool QSCardDavSync::ReadCard(const QByteArray &bytCard, QSSyncContent &objContent, QString &strUID)
{
    strUID.clear();
    for (const QByteArray &bytLine : LogicalLines(bytCard)) {
        QByteArray bytParams;
        if (PropertyName(bytLine, bytParams) == "UID") {
            QByteArray bytValue = bytLine.mid(bytLine.indexOf(':') + 1);
            bytValue.replace("\r\n ", "").replace("\r\n\t", "");
            strUID = QString::fromUtf8(bytValue).trimmed();
        }
    }
    QSImportReport objReport;
    const std::vector<QSContactRecord> colRecords = VCard::Read(QString::fromUtf8(bytCard), objReport);
    if (colRecords.empty())
        return false;
    const QSContactRecord &objRecord = colRecords.front();
    try {
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(objRecord.strName.isEmpty() ? objRecord.strMobile : objRecord.strName);
        objContact->SetMobile(objRecord.strMobile);
        objContent.strName = objContact->Name();
        objContent.strMobile = objContact->InternationalMobile();
    } catch (const QSError &) {
        return false;
    }
    objContent.lstGroups.clear();
    for (const QString &strGroup : objRecord.colGroups) {
        const QString strStored = StoredGroupName(strGroup);
        if (!strStored.isEmpty())
            objContent.lstGroups.append(strStored);
    }
    objContent.lstGroups.removeDuplicates();
    objContent.lstGroups.sort();
    return !objContent.strMobile.isEmpty();
}

QByteArray QSCardDavSync::RewriteCard(const QByteArray &bytCard, const QSSyncContent &objOld,
                                      const QSSyncContent &objNew, const QString &strUID)
{
    const bool blnNew = bytCard.isEmpty();
    const bool blnName = blnNew || objOld.strName != objNew.strName;
    const bool blnMobile = blnNew || objOld.strMobile != objNew.strMobile;
    const bool blnGroups = blnNew || objOld.lstGroups != objNew.lstGroups;
    QList<QByteArray> lstLines =
        LogicalLines(blnNew ? "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + Escaped(strUID) + "\r\nEND:VCARD\r\n" : bytCard);
    QByteArray bytOut;
    bool blnCellDropped = false;
    bool blnDone = false;
    for (const QByteArray &bytLine : std::as_const(lstLines)) {
        QByteArray bytParams;
        const QByteArray bytName = PropertyName(bytLine, bytParams);
        if (blnDone) {
            bytOut += bytLine + "\r\n";
            continue;
        }
        if (blnName && (bytName == "FN" || bytName == "N"))
            continue;
        if (blnGroups && bytName == "CATEGORIES")
            continue;
        // The number read is the first cell number, so that one is replaced.
        if (blnMobile && !blnCellDropped && bytName == "TEL" && bytParams.contains("CELL")) {
            blnCellDropped = true;
            continue;
        }
        if (bytName == "END" && bytLine.mid(bytLine.indexOf(':') + 1).trimmed().toUpper() == "VCARD") {
            if (blnName) {
                const QByteArray bytEscaped = Escaped(objNew.strName);
                bytOut += Folded("FN:" + bytEscaped);
                // The whole name as given name: splitting it would be a guess.
                bytOut += Folded("N:;" + bytEscaped + ";;;");
            }
            if (blnMobile && !objNew.strMobile.isEmpty())
                bytOut += Folded("TEL;TYPE=CELL:" + objNew.strMobile.toUtf8());
            if (blnGroups && !objNew.lstGroups.isEmpty()) {
                QByteArrayList lstGroups;
                for (const QString &strGroup : objNew.lstGroups)
                    lstGroups.append(Escaped(strGroup));
                bytOut += Folded("CATEGORIES:" + lstGroups.join(','));
            }
            blnDone = true;
        }
        bytOut += bytLine + "\r\n";
    }
    return bytOut;
}

void QSCardDavSync::SetContent(QSContact &objContact, const QSSyncContent &objContent)
{
    if (objContact.Name() != objContent.strName)
        objContact.SetName(objContent.strName);
    if (objContact.InternationalMobile() != objContent.strMobile) {
        objContact.SetMobile(objContent.strMobile);
        objContact.SetUserMobile(objContact.UserMobile());
    }
    if (ContentOf(objContact, &m_objBook.AllContacts()).lstGroups != objContent.lstGroups) {
        objContact.RemoveFromGroups(&m_objBook.AllContacts());
        for (const QString &strGroup : objContent.lstGroups)
            m_objBook.Groups().CreateGroup(strGroup)->Add(objContact);
    }
}

QSContact *QSCardDavSync::AddContact(const QSSyncContent &objContent)
{
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetName(objContent.strName);
    objContact->SetMobile(objContent.strMobile);
    objContact->SetUserMobile(objContact->UserMobile());
    m_objBook.AllContacts().Add(*objContact);
    for (const QString &strGroup : objContent.lstGroups)
        m_objBook.Groups().CreateGroup(strGroup)->Add(*objContact);
    return objContact.data();
}

bool QSCardDavSync::Run(QSSyncReport &objReport)
{
    objReport = QSSyncReport();
    m_strError.clear();
    try {
        m_objMap.Load();
    } catch (const QSError &objError) {
        m_strError = objError.Description();
        return false;
    }
    QHash<QString, QSCardLink> &colLinks = m_objMap.m_colLinks;

    // 1. Each local contact found again by its last synced content; then,
    // changed here, by its number or its name.
    QHash<QString, QSContact *> colLocal; // by href; absent: deleted here
    QSet<QString> setChangedHere;
    std::vector<QSContact *> colNewHere;
    {
        QMultiHash<QString, QString> colByKey, colByMobile, colByName;
        for (const QSCardLink &objLink : std::as_const(colLinks)) {
            colByKey.insert(Key(objLink.objContent), objLink.strHref);
            colByMobile.insert(objLink.objContent.strMobile, objLink.strHref);
            colByName.insert(objLink.objContent.strName, objLink.strHref);
        }
        std::vector<QSContact *> colLeft;
        for (const QSContactPtr &objContact : m_objBook.AllContacts()) {
            bool blnFound = false;
            for (const QString &strHref : colByKey.values(Key(ContentOf(*objContact, &m_objBook.AllContacts())))) {
                if (!colLocal.contains(strHref)) {
                    colLocal.insert(strHref, objContact.data());
                    blnFound = true;
                    break;
                }
            }
            if (!blnFound)
                colLeft.push_back(objContact.data());
        }
        for (const auto *objIndex : {&colByMobile, &colByName}) {
            std::vector<QSContact *> colStill;
            for (QSContact *objContact : colLeft) {
                const QSSyncContent objContent = ContentOf(*objContact, &m_objBook.AllContacts());
                const QString strWhat = objIndex == &colByMobile ? objContent.strMobile : objContent.strName;
                bool blnFound = false;
                for (const QString &strHref : objIndex->values(strWhat)) {
                    if (!colLocal.contains(strHref)) {
                        colLocal.insert(strHref, objContact);
                        setChangedHere.insert(strHref);
                        blnFound = true;
                        break;
                    }
                }
                if (!blnFound)
                    colStill.push_back(objContact);
            }
            colLeft = colStill;
        }
        colNewHere = colLeft;
    }

    // 2. What changed on the server: only cards whose ETag differs are fetched.
    QSDavChanges objChanges;
    if (!m_objClient.Changes(m_objMap.m_bytToken, objChanges)) {
        m_strError = m_objClient.LastError();
        return false;
    }
    QStringList lstFetch;
    QSet<QString> setRemovedThere;
    QSet<QString> setListed;
    for (const QSDavCard &objCard : std::as_const(objChanges.lstChanged)) {
        setListed.insert(objCard.strHref);
        const auto itLink = colLinks.constFind(objCard.strHref);
        if (itLink == colLinks.cend() || itLink->bytETag.isEmpty() || itLink->bytETag != objCard.bytETag)
            lstFetch.append(objCard.strHref);
    }
    for (const QString &strHref : std::as_const(objChanges.lstRemoved))
        if (colLinks.contains(strHref))
            setRemovedThere.insert(strHref);
    if (objChanges.blnComplete)
        for (const QSCardLink &objLink : std::as_const(colLinks))
            if (!setListed.contains(objLink.strHref))
                setRemovedThere.insert(objLink.strHref);
    QList<QSDavCard> lstCards;
    if (!m_objClient.Fetch(lstFetch, lstCards)) {
        m_strError = m_objClient.LastError();
        return false;
    }
    {
        QSet<QString> setFetched;
        for (const QSDavCard &objCard : std::as_const(lstCards))
            setFetched.insert(objCard.strHref);
        for (const QString &strHref : std::as_const(lstFetch))
            if (!setFetched.contains(strHref) && colLinks.contains(strHref))
                setRemovedThere.insert(strHref);
    }

    auto fnCopy = [&](const QSSyncContent &objMine) {
        QSSyncContent objCopy = objMine;
        objCopy.strName = objMine.strName + QStringLiteral(" (my copy)");
        colNewHere.push_back(AddContact(objCopy));
        objReport.lstCopies.append(objCopy.strName);
    };

    // 3. Incoming. A card's content equal to the contact's is no conflict,
    // so a sync cut short after its writes and run again finds none.
    auto fnIncoming = [&](const QSDavCard &objCard) -> bool {
        QSSyncContent objTheirs;
        QString strUID;
        if (!ReadCard(objCard.bytData, objTheirs, strUID)) {
            objReport.lstSkipped.append(objCard.strHref);
            return false;
        }
        const auto itLink = colLinks.find(objCard.strHref);
        if (itLink != colLinks.end()) {
            QSContact *objContact = colLocal.value(objCard.strHref, nullptr);
            if (!objContact) {
                colLocal.insert(objCard.strHref, AddContact(objTheirs));
                ++objReport.lngReceived;
            } else {
                const QSSyncContent objMine = ContentOf(*objContact, &m_objBook.AllContacts());
                if (objMine != objTheirs) {
                    if (setChangedHere.contains(objCard.strHref))
                        fnCopy(objMine);
                    SetContent(*objContact, objTheirs);
                    ++objReport.lngReceived;
                }
            }
            setChangedHere.remove(objCard.strHref);
            itLink->strUID = strUID;
            itLink->bytETag = objCard.bytETag;
            itLink->bytCard = objCard.bytData;
            itLink->objContent = objTheirs;
            return true;
        }
        // New on the server: the same number here is the same contact.
        QSContact *objContact = nullptr;
        for (auto itNew = colNewHere.begin(); itNew != colNewHere.end(); ++itNew) {
            if ((*itNew)->InternationalMobile() == objTheirs.strMobile) {
                objContact = *itNew;
                colNewHere.erase(itNew);
                break;
            }
        }
        if (objContact) {
            if (ContentOf(*objContact, &m_objBook.AllContacts()) != objTheirs) {
                SetContent(*objContact, objTheirs);
                ++objReport.lngReceived;
            }
        } else {
            objContact = AddContact(objTheirs);
            ++objReport.lngReceived;
        }
        colLocal.insert(objCard.strHref, objContact);
        colLinks.insert(objCard.strHref, {objCard.strHref, strUID, objCard.bytETag, objCard.bytData, objTheirs});
        return true;
    };
    try {
        for (const QSDavCard &objCard : std::as_const(lstCards))
            fnIncoming(objCard);
        for (const QString &strHref : std::as_const(setRemovedThere)) {
            QSContact *objContact = colLocal.value(strHref, nullptr);
            if (objContact && setChangedHere.contains(strHref)) {
                // Deleted there, changed here: kept, and sent again as new.
                colNewHere.push_back(objContact);
                setChangedHere.remove(strHref);
            } else if (objContact) {
                objContact->Destroy();
                ++objReport.lngRemovedHere;
            }
            colLocal.remove(strHref);
            colLinks.remove(strHref);
        }
    } catch (const QSError &objError) {
        m_strError = objError.Description();
        return false;
    }
    m_objMap.m_bytToken = objChanges.bytToken;

    // 4. Outgoing, each write guarded by the ETag last seen; a card changed
    // there in between comes in instead (the server wins).
    auto fnRefetch = [&](const QString &strHref) -> bool {
        QList<QSDavCard> lstOne;
        if (!m_objClient.Fetch({strHref}, lstOne))
            return false;
        if (lstOne.isEmpty()) {
            // Gone there in between: what is here goes up as new.
            if (QSContact *objContact = colLocal.value(strHref, nullptr))
                colNewHere.push_back(objContact);
            colLocal.remove(strHref);
            colLinks.remove(strHref);
            return true;
        }
        fnIncoming(lstOne.first());
        return true;
    };
    bool blnOk = true;
    try {
        for (const QString &strHref : QStringList(setChangedHere.begin(), setChangedHere.end())) {
            QSContact *objContact = colLocal.value(strHref, nullptr);
            auto itLink = colLinks.find(strHref);
            if (!objContact || itLink == colLinks.end())
                continue;
            const QSSyncContent objMine = ContentOf(*objContact, &m_objBook.AllContacts());
            const QByteArray bytCard = RewriteCard(itLink->bytCard, itLink->objContent, objMine, itLink->strUID);
            QByteArray bytETag;
            if (m_objClient.Put(strHref, bytCard, itLink->bytETag, bytETag)) {
                itLink->bytETag = bytETag;
                itLink->bytCard = bytCard;
                itLink->objContent = objMine;
                ++objReport.lngSent;
            } else if (!m_objClient.Conflict() || !fnRefetch(strHref)) {
                blnOk = false;
                break;
            }
            setChangedHere.remove(strHref);
        }
        const QStringList lstHrefs = colLinks.keys();
        for (const QString &strHref : lstHrefs) {
            if (!blnOk)
                break;
            if (colLocal.contains(strHref))
                continue;
            QByteArray bytETag = colLinks.value(strHref).bytETag;
            if (bytETag.isEmpty()) {
                // An ETag the server would not vouch for: learn it first.
                if (!fnRefetch(strHref)) {
                    blnOk = false;
                    break;
                }
                if (colLocal.contains(strHref) || !colLinks.contains(strHref))
                    continue;
                bytETag = colLinks.value(strHref).bytETag;
            }
            if (m_objClient.Delete(strHref, bytETag)) {
                colLinks.remove(strHref);
                ++objReport.lngRemovedThere;
            } else if (!m_objClient.Conflict() || !fnRefetch(strHref)) {
                blnOk = false;
            }
        }
        if (blnOk && qint64(colNewHere.size()) > AskAbove && m_fnAsk && !m_fnAsk(qint64(colNewHere.size()))) {
            objReport.blnUploadDeclined = true;
            colNewHere.clear();
        }
        for (QSContact *objContact : colNewHere) {
            if (!blnOk)
                break;
            const QSSyncContent objMine = ContentOf(*objContact, &m_objBook.AllContacts());
            if (objMine.strMobile.isEmpty())
                continue;
            const QString strUID = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString strHref = m_objClient.NewHref(strUID);
            const QByteArray bytCard = RewriteCard(QByteArray(), {}, objMine, strUID);
            QByteArray bytETag;
            if (!m_objClient.Put(strHref, bytCard, QByteArray(), bytETag)) {
                blnOk = false;
                break;
            }
            colLocal.insert(strHref, objContact);
            colLinks.insert(strHref, {strHref, strUID, bytETag, bytCard, objMine});
            ++objReport.lngSent;
        }
    } catch (const QSError &objError) {
        m_strError = objError.Description();
        blnOk = false;
    }
    if (!blnOk && m_strError.isEmpty())
        m_strError = m_objClient.LastError();
    return Finish(blnOk);
}

bool QSCardDavSync::Finish(bool blnOk)
{
    try {
        if (m_fnSave)
            m_fnSave();
        m_objMap.Save();
    } catch (const QSError &objError) {
        m_strError = objError.Description();
        return false;
    }
    return blnOk;
}
