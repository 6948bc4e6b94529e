// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSContact.h"
#include "phonebook/QSContactRecord.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSGroupList.h"
#include "phonebook/QSImportReport.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLockFile;

// The phone book: every contact (the members of AllContacts), every group
// (Groups, AllContacts first) and the file they are kept in.
//
// Every change is announced, so item models can follow without rebuilding:
// rows are 0-based positions in AllContacts (contacts) or Groups (groups),
// given before and after the change as beginInsertRows/beginRemoveRows need.
// Operations that replace or add many contacts at once (ClearAll, opening,
// reverting, restoring, ParseContacts, Import, emptying AllContacts) announce
// only aboutToBeReset and reset around the whole change.
//
// While a file is open a lock file beside it ("<file>.lock") keeps a second
// cooperating writer out; Linux has no mandatory locks to keep other
// programs from writing the file itself.
//
// Saves go through a temporary file that replaces the phone book file only
// when complete, so a failed save leaves the previous file whole. After a
// failed open of an existing file, saving to it is refused until it has been
// read (RevertToSaved) or another file opened: what is in memory was never
// read from that file and must not replace it. A file with lines but not one
// contact (another program's file, a binary) fails to open for that reason.
//
// A line whose only fault is a country code missing from the country table
// is kept as it was read and written back after the contacts on every save,
// so a missing or smaller table loses no one; it is a contact again once the
// file is opened with a table that has its code. Where an open drops other
// lines, the file as read is copied beside it ("<file>.dropped-<date>-<time>")
// before the first save that writes it without them.
class QSPhoneBook : public QObject
{
    Q_OBJECT

public:
    explicit QSPhoneBook(QObject *objParent = nullptr);
    ~QSPhoneBook() override;

    QSGroup &AllContacts() const { return *m_objAllContacts; }
    QSGroupList &Groups() { return m_objGroups; }
    const QSGroupList &Groups() const { return m_objGroups; }

    // The file's contents replace the phone book's, or the file is created
    // from it when missing.
    void OpenPhoneBook(const QString &strFileName);
    // Reads the file's contents only, for a reader beside a program that may
    // hold it open: no lock is taken, nothing is created or copied, and the
    // phone book keeps no file name (it is for reading, never for saving).
    void ReadPhoneBook(const QString &strFileName);
    void RevertToSaved();
    void SavePhoneBook();
    // Forgets the file; the contents stay.
    void ClosePhoneBook();
    void Backup(const QString &strFileName);
    // The file's contents replace the phone book's, which is then saved. A
    // file with lines but no contact is refused, and the phone book is read
    // back from its own file. The phone book file it replaces is first copied
    // beside it ("<file>.before-restore-<date>-<time>").
    void Restore(const QString &strFileName);
    void ClearAll();

    const QString &FileName() const { return m_strFileName; }
    static QString DefaultFileName();
    QSGroupList GroupsExcludingAllContacts() const;

    // Adds the contacts found in comma- or tab-separated text; lines that
    // give no contact are skipped.
    void ParseContacts(const QString &strContactData);
    // Adds the contacts of a contact file's text: a vCard file, a file whose
    // first line names its columns (read by column), or else the text as
    // ParseContacts reads it. Says what was found and what was skipped, why.
    QSImportReport ReadContacts(const QString &strContactData);
    // The text of a file chosen for import, read as Utils::ReadTextFile reads
    // it, and a vCard's folds that split a character mended first.
    static QString ReadContactFile(const QString &strFileName);
    // Adds a copy of every contact of objPhoneBook, also to objGroup if given,
    // and with blnOwnGroups to this book's groups named as the original's
    // (made when missing).
    void Import(const QSPhoneBook &objPhoneBook, QSGroup *objGroup, bool blnOwnGroups = false);
    void Export(const QString &strFileName) const;
    // Every contact as a vCard 3.0 file, for address books.
    void ExportVCard(const QString &strFileName) const;

    // Files larger than this are refused rather than read into memory.
    static constexpr qint64 kMaxFileBytes = qint64{256} * 1024 * 1024;

signals:
    void contactAboutToBeAdded(qint32 lngRow);
    void contactAdded(qint32 lngContactID, qint32 lngRow);
    void contactChanged(qint32 lngContactID, qint32 lngRow);
    void contactAboutToBeRemoved(qint32 lngContactID, qint32 lngRow);
    void contactRemoved(qint32 lngContactID, qint32 lngRow);
    void groupAboutToBeAdded(qint32 lngRow);
    void groupAdded(qint32 lngGroupID, qint32 lngRow);
    void groupRenamed(qint32 lngGroupID, qint32 lngRow);
    void groupAboutToBeRemoved(qint32 lngGroupID, qint32 lngRow);
    void groupRemoved(qint32 lngGroupID, qint32 lngRow);
    // A contact joined or left a group other than AllContacts.
    void membershipChanged(qint32 lngContactID, qint32 lngGroupID);
    void aboutToBeReset();
    void reset();

private:
    friend class QSContact;
    friend class QSGroup;
    template <bool> friend class QSBasicGroupList;
    // Announces one reset around a change of many contacts instead of a
    // signal for each.
    class BulkChange
    {
    public:
        explicit BulkChange(QSPhoneBook &objBook) : m_objBook(objBook)
        {
            if (m_objBook.m_lngBulk++ == 0)
                emit m_objBook.aboutToBeReset();
        }
        ~BulkChange()
        {
            if (--m_objBook.m_lngBulk == 0)
                emit m_objBook.reset();
        }
        BulkChange(const BulkChange &) = delete;
        BulkChange &operator=(const BulkChange &) = delete;

