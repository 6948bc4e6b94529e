// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PhoneBook.h"
#include "ui/Accessibility.h"

#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "ui/Controls.h"
#include "ui/Icons.h"
#include "ui/QSCellEditDelegate.h"
#include "ui/QSContactsModel.h"
#include "ui/QSGroupsModel.h"
#include "ui/SharedPhoneBookSync.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Runs the phone book window: a list of groups beside the contacts of the current one, narrowed by
// a search field. The window object outlives its showings; FormLoad fills the lists before it
// appears and FormUnload saves and empties them on close, and m_blnLoaded tells the other methods
// whether there are rows to work on. Choosing a group or typing a search leads to
// RefreshContactList, which rebuilds the contact rows and the count. Commands change the phone
// book first, then call the item methods here, which bring the rows up to date and save through
// Autosave.
const QString kSortSection = QStringLiteral("Contact Columns");
constexpr int kColumnTwips = 2000;

// Returned by reference so that callers can fill and empty the one slot. As a function's static it
// is set up at the first call, whatever the order in which other files set up their globals.
std::unique_ptr<PhoneBook> &TheInstance()
{
    static std::unique_ptr<PhoneBook> objInstance;
    return objInstance;
}

// An empty function means that nothing waits to be created.
std::function<void()> &PendingCreate()
{
    static std::function<void()> fnCreate;
    return fnCreate;
}

int Twips(double dblTwips)
{
    return Toolkit::TwipsToPixels(dblTwips);
}

} // namespace

// The waiting creator is moved out of its slot before it runs, so a nested call finds the slot
// empty and does not start it a second time. objInstance refers to the slot itself: when the
// creator calls CreateInstance, the second test sees the new window, and only otherwise is a plain
// one built.
PhoneBook &PhoneBook::Instance()
{
    std::unique_ptr<PhoneBook> &objInstance = TheInstance();
    // Taken first: what it does may ask for the window object again.
    if (!objInstance && PendingCreate())
        std::exchange(PendingCreate(), {})();
    if (!objInstance)
        objInstance = std::make_unique<PhoneBook>();
    return *objInstance;
}

// True as well while a creator only waits, so this does not promise that the window has been built
// yet.
bool PhoneBook::HasInstance()
{
    return TheInstance() || PendingCreate();
}

// A creator is registered before any window exists, for Instance() to run later. An empty function
// withdraws the one waiting, and is accepted even when the window already exists.
void PhoneBook::CreateOnFirstUse(std::function<void()> fnCreate)
{
    Q_ASSERT(!TheInstance() || !fnCreate);
    PendingCreate() = std::move(fnCreate);
}

// For a phone book that was made beforehand; the window takes it over. There must be no window
// yet, as the old one would be destroyed while others may still hold references to it.
PhoneBook &PhoneBook::CreateInstance(std::unique_ptr<QSPhoneBook> objPhoneBook)
{
    std::unique_ptr<PhoneBook> &objInstance = TheInstance();
    Q_ASSERT(!objInstance);
    objInstance = std::make_unique<PhoneBook>(std::move(objPhoneBook));
    return *objInstance;
}

// The waiting creator goes first, so nothing that runs during the window's destruction can set it
// off through Instance().
void PhoneBook::DestroyInstance()
{
    PendingCreate() = {};
    TheInstance().reset();
}

PhoneBook::PhoneBook(QWidget *objParent) : PhoneBook(std::make_unique<QSPhoneBook>(), objParent) {}

// m_objPhoneBook is a reference into the object that m_objOwnedPhoneBook holds, so the owner has
// to be initialised before it. In the body the order counts too: the models come before the lists
// that show them, and the selection handler is connected after BuildLayout, since a list has its
// selection model only once its model is set.
PhoneBook::PhoneBook(std::unique_ptr<QSPhoneBook> objPhoneBook, QWidget *objParent)
    : QMainWindow(objParent), m_objOwnedPhoneBook(std::move(objPhoneBook)), m_objPhoneBook(*m_objOwnedPhoneBook)
{
    setObjectName(QStringLiteral("PhoneBook"));
    setWindowTitle(QStringLiteral("Phone Book"));
    m_objContactsModel = new QSContactsModel(m_objPhoneBook, this);
    m_objGroupsModel = new QSGroupsModel(m_objPhoneBook, this);
    // A destroyed group's row takes the selection with it: "Everyone" is then
    // current, rather than whichever row the view would move to. Connected
    // before the view, so the selection is seen before the view moves it.
    connect(m_objGroupsModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int lngFirst, int lngLast) {
                for (const QModelIndex &objRow : lvwGroups->selectionModel()->selectedRows())
                    if (objRow.row() >= lngFirst && objRow.row() <= lngLast)
                        m_blnDropGroupSelection = true;
            });
    // The selection is cleared once the row is gone, after which CurrentGroup() falls back to all
    // contacts. The flag comes down only afterwards, because clearing fires selectionChanged, and
    // the handler further down must not take that for a click on empty space.
    connect(m_objGroupsModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_blnDropGroupSelection)
            lvwGroups->selectionModel()->clear();
        m_blnDropGroupSelection = false;
    });
    BuildMenus();
    BuildLayout();
    // A click on the list's empty space, or Ctrl+Space, takes the
    // highlight off the group while its contacts stay listed; the group
    // shown stays the current one, so no command acts on another.
    connect(lvwGroups->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_blnLoaded || m_blnDropGroupSelection || !m_objShownGroup || lvwGroups->selectionModel()->hasSelection())
            return;
        // The shown group is looked up by its ID, and the row must also hold the very same object
        // before it is highlighted again. Restoring the highlight fires this handler once more,
        // but there is a selection by then, so it stops.
        const int lngRow = m_objGroupsModel->RowOf(m_objShownGroup->GroupID());
        if (lngRow >= 0 && m_objGroupsModel->GroupAt(lngRow) == m_objShownGroup)
            lvwGroups->selectionModel()->setCurrentIndex(m_objGroupsModel->index(lngRow),
                                                         QItemSelectionModel::ClearAndSelect);
    });
    ConnectCommands();
    ConnectFileCommands();
    ConnectToolCommands();
    // The groups model rebuilds itself when the phone book is replaced; the
    // contacts shown follow the group that is then current.
    connect(&m_objPhoneBook, &QSPhoneBook::reset, this, [this] {
        // A closed window has no rows to renew; FormLoad fills them when it is next shown.
        if (m_blnLoaded)
            RefreshContactList();
    });
    resize(Twips(10500), Twips(6600));
}

