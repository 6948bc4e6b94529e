// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The phone book window's editing commands: menus, popups, toolbar, keys and
// in-place renaming, and what each does to the phone book and the lists.

#include "ui/PhoneBook.h"

#include "core/HelpPages.h"
#include "core/QSError.h"
#include "core/Toolkit.h"
#include "messaging/ServerAddress.h"
#include "phonebook/TrimSpaces.h"
#include "ui/ChooseGroup.h"
#include "ui/ContactProperties.h"
#include "ui/QSContactsModel.h"
#include "ui/QSGroupsModel.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

namespace {

// The first new group gets this name as it stands; while it is taken, UniqueGroupName turns it
// into "New Group (2)", then "New Group (3)".
const QString kNewGroupName = QStringLiteral("New Group");

} // namespace

// Ties the menu items, popup items, toolbar buttons and list models to the command methods. The
// actions, both views and their models must exist by now, since all are used without a check. Call
// it once for each window object: the lambdas cannot be recognised as duplicates, so a second call
// would make one click run its command twice.
void PhoneBook::ConnectCommands()
{
    const auto fnOn = [this](QAction *mnuItem, auto fnCommand) {
        connect(mnuItem, &QAction::triggered, this, fnCommand);
    };
    fnOn(mnuDelete, [this] { DeleteByFocus(); });
    fnOn(mnuSelectAllContacts, [this] { SelectAllContacts(); });
    fnOn(mnuEditGroupName, [this] { RenameGroupCommand(); });
    fnOn(mnuEditContact, [this] { EditSelectedContact(); });
    fnOn(mnuAddContact, [this] { NewContact(); });
    fnOn(mnuNewGroup, [this] { CreateNewGroup(false); });
    fnOn(mnuAddContactsToNewGroup, [this] { CreateNewGroup(true); });
    fnOn(mnuAddContactsToExistingGroup, [this] { AddToExistingGroup(); });
    fnOn(mnuRemoveContactsFromAllGroups, [this] { RemoveSelectedContactsFromAllGroups(); });
    // CurrentGroup() is asked when the item is triggered, not when it is connected, so the command
    // follows whichever group is current then.
    fnOn(mnuRemoveContactsFromThisGroup, [this] { RemoveSelectedContactsFromGroup(CurrentGroup()); });
    fnOn(mnuOnlineHelp, [this] { OnlineHelp(); });

    fnOn(mnuPopupRenameGroup, [this] { RenameGroupCommand(); });
    fnOn(mnuPopupNewGroup, [this] { CreateNewGroup(false); });
    fnOn(mnuPopupDeleteGroup, [this] { DeleteCurrentGroup(); });
    fnOn(mnuPopupEditContact, [this] { EditSelectedContact(); });
    fnOn(mnuPopupNewContact, [this] { NewContact(); });
    fnOn(mnuPopupAddContactsToNewGroup, [this] { CreateNewGroup(true); });
    fnOn(mnuPopupAddContactsToExistingGroup, [this] { AddToExistingGroup(); });
    fnOn(mnuPopupRemoveContactsFromAllGroups, [this] { RemoveSelectedContactsFromAllGroups(); });
    fnOn(mnuPopupRemoveContactsFromThisGroup, [this] { RemoveSelectedContactsFromGroup(CurrentGroup()); });
    fnOn(mnuPopupDeleteContacts, [this] { DeleteSelectedContacts(); });
    fnOn(mnuPopupSelectAllContacts, [this] { SelectAllContacts(); });

    // The toolbar's buttons are told apart by their key.
    for (QAction *btnButton : tbToolBar->actions()) {
        // Lower-casing makes the match independent of how the key is written. A button with any
        // other key gets no connection here.
        const QString strKey = btnButton->data().toString().toLower();
        if (strKey == u"new contact")
            connect(btnButton, &QAction::triggered, this, [this] { NewContact(); });
        else if (strKey == u"new group")
            connect(btnButton, &QAction::triggered, this, [this] { CreateNewGroup(false); });
    }

    // Both handlers drop the index the model sends and find what to rename through SelectedContact
    // and CurrentGroup.
    connect(m_objContactsModel, &QSContactsModel::nameEdited, this,
            [this](const QModelIndex &, const QString &strName) { RenameContactInPlace(strName); });
    connect(m_objGroupsModel, &QSGroupsModel::nameEdited, this,
            [this](const QModelIndex &, const QString &strName) { RenameGroupInPlace(strName); });

    // The connections from here on are kept in m_colStateConnections so that DisconnectCommands
    // can cut them early. The command connections above are not kept and last as long as the
    // window or the action.
    const auto fnState = [this] { UpdateCommandStates(); };
    for (QAbstractItemView *lvw :
         {static_cast<QAbstractItemView *>(lvwContacts), static_cast<QAbstractItemView *>(lvwGroups)}) {
        // A view gets a new selection model whenever its model is set, so the models must be in
        // place before this and must not be replaced afterwards, or these connections would watch
        // the wrong object.
        QItemSelectionModel *objSelection = lvw->selectionModel();
        m_colStateConnections << connect(objSelection, &QItemSelectionModel::selectionChanged, this, fnState)
                              << connect(objSelection, &QItemSelectionModel::currentChanged, this, fnState);
        // The model is watched as well because the selection model sends no signal when a model
        // reset clears it, and because rows can come and go without the selection changing.
        QAbstractItemModel *objModel = lvw->model();
        m_colStateConnections << connect(objModel, &QAbstractItemModel::rowsInserted, this, fnState)
                              << connect(objModel, &QAbstractItemModel::rowsRemoved, this, fnState)
                              << connect(objModel, &QAbstractItemModel::modelReset, this, fnState);
    }
    // DeleteByFocus acts on whichever list has the focus, so a move of the focus alone can change
    // what the items should offer.
    m_colStateConnections << connect(qApp, &QApplication::focusChanged, this, fnState);
    // No signal has arrived yet, so the first state is worked out by hand.
    UpdateCommandStates();
}