    private:
        QSPhoneBook &m_objBook;
    };

    // While it lives, group names are found by hash instead of by a walk
    // of Groups (reading thousands of lines).
    class NameIndex
    {
    public:
        explicit NameIndex(QSPhoneBook &objBook);
        ~NameIndex();
        NameIndex(const NameIndex &) = delete;
        NameIndex &operator=(const NameIndex &) = delete;

    private:
        QSPhoneBook &m_objBook;
        QHash<QString, QSGroup *> m_colNames;
    };

    // What became of the lines of a file.
    struct ReadCount
    {
        qint64 lngContacts = 0;
        qint64 lngKept = 0;
        qint64 lngDropped = 0; // lines with text that gave nothing
        // Lines, and not one of them a phone book's.
        bool IsNotAPhoneBook() const { return lngDropped > 0 && lngContacts == 0 && lngKept == 0; }
    };
    enum class LineResult { Contact, Kept, Dropped };

    // Reads a phone book file's bytes a piece at a time (QSPhoneBookFileReader.cpp).
    class FileReader;
    // The contacts of a file, or of a file's bytes, added to the phone book.
    ReadCount ReadFile(const QString &strFileName);
    ReadCount ReadBytes(QByteArrayView bytText);
    QString WriteContacts() const;
    // The file's bytes, in pieces to be written one after the other:
    // WriteContacts encoded by the writing rule.
    QByteArrayList FileBytes() const;
    // The same bytes straight from the contacts when the rule writes them
    // as Windows-1252; nullopt when it would not (QSPhoneBookFileWriter.cpp).
    std::optional<QByteArrayList> WriteWindows1252() const;
    // The lines of the contacts in slots [lngFrom, lngTo) of AllContacts, as
    // WriteWindows1252 writes them; nullopt as it gives.
    static std::optional<QByteArray> WriteContactLines(const std::vector<QSContactPtr> &colSlots, std::size_t lngFrom,
                                                       std::size_t lngTo, const QSGroup *objAll);
    LineResult ParseContactRecord(const QString &strLine);
    void SaveDroppedCopy();
    void AddToNamedGroups(QSContact &objContact, QStringView strGroupNames);
    // The first group of that name (as stored), made when there is none.
    QSGroup *NamedGroup(QStringView strName);
    void ParseContactLine(QStringView strLine);
    // ParseContacts, noting each line that gave no contact when objReport is given.
    void ParseLines(const QString &strContactData, QSImportReport *objReport);
    void AddRecord(const QSContactRecord &objRecord, QSImportReport &objReport);
    QString WriteExportHeader(qint32 lngCount) const;
    QString WriteExportContacts() const;

    void AcquireLock();
    void ReleaseLock();

    // Called by the groups and lists of this phone book.
    void MemberAboutToBeAdded(QSGroup &objGroup, qint32 lngRow);
    void MemberAdded(QSGroup &objGroup, QSContact &objContact, qint32 lngRow);
    void MemberAboutToBeRemoved(QSGroup &objGroup, QSContact &objContact, qint32 lngRow);
    void MemberRemoved(QSGroup &objGroup, QSContact &objContact, qint32 lngRow);
    void MembersAboutToBeCleared(QSGroup &objGroup);
    void MembersCleared(QSGroup &objGroup, const std::vector<QSContactPtr> &colGone);
    void GroupAboutToBeAdded(qint32 lngRow);
    void GroupAdded(QSGroup &objGroup, qint32 lngRow);
    void GroupAboutToBeRemoved(QSGroup &objGroup, qint32 lngRow);
    void GroupRemoved(QSGroup &objGroup, qint32 lngRow);
    void GroupRenamed(QSGroup &objGroup);
    void ContactChanged(QSGroup &objGroup, QSContact &objContact);

    // Before the groups are dropped: see the definition.
    void LetGoOfMembers();

    QSGroupList m_objGroups;
    QSGroupPtr m_objAllContacts;
    QString m_strFileName;
    std::unique_ptr<QLockFile> m_objLock;
    // The file exists but its contents were never read (a failed open):
    // saving would destroy them.
    bool m_blnUnread = false;
    // Lines kept for their unknown country codes, as read.
    QStringList m_colUnknownCountryLines;
    // The file as read, when the open dropped lines; copied beside it before
    // the first save, then let go.
    QByteArray m_bytDroppedCopy;
    QString m_strDroppedCopyName;
    int m_lngBulk = 0;
    QHash<QString, QSGroup *> *m_objNameIndex = nullptr;
};
