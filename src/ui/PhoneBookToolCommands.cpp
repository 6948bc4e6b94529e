// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The phone book window's tool commands: deleting every contact that a list of
// names and numbers matches exactly, and merging the contacts that share an
// international number.

#include "ui/PhoneBook.h"

#include "core/Toolkit.h"
#include "phonebook/TrimSpaces.h"
#include "ui/DeleteMany.h"
#include "ui/QSContactsModel.h"
#include "ui/SharedPhoneBookSync.h"

#include <QAction>
#include <QHash>

#include <vector>

namespace {

// Letter case as an exact name match ignores it, one UTF-16 unit at a time.
char16_t FoldUnit(char16_t chrUnit)
{
    if (chrUnit < 0x80)
        return (chrUnit >= u'A' && chrUnit <= u'Z') ? char16_t(chrUnit + 32) : chrUnit;
    return QChar::toCaseFolded(chrUnit);
}

QString FoldedName(QStringView strName)
{
    QString strFolded(strName.size(), Qt::Uninitialized);
    char16_t *pchrOut = reinterpret_cast<char16_t *>(strFolded.data());
    for (qsizetype i = 0; i < strName.size(); ++i)
        pchrOut[i] = FoldUnit(strName[i].unicode());
    return strFolded;
}

bool HasSurrogates(QStringView strText)
{
    for (const QChar chrText : strText)
        if (chrText.isSurrogate())
            return true;
    return false;
}

// The contacts of objAll for which Match(line, true) is true for some line,
// in phone book order. The lines are hashed by the three texts an exact match
// compares (international number, local number, name with letter case
// folded), so each contact is looked up three times instead of being tried
// on every line; Match itself has the last word on the lines found, so the
// result is the plain rule's. Texts beyond the first plane, whose letter case
// folds pair by pair, are left to Match alone.
std::vector<QSContactPtr> ExactMatches(const QSGroup &objAll, const QStringList &colLines)
{
    QHash<QString, std::vector<qsizetype>> colByInternational;
    QHash<QString, std::vector<qsizetype>> colByLocal;
    QHash<QString, std::vector<qsizetype>> colByName;
    std::vector<qsizetype> colUnfolded; // lines every contact is tried on
    std::vector<qsizetype> colAll;      // for contacts whose names are not folded
    for (qsizetype lngLine = 0; lngLine < colLines.size(); ++lngLine) {
        QStringView strText = TrimSpaces(colLines.at(lngLine));
        if (strText.isEmpty() || strText == u"0")
            continue;
        colAll.push_back(lngLine);
        const char16_t chrFirst = strText.front().unicode();
        if (chrFirst == u'+') {
            colByInternational[strText.toString()].push_back(lngLine);
        } else if (chrFirst == u'0') {
            strText = strText.sliced(1);
            colByLocal[strText.toString()].push_back(lngLine);
        } else if (chrFirst >= u'1' && chrFirst <= u'9') {
            colByLocal[strText.toString()].push_back(lngLine);
        }
        if (HasSurrogates(strText))
            colUnfolded.push_back(lngLine);
        else
            colByName[FoldedName(strText)].push_back(lngLine);
    }

    std::vector<QSContactPtr> colMatched;
    if (colAll.empty())
        return colMatched;
    const auto fnAnyMatch = [&colLines](const QSContact &objContact, const std::vector<qsizetype> &colTry) {
        for (const qsizetype lngLine : colTry)
            if (objContact.Match(colLines.at(lngLine), true))
                return true;
        return false;
    };
    const auto fnMatchesKey = [&](const QSContact &objContact, const QHash<QString, std::vector<qsizetype>> &colHash,
                                  const QString &strKey) {
        if (colHash.isEmpty() || strKey.isEmpty())
            return false;
        const auto it = colHash.constFind(strKey);
        return it != colHash.cend() && fnAnyMatch(objContact, *it);
    };
    for (const QSContactPtr &objContact : objAll) {
        const QSContact &objThis = *objContact;
        bool blnMatch;
        if (HasSurrogates(objThis.Name()))
            blnMatch = fnAnyMatch(objThis, colAll);
        else
            blnMatch = fnMatchesKey(objThis, colByName, FoldedName(objThis.Name())) ||
                       fnMatchesKey(objThis, colByLocal, objThis.LocalMobile()) ||
                       (!colByInternational.isEmpty() &&
                        fnMatchesKey(objThis, colByInternational, objThis.InternationalMobile())) ||
                       fnAnyMatch(objThis, colUnfolded);
        if (blnMatch)
            colMatched.push_back(objContact);
    }
    return colMatched;
}

} // namespace

