// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSPhoneBook.h"

#include <QMainWindow>

#include <functional>

#include <memory>
#include <utility>
#include <vector>

class ChooseGroup;
class DeleteMany;
class Import;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QSContactsModel;
class QSGroupsModel;
class SharedPhoneBookSync;
class QSplitter;
class QToolBar;
class QTreeView;

// The phone book window and the object behind it. The object lives from
// start-up to the end of the program and owns the program's one phone book;
// the window may be opened and closed any number of times meanwhile, and its
// lists exist only while it is open. Every change made through it is saved
// at once.
class PhoneBook : public QMainWindow
{
    Q_OBJECT

public:
    // The program's one window object, made on first use.
    static PhoneBook &Instance();
    // Makes the program's window object around a phone book opened before
    // (at start-up, on another thread); there must be none yet.
    static PhoneBook &CreateInstance(std::unique_ptr<QSPhoneBook> objPhoneBook);
    // Ends it at the end of the program, which closes its phone book file.
    static void DestroyInstance();
    // fnCreate makes the window object (by CreateInstance) when it is first
    // asked for, where the phone book is still being read: at start-up the
    // main window shows meanwhile. An empty one forgets the one given.
    static void CreateOnFirstUse(std::function<void()> fnCreate);
    // Whether the window object is made, or to be made on first use: false
    // only while the start-up has no phone book yet.
    static bool HasInstance();

    explicit PhoneBook(QWidget *objParent = nullptr);
    // objPhoneBook must belong to this thread and have no connections yet.
    explicit PhoneBook(std::unique_ptr<QSPhoneBook> objPhoneBook, QWidget *objParent = nullptr);
    ~PhoneBook() override;

    // Opens the default phone book file; errors pass to the caller.
    void LoadData();
    QSPhoneBook &ReadOnlyPhoneBook() { return m_objPhoneBook; }
    QSContactPtr GetContact(qint32 lngContactID) const;
    QSGroupPtr GetGroup(qint32 lngGroupID) const;
    void AddContact(QSContact &objContact);
    // Saves the phone book. A failure interrupts only the first time in a run,
    // with a message box, and shows on the status bar until a save succeeds.
    void Autosave();
    void Status(const QString &strStatus);
    // The shared phone book's syncs, made on first use.
    SharedPhoneBookSync &SharedSync();
    // How the last sync of the shared phone book went (rich text; a link
    // opens the report of copies kept).
    void SetSyncStatus(const QString &strText);
    // True while a list's in-place editor is open: a sync's changes wait.
    bool IsEditing() const;
    static QString DisplayMobile(const QSContact &objContact);
    void SelectContact(const QSContact &objContact);
    void SelectGroup(const QSGroup &objGroup);

    // What the commands work on.
    QSGroup &CurrentGroup() const;
    QSContactPtr SelectedContact() const;
    // In list order.
    std::vector<QSContactPtr> SelectedContacts() const;
    QSGroupList GroupsOfSelectedContacts() const;

    // The list operations the commands bring the lists up to date with.
    void RefreshGroupList();
    void RefreshContactList();
    void RefreshLists();
    void AddContactItem(QSContact &objContact, bool blnLoading);
    void UpdateContactItem(const QSContact &objContact, bool blnNoSave);
    void AddGroupItem(QSGroup &objGroup, bool blnLoading);
    void RemoveGroupItem(const QString &strKey);
    void RemoveDeletedContactItems(qint32 lngCount);
    void RefreshSelectedContactItems();
    void UpdateStatusCount();
    void ApplyContactSort();
    void BeginRenameGroup();

    // The commands others use. EditContact is true when the user confirmed
    // the dialog; a new contact is kept only then.
    bool EditContact(QSContact &objContact, bool blnIsNew, const QString &strInitialName,
                     const QString &strInitialUserMobile, bool blnAddToCurrentGroup);
    QSGroupPtr CreateNewGroup(bool blnAddSelectedContacts);
    // A name no group has yet: strName, else strName (2), (3)... cut to fit.
    QString UniqueGroupName(const QString &strName) const;

