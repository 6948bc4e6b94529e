// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/QSPhoneBook.h"

#include "core/CrashSafety.h"
#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Utils.h"
#include "numbers/PhoneNumbers.h"
#include "numbers/QSCountryList.h"
#include "phonebook/SafeFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <array>
#include <new>

namespace {

const QString kSource = QStringLiteral("Orvanto.PhoneBook");
const QString kAllContactsName = QStringLiteral("Everyone");
constexpr qint32 kOutOfMemory = 7;

// A file too large for the memory left raises std::bad_alloc; the callers
// expect QSError alone.
QSError OutOfMemory(const QString &strFileName)
{
    return QSError(kOutOfMemory, kSource, QStringLiteral("Not enough memory for the phone book %1").arg(strFileName));
}

QSError NotAPhoneBook(const QString &strFileName)
{
    return QSError(QSError::PathFileAccessError, kSource,
                   QStringLiteral("%1 is not a phone book file").arg(strFileName));
}

// strName, or strName-2, -3... when a file of that name is there: each copy
// beside the phone book holds lines that are nowhere else.
QString UnusedName(const QString &strName)
{
    QString strFree = strName;
    for (int lngTry = 2; QFileInfo::exists(strFree); ++lngTry)
        strFree = strName + QStringLiteral("-%1").arg(lngTry);
    return strFree;
}

QString TimeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace

QSPhoneBook::QSPhoneBook(QObject *objParent) : QObject(objParent)
{
    m_objGroups.m_objBook = this;
    ClearAll();
}

QSPhoneBook::~QSPhoneBook()
{
    ClosePhoneBook();
    // The groups may outlive the phone book in callers' hands: no more news.
    m_lngBulk = 1;
    LetGoOfMembers();
    m_objGroups.Clear();
}

void QSPhoneBook::LetGoOfMembers()
{
    // Each group that ends would search every member's membership for
    // itself and drop its reference, one group after another: a walk of all
    // the contacts for each group. When every member of the ending groups is
    // also in AllContacts (as the book keeps them), one walk of AllContacts
    // does it all: the memberships lose the ending groups, and the references
    // those groups hold are dropped from the counts here, so the groups end
    // without touching their members. Otherwise the counts are put back and
    // the groups end the usual way.
    if (!m_objAllContacts || m_objAllContacts->ref.loadRelaxed() != 2)
        return; // someone else holds Everyone
    QSGroup &objAll = *m_objAllContacts;
    qint64 lngHeld = 0;
    bool blnAny = false;
    for (QSGroup *objGroup : m_objGroups) {
        if (objGroup == &objAll || objGroup->ref.loadRelaxed() != 1)
            continue;
        objGroup->m_blnEnding = true;
        lngHeld += objGroup->m_lngCount;
        blnAny = true;
    }
    if (!blnAny)
        return;
    qint64 lngFound = 0;
    std::vector<qint32> colDropped;
    colDropped.reserve(objAll.m_contacts.size());
    for (const QSContactPtr &objContact : objAll.m_contacts) {
        qint32 lngDropped = 0;
        if (objContact) {
            std::erase_if(objContact->m_objGroupMembership.m_items, [&](QSGroup *objGroup) {
                if (!objGroup->m_blnEnding)
                    return false;
                ++lngDropped;
                return true;
            });
            // Everyone's own reference stays until it ends.
            objContact->ref.fetchAndAddRelaxed(-lngDropped);
            lngFound += lngDropped;
        }
        colDropped.push_back(lngDropped);
    }
    if (lngFound == lngHeld) {
        for (QSGroup *objGroup : m_objGroups) {
            if (!objGroup->m_blnEnding)
                continue;
            for (QSContactPtr &objMember : objGroup->m_contacts)
                objMember.take(); // counted out above
            objGroup->m_lngCount = 0;
        }
    } else {
        // A member outside AllContacts: the ending groups let go of theirs
        // themselves. The memberships may stay without them; they end anyway.
        for (std::size_t i = 0; i < colDropped.size(); ++i) {
            if (objAll.m_contacts[i])
                objAll.m_contacts[i]->ref.fetchAndAddRelaxed(colDropped[i]);
        }
    }
    for (QSGroup *objGroup : m_objGroups)
        objGroup->m_blnEnding = false;
}

void QSPhoneBook::ClearAll()
{
    BulkChange objBulk(*this);
    LetGoOfMembers();
    m_objGroups.Clear();
    m_colUnknownCountryLines.clear();
    m_objAllContacts = QSGroup::Create();
    m_objAllContacts->SetName(kAllContactsName);
    m_objGroups.Add(*m_objAllContacts);
}

QString QSPhoneBook::DefaultFileName()
{
    QString strFolder = Utils::GetAppDataFolder();
    if (!strFolder.endsWith(u'/'))
        strFolder += u'/';
    return strFolder + QStringLiteral("Orvanto/Quillsend/") +
           Utils::DefaultIfEmpty(Utils::GetLoginName(), QStringLiteral("orvanto")) + QStringLiteral(".qpb");
}

QSGroupList QSPhoneBook::GroupsExcludingAllContacts() const
{
    QSGroupList colGroups;
    for (QSGroup *objGroup : m_objGroups) {
        if (objGroup != m_objAllContacts.data())
            colGroups.Add(*objGroup);
    }
    return colGroups;
}

void QSPhoneBook::AcquireLock()
{
    if (m_objLock)
        return;
    const QString strLock = m_strFileName + QStringLiteral(".lock");
    // Left by a program killed as it took a stale lock over.
    CrashSafety::RemoveDeadLock(strLock + QStringLiteral(".rmlock"));
    auto objLock = std::make_unique<QLockFile>(strLock);
    // A lock is stale only when the program that took it is gone, however old.
    objLock->setStaleLockTime(0);
    if (objLock->tryLock(0) || (objLock->error() == QLockFile::LockFailedError &&
                                CrashSafety::RemoveDeadLock(strLock) && objLock->tryLock(0))) {
        m_objLock = std::move(objLock);
        // With the lock no save of ours is under way: what is left under a
        // save's temporary name was left by one that was killed.
        SafeFiles::RemoveLeftoverSave(m_strFileName);
        return;
    }
    if (objLock->error() == QLockFile::LockFailedError) {
        throw QSError(QSError::PermissionDenied, kSource,
                      QStringLiteral("The phone book %1 is in use by another program").arg(m_strFileName));
    }
    // A folder we may not write keeps the lock out but not a reader; a save
    // there fails on its own.
}

void QSPhoneBook::ReleaseLock()
{
    m_objLock.reset();
}

void QSPhoneBook::OpenPhoneBook(const QString &strFileName)
{
    // A copy first: RevertToSaved passes the name that closing clears.
    const QString strName = strFileName; // NOLINT(performance-unnecessary-copy-initialization)
    ClosePhoneBook();
    m_strFileName = strName;
    try {
        if (Utils::FileExists(m_strFileName)) {
            m_blnUnread = true;
            AcquireLock();
            ReadCount objCount;
            {
                BulkChange objBulk(*this);
                ClearAll();
                NameIndex objNames(*this);
                objCount = ReadFile(m_strFileName);
            }
            // Saving would wipe another program's file (or a phone book in an
            // encoding we cannot read).
            if (objCount.IsNotAPhoneBook())
                throw NotAPhoneBook(m_strFileName);
            if (objCount.lngDropped > 0) {
                // Read again rather than held through every open: few files
                // drop a line, and the lock keeps our own writers away.
                m_bytDroppedCopy = SafeFiles::ReadAll(m_strFileName, kSource, kMaxFileBytes);
                m_strDroppedCopyName = m_strFileName + QStringLiteral(".dropped-") + TimeStamp();
            }
            m_blnUnread = false;
        } else {
            Utils::CreateFolderPath(m_strFileName);
            SavePhoneBook();
        }
    } catch (const QSError &) {
        ReleaseLock();
        throw;
    } catch (const std::bad_alloc &) {
        ReleaseLock();
        throw OutOfMemory(m_strFileName);
    }
}

void QSPhoneBook::ReadPhoneBook(const QString &strFileName)
{
    ClosePhoneBook();
    try {
        ReadCount objCount;
        {
            BulkChange objBulk(*this);
            ClearAll();
            NameIndex objNames(*this);
            objCount = ReadFile(strFileName);
        }
        if (objCount.IsNotAPhoneBook())
            throw NotAPhoneBook(strFileName);
    } catch (const std::bad_alloc &) {
        throw OutOfMemory(strFileName);
    }
}

void QSPhoneBook::RevertToSaved()
{
    OpenPhoneBook(m_strFileName);
}

void QSPhoneBook::SavePhoneBook()
{
    if (m_blnUnread && Utils::FileExists(m_strFileName)) {
        throw QSError(
            QSError::PathFileAccessError, kSource,
            QStringLiteral("The phone book %1 could not be read, so it was not overwritten").arg(m_strFileName));
    }
    // A failed write keeps the lock: the file is still open, and in a folder
    // that refuses writes the lock file could not be removed, so retaking it
    // would fail as "in use" for the rest of the run.
    AcquireLock();
    try {
        const QByteArrayList colText = FileBytes();
        SaveDroppedCopy();
        SafeFiles::WriteAll(m_strFileName, colText, kSource, true);
    } catch (const std::bad_alloc &) {
        throw OutOfMemory(m_strFileName);
    }
}

void QSPhoneBook::SaveDroppedCopy()
{
    if (m_bytDroppedCopy.isEmpty())
        return;
    SafeFiles::WriteAll(UnusedName(m_strDroppedCopyName), m_bytDroppedCopy, kSource, true);
    m_bytDroppedCopy = QByteArray();
    m_strDroppedCopyName.clear();
}

void QSPhoneBook::ClosePhoneBook()
{
    if (m_strFileName.isEmpty())
        return;
    ReleaseLock();
    m_strFileName.clear();
    m_blnUnread = false;
    m_bytDroppedCopy = QByteArray();
    m_strDroppedCopyName.clear();
}

void QSPhoneBook::Backup(const QString &strFileName)
{
    try {
        SafeFiles::WriteAll(strFileName, FileBytes(), kSource, true);
    } catch (const std::bad_alloc &) {
        throw OutOfMemory(strFileName);
    }
}

void QSPhoneBook::Restore(const QString &strFileName)
{
    try {
        // Read first: a file that cannot be read leaves the phone book as it was.
        const QByteArray bytText = SafeFiles::ReadAll(strFileName, kSource, kMaxFileBytes);
        // The file the restore replaces is kept beside it, so that restoring
        // the wrong backup can be undone; a restore that cannot keep it does
        // not happen.
        const bool blnKeepReplaced = !m_strFileName.isEmpty() && Utils::FileExists(m_strFileName);
        QByteArray bytReplaced;
        if (blnKeepReplaced)
            bytReplaced = SafeFiles::ReadAll(m_strFileName, kSource, kMaxFileBytes);
        ReadCount objCount;
        {
            BulkChange objBulk(*this);
            ClearAll();
            NameIndex objNames(*this);
            objCount = ReadBytes(bytText);
        }
        // Not saved, and the phone book comes back from its file: restoring
        // the wrong file must not cost the user every contact.
        if (objCount.IsNotAPhoneBook()) {
            if (!m_strFileName.isEmpty())
                RevertToSaved();
            throw NotAPhoneBook(strFileName);
        }
        if (blnKeepReplaced) {
            try {
                SafeFiles::WriteAll(UnusedName(m_strFileName + QStringLiteral(".before-restore-") + TimeStamp()),
                                    bytReplaced, kSource, true);
            } catch (const QSError &) {
                try {
                    RevertToSaved();
                } catch (const QSError &) {
                    // The copy's failure is the one to report.
                }
                throw;
            }
        }
    } catch (const std::bad_alloc &) {
        throw OutOfMemory(strFileName);
    }
    SavePhoneBook();
}

QSPhoneBook::LineResult QSPhoneBook::ParseContactRecord(const QString &strLine)
{
    const QStringList colFields = Encodings::SplitCsvLine(strLine);
    if (colFields.size() != 3 && colFields.size() != 4)
        return LineResult::Dropped;
    bool blnNumber = false;
    const qint16 intCountryCode = colFields.at(1).toShort(&blnNumber);
    if (!blnNumber)
        return LineResult::Dropped;
    const QSContactPtr objContact = QSContact::Create();
    objContact->SetName(colFields.at(0));
    if (!gCountries.CountryExists(intCountryCode)) {
        // Kept as it is when the code is all that is wrong with it: a table
        // that lacks the code must not cost the user the contact.
        objContact->SetUserMobile(colFields.at(2));
        m_colUnknownCountryLines.append(QStringView(strLine).toString());
        return LineResult::Kept;
    }
    objContact->SetCountryCode(intCountryCode);
    objContact->SetUserMobile(colFields.at(2));
    m_objAllContacts->Add(*objContact);
    if (colFields.size() == 4)
        AddToNamedGroups(*objContact, colFields.at(3));
    return LineResult::Contact;
}

void QSPhoneBook::AddToNamedGroups(QSContact &objContact, QStringView strGroupNames)
{
    // An empty text is one empty part, the group "": a line's fourth field is
    // written only for a contact in another group, so an empty one is the
    // membership of a group of that name. Callers without a group field do
    // not call this.
    for (QStringView strPart : strGroupNames.tokenize(u';'))
        NamedGroup(strPart)->Add(objContact);
}

QSGroup *QSPhoneBook::NamedGroup(QStringView strName)
{
    // Looked up as stored (cut, on one line): under the text given, every
    // line naming a long name would make one more group.
    const QString strStored = QSGroup::StoredName(QString::fromRawData(strName.data(), strName.size()));
    if (!m_objNameIndex)
        return m_objGroups.CreateGroup(QString(strStored.constData(), strStored.size())).data();
    if (QSGroup *objGroup = m_objNameIndex->value(strStored, nullptr))
        return objGroup;
    // The index holds every name, so no group has this one: made without
    // the walk of every group that CreateGroup takes to find it. A copy,
    // since the name may still be a view of the text being read.
    const QSGroupPtr objGroup(new QSGroup);
    objGroup->SetName(QString(strStored.constData(), strStored.size()));
    m_objGroups.Add(*objGroup);
    m_objNameIndex->insert(objGroup->Name(), objGroup.data());
    return objGroup.data();
}

QSPhoneBook::NameIndex::NameIndex(QSPhoneBook &objBook) : m_objBook(objBook)
{
    // The first group of each name, as the linear look-up finds it.
    for (QSGroup *objGroup : objBook.m_objGroups) {
        if (!m_colNames.contains(objGroup->Name()))
            m_colNames.insert(objGroup->Name(), objGroup);
    }
    m_objBook.m_objNameIndex = &m_colNames;
}

QSPhoneBook::NameIndex::~NameIndex()
{
    m_objBook.m_objNameIndex = nullptr;
}

QString QSPhoneBook::WriteContacts() const
{
    // Written through a pointer into room made ahead of each line: an append
    // for each field and separator cost more than the copying itself.
    QString strOut;
    qsizetype lngAt = 0;
    char16_t *pOut = nullptr;
    const auto fnRoom = [&](qsizetype lngMore) {
        if (lngAt + lngMore <= strOut.size())
            return;
        strOut.resize(std::max(strOut.size() * 2, lngAt + lngMore));
        pOut = reinterpret_cast<char16_t *>(strOut.data());
    };
    const auto fnPut = [&](QStringView strText) {
        std::copy(strText.utf16(), strText.utf16() + strText.size(), pOut + lngAt);
        lngAt += strText.size();
    };
    // The text with every double quote doubled.
    const auto fnQuoted = [&](QStringView strText) {
        for (const QChar chrText : strText) {
            if (chrText == u'"')
                pOut[lngAt++] = u'"';
            pOut[lngAt++] = chrText.unicode();
        }
    };
    fnRoom(static_cast<qsizetype>(m_objAllContacts->Count()) * 64);
    const QSGroup *objAll = m_objAllContacts.data();
    std::array<char16_t, 6> arrCode;
    for (const QSContactPtr &objContact : *m_objAllContacts) {
        const QSGroupMembership &colGroups = objContact->GroupMembership();
        // Each character at most twice (quotes doubled), the code, and the
        // quotes, commas, semicolons and line end.
        qsizetype lngMost = 2 * (objContact->Name().size() + objContact->UserMobile().size()) + 16;
        for (const QSGroup *objGroup : colGroups)
            lngMost += 2 * objGroup->Name().size() + 1;
        fnRoom(lngMost);
        pOut[lngAt++] = u'"';
        fnQuoted(objContact->Name());
        pOut[lngAt++] = u'"';
        pOut[lngAt++] = u',';
        fnPut(PhoneNumbers::CountryCodeText(objContact->CountryCode(), arrCode));
        pOut[lngAt++] = u',';
        pOut[lngAt++] = u'"';
        fnQuoted(objContact->UserMobile());
        pOut[lngAt++] = u'"';
        if (colGroups.Count() >= 2) {
            // The other groups' names joined by ";" (AsString), quoted as one
            // text field; names never hold ";".
            pOut[lngAt++] = u',';
            pOut[lngAt++] = u'"';
            bool blnFirst = true;
            for (const QSGroup *objGroup : colGroups) {
                if (objGroup == objAll)
                    continue;
                if (!blnFirst)
                    pOut[lngAt++] = u';';
                blnFirst = false;
                fnQuoted(objGroup->Name());
            }
            pOut[lngAt++] = u'"';
        }
        pOut[lngAt++] = u'\r';
        pOut[lngAt++] = u'\n';
    }
    strOut.resize(lngAt);
    // The lines of unknown countries, as they were read.
    for (const QString &strLine : m_colUnknownCountryLines) {
        strOut += strLine;
        strOut += QLatin1String("\r\n");
    }
    return strOut;
}

void QSPhoneBook::MemberAboutToBeAdded(QSGroup &objGroup, qint32 lngRow)
{
    if (m_lngBulk == 0 && &objGroup == m_objAllContacts.data())
        emit contactAboutToBeAdded(lngRow);
}

void QSPhoneBook::MemberAdded(QSGroup &objGroup, QSContact &objContact, qint32 lngRow)
{
    if (m_lngBulk != 0)
        return;
    if (&objGroup == m_objAllContacts.data())
        emit contactAdded(objContact.ContactID(), lngRow);
    else
        emit membershipChanged(objContact.ContactID(), objGroup.GroupID());
}

void QSPhoneBook::MemberAboutToBeRemoved(QSGroup &objGroup, QSContact &objContact, qint32 lngRow)
{
    if (m_lngBulk == 0 && &objGroup == m_objAllContacts.data())
        emit contactAboutToBeRemoved(objContact.ContactID(), lngRow);
}

void QSPhoneBook::MemberRemoved(QSGroup &objGroup, QSContact &objContact, qint32 lngRow)
{
    if (m_lngBulk != 0)
        return;
    if (&objGroup == m_objAllContacts.data())
        emit contactRemoved(objContact.ContactID(), lngRow);
    else
        emit membershipChanged(objContact.ContactID(), objGroup.GroupID());
}

void QSPhoneBook::MembersAboutToBeCleared(QSGroup &objGroup)
{
    // Emptying AllContacts empties the phone book: one reset, as for ClearAll.
    if (&objGroup == m_objAllContacts.data() && m_lngBulk++ == 0)
        emit aboutToBeReset();
}

void QSPhoneBook::MembersCleared(QSGroup &objGroup, const std::vector<QSContactPtr> &colGone)
{
    if (&objGroup == m_objAllContacts.data()) {
        if (--m_lngBulk == 0)
            emit reset();
        return;
    }
    if (m_lngBulk != 0)
        return;
    for (const QSContactPtr &objContact : colGone)
        emit membershipChanged(objContact->ContactID(), objGroup.GroupID());
}

void QSPhoneBook::GroupAboutToBeAdded(qint32 lngRow)
{
    if (m_lngBulk == 0)
        emit groupAboutToBeAdded(lngRow);
}

void QSPhoneBook::GroupAdded(QSGroup &objGroup, qint32 lngRow)
{
    if (m_lngBulk == 0)
        emit groupAdded(objGroup.GroupID(), lngRow);
}

void QSPhoneBook::GroupAboutToBeRemoved(QSGroup &objGroup, qint32 lngRow)
{
    if (m_lngBulk == 0)
        emit groupAboutToBeRemoved(objGroup.GroupID(), lngRow);
}

void QSPhoneBook::GroupRemoved(QSGroup &objGroup, qint32 lngRow)
{
    if (m_lngBulk == 0)
        emit groupRemoved(objGroup.GroupID(), lngRow);
}

void QSPhoneBook::GroupRenamed(QSGroup &objGroup)
{
    if (m_lngBulk == 0)
        emit groupRenamed(objGroup.GroupID(), static_cast<qint32>(m_objGroups.IndexOf(&objGroup)));
}

void QSPhoneBook::ContactChanged(QSGroup &, QSContact &objContact)
{
    if (m_lngBulk != 0 || !objContact.GroupMembership().Contains(m_objAllContacts.data()))
        return;
    emit contactChanged(objContact.ContactID(), static_cast<qint32>(m_objAllContacts->IndexOf(objContact)));
}
