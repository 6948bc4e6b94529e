// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The phone book window's side of the do-not-text list: it marks the listed
// contacts, puts the selected ones on the list or takes them off, and opens
// the list itself. The list lives beside the history, so none of this
// changes the phone book file.

#include "ui/PhoneBook.h"

#include "core/Toolkit.h"
#include "messaging/QSDoNotText.h"
#include "ui/Controls.h"
#include "ui/DoNotTextList.h"
#include "ui/QSContactsModel.h"

#include <QAction>
#include <QHash>
#include <QMenu>

#include <tuple>

namespace {

// The menu's item just after objItem; nullptr when it is the last.
QAction *After(const QMenu *mnuMenu, const QAction *objItem)
{
    // Separators are actions too, so the item returned may be one. An objItem that is not in the
    // menu gives -1 and therefore nullptr, the same as the last item.
    const QList<QAction *> aItems = mnuMenu->actions();
    const qsizetype lngAt = aItems.indexOf(objItem);
    return lngAt >= 0 && lngAt + 1 < aItems.size() ? aItems[lngAt + 1] : nullptr;
}

// Two items put after objAfter's item, with a separator before them.
std::pair<QAction *, QAction *> InsertPair(PhoneBook *frmOwner, QMenu *mnuMenu, const QAction *objAfter,
                                           const QString &strPrefix)
{
    // Looked up before the new items are made; afterwards, one of them could be the item that
    // follows objAfter.
    QAction *objBefore = After(mnuMenu, objAfter);
    QAction *mnuAdd = Controls::AddItem(frmOwner, mnuMenu, strPrefix + QStringLiteral("AddToDoNotText"),
                                        QStringLiteral("Add to Do Not Te&xt List"));
    QAction *mnuRemove = Controls::AddItem(frmOwner, mnuMenu, strPrefix + QStringLiteral("RemoveFromDoNotText"),
                                           QStringLiteral("Remove from Do Not &Text List"));
    // Inserting an action the menu already has moves it. Both go before the same item, so the
    // order becomes separator, add, remove. With nothing after objAfter the new items stay where
    // AddItem put them, and no separator is added.
    if (objBefore) {
        mnuMenu->insertSeparator(objBefore);
        mnuMenu->insertAction(objBefore, mnuAdd);
        mnuMenu->insertAction(objBefore, mnuRemove);
    }
    return {mnuAdd, mnuRemove};
}

void Tell(const QString &strText)
{
    Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
}

} // namespace

// Makes both pairs of items and the Tools item, then connects them. The two "Remove Contacts From"
// menus must exist already, as their own menu actions mark the places for the pairs.
void PhoneBook::BuildDoNotTextItems()
{
    std::tie(mnuAddToDoNotText, mnuRemoveFromDoNotText) =
        InsertPair(this, mnuContacts, mnuRemoveContactsFrom->menuAction(), QStringLiteral("mnu"));
    std::tie(mnuPopupAddToDoNotText, mnuPopupRemoveFromDoNotText) =
        InsertPair(this, mnuPopupContacts, mnuPopupRemoveContactsFrom->menuAction(), QStringLiteral("mnuPopup"));
    // The Tools menu is found by its object name and used without a check, so it must have been
    // built under exactly this name.
    auto *mnuTools = findChild<QMenu *>(QStringLiteral("mnuTools"));
    mnuTools->addSeparator();
    mnuDoNotTextList =
        Controls::AddItem(this, mnuTools, QStringLiteral("mnuDoNotTextList"), QStringLiteral("Do Not &Text List..."));

    for (QAction *mnuItem : {mnuAddToDoNotText, mnuPopupAddToDoNotText})
        connect(mnuItem, &QAction::triggered, this, [this] { SetSelectedDoNotText(true); });
    for (QAction *mnuItem : {mnuRemoveFromDoNotText, mnuPopupRemoveFromDoNotText})
        connect(mnuItem, &QAction::triggered, this, [this] { SetSelectedDoNotText(false); });
    connect(mnuDoNotTextList, &QAction::triggered, this, [this] { DoNotTextListCommand(); });
}