    // The import dialog's file dialog: the chosen path, or strDefaultFileName
    // when the user cancelled or the dialog failed. A default ending in "/"
    // is the folder to start in, any other the file name offered.
    // *blnChosen, when given, says whether the user chose a file.
    static QString AskImportContactsFilename(const QString &strDefaultFileName, bool *blnChosen = nullptr);
    // Where the file dialogs start when no file was chosen before: the
    // documents folder, or the home folder when there is none.
    static QString DefaultFileFolder();
    // Why strTarget must not be written over ("" when it may): it is the
    // file the phone book, the history or the settings are kept in.
    static QString OwnFileRefusal(const QString &strTarget);
    // Copies every contact of objNewContacts into a new group "Imported" (made
    // unique), and with blnFileGroups also into the groups of the file's names
    // (made when missing); shows that group and starts renaming it.
    void ImportContactsData(const QSPhoneBook &objNewContacts, bool blnFileGroups = false);

    qint16 SortBy() const { return m_intSortBy; }
    bool ReverseSort() const { return m_blnReverseSort; }

    // The shown window's state, set up on the way to the screen.
    void setVisible(bool blnVisible) override;

protected:
    void closeEvent(QCloseEvent *objEvent) override;
    void changeEvent(QEvent *objEvent) override;
    bool eventFilter(QObject *objWatched, QEvent *objEvent) override;

private:
    void BuildMenus();
    void BuildLayout();
    QMenu *AddMenu(QMenu *mnuParent, const QString &strName, const QString &strCaption);

    // Looking icons up reads image files: done when the window first shows,
    // not when the object is made at start-up.
    void SetIcons();
    void FormLoad();
    void FormUnload();
    void ContactHeaderClicked(int lngSection);
    void GroupChosen();
    void UpdateEditMenu();
    void UpdateContactsMenu();
    void UpdatePopupGroupsMenu();
    void ContactsRightPressed(const QPoint &objPos);
    void GroupsRightPressed(const QPoint &objPos);
    void SearchChanged();

    // The editing commands.
    void ConnectCommands();
    void DisconnectCommands();
    void NewContact();
    void EditSelectedContact();
    void RenameContactInPlace(const QString &strName);
    void SelectAllContacts();
    void DeleteByFocus();
    void DeleteSelectedContacts();
    bool ConfirmDeleteContacts(const std::vector<QSContactPtr> &colContacts);
    void DeleteCurrentGroup();
    void DeleteGroup(QSGroup &objGroup, bool blnConfirm);
    bool ConfirmDeleteGroup(const QString &strName);
    void RenameGroupCommand();
    void RenameGroupInPlace(const QString &strName);
    void RenameGroup(QSGroup &objGroup, const QString &strNewName);
    void AddToExistingGroup();
    QSGroupPtr ChooseGroupDialog(const QString &strAction, const QSGroupList &objGroupList);
    void AddSelectedContactsToGroup(QSGroup &objGroup);
    void RemoveSelectedContactsFromAllGroups();
    void RemoveSelectedContactsFromGroup(QSGroup &objGroup);
    void OnlineHelp();

    // The file commands.
    void ConnectFileCommands();
    void Backup();
    void Restore();
    // The chosen path, or "" when the user chose none.
    QString AskBackupFilename(bool blnRestore);
    QString AskExportFilename();
    QString AskExportVCardFilename();
    // Refuses, with a box of that caption, a file the program keeps its own
    // data in (the phone book, the history, the settings).
    std::function<bool(const QString &)> RefuseOwnFiles(const QString &strCaption, const QString &strPrefix) const;
    void ImportContactsCommand();
    void ExportContactsCommand();
    void ExportVCardCommand();
    // The tool commands.
    void ConnectToolCommands();
    void DeleteMultipleCommand();
    void MergeDuplicates();
    // The do-not-text list: the items that add the selected contacts to it
    // or remove them, Tools ▸ Do Not Text List, and the marks in the list.
    void BuildDoNotTextItems();
    void UpdateDoNotTextItems();
    // "" when the list was read, else what the status should say.
    QString RefreshDoNotTextMarks();
    void SetSelectedDoNotText(bool blnListed);
    void DoNotTextListCommand();
    // Keeps the items with a shortcut, and those cheap to work out, in step
    // with the selection and the focus, so no menu has to open first.
    void UpdateCommandStates();

    // The contacts list's selected rows, in list order.
    std::vector<int> SelectedRows() const;
    bool GroupsFocused() const;
    bool HaveRows() const;
    bool IsEveryone() const;