void PhoneBook::ConnectToolCommands()
{
    connect(mnuExclude, &QAction::triggered, this, [this] { DeleteMultipleCommand(); });
    connect(mnuMergeDuplicates, &QAction::triggered, this, [this] { MergeDuplicates(); });
    connect(mnuSharedPhoneBook, &QAction::triggered, this, [this] { SharedSync().ShowSettings(); });
    connect(mnuSyncNow, &QAction::triggered, this, [this] { SharedSync().SyncNow(true); });
}

void PhoneBook::DeleteMultipleCommand()
{
    if (!m_dlgDeleteMany)
        m_dlgDeleteMany = new DeleteMany(this);
    m_dlgDeleteMany->exec();
    if (m_dlgDeleteMany->Canceled())
        return;
    const Toolkit::BusyPointer objBusy;
    const QStringList colLines = m_dlgDeleteMany->ExclusionList().split(QStringLiteral("\r\n"));
    qint32 lngCount = 0;
    for (const QSContactPtr &objContact : ExactMatches(m_objPhoneBook.AllContacts(), colLines)) {
        objContact->Destroy();
        ++lngCount;
    }
    RefreshLists();
    Status(QString::number(lngCount) + QStringLiteral(" contacts deleted"));
}

void PhoneBook::MergeDuplicates()
{
    const QString strPrompt =
        QStringLiteral("This will merge contacts with the same mobile phone number across the entire phone book."
                       "\r\n\r\nAre you sure you want to merge duplicate contacts?");
    if (Toolkit::MsgBox(strPrompt, Toolkit::Buttons::YesNo, Toolkit::Icon::None, QStringLiteral("Merge Duplicates")) !=
        Toolkit::Answer::Yes)
        return;
    const Toolkit::BusyPointer objBusy;
    // Rows would follow each renamed survivor to its sorted place one at a
    // time; the lists are rebuilt at the end anyway.
    if (m_blnLoaded)
        m_objContactsModel->Clear();
    // Walked as a copy, since each merged duplicate leaves the phone book.
    const std::vector<QSContactPtr> colContacts = m_objPhoneBook.AllContacts().Contacts();
    QHash<QString, QSContact *> colSurvivors;
    colSurvivors.reserve(static_cast<qsizetype>(colContacts.size()));
    for (const QSContactPtr &objContact : colContacts) {
        const QString strKey = objContact->InternationalMobile();
        // Contacts without a number are not one number.
        if (strKey.isEmpty())
            continue;
        const auto itSurvivor = colSurvivors.constFind(strKey);
        if (itSurvivor == colSurvivors.cend()) {
            colSurvivors.insert(strKey, objContact.data());
            continue;
        }
        QSContact &objSurvivor = **itSurvivor;
        const QSGroupList colGroups(objContact->GroupMembership());
        for (QSGroup *objGroup : colGroups)
            objSurvivor.AddToGroup(*objGroup);
        // A name that is just the typed number is no name of its own.
        if (objContact->Name() != objContact->UserMobile() && objSurvivor.Name() != objContact->Name())
            objSurvivor.SetName(objContact->Name());
        objContact->Destroy();
    }
    RefreshLists();
}
