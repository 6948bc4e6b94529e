// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSCardDavSync.h"

#include "core/QSError.h"
#include "numbers/PhoneNumbers.h"
#include "phonebook/NameText.h"
#include "phonebook/QSContact.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"
#include "phonebook/VCard.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <vector>

namespace {
// Syncs a list of contacts both ways with a CardDAV collection. RunOn does the work on plain
// entries: it pairs them with the stored links by content, takes in what changed on the server,
// sends what changed here, and lets Finish save the book and then the links. Run calls it directly
// on a caller's list, or on a Snapshot of a phone book whose differences Apply later carries into
// the live contacts. ReadCard and RewriteCard translate between cards and the compared content.
// Entries are addressed by index throughout, so the list only grows while a sync runs.
QString Key(const QSSyncContent &objContent)
{
    // The separators keep the fields apart: without them, name "Ann1" with number "2" and name
    // "Ann" with number "12" would give the same key.
    return objContent.strName + QChar(0) + objContent.strMobile + QChar(0) + objContent.lstGroups.join(QChar(1));
}

QByteArray Escaped(const QString &strText)
{
    QString strOut;
    for (const QChar chrText : strText) {
        // A bare comma would split a group name in CATEGORIES and a bare semicolon would split N
        // into more parts, so "Lee, Ann" becomes "Lee\, Ann".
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

// The card's logical lines, each with its folds as they were.
QList<QByteArray> LogicalLines(const QByteArray &bytCard)
{
    QList<QByteArray> lstLines;
    for (QByteArray bytLine : bytCard.split('\n')) {
        if (bytLine.endsWith('\r'))
            bytLine.chop(1);
        // A line starting with a space or tab continues the one before. Its fold is kept, so that
        // RewriteCard can write untouched properties back exactly as they were folded; whoever
        // needs the plain value must unfold it.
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
    // For "item1.Tel;type=cell:123" the scan stops at the semicolon, the part up to the dot is
    // dropped and the result is TEL, with ";TYPE=CELL" as parameters. Upper case makes the
    // callers' comparisons independent of the card's spelling.
    qsizetype lngEnd = 0;
    while (lngEnd < bytLine.size() && bytLine[lngEnd] != ';' && bytLine[lngEnd] != ':')
        ++lngEnd;
    QByteArray bytName = bytLine.left(lngEnd).trimmed();
    const qsizetype lngDot = bytName.lastIndexOf('.');
    if (lngDot >= 0)
        bytName = bytName.mid(lngDot + 1);
    // The parameters end at the first colon; without a colon they run to the end of the line.
    const qsizetype lngColon = bytLine.indexOf(':', lngEnd);
    bytParams = bytLine.mid(lngEnd, lngColon < 0 ? -1 : lngColon - lngEnd).toUpper();
    return bytName.toUpper();
}

// The number as a contact given it by SetMobile would show it in
// international form; false when a contact would refuse it or have none.
// Worked out without a contact: they may be made on one thread only.
bool InternationalOf(const QString &strMobile, QString &strInternational)
{
    QString strClean = PhoneNumbers::CleanMobile(strMobile);
    if (strClean.isEmpty() || strClean.startsWith(u'0'))
        return false; // a local number without a country
    // A number not recognised as international is taken to begin with its country code and only
    // lacks the plus.
    if (!PhoneNumbers::IsInternationalMobile(strClean))
        strClean.prepend(u'+');
    qint16 intCode = 0;
    QString strLocal;
    if (!PhoneNumbers::FindCountryCode(strClean, intCode, strLocal) || intCode == 0)
        return false;
    const QString strCleanLocal = PhoneNumbers::CleanMobile(strLocal);
    QStringView strDigits(strCleanLocal);
    // One leading zero is left out for the check, just as StripLeadingZero is applied to the
    // number that is built below.
    if (strDigits.startsWith(u'0'))
        strDigits = strDigits.sliced(1);
    if (strLocal.isEmpty() || !PhoneNumbers::IsLocalNumber(strDigits))
        return false;
    strInternational = PhoneNumbers::MakeInternationalMobile(intCode, PhoneNumbers::StripLeadingZero(strCleanLocal));
    return !strInternational.isEmpty();
}

QString StoredGroupName(const QString &strName)
{
    return QSGroup::StoredName(strName);
}
} // namespace

// Works on a live phone book, through a snapshot taken in Run. The book, the client and the map
// are not owned and must outlive this object.
QSCardDavSync::QSCardDavSync(QSPhoneBook &objBook, QSCardDavClient &objClient, QSCardDavMap &objMap)
    : m_objBook(&objBook), m_objClient(objClient), m_objMap(objMap)
{
}

// Works straight on the caller's entries, with no phone book involved; Run tells the two cases
// apart by m_colData.
QSCardDavSync::QSCardDavSync(QSSyncBook &colBook, QSCardDavClient &objClient, QSCardDavMap &objMap)
    : m_colData(&colBook), m_objClient(objClient), m_objMap(objMap)
{
}

QSSyncContent QSCardDavSync::ContentOf(const QSContact &objContact, const QSGroup *objAll)
{
    QSSyncContent objContent;
    objContent.strName = objContact.Name();
    objContent.strMobile = objContact.InternationalMobile();
    for (const QSGroup *objGroup : objContact.GroupMembership()) {
        // The group of all contacts is no category of its own; kept in, it would be sent to the
        // server with every contact.
        if (objGroup != objAll)
            objContent.lstGroups.append(objGroup->Name());
    }
    // Contents are compared as whole lists, so the same groups in another order would otherwise
    // count as a change. ReadCard does the same.
    objContent.lstGroups.removeDuplicates();
    objContent.lstGroups.sort();
    return objContent;
}

// Gives the content of the first contact in the card, in the form ContentOf gives for a local one,
// so that the two can be compared. False means the card holds no contact or no usable number;
// objContent may then be partly filled.
bool QSCardDavSync::ReadCard(const QByteArray &bytCard, QSSyncContent &objContent, QString &strUID)
{
    strUID.clear();
    for (const QByteArray &bytLine : LogicalLines(bytCard)) {
        QByteArray bytParams;
        if (PropertyName(bytLine, bytParams) == "UID") {
            QByteArray bytValue = bytLine.mid(bytLine.indexOf(':') + 1);
            // LogicalLines kept the folds, so they are taken out here; a fold inside the UID would
            // otherwise become part of it.
            bytValue.replace("\r\n ", "").replace("\r\n\t", "");
            strUID = QString::fromUtf8(bytValue).trimmed();
        }
    }
    QSImportReport objReport;
    const std::vector<QSContactRecord> colRecords = VCard::Read(QString::fromUtf8(bytCard), objReport);
    if (colRecords.empty())
        return false;
    const QSContactRecord &objRecord = colRecords.front();
    if (!InternationalOf(objRecord.strMobile, objContent.strMobile))
        return false;
    // A card without a name gets its number as the name. The cut to the longest name a contact
    // takes keeps an overlong name from differing at each sync.
    objContent.strName =
        NameText::Cut(NameText::OneLine(objRecord.strName.isEmpty() ? objRecord.strMobile : objRecord.strName),
                      QSContact::kNameMaxLength);
    objContent.lstGroups.clear();
    for (const QString &strGroup : objRecord.colGroups) {
        // Names are brought to their stored form before the comparison; those that come out empty
        // are left out.
        const QString strStored = StoredGroupName(strGroup);
        if (!strStored.isEmpty())
            objContent.lstGroups.append(strStored);
    }
    objContent.lstGroups.removeDuplicates();
    objContent.lstGroups.sort();
    return !objContent.strMobile.isEmpty();
}

// Replaces only the properties whose content differs between objOld and objNew and copies the
// other lines, so that data this program does not handle survives. Old lines are dropped as they
// come by, and the new ones are written just before END:VCARD. An empty bytCard gives a new card
// with strUID.
QByteArray QSCardDavSync::RewriteCard(const QByteArray &bytCard, const QSSyncContent &objOld,
                                      const QSSyncContent &objNew, const QString &strUID)
{
    const bool blnNew = bytCard.isEmpty();
    const bool blnName = blnNew || objOld.strName != objNew.strName;
    const bool blnMobile = blnNew || objOld.strMobile != objNew.strMobile;
    const bool blnGroups = blnNew || objOld.lstGroups != objNew.lstGroups;
    // A new card starts as an empty frame and runs through the same loop, which then writes name,
    // number and groups into it.
    QList<QByteArray> lstLines =
        LogicalLines(blnNew ? "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + Escaped(strUID) + "\r\nEND:VCARD\r\n" : bytCard);
    QByteArray bytOut;
    bool blnCellDropped = false;
    bool blnDone = false;
    for (const QByteArray &bytLine : std::as_const(lstLines)) {
        QByteArray bytParams;
        const QByteArray bytName = PropertyName(bytLine, bytParams);
        // Whatever follows the first END:VCARD is copied unchanged, since ReadCard takes its
        // content from the first contact only.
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
                VCard::AppendFolded(bytOut, "FN:" + bytEscaped);
                // The whole name as given name: splitting it would be a guess.
                VCard::AppendFolded(bytOut, "N:;" + bytEscaped + ";;;");
            }
            if (blnMobile && !objNew.strMobile.isEmpty())
                VCard::AppendFolded(bytOut, "TEL;TYPE=CELL:" + objNew.strMobile.toUtf8());
            // With no groups left, no line is written: the old CATEGORIES was dropped above, so
            // the property disappears.
            if (blnGroups && !objNew.lstGroups.isEmpty()) {
                QByteArrayList lstGroups;
                for (const QString &strGroup : objNew.lstGroups)
                    lstGroups.append(Escaped(strGroup));
                // Only the commas between names stay bare: the groups "Work" and "A,B" give
                // "CATEGORIES:Work,A\,B".
                VCard::AppendFolded(bytOut, "CATEGORIES:" + lstGroups.join(','));
            }
            blnDone = true;
        }
        bytOut += bytLine + "\r\n";
    }
    return bytOut;
}

// Touches only the parts that differ. The groups are compared in the sorted form of ContentOf, so
// objContent must have its groups sorted too.
void QSCardDavSync::SetContent(QSPhoneBook &objBook, QSContact &objContact, const QSSyncContent &objContent)
{
    if (objContact.Name() != objContent.strName)
        objContact.SetName(objContent.strName);
    if (objContact.InternationalMobile() != objContent.strMobile) {
        objContact.SetMobile(objContent.strMobile);
        objContact.SetUserMobile(objContact.UserMobile());
    }
    if (ContentOf(objContact, &objBook.AllContacts()).lstGroups != objContent.lstGroups) {
        objContact.RemoveFromGroups(&objBook.AllContacts());
        for (const QString &strGroup : objContent.lstGroups)
            objBook.Groups().CreateGroup(strGroup)->Add(objContact);
    }
}

QSContact *QSCardDavSync::AddContact(QSPhoneBook &objBook, const QSSyncContent &objContent)
{
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetName(objContent.strName);
    objContact->SetMobile(objContent.strMobile);
    objContact->SetUserMobile(objContact->UserMobile());
    objBook.AllContacts().Add(*objContact);
    for (const QString &strGroup : objContent.lstGroups)
        objBook.Groups().CreateGroup(strGroup)->Add(*objContact);
    return objContact.data();
}

// Builds two parallel lists: entry i of the result describes the contact at index i of
// colContacts. Apply depends on that pairing.
QSSyncBook QSCardDavSync::Snapshot(const QSPhoneBook &objBook, std::vector<QSContactPtr> &colContacts)
{
    QSSyncBook colBook;
    colContacts.clear();
    colContacts.reserve(std::size_t(objBook.AllContacts().Count()));
    colBook.reserve(std::size_t(objBook.AllContacts().Count()));
    for (const QSContactPtr &objContact : objBook.AllContacts()) {
        colContacts.push_back(objContact);
        colBook.push_back({ContentOf(*objContact, &objBook.AllContacts()), false});
    }
    return colBook;
}

// Carries the differences between colBefore and colAfter into the live book. Entries at the same
// index are the same contact, and those past the end of colBefore are new. Because contacts may
// have changed since the snapshot, each one is first compared with its state back then. Returns
// true if the sync changed an entry, even when the live contact already agreed.
bool QSCardDavSync::Apply(QSPhoneBook &objBook, const std::vector<QSContactPtr> &colContacts,
                          const QSSyncBook &colBefore, const QSSyncBook &colAfter, QStringList &lstCopies)
{
    QSGroup &objAll = objBook.AllContacts();
    bool blnChanged = false;
    for (std::size_t i = 0; i < colBefore.size() && i < colContacts.size() && i < colAfter.size(); ++i) {
        const QSSyncEntry &objBefore = colBefore[i];
        const QSSyncEntry &objAfter = colAfter[i];
        // The sync left this entry alone, so edits made here since the snapshot are not touched
        // either.
        if (!objAfter.blnRemoved && objAfter.objContent == objBefore.objContent)
            continue;
        blnChanged = true;
        QSContact &objContact = *colContacts[i];
        const bool blnHere = objAll.IsMember(objContact);
        const QSSyncContent objNow = blnHere ? ContentOf(objContact, &objAll) : QSSyncContent();
        const bool blnTouched = !blnHere || objNow != objBefore.objContent;
        if (objAfter.blnRemoved) {
            // Removed there; a contact changed here meanwhile stays.
            if (!blnTouched)
                objContact.Destroy();
        } else if (!blnHere) {
            AddContact(objBook, objAfter.objContent);
        } else if (objNow != objAfter.objContent) {
            if (blnTouched) {
                // Changed on both sides: with "Ann" before, "Anna" here now and "Anne" from the
                // sync, the contact becomes "Anne" and a new "Anna (my copy)" keeps the local
                // version.
                QSSyncContent objCopy = objNow;
                objCopy.strName = objNow.strName + QStringLiteral(" (my copy)");
                AddContact(objBook, objCopy);
                lstCopies.append(objCopy.strName);
            }
            SetContent(objBook, objContact, objAfter.objContent);
        }
    }
    for (std::size_t i = colBefore.size(); i < colAfter.size(); ++i) {
        // An entry added and then removed within the same sync never reaches the book.
        if (!colAfter[i].blnRemoved) {
            AddContact(objBook, colAfter[i].objContent);
            blnChanged = true;
        }
    }
    return blnChanged;
}

bool QSCardDavSync::Run(QSSyncReport &objReport)
{
    if (m_colData)
        return RunOn(*m_colData, objReport);
    std::vector<QSContactPtr> colContacts;
    QSSyncBook colData = Snapshot(*m_objBook, colContacts);
    // Kept unchanged while RunOn edits colData; Apply finds the sync's changes by comparing the
    // two.
    const QSSyncBook colBefore = colData;
    const std::function<void()> fnSave = m_fnSave;
    // Finish calls this before it saves the links, so the live book is changed only once the
    // exchange with the server is over. The caller's own save runs after Apply and thus sees the
    // new contacts.
    m_fnSave = [&]() {
        // Nothing else runs meanwhile on this thread, so nothing raced it.
        QStringList lstRaced;
        Apply(*m_objBook, colContacts, colBefore, colData, lstRaced);
        objReport.lstCopies += lstRaced;
        if (fnSave)
            fnSave();
    };
    const bool blnOk = RunOn(colData, objReport);
    // The wrapper refers to local variables of this method, so it must not stay behind after the
    // return.
    m_fnSave = fnSave;
    return blnOk;
}

// Runs the four steps on colBook. A failure up to the end of the fetches returns with the book and
// the stored links unchanged. A failure while sending still goes through Finish, so what was
// already exchanged is kept and not repeated.
bool QSCardDavSync::RunOn(QSSyncBook &colBook, QSSyncReport &objReport)
{
    objReport = QSSyncReport();
    m_strError.clear();
    try {
        m_objMap.Load();
    } catch (const QSError &objError) {
        m_strError = objError.Description();
        return false;
    }
    // This is the map's live table: SetLink and RemoveLink change it during the steps below, and
    // iterators into it do not outlast such a change.
    const QHash<QString, QSCardLink> &colLinks = m_objMap.Links();

    // 1. Each local contact found again by its last synced content; then,
    // changed here, by its number or its name.
    QHash<QString, qsizetype> colLocal; // by href, the entry; absent: deleted here
    QSet<QString> setChangedHere;
    std::vector<qsizetype> colNewHere;
    {
        // Entries carry no href, so the link is found by what was last synced.
        QMultiHash<QString, QString> colByKey, colByMobile, colByName;
        for (const QSCardLink &objLink : std::as_const(colLinks)) {
            colByKey.insert(Key(objLink.objContent), objLink.strHref);
            colByMobile.insert(objLink.objContent.strMobile, objLink.strHref);
            colByName.insert(objLink.objContent.strName, objLink.strHref);
        }
        std::vector<qsizetype> colLeft;
        for (qsizetype lngEntry = 0; lngEntry < qsizetype(colBook.size()); ++lngEntry) {
            const QSSyncEntry &objEntry = colBook[std::size_t(lngEntry)];
            if (objEntry.blnRemoved)
                continue;
            bool blnFound = false;
            for (const QString &strHref : colByKey.values(Key(objEntry.objContent))) {
                // A href is given out once, so two identical contacts with two cards get one card
                // each.
                if (!colLocal.contains(strHref)) {
                    colLocal.insert(strHref, lngEntry);
                    blnFound = true;
                    break;
                }
            }
            if (!blnFound)
                colLeft.push_back(lngEntry);
        }
        // Number first, then name. With a link for "Ann" and number 1, a contact "Anna" with
        // number 1 is found in the first round; "Ann" with number 2 is found only in the second,
        // if the href is still free.
        for (const auto *objIndex : {&colByMobile, &colByName}) {
            std::vector<qsizetype> colStill;
            for (const qsizetype lngEntry : colLeft) {
                const QSSyncContent &objContent = colBook[std::size_t(lngEntry)].objContent;
                const QString strWhat = objIndex == &colByMobile ? objContent.strMobile : objContent.strName;
                bool blnFound = false;
                for (const QString &strHref : objIndex->values(strWhat)) {
                    if (!colLocal.contains(strHref)) {
                        colLocal.insert(strHref, lngEntry);
                        setChangedHere.insert(strHref);
                        blnFound = true;
                        break;
                    }
                }
                if (!blnFound)
                    colStill.push_back(lngEntry);
            }
            colLeft = colStill;
        }
        // What matched no link is new here. The reverse, a link that no entry took, means the
        // contact was deleted here, and step 4 deletes its card.
        colNewHere = colLeft;
    }

    // 2. What changed on the server: only cards whose ETag differs are fetched.
    QSDavChanges objChanges;
    // With no links yet every card is needed, so the listing is asked to bring the data along.
    if (!m_objClient.Changes(m_objMap.Token(), objChanges, colLinks.isEmpty())) {
        m_strError = m_objClient.LastError();
        return false;
    }
    QStringList lstFetch;
    QList<QSDavCard> lstBrought;
    QSet<QString> setRemovedThere;
    QSet<QString> setListed;
    for (const QSDavCard &objCard : std::as_const(objChanges.lstChanged)) {
        setListed.insert(objCard.strHref);
        const auto itLink = colLinks.constFind(objCard.strHref);
        // An empty stored ETag counts as changed, because it cannot show that the stored card is
        // still current.
        if (itLink == colLinks.cend() || itLink->bytETag.isEmpty() || itLink->bytETag != objCard.bytETag) {
            if (objCard.bytData.isEmpty())
                lstFetch.append(objCard.strHref);
            else
                lstBrought.append(objCard); // came with the listing
        }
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
    lstCards += lstBrought;
    {
        // A card that was listed but not returned by Fetch went away in between and is treated as
        // removed.
        QSet<QString> setFetched;
        for (const QSDavCard &objCard : std::as_const(lstCards))
            setFetched.insert(objCard.strHref);
        for (const QString &strHref : std::as_const(lstFetch))
            if (!setFetched.contains(strHref) && colLinks.contains(strHref))
                setRemovedThere.insert(strHref);
    }

    // Returns an index, not a reference: push_back may move the entries in memory, while indexes
    // hold because nothing is erased.
    auto fnAdd = [&](const QSSyncContent &objContent) {
        colBook.push_back({objContent, false});
        return qsizetype(colBook.size()) - 1;
    };
    auto fnCopy = [&](const QSSyncContent &objMine) {
        QSSyncContent objCopy = objMine;
        objCopy.strName = objMine.strName + QStringLiteral(" (my copy)");
        // The copy also joins the new contacts, so that step 4 uploads it as a card of its own.
        colNewHere.push_back(fnAdd(objCopy));
        objReport.lstCopies.append(objCopy.strName);
    };

    // 3. Incoming. A card's content equal to the contact's is no conflict,
    // so a sync cut short after its writes and run again finds none.
    auto fnIncoming = [&](const QSDavCard &objCard) -> bool {
        QSSyncContent objTheirs;
        QString strUID;
        // A card that cannot be read is only reported; its contact and link, if there are any,
        // stay as they are.
        if (!ReadCard(objCard.bytData, objTheirs, strUID)) {
            objReport.lstSkipped.append(objCard.strHref);
            return false;
        }
        const auto itLink = colLinks.constFind(objCard.strHref);
        if (itLink != colLinks.cend()) {
            const qsizetype lngEntry = colLocal.value(objCard.strHref, -1);
            if (lngEntry < 0) {
                // Deleted here but changed on the server: the change wins and the contact comes
                // back.
                colLocal.insert(objCard.strHref, fnAdd(objTheirs));
                ++objReport.lngReceived;
            } else {
                // Copied by value, because fnCopy may grow colBook and a reference into it would
                // then dangle.
                const QSSyncContent objMine = colBook[std::size_t(lngEntry)].objContent;
                if (objMine != objTheirs) {
                    if (setChangedHere.contains(objCard.strHref))
                        fnCopy(objMine);
                    colBook[std::size_t(lngEntry)].objContent = objTheirs;
                    ++objReport.lngReceived;
                }
            }
            // Settled by the server's version, so step 4 must not send the old local one.
            setChangedHere.remove(objCard.strHref);
            m_objMap.SetLink({objCard.strHref, strUID, objCard.bytETag, objCard.bytData, objTheirs});
            return true;
        }
        // New on the server: the same number here is the same contact.
        qsizetype lngEntry = -1;
        for (auto itNew = colNewHere.begin(); itNew != colNewHere.end(); ++itNew) {
            if (colBook[std::size_t(*itNew)].objContent.strMobile == objTheirs.strMobile) {
                lngEntry = *itNew;
                // Taken off the list of new contacts, or step 4 would upload it as a second card
                // for the same person. The break must follow, since erase invalidates the
                // iterator.
                colNewHere.erase(itNew);
                break;
            }
        }
        if (lngEntry >= 0) {
            if (colBook[std::size_t(lngEntry)].objContent != objTheirs) {
                colBook[std::size_t(lngEntry)].objContent = objTheirs;
                ++objReport.lngReceived;
            }
        } else {
            lngEntry = fnAdd(objTheirs);
            ++objReport.lngReceived;
        }
        colLocal.insert(objCard.strHref, lngEntry);
        m_objMap.SetLink({objCard.strHref, strUID, objCard.bytETag, objCard.bytData, objTheirs});
        return true;
    };
    try {
        for (const QSDavCard &objCard : std::as_const(lstCards))
            fnIncoming(objCard);
        for (const QString &strHref : std::as_const(setRemovedThere)) {
            const qsizetype lngEntry = colLocal.value(strHref, -1);
            if (lngEntry >= 0 && setChangedHere.contains(strHref)) {
                // Deleted there, changed here: kept, and sent again as new.
                colNewHere.push_back(lngEntry);
                setChangedHere.remove(strHref);
            } else if (lngEntry >= 0) {
                // Only marked, since erasing the entry would shift the indexes held in colLocal
                // and colNewHere.
                colBook[std::size_t(lngEntry)].blnRemoved = true;
                ++objReport.lngRemovedHere;
            }
            // Both go together: a link left without a local entry would look like a contact
            // deleted here, and step 4 would try to delete its card.
            colLocal.remove(strHref);
            m_objMap.RemoveLink(strHref);
        }
    } catch (const QSError &objError) {
        m_strError = objError.Description();
        return false;
    }
    // Set only after the incoming cards were taken in, and stored by Finish together with their
    // links.
    m_objMap.SetToken(objChanges.bytToken);

    // 4. Outgoing, each write guarded by the ETag last seen; a card changed
    // there in between comes in instead (the server wins).
    auto fnRefetch = [&](const QString &strHref) -> bool {
        QList<QSDavCard> lstOne;
        if (!m_objClient.Fetch({strHref}, lstOne))
            return false;
        if (lstOne.isEmpty()) {
            // Gone there in between: what is here goes up as new.
            if (const qsizetype lngEntry = colLocal.value(strHref, -1); lngEntry >= 0)
                colNewHere.push_back(lngEntry);
            colLocal.remove(strHref);
            m_objMap.RemoveLink(strHref);
            return true;
        }
        // If the href is still in setChangedHere, this keeps the local version as a copy, which
        // the last loop uploads, and gives the contact the server's content.
        fnIncoming(lstOne.first());
        return true;
    };
    bool blnOk = true;
    try {
        // Runs over a copy of the set, because the body and fnRefetch remove hrefs from it.
        for (const QString &strHref : QStringList(setChangedHere.begin(), setChangedHere.end())) {
            const qsizetype lngEntry = colLocal.value(strHref, -1);
            const auto itLink = colLinks.constFind(strHref);
            if (lngEntry < 0 || itLink == colLinks.cend())
                continue;
            const QSSyncContent objMine = colBook[std::size_t(lngEntry)].objContent;
            // Starts from the card as last exchanged, so only what changed since then is
            // rewritten.
            const QByteArray bytCard = RewriteCard(itLink->bytCard, itLink->objContent, objMine, itLink->strUID);
            QByteArray bytETag;
            if (m_objClient.Put(strHref, bytCard, itLink->bytETag, bytETag)) {
                m_objMap.SetLink({strHref, itLink->strUID, bytETag, bytCard, objMine});
                ++objReport.lngSent;
            } else if (!m_objClient.Conflict() || !fnRefetch(strHref)) {
                blnOk = false;
                break;
            }
            setChangedHere.remove(strHref);
        }
        // The keys are copied first, as RemoveLink changes the table during the loop.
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
                m_objMap.RemoveLink(strHref);
                ++objReport.lngRemovedThere;
            } else if (!m_objClient.Conflict() || !fnRefetch(strHref)) {
                blnOk = false;
            }
        }
        // Asked only above the limit, when a callback is set and all went well so far. After a no,
        // the contacts stay here without links, so the next sync finds them as new again.
        if (blnOk && qint64(colNewHere.size()) > AskAbove && m_fnAsk && !m_fnAsk(qint64(colNewHere.size()))) {
            objReport.blnUploadDeclined = true;
            colNewHere.clear();
        }
        // Comes last because the loops above may still add copies and contacts whose card has
        // gone.
        for (const qsizetype lngEntry : colNewHere) {
            if (!blnOk)
                break;
            const QSSyncContent objMine = colBook[std::size_t(lngEntry)].objContent;
            // ReadCard refuses a card without a number, so such a contact is not uploaded.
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
            colLocal.insert(strHref, lngEntry);
            // Linked at once: if a later upload fails, Finish still stores this link and the next
            // sync does not upload the contact twice.
            m_objMap.SetLink({strHref, strUID, bytETag, bytCard, objMine});
            ++objReport.lngSent;
        }
    } catch (const QSError &objError) {
        m_strError = objError.Description();
        blnOk = false;
    }
    // The text of a caught QSError takes precedence; otherwise the client knows why it failed.
    if (!blnOk && m_strError.isEmpty())
        m_strError = m_objClient.LastError();
    return Finish(blnOk);
}

// Saves the book before the links and the token. If the book cannot be saved, the links stay old
// and the next sync receives the same changes again; the other order could record changes the book
// never got. A successful save still returns the blnOk passed in.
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