// The steps go from those who use the phone book to the phone book itself. The unload saves
// changes and layout while the lists and the data still exist, so it has to come before
// ClosePhoneBook().
PhoneBook::~PhoneBook()
{
    // A sync running in the background stops before anything it reports to goes.
    m_objSharedSync.reset();
    DisconnectCommands();
    // Normally closed before; the program may also end with it open.
    if (m_blnLoaded)
        FormUnload();
    m_objPhoneBook.ClosePhoneBook();
    // The lists' models outlive the phone book by a moment: let them hear nothing more.
    disconnect(&m_objPhoneBook, nullptr, nullptr, nullptr);
}

// A null parent puts the menu in the menu bar, any other makes it a submenu. The window owns it
// either way, as adding a menu to another does not hand over ownership.
QMenu *PhoneBook::AddMenu(QMenu *mnuParent, const QString &strName, const QString &strCaption)
{
    auto *mnuMenu = new QMenu(strCaption, this);
    mnuMenu->setObjectName(strName);
    if (mnuParent)
        mnuParent->addMenu(mnuMenu);
    else
        menuBar()->addMenu(mnuMenu);
    return mnuMenu;
}

// Creates the items and their shortcuts; apart from Exit, what they do is connected by the Connect
// methods that the constructor calls afterwards. The items that depend on selection or focus are
// enabled or disabled when their menu is about to show.
void PhoneBook::BuildMenus()
{
    QMenu *mnuFile = AddMenu(nullptr, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    mnuBackup = Controls::AddItem(this, mnuFile, QStringLiteral("mnuBackup"), QStringLiteral("&Backup Phonebook..."));
    mnuRestore =
        Controls::AddItem(this, mnuFile, QStringLiteral("mnuRestore"), QStringLiteral("&Restore Phonebook..."));
    mnuFile->addSeparator();
    QAction *mnuExit = Controls::AddItem(this, mnuFile, QStringLiteral("mnuExit"), QStringLiteral("E&xit"));
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    mnuEdit = AddMenu(nullptr, QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    mnuDelete = Controls::AddItem(this, mnuEdit, QStringLiteral("mnuDelete"), QStringLiteral("&Delete"));
    mnuEdit->addSeparator();
    mnuSelectAllContacts = Controls::AddItem(this, mnuEdit, QStringLiteral("mnuSelectAllContacts"),
                                             QStringLiteral("&Select All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuEdit->addSeparator();
    mnuEditGroupName =
        Controls::AddItem(this, mnuEdit, QStringLiteral("mnuEditGroupName"), QStringLiteral("&Rename Group"));
    mnuEditContact =
        Controls::AddItem(this, mnuEdit, QStringLiteral("mnuEditContact"), QStringLiteral("&Properties..."));
    connect(mnuEdit, &QMenu::aboutToShow, this, &PhoneBook::UpdateEditMenu);

    mnuContacts = AddMenu(nullptr, QStringLiteral("mnuContacts"), QStringLiteral("&Contacts"));
    mnuAddContact = Controls::AddItem(this, mnuContacts, QStringLiteral("mnuAddContact"),
                                      QStringLiteral("&New Contact..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuNewGroup = Controls::AddItem(this, mnuContacts, QStringLiteral("mnuNewGroup"), QStringLiteral("&New Group"),
                                    QKeySequence(Qt::CTRL | Qt::Key_G));
    mnuContacts->addSeparator();
    mnuAddContactsTo = AddMenu(mnuContacts, QStringLiteral("mnuAddContactsTo"), QStringLiteral("&Add To Group"));
    mnuAddContactsToNewGroup = Controls::AddItem(this, mnuAddContactsTo, QStringLiteral("mnuAddContactsToNewGroup"),
                                                 QStringLiteral("&New Group"));
    mnuAddContactsToExistingGroup = Controls::AddItem(
        this, mnuAddContactsTo, QStringLiteral("mnuAddContactsToExistingGroup"), QStringLiteral("&Existing Group..."));
    mnuRemoveContactsFrom =
        AddMenu(mnuContacts, QStringLiteral("mnuRemoveContactsFrom"), QStringLiteral("&Remove From Group"));
    mnuRemoveContactsFromAllGroups = Controls::AddItem(
        this, mnuRemoveContactsFrom, QStringLiteral("mnuRemoveContactsFromAllGroups"), QStringLiteral("&All Groups"));
    mnuRemoveContactsFromThisGroup = Controls::AddItem(
        this, mnuRemoveContactsFrom, QStringLiteral("mnuRemoveContactsFromThisGroup"), QStringLiteral("&This Group"));
    mnuContacts->addSeparator();
    mnuContactsImport = Controls::AddItem(this, mnuContacts, QStringLiteral("mnuContactsImport"),
                                          QStringLiteral("&Import from CSV File..."));
    mnuContactsExport = Controls::AddItem(this, mnuContacts, QStringLiteral("mnuContactsExport"),
                                          QStringLiteral("&Export to CSV File..."));
    mnuContactsExportVCard = Controls::AddItem(this, mnuContacts, QStringLiteral("mnuContactsExportVCard"),
                                               QStringLiteral("Export to &vCard File..."));
    connect(mnuContacts, &QMenu::aboutToShow, this, &PhoneBook::UpdateContactsMenu);

    QMenu *mnuTools = AddMenu(nullptr, QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
    mnuExclude = Controls::AddItem(this, mnuTools, QStringLiteral("mnuExclude"), QStringLiteral("Delete &Multiple..."));
    mnuMergeDuplicates =
        Controls::AddItem(this, mnuTools, QStringLiteral("mnuMergeDuplicates"), QStringLiteral("Merge &Duplicates..."));
    mnuTools->addSeparator();
    mnuSharedPhoneBook = Controls::AddItem(this, mnuTools, QStringLiteral("mnuSharedPhoneBook"),
                                           QStringLiteral("Shared &Phone Book..."));
    mnuSyncNow = Controls::AddItem(this, mnuTools, QStringLiteral("mnuSyncNow"), QStringLiteral("&Synchronise Now"));

    QMenu *mnuHelp = AddMenu(nullptr, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    mnuOnlineHelp = Controls::AddItem(this, mnuHelp, QStringLiteral("mnuOnlineHelp"), QStringLiteral("Online Help"),
                                      QKeySequence(Qt::Key_F1));

    // The popup menus open from the lists and never show in the menu bar.
    mnuPopupGroups = new QMenu(this);
    mnuPopupGroups->setObjectName(QStringLiteral("mnuPopupGroups"));
    mnuPopupRenameGroup =
        Controls::AddItem(this, mnuPopupGroups, QStringLiteral("mnuPopupRenameGroup"), QStringLiteral("&Rename"));
    mnuPopupGroups->addSeparator();
    mnuPopupNewGroup =
        Controls::AddItem(this, mnuPopupGroups, QStringLiteral("mnuPopupNewGroup"), QStringLiteral("&New Group"));
    mnuPopupGroups->addSeparator();
    mnuPopupDeleteGroup =
        Controls::AddItem(this, mnuPopupGroups, QStringLiteral("mnuPopupDeleteGroup"), QStringLiteral("&Delete"));
    connect(mnuPopupGroups, &QMenu::aboutToShow, this, &PhoneBook::UpdatePopupGroupsMenu);

    mnuPopupContacts = new QMenu(this);
    mnuPopupContacts->setObjectName(QStringLiteral("mnuPopupContacts"));
    mnuPopupEditContact = Controls::AddItem(this, mnuPopupContacts, QStringLiteral("mnuPopupEditContact"),
                                            QStringLiteral("&Properties..."));
    mnuPopupContacts->addSeparator();
    mnuPopupNewContact = Controls::AddItem(this, mnuPopupContacts, QStringLiteral("mnuPopupNewContact"),
                                           QStringLiteral("&New Contact..."));
    mnuPopupContacts->addSeparator();
    mnuPopupAddContactsTo =
        AddMenu(mnuPopupContacts, QStringLiteral("mnuPopupAddContactsTo"), QStringLiteral("&Add To Group"));
    mnuPopupAddContactsToNewGroup = Controls::AddItem(
        this, mnuPopupAddContactsTo, QStringLiteral("mnuPopupAddContactsToNewGroup"), QStringLiteral("&New Group"));
    mnuPopupAddContactsToExistingGroup =
        Controls::AddItem(this, mnuPopupAddContactsTo, QStringLiteral("mnuPopupAddContactsToExistingGroup"),
                          QStringLiteral("&Existing Group..."));
    mnuPopupRemoveContactsFrom =
        AddMenu(mnuPopupContacts, QStringLiteral("mnuPopupRemoveContactsFrom"), QStringLiteral("&Remove From Group"));
    mnuPopupRemoveContactsFromAllGroups =
        Controls::AddItem(this, mnuPopupRemoveContactsFrom, QStringLiteral("mnuPopupRemoveContactsFromAllGroups"),
                          QStringLiteral("&All Groups"));
    mnuPopupRemoveContactsFromThisGroup =
        Controls::AddItem(this, mnuPopupRemoveContactsFrom, QStringLiteral("mnuPopupRemoveContactsFromThisGroup"),
                          QStringLiteral("&This Group"));
    mnuPopupContacts->addSeparator();
    mnuPopupDeleteContacts =
        Controls::AddItem(this, mnuPopupContacts, QStringLiteral("mnuPopupDeleteContacts"), QStringLiteral("&Delete"));
    mnuPopupContacts->addSeparator();
    mnuPopupSelectAllContacts = Controls::AddItem(this, mnuPopupContacts, QStringLiteral("mnuPopupSelectAllContacts"),
                                                  QStringLiteral("Select &All"));
    // The same update serves the Contacts menu and this popup, so it has to set the items of both
    // whichever one opens.
    connect(mnuPopupContacts, &QMenu::aboutToShow, this, &PhoneBook::UpdateContactsMenu);
    BuildDoNotTextItems();
}

// Needs both models, which the lists take here, and sets no stored sizes; those come with FormLoad
// at each showing. The event filters are installed on the lists for keys and on their viewports
// for the mouse, because that is where Qt delivers each kind.
void PhoneBook::BuildLayout()
{
    auto *objCentral = new QWidget(this);
    auto *objLayout = new QVBoxLayout(objCentral);
    // Layouts place the splitter as a resize handler would: 60 twips below the
    // rebar and in from the sides, 30 above the status bar, never under 400.
    objLayout->setContentsMargins(Twips(60), 0, Twips(60), Twips(30));
    objLayout->setSpacing(Twips(60));

    CoolBar1 = new QWidget(objCentral);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto *objBands = new QHBoxLayout(CoolBar1);
    objBands->setContentsMargins(0, 0, 0, 0);

    tbToolBar = new QToolBar(CoolBar1);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button
    {
        const char *strCaption;
        const char *strKey;
        const char *strTooltip;
        const char *strImage;
    };
    static const Button colButtons[] = {
        {"New Contact", "new contact", "Create a new contact", "new-contact"},
        {"New Group", "new group", "Create a new group", "new-group"},
        {"Import", "import", "Import contacts from a CSV file", "import"},
    };
    for (const Button &objButton : colButtons) {
        QAction *btnButton = tbToolBar->addAction(QLatin1String(objButton.strCaption));
        // Only the picture's name is kept, for SetIcons to use at the first showing. The pointer
        // stays valid, as it points to a string literal.
        m_colButtonImages.push_back({btnButton, objButton.strImage});
        btnButton->setObjectName(QLatin1String(objButton.strKey));
        btnButton->setData(QLatin1String(objButton.strKey));
        btnButton->setToolTip(QLatin1String(objButton.strTooltip));
    }
    objBands->addWidget(tbToolBar);

    picFindContainer = new QWidget(CoolBar1);
    picFindContainer->setObjectName(QStringLiteral("picFindContainer"));
    auto *objFind = new QHBoxLayout(picFindContainer);
    objFind->setContentsMargins(Twips(60), 0, 0, 0);
    auto *lblFind = new QLabel(QStringLiteral("&Search:"), picFindContainer);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    txtFind = new QLineEdit(picFindContainer);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setToolTip(QStringLiteral("Search for a contact by name or phone number"));
    txtFind->setMinimumWidth(Twips(400));
    lblFind->setBuddy(txtFind);
    Accessibility::NameBuddyAfterLabel(lblFind);
    objFind->addWidget(lblFind);
    objFind->addWidget(txtFind, 1);
    objBands->addWidget(picFindContainer, 1);
    objLayout->addWidget(CoolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, objCentral);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setMinimumSize(Twips(400), Twips(400));
    // Neither pane can be dragged down to nothing, so both lists stay reachable.
    Splitter1->setChildrenCollapsible(false);

    picGroupsContainer = new QWidget(Splitter1);
    picGroupsContainer->setObjectName(QStringLiteral("picGroupsContainer"));
    auto *objGroupsPane = new QVBoxLayout(picGroupsContainer);
    objGroupsPane->setContentsMargins(0, 0, 0, 0);
    lvwGroups = new QListView(picGroupsContainer);
    lvwGroups->setObjectName(QStringLiteral("lvwGroups"));
    lvwGroups->setAccessibleName(QStringLiteral("Groups"));
    lvwGroups->setModel(m_objGroupsModel);
    lvwGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwGroups->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    lvwGroups->setUniformItemSizes(true);
    // A view does not own its delegate, so the list is made the parent that deletes it. The
    // contacts list gets a delegate of its own in the same way.
    lvwGroups->setItemDelegate(new QSCellEditDelegate(lvwGroups));
    // The small icons of the contacts list, whatever size the style gives a list's pictures.
    const int lngIconSize = lvwGroups->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, lvwGroups);
    lvwGroups->setIconSize(QSize(lngIconSize, lngIconSize));
    lvwGroups->setMinimumHeight(Twips(400));
    objGroupsPane->addWidget(lvwGroups);

    picContactsContainer = new QWidget(Splitter1);
    picContactsContainer->setObjectName(QStringLiteral("picContactsContainer"));
    auto *objContactsPane = new QVBoxLayout(picContactsContainer);
    objContactsPane->setContentsMargins(0, 0, 0, 0);
    lvwContacts = new QTreeView(picContactsContainer);
    lvwContacts->setObjectName(QStringLiteral("lvwContacts"));
    lvwContacts->setAccessibleName(QStringLiteral("Contacts"));
    lvwContacts->setModel(m_objContactsModel);
    lvwContacts->setRootIsDecorated(false);
    lvwContacts->setItemsExpandable(false);
    // Every row is one line high: the view never measures 100,000 rows.
    lvwContacts->setUniformRowHeights(true);
    lvwContacts->setAllColumnsShowFocus(true);
    lvwContacts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Clicking a cell selects its whole row, which lets the other methods think in rows instead of
    // cells.
    lvwContacts->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwContacts->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    lvwContacts->setMinimumHeight(Twips(400));
    lvwContacts->setItemDelegate(new QSCellEditDelegate(lvwContacts));
    lvwContacts->setIconSize(QSize(lngIconSize, lngIconSize));
    QHeaderView *objHeader = lvwContacts->header();
    // The stored widths hold for the other columns; the last one takes the rest.
    objHeader->setStretchLastSection(true);
    objHeader->setSectionsClickable(true);
    objHeader->setSortIndicatorShown(true);
    objHeader->setSectionsMovable(false);
    objContactsPane->addWidget(lvwContacts);

    // With stretch factors 0 and 1 the extra width of a larger window goes to the contacts, and
    // the groups keep theirs.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    objLayout->addWidget(Splitter1, 1);
    setCentralWidget(objCentral);

    auto *sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    lblStatus = new QLabel(QStringLiteral("Ready"), sbStatusBar);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAccessibleDescription(QStringLiteral("Status"));
    sbStatusBar->addWidget(lblStatus, 1);
    // Beside the count rather than in it: the count is rewritten after every
    // change and keystroke, and the failure must stay in sight until a save works.
    lblSaveFailed = new QLabel(QStringLiteral("Changes not saved"), sbStatusBar);
    lblSaveFailed->setObjectName(QStringLiteral("lblSaveFailed"));
    lblSaveFailed->hide();
    sbStatusBar->addPermanentWidget(lblSaveFailed);
    lblSync = new QLabel(sbStatusBar);
    lblSync->setObjectName(QStringLiteral("lblSync"));
    lblSync->setAccessibleDescription(QStringLiteral("Shared phone book"));
    // Rich text gives the label its link, which opens the report. What SetSyncStatus is given is
    // therefore read as markup.
    lblSync->setTextFormat(Qt::RichText);
    lblSync->hide();
    sbStatusBar->addPermanentWidget(lblSync);
    connect(lblSync, &QLabel::linkActivated, this, [this] { SharedSync().ShowReport(); });
    setStatusBar(sbStatusBar);

    connect(objHeader, &QHeaderView::sectionClicked, this, &PhoneBook::ContactHeaderClicked);
    // Fires only for clicks by the user. Selection by key is handled in eventFilter, and code that
    // selects a group has to call GroupChosen() itself, as SelectGroup does.
    connect(lvwGroups, &QAbstractItemView::clicked, this, [this] { GroupChosen(); });
    connect(txtFind, &QLineEdit::textChanged, this, &PhoneBook::SearchChanged);
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { lvwContacts->setFocus(Qt::OtherFocusReason); });
    txtFind->installEventFilter(this);
    lvwGroups->installEventFilter(this);
    lvwGroups->viewport()->installEventFilter(this);
    lvwContacts->installEventFilter(this);
    lvwContacts->viewport()->installEventFilter(this);
}

// Gathers the key and mouse handling of the search field and both lists. A branch that returns
// true has dealt with the event and the widget does not see it; the others only schedule something
// and let the event go on to the widget.
bool PhoneBook::eventFilter(QObject *objWatched, QEvent *objEvent)
{
    if (objWatched == txtFind && objEvent->type() == QEvent::FocusIn) {
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, txtFind, [this] { txtFind->selectAll(); });
    } else if ((objWatched == lvwGroups || objWatched == lvwContacts) && objEvent->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(objEvent)->key() == Qt::Key_Delete &&
               (static_cast<QKeyEvent *>(objEvent)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The same key deletes whatever the focused list holds: the group or the selected
        // contacts. The keypad's Delete counts too, as its modifier is masked out, while
        // Shift+Delete or Ctrl+Delete is left to the list.
        if (objWatched == lvwGroups)
            DeleteCurrentGroup();
        else
            DeleteSelectedContacts();
        return true;
    } else if (objWatched == lvwGroups && objEvent->type() == QEvent::KeyPress) {
        // Moving through the groups with the keys chooses each one in turn.
        const QPersistentModelIndex objBefore = lvwGroups->currentIndex();
        // event() is protected in the list's class but public in QObject, hence the cast; the call
        // is virtual and still reaches the list's own handling.
        static_cast<QObject *>(lvwGroups)->event(objEvent);
        // Keys that leave the current group as it is, such as Up on the first row, cause no
        // refresh and so leave the search text alone.
        if (lvwGroups->currentIndex() != objBefore)
            GroupChosen();
        // Handled here, so the list must not see it again; a key the list
        // ignored still goes on to the window, since an ignored key climbs to
        // the parents whatever the filter answers.
        return true;
    } else if (objWatched == lvwContacts->viewport() && objEvent->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent *>(objEvent)->button() == Qt::LeftButton) {
        // Once the list has dealt with the click, which on empty space clears the selection.
        QTimer::singleShot(0, this, [this] { EditSelectedContact(); });
    } else if (objEvent->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent *>(objEvent)->button() == Qt::RightButton) {
        const QPoint objPos = static_cast<QMouseEvent *>(objEvent)->position().toPoint();
        // A right press never reaches the lists, so the two handlers decide alone what becomes
        // selected before their popup opens.
        if (objWatched == lvwContacts->viewport()) {
            ContactsRightPressed(objPos);
            return true;
        }
        if (objWatched == lvwGroups->viewport()) {
            GroupsRightPressed(objPos);
            return true;
        }
    }
    return QMainWindow::eventFilter(objWatched, objEvent);
}

// Loading happens here and not in a show event, so size, columns and rows are in place before the
// window appears. A window that is already loaded is not loaded again; after a close it is.
void PhoneBook::setVisible(bool blnVisible)
{
    if (blnVisible && !m_colButtonImages.empty())
        SetIcons();
    if (blnVisible && !m_blnLoaded)
        FormLoad();
    QMainWindow::setVisible(blnVisible);
}

// The close is always accepted, even when saving failed, as Autosave and the settings calls deal
// with their own errors. The object itself stays and can be shown again.
void PhoneBook::closeEvent(QCloseEvent *objEvent)
{
    if (m_blnLoaded)
        FormUnload();
    objEvent->accept();
}

// Only the first activation moves the focus to the search field. Later ones, for instance on
// coming back from a message box, leave it where the user had it.
void PhoneBook::changeEvent(QEvent *objEvent)
{
    if (objEvent->type() == QEvent::ActivationChange && isActiveWindow() && !m_blnActivatedOnce) {
        m_blnActivatedOnce = true;
        txtFind->setFocus(Qt::ActiveWindowFocusReason);
    }
    QMainWindow::changeEvent(objEvent);
}

void PhoneBook::SetIcons()
{
    setWindowIcon(Icons::Named(QStringLiteral("phonebook")));
    for (const auto &[btnButton, strImage] : m_colButtonImages)
        btnButton->setIcon(Icons::Named(QLatin1String(strImage)));
    // Emptying the list marks the icons as set, so setVisible skips this method at later showings.
    m_colButtonImages.clear();
}

// Goes from layout to data: defaults first, then stored values over them, and the rows last, once
// the sort order and the marks they show are known.
void PhoneBook::FormLoad()
{
    // The panes' design sizes are what a missing stored layout leaves.
    const int lngHeight = Twips(5000);
    picGroupsContainer->setGeometry(0, 0, Twips(2500), lngHeight);
    picContactsContainer->setGeometry(0, 0, Twips(7500), lngHeight);
    Controls::LoadControlPosition(picGroupsContainer);
    Controls::LoadControlPosition(picContactsContainer);
    // The splitter's sizes are read back from the panes, which hold the stored widths or, lacking
    // those, the default 2500 to 7500 twips. The splitter shares out its real width in that
    // proportion.
    Splitter1->setSizes({picGroupsContainer->width(), picContactsContainer->width()});
    Controls::LoadFormPosition(this);

    for (int lngColumn = 0; lngColumn < QSContactsModel::ColumnCount; ++lngColumn)
        lvwContacts->setColumnWidth(lngColumn, Twips(kColumnTwips));
    bool blnNumber = false;
    m_intSortBy = Settings::GetSetting(kSortSection, QStringLiteral("SortBy"), QStringLiteral("0")).toShort(&blnNumber);
    // Text that is no number becomes 0, like a missing setting, and ApplyContactSort turns 0 into
    // the first column.
    if (!blnNumber)
        m_intSortBy = 0;
    m_blnReverseSort =
        Settings::GetSetting(kSortSection, QStringLiteral("ReverseSort"), QStringLiteral("False")) == u"True";
    Controls::LoadColumnWidths(lvwContacts);

    // Has to be set before the refresh calls below, which do nothing while the window counts as
    // unloaded.
    m_blnLoaded = true;
    const QString strListProblem = RefreshDoNotTextMarks();
    // The order is set before the rows come, so they are sorted only once.
    ApplyContactSort();
    RefreshGroupList();
    RefreshContactList();
    ApplyContactSort();
    // Shown last, since RefreshContactList writes the contact count into the same label and would
    // overwrite the message.
    if (!strListProblem.isEmpty())
        Status(strListProblem);
}

// Saves first, while lists and layout are still whole, and empties afterwards. The phone book
// itself stays open; only the window lets go of its rows.
void PhoneBook::FormUnload()
{
    Autosave();
    Controls::SaveFormPosition(this);
    try {
        Settings::SaveSetting(kSortSection, QStringLiteral("SortBy"), QString::number(m_intSortBy));
        Settings::SaveSetting(kSortSection, QStringLiteral("ReverseSort"),
                              m_blnReverseSort ? QStringLiteral("True") : QStringLiteral("False"));
    } catch (const QSError &) {
        // A settings store that cannot be written must not keep the window open.
    }
    Controls::SaveColumnWidths(lvwContacts);
    Controls::SaveControlPosition(picGroupsContainer);
    Controls::SaveControlPosition(picContactsContainer);

    // Cleared before the lists are emptied, so the handlers this sets off see an unloaded window
    // and neither refresh it nor put the highlight back.
    m_blnLoaded = false;
    m_objShownGroup.reset();
    {
        const QSignalBlocker objBlocker(txtFind);
        txtFind->clear();
    }
    m_objContactsModel->Clear();
    m_objGroupsModel->Clear();
}

// Apart from the window's own loading, so the data can be opened without showing anything. No
// error is caught here; one thrown by the phone book goes on to the caller.
void PhoneBook::LoadData()
{
    m_objPhoneBook.OpenPhoneBook(QSPhoneBook::DefaultFileName());
}

QSContactPtr PhoneBook::GetContact(qint32 lngContactID) const
{
    return m_objPhoneBook.AllContacts().GetContact(lngContactID);
}

QSGroupPtr PhoneBook::GetGroup(qint32 lngGroupID) const
{
    return m_objPhoneBook.Groups().GetGroup(lngGroupID);
}

// The order matters: the contact joins the phone book, then gets its row and is saved, and only
// then can its row be selected. If the list has no row for it, the selection stays as it was.
void PhoneBook::AddContact(QSContact &objContact)
{
    m_objPhoneBook.AllContacts().Add(objContact);
    AddContactItem(objContact, false);
    SelectContact(objContact);
}

// Called after changes and at unload. The first failure brings a message box, later ones only
// renew the label's tool tip with the latest reason. With two failed saves and then a good one,
// the user sees one box, and the label goes away at the third.
void PhoneBook::Autosave()
{
    try {
        m_objPhoneBook.SavePhoneBook();
    } catch (const QSError &objError) {
        // Saved again after the next change, so one box a run is enough.
        const QString strMessage =
            QStringLiteral("Your changes to the phone book could not be saved: ") + objError.Description();
        lblSaveFailed->setToolTip(strMessage);
        lblSaveFailed->show();
        if (!m_blnSaveFailureReported) {
            m_blnSaveFailureReported = true;
            Toolkit::MsgBox(strMessage, Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
        }
        return;
    }
    lblSaveFailed->hide();
}

void PhoneBook::Status(const QString &strStatus)
{
    lblStatus->setText(strStatus);
}

// Made at first use, so a window that never synchronises has none. It works on this window, which
// is why the destructor drops it before everything else.
SharedPhoneBookSync &PhoneBook::SharedSync()
{
    if (!m_objSharedSync)
        m_objSharedSync = std::make_unique<SharedPhoneBookSync>(*this);
    return *m_objSharedSync;
}

// An empty text hides the label instead of leaving a blank space in the status bar.
void PhoneBook::SetSyncStatus(const QString &strText)
{
    lblSync->setText(strText);
    lblSync->setVisible(!strText.isEmpty());
}

// Focus on the list itself does not count as editing, as a widget is not its own ancestor; only an
// editor opened inside a viewport does.
bool PhoneBook::IsEditing() const
{
    // An in-place editor is a child of the list's viewport, and has the focus.
    const QWidget *objFocus = QApplication::focusWidget();
    return objFocus &&
           (lvwContacts->viewport()->isAncestorOf(objFocus) || lvwGroups->viewport()->isAncestorOf(objFocus));
}

QString PhoneBook::DisplayMobile(const QSContact &objContact)
{
    return QSContactsModel::DisplayMobile(objContact);
}

// Does nothing while the window is unloaded or when the contact has no row in the list. Otherwise
// it replaces the whole selection with this one row and gives the list the focus.
void PhoneBook::SelectContact(const QSContact &objContact)
{
    if (!m_blnLoaded)
        return;
    const int lngRow = m_objContactsModel->RowOf(objContact.ContactID());
    if (lngRow < 0)
        return;
    const QModelIndex objIndex = m_objContactsModel->index(lngRow, 0);
    lvwContacts->selectionModel()->setCurrentIndex(objIndex,
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lvwContacts->scrollTo(objIndex);
    lvwContacts->setFocus(Qt::OtherFocusReason);
}

void PhoneBook::SelectGroup(const QSGroup &objGroup)
{
    if (!m_blnLoaded)
        return;
    const int lngRow = m_objGroupsModel->RowOf(objGroup.GroupID());
    if (lngRow < 0)
        return;
    const QModelIndex objIndex = m_objGroupsModel->index(lngRow);
    lvwGroups->selectionModel()->setCurrentIndex(objIndex, QItemSelectionModel::ClearAndSelect);
    lvwGroups->scrollTo(objIndex);
    // Selecting by code sends no clicked signal, so the contacts are refreshed by this call. It
    // also clears the search.
    GroupChosen();
    lvwGroups->setFocus(Qt::OtherFocusReason);
}

// Always gives a group: the highlighted one, or all contacts when nothing is highlighted or the
// window is unloaded. The reference lasts only as long as something keeps the group, so code that
// removes the row must hold a pointer of its own.
QSGroup &PhoneBook::CurrentGroup() const
{
    if (m_blnLoaded) {
        const QModelIndexList colRows = lvwGroups->selectionModel()->selectedRows();
        if (!colRows.isEmpty())
            if (const QSGroupPtr objGroup = m_objGroupsModel->GroupAt(colRows.first().row()))
                return *objGroup; // the list's row keeps it alive
    }
    return m_objPhoneBook.AllContacts();
}

QSContactPtr PhoneBook::SelectedContact() const
{
    if (!m_blnLoaded)
        return QSContactPtr();
    const QModelIndex objCurrent = lvwContacts->currentIndex();
    // A row can be current without being selected, for instance after a Ctrl+click has taken it
    // out of the selection. Such a row does not count, or commands would act on a contact that is
    // not highlighted.
    if (!objCurrent.isValid() || !lvwContacts->selectionModel()->isRowSelected(objCurrent.row(), QModelIndex()))
        return QSContactPtr();
    return m_objContactsModel->ContactAt(objCurrent.row());
}

// Gives the contacts in the order of the rows. The result holds pointers of its own, so it stays
// usable when the rows change while a command works through it.
std::vector<QSContactPtr> PhoneBook::SelectedContacts() const
{
    std::vector<QSContactPtr> colContacts;
    if (!m_blnLoaded)
        return colContacts;
    const std::vector<int> colRows = SelectedRows();
    colContacts.reserve(colRows.size());
    for (int lngRow : colRows)
        colContacts.push_back(m_objContactsModel->ContactAt(lngRow));
    return colContacts;
}

std::vector<int> PhoneBook::SelectedRows() const
{
    // Walk the ranges rather than one index per cell: a whole list may be selected.
    std::vector<int> colRows;
    for (const QItemSelectionRange &objRange : lvwContacts->selectionModel()->selection())
        for (int lngRow = objRange.top(); lngRow <= objRange.bottom(); ++lngRow)
            colRows.push_back(lngRow);
    // Ranges come in the order they were selected and may meet the same row twice. Ranges of 5 to
    // 7 and 2 to 3 become 2, 3, 5, 6, 7, ascending and without repeats.
    std::sort(colRows.begin(), colRows.end());
    colRows.erase(std::unique(colRows.begin(), colRows.end()), colRows.end());
    return colRows;
}

// Collects each group once, leaving out the one of all contacts. With one contact in Work and
// another in Work and Home, the result is Work and Home. An empty result is what disables the
// Remove From Group menus.
QSGroupList PhoneBook::GroupsOfSelectedContacts() const
{
    QSGroupList objGroups;
    const QSGroup *objAll = &m_objPhoneBook.AllContacts();
    for (const QSContactPtr &objContact : SelectedContacts())
        for (QSGroup *objGroup : objContact->GroupMembership())
            if (objGroup != objAll && !objGroups.Contains(objGroup))
                objGroups.Add(*objGroup);
    return objGroups;
}

void PhoneBook::RefreshGroupList()
{
    if (m_blnLoaded)
        m_objGroupsModel->Rebuild();
}

// The one way by which the contact rows are filled: the current group, narrowed by the search
// text. The group is remembered in m_objShownGroup, which the selection handler uses to put a lost
// highlight back.
void PhoneBook::RefreshContactList()
{
    if (!m_blnLoaded)
        return;
    QSGroup &objGroup = CurrentGroup();
    m_objShownGroup = QSGroupPtr(&objGroup);
    m_objContactsModel->Rebuild(objGroup, txtFind->text());
    UpdateStatusCount();
}

// Groups come first, because the contacts listed depend on which group is current after the
// rebuild.
void PhoneBook::RefreshLists()
{
    RefreshGroupList();
    RefreshContactList();
    Autosave();
}

// With blnLoading set neither the save nor the new count happens, so a caller adding many contacts
// has to do both once at the end. The contact must already be in the phone book; only its row is
// made here.
void PhoneBook::AddContactItem(QSContact &objContact, bool blnLoading)
{
    if (m_blnLoaded)
        m_objContactsModel->AddContact(objContact);
    if (!blnLoading) {
        Autosave();
        UpdateStatusCount();
    }
}

// A caller changing several contacts passes blnNoSave and saves once itself, instead of writing
// the phone book for each.
void PhoneBook::UpdateContactItem(const QSContact &objContact, bool blnNoSave)
{
    if (m_blnLoaded)
        m_objContactsModel->UpdateContact(objContact);
    if (!blnNoSave)
        Autosave();
}

void PhoneBook::AddGroupItem(QSGroup &objGroup, bool blnLoading)
{
    if (m_blnLoaded)
        m_objGroupsModel->AddGroup(objGroup);
    if (!blnLoading)
        Autosave();
}

// Removing the row clears the selection if that group was highlighted, through the handlers set up
// in the constructor. The refresh must therefore come second: it then lists all contacts instead
// of the group that is gone.
void PhoneBook::RemoveGroupItem(const QString &strKey)
{
    m_objGroupsModel->RemoveGroup(strKey);
    RefreshContactList();
    Autosave();
}

void PhoneBook::RemoveDeletedContactItems(qint32 lngCount)
{
    if (m_blnLoaded) {
        // From 20 contacts on the list is rebuilt in one go; up to 19 the rows are taken out
        // singly, which spares the rest of the list. The single way relies on the selection being
        // untouched since the contacts were destroyed.
        if (lngCount >= 20) {
            RefreshContactList();
        } else {
            // The selected rows are exactly those of the contacts just destroyed.
            m_objContactsModel->RemoveRows(SelectedRows());
        }
    }
    Autosave();
    UpdateStatusCount();
}

void PhoneBook::RefreshSelectedContactItems()
{
    // The rows hear of every change through the phone book: all that is left
    // is to place the rows that wait and announce the changed ones, rather
    // than to rewrite and place each selected row (all 100,000 of them).
    if (m_blnLoaded)
        m_objContactsModel->Settle();
    Autosave();
    UpdateStatusCount();
}

// Counts the rows shown, not the whole phone book: a search that leaves 12 rows gives "12 contacts
// found", and without one the last word is missing.
void PhoneBook::UpdateStatusCount()
{
    if (!m_blnLoaded)
        return;
    QString strStatus = QString::number(m_objContactsModel->rowCount()) + QStringLiteral(" contacts");
    if (!txtFind->text().isEmpty())
        strStatus += QStringLiteral(" found");
    Status(strStatus);
}

// m_intSortBy counts columns from 1, while model and header count from 0: 2 sorts by column 1.
// Anything out of range, such as the 0 of a missing setting, is first set to 1, and the corrected
// value is what gets stored at unload.
void PhoneBook::ApplyContactSort()
{
    if (m_intSortBy < 1 || m_intSortBy > QSContactsModel::ColumnCount)
        m_intSortBy = 1;
    const Qt::SortOrder enmOrder = m_blnReverseSort ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_objContactsModel->sort(m_intSortBy - 1, enmOrder);
    lvwContacts->header()->setSortIndicator(m_intSortBy - 1, enmOrder);
}

void PhoneBook::BeginRenameGroup()
{
    lvwGroups->setFocus(Qt::OtherFocusReason);
    const QModelIndexList colRows = lvwGroups->selectionModel()->selectedRows();
    // Row 0 is never opened for editing, so a call with that row selected only moves the focus.
    if (!colRows.isEmpty() && colRows.first().row() > 0)
        lvwGroups->edit(colRows.first());
}

// Another column starts in ascending order, and the same column turns the order round. With 1
// stored, a click on section 1 gives 2 ascending, and a second click gives 2 descending.
void PhoneBook::ContactHeaderClicked(int lngSection)
{
    const qint16 intColumn = static_cast<qint16>(lngSection + 1);
    if (intColumn != m_intSortBy) {
        m_intSortBy = intColumn;
        m_blnReverseSort = false;
    } else {
        m_blnReverseSort = !m_blnReverseSort;
    }
    ApplyContactSort();
}

// A newly chosen group starts without a search. The field's signals are blocked while it is
// cleared, or textChanged would rebuild the list once before the refresh below does it again.
void PhoneBook::GroupChosen()
{
    {
        const QSignalBlocker objBlocker(txtFind);
        txtFind->clear();
    }
    RefreshContactList();
}

void PhoneBook::SearchChanged()
{
    // Lives until the method returns, so the busy pointer covers the whole rebuild, which happens
    // at every change of the search text.
    const Toolkit::BusyPointer objBusy;
    RefreshContactList();
}

// True only for the list itself. While a group's name is being edited the editor has the focus,
// and this gives false.
bool PhoneBook::GroupsFocused() const
{
    return QApplication::focusWidget() == lvwGroups;
}

bool PhoneBook::HaveRows() const
{
    return m_objContactsModel->rowCount() > 0;
}

// Compares the objects and not their names, so a group that happens to be called "Everyone" too is
// not mistaken for the list of all contacts.
bool PhoneBook::IsEveryone() const
{
    return &CurrentGroup() == &m_objPhoneBook.AllContacts();
}

// Delete and Rename follow the focus: with the groups focused they concern the group, which must
// not be the one of all contacts, and with the focus elsewhere Delete concerns the selected
// contacts.
void PhoneBook::UpdateEditMenu()
{
    const bool blnGroupsFocused = GroupsFocused();
    const bool blnEveryone = IsEveryone();
    const bool blnHaveContact = bool(SelectedContact());
    mnuDelete->setEnabled((blnGroupsFocused && !blnEveryone) || (!blnGroupsFocused && blnHaveContact));
    mnuEditContact->setEnabled(!blnGroupsFocused && blnHaveContact);
    mnuSelectAllContacts->setEnabled(!blnGroupsFocused && HaveRows());
    mnuEditGroupName->setEnabled(blnGroupsFocused && !blnEveryone);
}

void PhoneBook::UpdateContactsMenu()
{
    const bool blnHaveContact = bool(SelectedContact());
    const bool blnHaveRows = HaveRows();
    // The groups are gathered only when there are rows at all. The walk covers every selected
    // contact, so its cost grows with the selection.
    const bool blnInGroups = blnHaveRows && GroupsOfSelectedContacts().Count() > 0;
    // The submenus are switched through their menuAction(), which is the entry seen in the parent
    // menu.
    for (QAction *mnuItem : {mnuPopupDeleteContacts, mnuAddContactsTo->menuAction(),
                             mnuPopupAddContactsTo->menuAction(), mnuPopupEditContact})
        mnuItem->setEnabled(blnHaveContact);
    mnuRemoveContactsFrom->menuAction()->setEnabled(blnInGroups);
    mnuPopupRemoveContactsFrom->menuAction()->setEnabled(blnInGroups);
    mnuPopupSelectAllContacts->setEnabled(blnHaveRows);
    UpdateDoNotTextItems();
    // The Edit menu's items keep that menu's rule, so its shortcut never acts
    // where the Edit menu would not.
    UpdateEditMenu();
}

void PhoneBook::UpdatePopupGroupsMenu()
{
    const bool blnEveryone = IsEveryone();
    mnuPopupRenameGroup->setEnabled(!blnEveryone);
    mnuPopupDeleteGroup->setEnabled(!blnEveryone);
}

// A press on a row that is already selected keeps the whole selection, so the popup's commands can
// act on many contacts. A press on another row selects just that one, and on empty space nothing
// changes.
void PhoneBook::ContactsRightPressed(const QPoint &objPos)
{
    const QModelIndex objIndex = lvwContacts->indexAt(objPos);
    if (objIndex.isValid() && !lvwContacts->selectionModel()->isRowSelected(objIndex.row(), QModelIndex())) {
        lvwContacts->selectionModel()->setCurrentIndex(objIndex,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    lvwContacts->setFocus(Qt::MouseFocusReason);
    // Without a contact to act on, New Contact becomes the default item. Passing null takes that
    // mark away again, which is needed because the menu object is used over and over.
    mnuPopupContacts->setDefaultAction(SelectedContact() ? nullptr : mnuPopupNewContact);
    // popup() returns at once, unlike exec(), so the mouse event is finished before the user picks
    // an item.
    mnuPopupContacts->popup(lvwContacts->viewport()->mapToGlobal(objPos));
}

// The pressed group becomes current and its contacts are listed before the menu opens, so Rename
// and Delete concern what the user sees. On empty space the menu opens for the group already
// current.
void PhoneBook::GroupsRightPressed(const QPoint &objPos)
{
    const QModelIndex objIndex = lvwGroups->indexAt(objPos);
    if (objIndex.isValid()) {
        lvwGroups->selectionModel()->setCurrentIndex(objIndex, QItemSelectionModel::ClearAndSelect);
        GroupChosen();
    }
    lvwGroups->setFocus(Qt::MouseFocusReason);
    mnuPopupGroups->popup(lvwGroups->viewport()->mapToGlobal(objPos));
}

// Gives the chosen path or, when the dialog is canceled or fails, strDefaultFileName unchanged. A
// caller that must tell the two apart passes blnChosen, which may be null and is set to false at
// the start.
QString PhoneBook::AskImportContactsFilename(const QString &strDefaultFileName, bool *blnChosen)
{
    if (blnChosen)
        *blnChosen = false;
    Toolkit::FileDialog dlgCommonDialog;
    dlgCommonDialog.Filter = QStringLiteral(
        "All contact files (*.csv, *.txt, *.qpb, *.vcf)|*.csv;*.txt;*.qpb;*.vcf|CSV (Comma delimited) (*.csv)|*.csv|"
        "Text (Tab delimited) (*.txt)|*.txt|Quillsend phonebook (*.qpb)|*.qpb|vCard (*.vcf)|*.vcf|All files "
        "(*.*)|*.*");
    // The filter text is pairs of a label and its patterns, split by bars. Entries count from 1,
    // so this picks the one with all contact files.
    dlgCommonDialog.FilterIndex = 1;
    dlgCommonDialog.Title = QStringLiteral("Select File to Import from");
    dlgCommonDialog.HideReadOnly = true;
    dlgCommonDialog.FileMustExist = true;
    // A trailing slash marks a folder: "/data/lists/" is where the dialog opens, while
    // "/data/lists/a.csv" is offered as the file itself.
    if (strDefaultFileName.endsWith(QLatin1Char('/')))
        dlgCommonDialog.InitDir = strDefaultFileName;
    else
        dlgCommonDialog.FileName = strDefaultFileName;
    try {
        // FileName may still hold the offered name after a cancel, so the dialog's own answer is
        // tested first, and an empty name does not count as a choice.
        if (Controls::ShowOpenDialog(dlgCommonDialog) && !dlgCommonDialog.FileName.isEmpty()) {
            if (blnChosen)
                *blnChosen = true;
            return dlgCommonDialog.FileName;
        }
    } catch (const QSError &) {
        // Treated as if no file was chosen.
    }
    return strDefaultFileName;
}