void PhoneBook::DisconnectCommands()
{
    // Children going away while the window ends move the focus and the selection.
    for (const QMetaObject::Connection &objConnection : std::as_const(m_colStateConnections))
        disconnect(objConnection);
    // With the list empty, a second call does nothing.
    m_colStateConnections.clear();
}

// Runs at every change of selection, current row, row count or focus, so one command can set it
// off several times; keep the work in it cheap.
void PhoneBook::UpdateCommandStates()
{
    UpdateEditMenu();
    UpdatePopupGroupsMenu();
}

// Shows the properties dialog for a new or an existing contact and brings the lists up to date
// afterwards. A new contact reaches the phone book through AddContact only after the user
// confirms.
bool PhoneBook::EditContact(QSContact &objContact, bool blnIsNew, const QString &strInitialName,
                            const QString &strInitialUserMobile, bool blnAddToCurrentGroup)
{
    // Keeps a new contact alive while only the dialog knows it.
    const QSContactPtr objKeep(&objContact);
    QSGroup &objCurrent = CurrentGroup();
    // The dialog then shows the new contact as a member.
    if (blnIsNew && blnAddToCurrentGroup && &objCurrent != &m_objPhoneBook.AllContacts())
        objContact.AddToGroup(objCurrent);
    // Stays false when Setup refuses, so a dialog that could not be set up ends like a cancelled
    // one, without being shown.
    bool blnConfirmed = false;
    {
        // The inner block ends the dialog before the contact is destroyed or the lists are updated
        // below.
        ContactProperties dlgProperties(this);
        if (dlgProperties.Setup(objContact, m_objPhoneBook, blnIsNew, strInitialName, strInitialUserMobile)) {
            dlgProperties.exec();
            blnConfirmed = !dlgProperties.Canceled();
        }
    }
    // An unconfirmed new contact is destroyed, not just released, because it may already have been
    // put into the current group above. An existing contact is left alone here.
    if (!blnConfirmed) {
        if (blnIsNew)
            objContact.Destroy();
        return false;
    }
    if (blnIsNew)
        AddContact(objContact);
    else
        UpdateContactItem(objContact, false);
    return true;
}

void PhoneBook::NewContact()
{
    const QSContactPtr objContact = QSContact::Create();
    EditContact(*objContact, true, QString(), QString(), true);
}

void PhoneBook::EditSelectedContact()
{
    // With nothing selected the command makes a new contact instead. The last argument has no
    // effect for an existing contact, since EditContact looks at it only when blnIsNew is true.
    const QSContactPtr objContact = SelectedContact();
    if (!objContact)
        NewContact();
    else
        EditContact(*objContact, false, QString(), QString(), true);
}

void PhoneBook::RenameContactInPlace(const QString &strName)
{
    // The row's text only ever comes from the contact, which the model shows.
    const QSContactPtr objContact = SelectedContact();
    // A name of nothing but spaces is dropped without a message. Trimming serves only this test;
    // SetName gets the text as it was typed.
    if (!objContact || TrimSpaces(strName).isEmpty())
        return;
    try {
        objContact->SetName(strName);
    } catch (const QSError &) {
        // Refused: the row keeps the old name, and the user is not told.
        return;
    }
    // Reached only when SetName accepted the name, so a refused one causes no update.
    UpdateContactItem(*objContact, false);
}

void PhoneBook::SelectAllContacts()
{
    // Moving the focus to the contacts list also makes a following Delete act on the selected
    // contacts and not on the group.
    lvwContacts->selectAll();
    lvwContacts->setFocus(Qt::OtherFocusReason);
}