    std::unique_ptr<QSPhoneBook> m_objOwnedPhoneBook;
    QSPhoneBook &m_objPhoneBook; // *m_objOwnedPhoneBook, for the whole life of the window object
    qint16 m_intSortBy = 0;
    bool m_blnReverseSort = false;
    bool m_blnActivatedOnce = false;
    bool m_blnLoaded = false; // the window is open and its lists are built
    bool m_blnDropGroupSelection = false;
    QSGroupPtr m_objShownGroup;            // the group whose members the contacts list shows
    bool m_blnSaveFailureReported = false; // the user has been told once this run

    QSContactsModel *m_objContactsModel = nullptr;
    QSGroupsModel *m_objGroupsModel = nullptr;

    QWidget *CoolBar1 = nullptr;
    QToolBar *tbToolBar = nullptr;
    QWidget *picFindContainer = nullptr;
    QLineEdit *txtFind = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *picGroupsContainer = nullptr;
    QWidget *picContactsContainer = nullptr;
    QListView *lvwGroups = nullptr;
    QTreeView *lvwContacts = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblSaveFailed = nullptr;
    QLabel *lblSync = nullptr;

    // The menus and their items, made once by BuildMenus and owned by the window.
    QMenu *mnuEdit = nullptr;
    QMenu *mnuContacts = nullptr;
    QMenu *mnuAddContactsTo = nullptr;
    QMenu *mnuRemoveContactsFrom = nullptr;
    QMenu *mnuPopupGroups = nullptr;
    QMenu *mnuPopupContacts = nullptr;
    QMenu *mnuPopupAddContactsTo = nullptr;
    QMenu *mnuPopupRemoveContactsFrom = nullptr;
    QAction *mnuBackup = nullptr;
    QAction *mnuRestore = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuSelectAllContacts = nullptr;
    QAction *mnuEditGroupName = nullptr;
    QAction *mnuEditContact = nullptr;
    QAction *mnuAddContact = nullptr;
    QAction *mnuNewGroup = nullptr;
    QAction *mnuAddContactsToNewGroup = nullptr;
    QAction *mnuAddContactsToExistingGroup = nullptr;
    QAction *mnuRemoveContactsFromAllGroups = nullptr;
    QAction *mnuRemoveContactsFromThisGroup = nullptr;
    QAction *mnuContactsImport = nullptr;
    QAction *mnuContactsExport = nullptr;
    QAction *mnuContactsExportVCard = nullptr;
    QAction *mnuExclude = nullptr;
    QAction *mnuMergeDuplicates = nullptr;
    QAction *mnuSharedPhoneBook = nullptr;
    QAction *mnuSyncNow = nullptr;
    QAction *mnuOnlineHelp = nullptr;
    QAction *mnuPopupRenameGroup = nullptr;
    QAction *mnuPopupNewGroup = nullptr;
    QAction *mnuPopupDeleteGroup = nullptr;
    QAction *mnuPopupEditContact = nullptr;
    QAction *mnuPopupNewContact = nullptr;
    QAction *mnuPopupAddContactsToNewGroup = nullptr;
    QAction *mnuPopupAddContactsToExistingGroup = nullptr;
    QAction *mnuPopupRemoveContactsFromAllGroups = nullptr;
    QAction *mnuPopupRemoveContactsFromThisGroup = nullptr;
    QAction *mnuPopupDeleteContacts = nullptr;
    QAction *mnuPopupSelectAllContacts = nullptr;
    QAction *mnuAddToDoNotText = nullptr;
    QAction *mnuRemoveFromDoNotText = nullptr;
    QAction *mnuPopupAddToDoNotText = nullptr;
    QAction *mnuPopupRemoveFromDoNotText = nullptr;
    QAction *mnuDoNotTextList = nullptr;
    ChooseGroup *m_dlgChooseGroup = nullptr; // made on first use, kept for the run
    Import *m_dlgImport = nullptr;           // made on first use, kept for the run
    DeleteMany *m_dlgDeleteMany = nullptr;   // made on first use, kept for the run
    QList<QMetaObject::Connection> m_colStateConnections;
    std::vector<std::pair<QAction *, const char *>> m_colButtonImages; // until SetIcons
    // Last: it goes first, stopping a sync before the phone book goes.
    std::unique_ptr<SharedPhoneBookSync> m_objSharedSync;
};
