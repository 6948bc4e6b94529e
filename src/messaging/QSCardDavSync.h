// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSCardDavClient.h"
#include "messaging/QSCardDavMap.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "phonebook/QSContact.h"

class QSContact;
class QSGroup;
class QSPhoneBook;

// What one sync did, for the status bar and the conflict report.
struct QSSyncReport
{
    qint64 lngReceived = 0;     // contacts made or changed here
    qint64 lngSent = 0;         // cards made or changed on the server
    qint64 lngRemovedHere = 0;  // contacts removed because their card was
    qint64 lngRemovedThere = 0; // cards removed because their contact was
    QStringList lstCopies;      // "<name> (my copy)" contacts a conflict made
    QStringList lstSkipped;     // cards without a number this program can use
    bool blnUploadDeclined = false;
};

// A phone book as the sync sees it: each contact's content, in phone book
// order, and whether the sync removed it. Plain data, so a sync can run on a
// thread of its own (contacts and groups may be made on one thread only);
// contacts the sync makes are added at the end.
struct QSSyncEntry
{
    QSSyncContent objContent;
    bool blnRemoved = false;
};
using QSSyncBook = std::vector<QSSyncEntry>;

// One two-way sync of the phone book with an address book. Local contacts
// are found again by their last synced content (the phone book file has no
// identities); the server's cards by their ETags. A contact changed on both
// sides takes the server's version and its local version is kept beside it
// as "<name> (my copy)"; deleted on one side and changed on the other, it is
// kept, changed. Contacts without a link are merged with cards without one by
// international number, so a sync cut short and run again never duplicates.
// Only the name, the mobile and the groups of a card are rewritten, and only
// when they changed; everything else on it stays as the server has it.
class QSCardDavSync
{
public:
    // More new contacts than this to upload asks first.
    static constexpr qint64 AskAbove = 300;

    // A sync of objBook itself, on its own thread.
    QSCardDavSync(QSPhoneBook &objBook, QSCardDavClient &objClient, QSCardDavMap &objMap);
    // A sync of a snapshot, on any thread; the caller brings the outcome into
    // the phone book (Apply) from the save callback.
    QSCardDavSync(QSSyncBook &colBook, QSCardDavClient &objClient, QSCardDavMap &objMap);

    // Asked with the count before uploading more than AskAbove contacts; false
    // leaves them local this time.
    void SetAskUpload(std::function<bool(qint64)> fnAsk) { m_fnAsk = std::move(fnAsk); }
    // Saves the phone book; called before the links are stored, so a kill in
    // between repeats work on the next sync but never loses a contact. What
    // it raises (QSError) fails the sync and keeps the links as they were.
    void SetSaveBook(std::function<void()> fnSave) { m_fnSave = std::move(fnSave); }

    // false with LastError() when the server or the store failed; what was
    // done up to then is saved.
    bool Run(QSSyncReport &objReport);
    const QString &LastError() const { return m_strError; }

    static QSSyncContent ContentOf(const QSContact &objContact, const QSGroup *objAll);
    // The phone book's contents, and the contacts they are of (same order).
    static QSSyncBook Snapshot(const QSPhoneBook &objBook, std::vector<QSContactPtr> &colContacts);
    // Brings what a sync made of colBefore (colAfter) into objBook, whose
    // contacts colContacts were snapshot as colBefore. A contact changed in
    // the book meanwhile is treated as a change here met by one there: the
    // server's version is taken and the one here kept as "<name> (my copy)"
    // (added to lstCopies); removed meanwhile but changed there, it comes
    // back; removed there but changed here, it stays. True when it changed
    // anything.
    static bool Apply(QSPhoneBook &objBook, const std::vector<QSContactPtr> &colContacts, const QSSyncBook &colBefore,
                      const QSSyncBook &colAfter, QStringList &lstCopies);
    // The card's name, mobile (international) and groups and its UID; false
    // when it has no number this program can use.
    static bool ReadCard(const QByteArray &bytCard, QSSyncContent &objContent, QString &strUID);
    // bytCard with its name, mobile and groups set to objNew where they
    // differ from objOld; a new card when bytCard is empty.
    static QByteArray RewriteCard(const QByteArray &bytCard, const QSSyncContent &objOld, const QSSyncContent &objNew,
                                  const QString &strUID);
    // objContact (in objBook) given that content; groups made as needed.
    static void SetContent(QSPhoneBook &objBook, QSContact &objContact, const QSSyncContent &objContent);
    static QSContact *AddContact(QSPhoneBook &objBook, const QSSyncContent &objContent);

private:
    bool RunOn(QSSyncBook &colBook, QSSyncReport &objReport);
    bool Finish(bool blnOk);

    QSPhoneBook *m_objBook = nullptr;
    QSSyncBook *m_colData = nullptr;
    QSCardDavClient &m_objClient;
    QSCardDavMap &m_objMap;
    std::function<bool(qint64)> m_fnAsk;
    std::function<void()> m_fnSave;
    QString m_strError;
};