void PhoneBook::DeleteByFocus()
{
    // Everything but the groups list counts as the contacts list, so with the focus elsewhere in
    // the window the selected contacts are the ones offered for deletion.
    if (GroupsFocused())
        DeleteCurrentGroup();
    else
        DeleteSelectedContacts();
}

void PhoneBook::DeleteSelectedContacts()
{
    // The contacts asked about are the ones deleted: the selected rows, never
    // the focused row, which the keys can move off the selection.
    const std::vector<QSContactPtr> colContacts = SelectedContacts();
    if (!ConfirmDeleteContacts(colContacts))
        return;
    // Made only after the question is answered, so the busy pointer covers the deleting and not
    // the message box.
    const Toolkit::BusyPointer objBusy;
    qint32 lngCount = 0;
    for (const QSContactPtr &objContact : colContacts) {
        objContact->Destroy();
        ++lngCount;
    }
    // The rows go in one step after all contacts are destroyed; colContacts still holds a
    // reference to each until the method returns.
    RemoveDeletedContactItems(lngCount);
}

bool PhoneBook::ConfirmDeleteContacts(const std::vector<QSContactPtr> &colContacts)
{
    // An empty selection, or lists that are not built, counts as "no" and shows no box. This also
    // guarantees that front() below has a contact.
    if (!m_blnLoaded || colContacts.empty())
        return false;
    QString strPrompt = QStringLiteral("Are you sure you want to permanently delete ");
    if (colContacts.size() == 1) {
        strPrompt += QLatin1Char('\'') + colContacts.front()->Name() + QStringLiteral("' from your phone book?");
    } else {
        strPrompt += QStringLiteral("the ") + QString::number(colContacts.size()) +
                     QStringLiteral(" selected contacts from your phone book?");
    }
    return Toolkit::MsgBox(strPrompt, Toolkit::Buttons::YesNo, Toolkit::Icon::Question,
                           QStringLiteral("Delete Contacts?")) == Toolkit::Answer::Yes;
}

void PhoneBook::DeleteCurrentGroup()
{
    // The group of all contacts is recognised by its address, never by its name, here and in the
    // other group commands.
    QSGroup &objGroup = CurrentGroup();
    if (&objGroup != &m_objPhoneBook.AllContacts())
        DeleteGroup(objGroup, true);
}

void PhoneBook::DeleteGroup(QSGroup &objGroup, bool blnConfirm)
{
    if (&objGroup == &m_objPhoneBook.AllContacts())
        return;
    // The groups list's row may hold the last reference.
    const QSGroupPtr objKeep(&objGroup);
    if (blnConfirm && !ConfirmDeleteGroup(objGroup.Name()))
        return;
    const Toolkit::BusyPointer objBusy;
    // The key is worked out while the group still exists, because RemoveGroupItem needs it after
    // the group has been destroyed.
    const QString strKey = QSGroupsModel::GroupKey(objGroup);
    m_objPhoneBook.Groups().DestroyGroup(objGroup);
    RemoveGroupItem(strKey);
}

bool PhoneBook::ConfirmDeleteGroup(const QString &strName)
{
    const QString strPrompt = QStringLiteral("Are you sure you want to remove the group \"") + strName +
                              QStringLiteral("\" from your Phone Book?");
    return Toolkit::MsgBox(strPrompt, Toolkit::Buttons::YesNo, Toolkit::Icon::Question,
                           QStringLiteral("Delete Group?")) == Toolkit::Answer::Yes;
}

void PhoneBook::RenameGroupCommand()
{
    // This only starts the editing; the typed name comes back through the groups model's
    // nameEdited signal to RenameGroupInPlace.
    if (!IsEveryone())
        BeginRenameGroup();
}

void PhoneBook::RenameGroupInPlace(const QString &strName)
{
    QSGroup &objGroup = CurrentGroup();
    if (&objGroup != &m_objPhoneBook.AllContacts())
        RenameGroup(objGroup, strName);
}

void PhoneBook::RenameGroup(QSGroup &objGroup, const QString &strNewName)
{
    const QString strName = TrimSpaces(strNewName).toString();
    // The comparison with the present name must come before UniqueGroupName. Otherwise the group's
    // own name would count as taken, and leaving "Friends" unchanged would make it "Friends (2)".
    if (strName == objGroup.Name() || strName.isEmpty() || &objGroup == &m_objPhoneBook.AllContacts())
        return;
    const QSGroupPtr objKeep(&objGroup);
    // The group's row shows the new name through the model.
    objGroup.SetName(UniqueGroupName(strName));
    RefreshContactList();
    Autosave();
}