// Enables the items from the marks the contacts model holds, without reading the list's file, so
// the result is as fresh as the last RefreshDoNotTextMarks. A selection with one listed and one
// unlisted contact enables both adding and removing; an empty selection disables both.
void PhoneBook::UpdateDoNotTextItems()
{
    bool blnCanAdd = false;
    bool blnCanRemove = false;
    for (const QSContactPtr &objContact : SelectedContacts()) {
        // A contact without an international number cannot be listed, so it enables neither item.
        if (objContact->InternationalMobile().isEmpty())
            continue;
        (m_objContactsModel->IsDoNotText(*objContact) ? blnCanRemove : blnCanAdd) = true;
        // Further contacts cannot change the answer once both are possible, which saves time in a
        // large selection.
        if (blnCanAdd && blnCanRemove)
            break;
    }
    for (QAction *mnuItem : {mnuAddToDoNotText, mnuPopupAddToDoNotText})
        mnuItem->setEnabled(blnCanAdd);
    for (QAction *mnuItem : {mnuRemoveFromDoNotText, mnuPopupRemoveFromDoNotText})
        mnuItem->setEnabled(blnCanRemove);
}

QString PhoneBook::RefreshDoNotTextMarks()
{
    QSDoNotText objList(QSDoNotText::DefaultFileName());
    // No value means the list could not be read, which differs from an empty set, where nobody is
    // listed.
    std::optional<QSet<QString>> colNumbers = objList.All();
    // Moving the set out leaves colNumbers still holding a value, so the test in the return below
    // works. After a failed read the model gets an empty set, which clears the old marks.
    m_objContactsModel->SetDoNotText(colNumbers ? std::move(*colNumbers) : QSet<QString>());
    // Unmarked rows would say no one is listed: the caller tells it is unknown.
    return colNumbers ? QString() : QStringLiteral("The do-not-text list cannot be read: ") + objList.Error();
}

void PhoneBook::SetSelectedDoNotText(bool blnListed)
{
    QStringList aNumbers;
    for (const QSContactPtr &objContact : SelectedContacts()) {
        const QString strMobile = objContact->InternationalMobile();
        // Takes only the numbers whose mark differs from the wanted state, so a mixed selection
        // changes just the contacts that need it.
        if (!strMobile.isEmpty() && m_objContactsModel->IsDoNotText(*objContact) != blnListed)
            aNumbers << strMobile;
    }
    if (aNumbers.isEmpty())
        return;
    // Several contacts can share one number, which should be added or removed once.
    aNumbers.removeDuplicates();
    QSDoNotText objList(QSDoNotText::DefaultFileName());
    {
        Toolkit::BusyPointer objBusy;
        QSDoNotText::ImportResult objResult;
        // Adding goes through one call for the whole batch, while removing goes number by number
        // and stops at the first failure. Numbers removed before that stay removed.
        const bool blnDone = blnListed ? objList.AddMany(aNumbers, objResult) : [&] {
            for (const QString &strNumber : std::as_const(aNumbers))
                if (!objList.Remove(strNumber))
                    return false;
            return true;
        }();
        if (!blnDone)
            Tell((blnListed ? QStringLiteral("The do-not-text list could not be added to: ")
                            : QStringLiteral("The do-not-text list could not be changed: ")) +
                 objList.Error());
    }
    // Done after a failure as well, since part of the numbers may have changed; the marks must
    // show what the list now holds.
    if (const QString strProblem = RefreshDoNotTextMarks(); !strProblem.isEmpty())
        Status(strProblem);
    // The selection is the same as before, so no selection signal would bring these items up to
    // date.
    UpdateDoNotTextItems();
}

void PhoneBook::DoNotTextListCommand()
{
    // The first contact holding a number names it, as a send would.
    QHash<QString, QString> colNames;
    const QSGroup &objAll = m_objPhoneBook.AllContacts();
    for (const QSContactPtr &objContact : objAll.Contacts()) {
        if (!objAll.IsMember(*objContact))
            continue;
        const QString strMobile = objContact->InternationalMobile();
        // Without the contains test a later contact with the same number would replace the earlier
        // name, because insert overwrites.
        if (!strMobile.isEmpty() && !colNames.contains(strMobile))
            colNames.insert(strMobile, objContact->Name());
    }
    bool blnChanged = false;
    {
        // The dialog uses colNames by reference, so it must end before the table does; the inner
        // block sees to that. A number no contact holds gives an empty name.
        DoNotTextList dlgList([&colNames](const QString &strMobile) { return colNames.value(strMobile); }, this);
        dlgList.exec();
        blnChanged = dlgList.Changed();
    }
    // The marks are read again only if the dialog changed the list and the window's lists are
    // built.
    if (blnChanged && m_blnLoaded) {
        if (const QString strProblem = RefreshDoNotTextMarks(); !strProblem.isEmpty())
            Status(strProblem);
    }
}
