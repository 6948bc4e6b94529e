// The phone book window's tool commands: deleting every contact that a list of
// names and numbers matches exactly, and merging the contacts that share an
// international number.

#include "ui/PhoneBook.h"

#include "core/Toolkit.h"
#include "phonebook/TrimSpaces.h"
#include "ui/DeleteMany.h"

#include <QAction>
#include <QHash>
#include <QSet>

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
// each once. Hashes of the three texts an exact match compares find the
// candidates of a line, and Match itself has the last word, so the result is
// the plain rule's; texts beyond the first plane, whose letter case folds
// pair by pair, are left to Match alone.
std::vector<QSContactPtr> ExactMatches(const QSGroup &objAll, const QStringList &colLines)
{
    QMultiHash<QString, QSContact *> colByInternational;
    QMultiHash<QString, QSContact *> colByLocal;
    QMultiHash<QString, QSContact *> colByName;
    std::vector<QSContact *> colUnfoldedNames;
    const qsizetype lngCount = objAll.Count();
    colByInternational.reserve(lngCount);
    colByLocal.reserve(lngCount);
    colByName.reserve(lngCount);
    for (const QSContactPtr &objContact : objAll) {
        QSContact *objRaw = objContact.data();
        const QString strInternational = objRaw->InternationalMobile();
        if (!strInternational.isEmpty())
            colByInternational.insert(strInternational, objRaw);
        const QString strLocal = objRaw->LocalMobile();
        if (!strLocal.isEmpty())
            colByLocal.insert(strLocal, objRaw);
        if (HasSurrogates(objRaw->Name()))
            colUnfoldedNames.push_back(objRaw);
        else
            colByName.insert(FoldedName(objRaw->Name()), objRaw);
    }

    std::vector<QSContactPtr> colMatched;
    QSet<const QSContact *> colSeen;
    std::vector<QSContact *> colCandidates;
    const auto fnFrom = [&colCandidates](const QMultiHash<QString, QSContact *> &colHash, const QString &strKey) {
        for (auto it = colHash.constFind(strKey); it != colHash.cend() && it.key() == strKey; ++it)
            colCandidates.push_back(it.value());
    };
    for (const QString &strLine : colLines) {
        QStringView strText = TrimSpaces(strLine);
        if (strText.isEmpty() || strText == u"0")
            continue;
        colCandidates.clear();
        const char16_t chrFirst = strText.front().unicode();
        if (chrFirst == u'+') {
            fnFrom(colByInternational, strText.toString());
        } else if (chrFirst == u'0') {
            strText = strText.sliced(1);
            fnFrom(colByLocal, strText.toString());
        } else if (chrFirst >= u'1' && chrFirst <= u'9') {
            fnFrom(colByLocal, strText.toString());
        }
        if (HasSurrogates(strText)) {
            for (const QSContactPtr &objContact : objAll)
                colCandidates.push_back(objContact.data());
        } else {
            fnFrom(colByName, FoldedName(strText));
            colCandidates.insert(colCandidates.end(), colUnfoldedNames.begin(), colUnfoldedNames.end());
        }
        for (QSContact *objContact : colCandidates) {
            if (colSeen.contains(objContact) || !objContact->Match(strLine, true))
                continue;
            colSeen.insert(objContact);
            colMatched.emplace_back(objContact);
        }
    }
    return colMatched;
}

} // namespace

void PhoneBook::ConnectToolCommands()
{
    if (auto *mnuItem = findChild<QAction *>(QStringLiteral("mnuExclude")))
        connect(mnuItem, &QAction::triggered, this, [this] { DeleteMultipleCommand(); });
    if (auto *mnuItem = findChild<QAction *>(QStringLiteral("mnuMergeDuplicates")))
        connect(mnuItem, &QAction::triggered, this, [this] { MergeDuplicates(); });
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