QString PhoneBook::UniqueGroupName(const QString &strName) const
{
    QString strCandidate = strName;
    qint32 lngCounter = 1;
    // With "Friends" and "Friends (2)" taken, the loop tries "Friends", "Friends (2)" and "Friends
    // (3)" and returns the last. A name that is free at once is returned uncut.
    while (m_objPhoneBook.Groups().Exists(strCandidate)) {
        ++lngCounter;
        const QString strSuffix = QStringLiteral(" (") + QString::number(lngCounter) + QLatin1Char(')');
        // Each try starts again from strName, so suffixes never pile up. The name gives way to the
        // suffix: " (2)" takes 4 characters, leaving the maximum length less 4 for the name, and "
        // (10)" leaves one fewer.
        strCandidate = strName.left(QSGroup::NameMaxLength() - strSuffix.size()) + strSuffix;
    }
    return strCandidate;
}

QSGroupPtr PhoneBook::CreateNewGroup(bool blnAddSelectedContacts)
{
    const QString strName = UniqueGroupName(kNewGroupName);
    QSGroupPtr objGroup = m_objPhoneBook.Groups().CreateGroup(strName);
    // Must come before the lists are refreshed and the new group is shown, while the user's
    // selection of contacts still stands.
    if (blnAddSelectedContacts)
        AddSelectedContactsToGroup(*objGroup);
    RefreshLists();
    SelectGroup(*objGroup);
    // The group already exists under its made-up name, so giving up the renaming leaves it in
    // place.
    BeginRenameGroup();
    return objGroup;
}

void PhoneBook::AddToExistingGroup()
{
    const QSGroupPtr objGroup = ChooseGroupDialog(QStringLiteral("Select Group to Add Contacts to"),
                                                  m_objPhoneBook.GroupsExcludingAllContacts());
    // Null covers a cancelled dialog, no choice, and a phone book without groups to choose from.
    if (!objGroup)
        return;
    AddSelectedContactsToGroup(*objGroup);
    RefreshSelectedContactItems();
}

QSGroupPtr PhoneBook::ChooseGroupDialog(const QString &strAction, const QSGroupList &objGroupList)
{
    if (objGroupList.Count() == 0)
        return QSGroupPtr();
    // The dialog is a child of the window and is reused, so its title, groups and preselected
    // group are set afresh for every use.
    if (!m_dlgChooseGroup)
        m_dlgChooseGroup = new ChooseGroup(this);
    m_dlgChooseGroup->ActionTitle(strAction);
    m_dlgChooseGroup->Populate(objGroupList);
    m_dlgChooseGroup->SetChosenGroupID(CurrentGroup().GroupID());
    m_dlgChooseGroup->exec();
    const qint32 lngGroupID = m_dlgChooseGroup->ChosenGroupID();
    // An ID of 0 means no group was chosen. The ID is looked up again because events are handled
    // while the dialog is open, and the group may be gone by the time it closes.
    if (m_dlgChooseGroup->Cancel() || lngGroupID == 0 || !m_objPhoneBook.Groups().ExistsID(lngGroupID))
        return QSGroupPtr();
    return m_objPhoneBook.Groups().GetGroup(lngGroupID);
}

void PhoneBook::AddSelectedContactsToGroup(QSGroup &objGroup)
{
    // Changes memberships only; the callers refresh the lists afterwards, each in its own way.
    const Toolkit::BusyPointer objBusy;
    for (const QSContactPtr &objContact : SelectedContacts())
        objContact->AddToGroup(objGroup);
}

void PhoneBook::RemoveSelectedContactsFromAllGroups()
{
    const Toolkit::BusyPointer objBusy;
    const QSGroup *objAll = &m_objPhoneBook.AllContacts();
    for (const QSContactPtr &objContact : SelectedContacts())
        objContact->RemoveFromGroups(objAll);
    // Outside the loop, so the rows are refreshed once however many contacts were changed.
    RefreshSelectedContactItems();
}

void PhoneBook::RemoveSelectedContactsFromGroup(QSGroup &objGroup)
{
    const Toolkit::BusyPointer objBusy;
    // Rows stay, with their new membership text, until the list is rebuilt.
    if (&objGroup != &m_objPhoneBook.AllContacts()) {
        // Keeps the group alive through the loop, whatever the removals let go of.
        const QSGroupPtr objKeep(&objGroup);
        for (const QSContactPtr &objContact : SelectedContacts())
            objGroup.Remove(*objContact);
    }
    RefreshSelectedContactItems();
}

void PhoneBook::OnlineHelp()
{
    // The page that came with the program matches this version and needs no network.
    Toolkit::OpenDocument(HelpPages::HelpAddress(ServerAddress::BaseURL() + QStringLiteral("/quillsend/help.html")));
}
