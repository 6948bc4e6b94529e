// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Compose.h"
#include "ui/Accessibility.h"

#include "core/HelpPages.h"
#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "messaging/AccountSettings.h"
#include "messaging/NameFields.h"
#include "messaging/QSClock.h"
#include "messaging/QSDoNotText.h"
#include "messaging/QSScheduledSends.h"
#include "messaging/QSSendOrder.h"
#include "messaging/QSSendPlan.h"
#include "messaging/Recipients.h"
#include "messaging/ScheduledSending.h"
#include "messaging/SendingSMS.h"
#include "messaging/ServerAddress.h"
#include "phonebook/QSContactList.h"
#include "ui/About.h"
#include "ui/AccountDetails.h"
#include "ui/Controls.h"
#include "ui/History.h"
#include "ui/Icons.h"
#include "ui/PhoneBook.h"
#include "ui/QSAfterFirstFrame.h"
#include "ui/QSRecipientsModel.h"
#include "ui/ScheduleSend.h"
#include "ui/Templates.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace {

const QString kSection = QStringLiteral("Compose");
const QString kTextKey = QStringLiteral("Text");

// The design client area and the controls' design places, in twips.
constexpr int kClientWidth = 4950;
constexpr int kClientHeight = 4680;
constexpr int kGap = 120;

int Twips(double dblTwips)
{
    return Toolkit::TwipsToPixels(dblTwips);
}

void Place(QWidget *ctl, int lngLeft, int lngTop, int lngWidth, int lngHeight)
{
    ctl->setGeometry(Twips(lngLeft), Twips(lngTop), Twips(lngWidth), Twips(lngHeight));
}

bool IsBreak(QChar chr)
{
    return chr == QChar::ParagraphSeparator || chr == QChar::LineSeparator;
}

// A line break is CR LF in the message, so it weighs two.
qsizetype Weight(QChar chr)
{
    return IsBreak(chr) ? 2 : 1;
}

} // namespace

Compose::Compose(QWidget *objParent) : QMainWindow(objParent)
{
    setObjectName(QStringLiteral("Compose"));
    setWindowTitle(Toolkit::AppTitle());
    m_objRecipients = new QSRecipientsModel(this);
    BuildControls();
    BuildMenus();
    FormLoad();
    // A large phone book's list takes a while to build: the window is on the
    // screen first, and takes no input before the list is full.
    m_objFirstFrame = new QSAfterFirstFrame(this, [this] {
        // Looking the icon up in the desktop's theme reads its index files
        // and loads the picture's plugin: a few milliseconds the first frame
        // does not wait for.
        setWindowIcon(Icons::Named(QStringLiteral("program")));
        FillRecipientsIfStale();
        emit inputReady();
    });
}

Compose::~Compose()
{
    // Not left to the child list: what ~QWidget sends on must not build a
    // list in a window that is gone.
    delete m_objFirstFrame;
    m_objFirstFrame = nullptr;
}

AccountDetails &Compose::Account()
{
    // Made when first shown, not at start-up: the window is not needed to
    // read the account, which is in the settings.
    if (!m_dlgAccount)
        m_dlgAccount = new AccountDetails(this);
    return *m_dlgAccount;
}

void Compose::FillRecipientsIfStale()
{
    const QSPhoneBook &objBook = PhoneBook::Instance().ReadOnlyPhoneBook();
    // Not again for the activation that follows the show, nor for any other
    // after which the book is as it was.
    if (m_blnRecipientsStale || m_objRecipientsFrom != &objBook)
        FillRecipients(objBook);
}

void Compose::BuildControls()
{
    m_picClient = new QWidget(this);
    m_picClient->setObjectName(QStringLiteral("picClient"));
    setCentralWidget(m_picClient);

    // Lowest first: it lies under the status text and the Send button.
    StatusBarResizer = new QStatusBar(m_picClient);
    StatusBarResizer->setObjectName(QStringLiteral("StatusBarResizer"));

    Label1 = new QLabel(QStringLiteral("To:"), m_picClient);
    Label1->setObjectName(QStringLiteral("Label1"));
    Place(Label1, 120, 180, 360, 195);

    cboTo = new QComboBox(m_picClient);
    cboTo->setObjectName(QStringLiteral("cboTo"));
    cboTo->setEditable(true);
    // Completion is this window's own; the box must neither add typed text to
    // the list nor measure 100,000 items for its size.
    cboTo->setCompleter(nullptr);
    cboTo->setInsertPolicy(QComboBox::NoInsert);
    cboTo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboTo->setModel(m_objRecipients);
    if (auto *lvwList = qobject_cast<QListView *>(cboTo->view()))
        lvwList->setUniformItemSizes(true);
    cboTo->setToolTip(QStringLiteral("Enter a mobile number, or the name of a contact or group of contacts"));
    // Keys typed while the box has focus reach the edit through the box, by a
    // direct call that the edit's own filter never sees.
    cboTo->installEventFilter(this);
    cboTo->lineEdit()->installEventFilter(this);
    Place(cboTo, 480, 120, 2775, 315);
    connect(cboTo, &QComboBox::editTextChanged, this, &Compose::RecipientTextChanged);
    // With fields in the text, the counts are the named recipients' own.
    connect(cboTo, &QComboBox::editTextChanged, this, [this] {
        if (NameFields::HasFields(m_objMessage.Text()))
            UpdateCharacterCount();
    });
    Label1->setBuddy(cboTo);
    Accessibility::NameBuddyAfterLabel(Label1);

    cmdPhoneBook = new QPushButton(QStringLiteral("&Phone Book..."), m_picClient);
    cmdPhoneBook->setObjectName(QStringLiteral("cmdPhoneBook"));
    cmdPhoneBook->setAutoDefault(false);
    Place(cmdPhoneBook, 3360, 120, 1455, 315);
    connect(cmdPhoneBook, &QPushButton::clicked, this, &Compose::ShowPhoneBook);

    txtTextMessage = new QPlainTextEdit(m_picClient);
    txtTextMessage->setObjectName(QStringLiteral("txtTextMessage"));
    txtTextMessage->setToolTip(QStringLiteral("Enter your text message here"));
    txtTextMessage->setAccessibleName(QStringLiteral("Text message"));
    txtTextMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtTextMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtTextMessage->setTabChangesFocus(true);
    txtTextMessage->installEventFilter(this);
    Place(txtTextMessage, 120, 600, 4695, 3495);
    connect(txtTextMessage->document(), &QTextDocument::contentsChange, this,
            [this](int lngPosition, int, int lngAdded) {
                m_lngChangePos = lngPosition;
                m_lngChangeAdded = lngAdded;
            });
    connect(txtTextMessage, &QPlainTextEdit::textChanged, this, &Compose::TextMessageChanged);

    StatusBar = new QLabel(m_picClient);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setAccessibleDescription(QStringLiteral("Status"));
    StatusBar->setFrameShape(QFrame::Panel);
    StatusBar->setFrameShadow(QFrame::Sunken);
    StatusBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Place(StatusBar, 120, 4200, 3315, 375);

    cmdSend = new QPushButton(QStringLiteral("Send"), m_picClient);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setAutoDefault(false);
    QFont objBold = cmdSend->font();
    objBold.setBold(true);
    cmdSend->setFont(objBold);
    Place(cmdSend, 3600, 4200, 1215, 375);
    connect(cmdSend, &QPushButton::clicked, this, &Compose::SendCommand);

    Place(StatusBarResizer, 0, kClientHeight - 375, kClientWidth, 375);

    setTabOrder(cboTo, cmdPhoneBook);
    setTabOrder(cmdPhoneBook, txtTextMessage);
    setTabOrder(txtTextMessage, cmdSend);

    m_picClient->installEventFilter(this);
    // The design width was made for narrower fonts than a Linux desktop's
    // (DejaVu Sans): the window starts wide enough for its longest status.
    const int lngClientWidth =
        std::max(Twips(kClientWidth), StatusBar->x() + LongestStatusWidth() + Twips(2 * kGap) + cmdSend->width());
    resize(lngClientWidth, Twips(kClientHeight) + menuBar()->sizeHint().height());
}

void Compose::BuildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSend = Controls::AddItem(this, mnuFile, QStringLiteral("mnuSend"), QStringLiteral("&Send"),
                                QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(mnuSend, &QAction::triggered, this, &Compose::SendCommand);
    mnuSendLater = Controls::AddItem(this, mnuFile, QStringLiteral("mnuSendLater"), QStringLiteral("Send &Later..."),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(mnuSendLater, &QAction::triggered, this, &Compose::SendLaterCommand);
    QAction *mnuExit = Controls::AddItem(this, mnuFile, QStringLiteral("mnuExit"), QStringLiteral("E&xit"));
    connect(mnuExit, &QAction::triggered, this, &Compose::close);
    connect(mnuFile, &QMenu::aboutToShow, this, [this] {
        mnuSend->setEnabled(cmdSend->isEnabled());
        mnuSendLater->setEnabled(cmdSend->isEnabled());
    });
    // The shortcuts stay with the commands, which answer an empty message themselves.
    connect(mnuFile, &QMenu::aboutToHide, this, [this] {
        mnuSend->setEnabled(true);
        mnuSendLater->setEnabled(true);
    });

    QMenu *mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    connect(Controls::AddItem(this, mnuTools, QStringLiteral("mnuPhoneBook"), QStringLiteral("&Phone Book...")),
            &QAction::triggered, this, &Compose::ShowPhoneBook);
    connect(Controls::AddItem(this, mnuTools, QStringLiteral("mnuAccount"), QStringLiteral("&Account Details...")),
            &QAction::triggered, this, &Compose::ShowAccount);
    connect(Controls::AddItem(this, mnuTools, QStringLiteral("mnuHistory"), QStringLiteral("&History...")),
            &QAction::triggered, this, &Compose::ShowHistory);
    mnuTools->addSeparator();
    QMenu *mnuInsertField = mnuTools->addMenu(QStringLiteral("Insert &Field"));
    mnuInsertField->setObjectName(QStringLiteral("mnuInsertField"));
    connect(Controls::AddItem(this, mnuInsertField, QStringLiteral("mnuFieldName"), QStringLiteral("&Name")),
            &QAction::triggered, this, [this] { InsertField(NameFields::Name); });
    connect(Controls::AddItem(this, mnuInsertField, QStringLiteral("mnuFieldFirstName"), QStringLiteral("&First Name")),
            &QAction::triggered, this, [this] { InsertField(NameFields::FirstName); });
    connect(Controls::AddItem(this, mnuTools, QStringLiteral("mnuPreview"), QStringLiteral("Pre&view Texts...")),
            &QAction::triggered, this, &Compose::PreviewTexts);
    connect(Controls::AddItem(this, mnuTools, QStringLiteral("mnuTemplates"), QStringLiteral("&Templates...")),
            &QAction::triggered, this, [this] {
                Templates dlgTemplates(TextMessage(), this);
                dlgTemplates.exec();
                // At the caret, as a paste: nothing typed is lost, and an empty box simply gets the text.
                if (const std::optional<QString> &strText = dlgTemplates.ChosenText()) {
                    QString strPlain = *strText;
                    txtTextMessage->insertPlainText(strPlain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                    txtTextMessage->setFocus();
                }
            });

    QMenu *mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    connect(Controls::AddItem(this, mnuHelp, QStringLiteral("mnuOnlineHelp"), QStringLiteral("&Online Help"),
                              QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, &Compose::OnlineHelp);
    connect(Controls::AddItem(this, mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("&About...")),
            &QAction::triggered, this, &Compose::ShowAbout);
}

void Compose::FormLoad()
{
    m_objMessage.SetText(TextMessage());
    UpdateCharacterCount();
    LoadMessageText();
    Controls::LoadFormPosition(this);
    m_blnAutoComplete = true;
}

bool Compose::event(QEvent *objEvent)
{
    // Also after every dialog or window above it closes, so changes made in
    // the phone book window show up here. And when shown: a compositor may
    // leave a new window unactivated (a headless one always does), and a name
    // typed then must still find its contact.
    if ((objEvent->type() == QEvent::WindowActivate || objEvent->type() == QEvent::Show) && !m_objFirstFrame->Pending())
        FillRecipientsIfStale();
    return QMainWindow::event(objEvent);
}

bool Compose::eventFilter(QObject *objWatched, QEvent *objEvent)
{
    if (objWatched == m_picClient && objEvent->type() == QEvent::Resize) {
        FormResize();
    } else if ((objWatched == cboTo || objWatched == cboTo->lineEdit()) && objEvent->type() == QEvent::KeyPress) {
        const int lngKey = static_cast<QKeyEvent *>(objEvent)->key();
        m_blnAutoComplete = lngKey != Qt::Key_Delete && lngKey != Qt::Key_Backspace;
    } else if (objWatched == txtTextMessage && objEvent->type() == QEvent::FocusIn) {
        txtTextMessage->selectAll();
    }
    return QMainWindow::eventFilter(objWatched, objEvent);
}

void Compose::FormResize()
{
    const int lngScaleWidth = m_picClient->width();
    const int lngScaleHeight = m_picClient->height();
    const int lngGap = Twips(kGap);
    const int lngMinimum = Twips(120);

    QRect rctText = txtTextMessage->geometry();
    rctText.moveTop(cboTo->geometry().bottom() + 1 + lngGap);
    rctText.setWidth(std::max(lngScaleWidth - 2 * rctText.left(), lngMinimum));
    rctText.setHeight(std::max(lngScaleHeight - rctText.top() - Twips(240) - StatusBar->height(), lngMinimum));
    txtTextMessage->setGeometry(rctText);

    QRect rctStatus = StatusBar->geometry();
    rctStatus.moveTop(rctText.bottom() + 1 + lngGap);
    rctStatus.setWidth(std::max(lngScaleWidth - rctStatus.left() - cmdSend->width() - Twips(240), lngMinimum));
    StatusBar->setGeometry(rctStatus);
    cmdSend->move(rctStatus.right() + 1 + lngGap, rctStatus.top());

    QRect rctTo = cboTo->geometry();
    rctTo.setWidth(std::max(lngScaleWidth - rctTo.left() - cmdPhoneBook->width() - Twips(240), lngMinimum));
    cboTo->setGeometry(rctTo);
    cmdPhoneBook->move(rctTo.right() + 1 + lngGap, cmdPhoneBook->y());

    StatusBarResizer->setGeometry(0, lngScaleHeight - StatusBarResizer->height(), lngScaleWidth,
                                  StatusBarResizer->height());

    if (!m_blnResized) {
        m_blnResized = true;
        // After the show has finished, so the balance request's window comes
        // up over a window that is already on the screen.
        QTimer::singleShot(0, this, &Compose::FirstShow);
    }
}

void Compose::FirstShow()
{
    if (!isVisible())
        return;
    Controls::LoadFormPosition(this);
    // A first start shows where the account goes, in place of the prompt
    // for a text; a text kept from before keeps its count.
    if (!AccountSettings::Username().isEmpty())
        ShowBalance();
    else if (TextMessage().isEmpty())
        SetStatus(QStringLiteral("No account: Tools \u25B8 Account Details"));
}

void Compose::FillRecipients(const QSPhoneBook &objPhoneBook)
{
    if (m_objRecipientsFrom != &objPhoneBook) {
        if (m_objRecipientsFrom)
            disconnect(m_objRecipientsFrom, nullptr, this, nullptr);
        m_objRecipientsFrom = const_cast<QSPhoneBook *>(&objPhoneBook);
        // Every change of what the list shows, names and groups, or of
        // everything at once.
        const auto fnStale = [this] { m_blnRecipientsStale = true; };
        for (const auto fnSignal :
             {&QSPhoneBook::contactAdded, &QSPhoneBook::contactChanged, &QSPhoneBook::contactRemoved,
              &QSPhoneBook::groupAdded, &QSPhoneBook::groupRenamed, &QSPhoneBook::groupRemoved})
            connect(m_objRecipientsFrom, fnSignal, this, fnStale);
        connect(m_objRecipientsFrom, &QSPhoneBook::reset, this, fnStale);
    }
    m_blnRecipientsStale = false;
    const QString strText = cboTo->currentText();
    m_objRecipients->Rebuild(objPhoneBook);
    cboTo->setCurrentIndex(-1);
    cboTo->setEditText(strText);
}

void Compose::RecipientTextChanged()
{
    const bool blnComplete = m_blnAutoComplete;
    // Text the program sets is never completed.
    m_blnAutoComplete = false;
    if (!blnComplete)
        return;
    QLineEdit *txtTo = cboTo->lineEdit();
    const QString strTyped = txtTo->text();
    if (strTyped.isEmpty() || txtTo->cursorPosition() != strTyped.size() || txtTo->hasSelectedText())
        return;
    const int lngRow = m_objRecipients->FindPrefix(strTyped);
    if (lngRow < 0)
        return;
    const QString &strItem = m_objRecipients->Text(lngRow);
    // The typed characters keep their case; typing on replaces the rest.
    txtTo->setText(strTyped + strItem.mid(strTyped.size()));
    txtTo->setSelection(int(strTyped.size()), int(strItem.size() - strTyped.size()));
}

QString Compose::TextMessage() const
{
    QString strText = txtTextMessage->document()->toRawText();
    if (std::none_of(strText.cbegin(), strText.cend(), IsBreak))
        return strText;
    QString strResult;
    strResult.reserve(strText.size() + 16);
    for (QChar chr : std::as_const(strText)) {
        if (IsBreak(chr))
            strResult += QStringLiteral("\r\n");
        else
            strResult += chr;
    }
    return strResult;
}

void Compose::SetTextMessage(const QString &strText)
{
    QString strPlain = strText;
    strPlain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtTextMessage->setPlainText(strPlain);
}

void Compose::TrimToMaxLength()
{
    QTextDocument *objDocument = txtTextMessage->document();
    const QString strRaw = objDocument->toRawText();
    qsizetype lngExcess = -QSMessage::MaxLength();
    for (QChar chr : strRaw)
        lngExcess += Weight(chr);
    if (lngExcess <= 0)
        return;
    // What was just put in goes first: the box never takes more than fits.
    const qsizetype lngSize = strRaw.size();
    qsizetype lngEnd = std::clamp<qsizetype>(qsizetype(m_lngChangePos) + m_lngChangeAdded, 0, lngSize);
    const qsizetype lngFloor = std::clamp<qsizetype>(m_lngChangePos, 0, lngEnd);
    qsizetype lngStart = lngEnd;
    while (lngExcess > 0 && lngStart > lngFloor)
        lngExcess -= Weight(strRaw[--lngStart]);
    // Text that came some other way loses its end.
    if (lngExcess > 0) {
        lngEnd = lngSize;
        lngStart = lngSize;
        lngExcess = -QSMessage::MaxLength();
        for (QChar chr : strRaw)
            lngExcess += Weight(chr);
        while (lngExcess > 0 && lngStart > 0)
            lngExcess -= Weight(strRaw[--lngStart]);
    }
    if (lngStart > 0 && strRaw[lngStart].isLowSurrogate() && strRaw[lngStart - 1].isHighSurrogate())
        --lngStart;
    QTextCursor objCursor(objDocument);
    objCursor.setPosition(int(lngStart));
    objCursor.setPosition(int(lngEnd), QTextCursor::KeepAnchor);
    objCursor.removeSelectedText();
    txtTextMessage->setTextCursor(objCursor);
}

void Compose::TextMessageChanged()
{
    if (m_blnSettingText)
        return;
    m_blnSettingText = true;
    TrimToMaxLength();
    const QString strText = TextMessage();
    QString strRejected;
    const QString strClean = QSMessage::RemoveInvalidChars(strText, strRejected);
    QString strWarning;
    if (!strRejected.isEmpty()) {
        strWarning = QStringLiteral("Character ") + strRejected + QStringLiteral(" not allowed in text messages!");
        SetTextMessage(strClean);
        txtTextMessage->moveCursor(QTextCursor::End);
    }
    m_blnSettingText = false;
    m_objMessage.SetText(strClean);
    UpdateCharacterCount();
    if (!strWarning.isEmpty())
        SetStatus(strWarning);
}

namespace {

// What the history file and its write-ahead log look like on disk: any
// change to the list changes one of them.
QByteArray FileStamp(const QString &strFileName)
{
    QByteArray bytStamp = QFile::encodeName(strFileName);
    for (const char *strSuffix : {"", "-wal"}) {
        struct stat objStat
        {
        };
        if (::stat((QFile::encodeName(strFileName) + strSuffix).constData(), &objStat) != 0)
            continue;
        bytStamp += '|' + QByteArray::number(qint64(objStat.st_ino)) + ':' +
                    QByteArray::number(qint64(objStat.st_size)) + ':' +
                    QByteArray::number(qint64(objStat.st_mtim.tv_sec)) + '.' +
                    QByteArray::number(qint64(objStat.st_mtim.tv_nsec));
    }
    return bytStamp;
}

// The do-not-text numbers for the counts, which follow each key: read again
// only when the file changed. None when the list cannot be read.
const std::optional<QSet<QString>> &ListedForCounts()
{
    static std::optional<QSet<QString>> s_colNumbers;
    static QByteArray s_bytStamp;
    const QString strFileName = QSDoNotText::DefaultFileName();
    const QByteArray bytStamp = FileStamp(strFileName);
    // Stamped before reading: a change made meanwhile is read at the next look.
    if (bytStamp != s_bytStamp) {
        s_colNumbers = QSDoNotText(strFileName).All();
        s_bytStamp = bytStamp;
    }
    return s_colNumbers;
}

QString Range(qint64 lngFewest, qint64 lngMost)
{
    return lngFewest == lngMost ? QString::number(lngMost)
                                : QString::number(lngFewest) + u'\u2013' + QString::number(lngMost);
}

} // namespace

void Compose::UpdateCharacterCount()
{
    const QString strText = TextMessage();
    QString strStatus;
    if (strText.isEmpty()) {
        strStatus = QStringLiteral("Please enter a text message to send");
    } else if (!NameFields::HasFields(m_objMessage.Text())) {
        strStatus = QString::number(strText.size()) + QStringLiteral(" characters");
        const qsizetype lngParts = m_objMessage.MessageParts().size();
        if (lngParts == 1)
            strStatus += QStringLiteral(" in 1 text message");
        else
            strStatus += QStringLiteral(" in ") + QString::number(lngParts) + QStringLiteral(" text messages");
    } else {
        QSContactList objRecipients = NamedRecipients();
        // Before anyone is named, the text as it reads without a name.
        if (objRecipients.Count() == 0)
            objRecipients.Add(*QSContact::Create());
        const QSSendPlan objPlan =
            QSSendPlan::Of(objRecipients, m_objMessage, true, ListedForCounts().value_or(QSet<QString>()));
        if (objPlan.Recipients > 0) {
            strStatus =
                Range(objPlan.FewestCharacters, objPlan.MostCharacters) + QStringLiteral(" characters") +
                (objPlan.MostParts == 1 ? QStringLiteral(" in 1 text message")
                                        : QStringLiteral(" in ") + Range(objPlan.FewestParts, objPlan.MostParts) +
                                              QStringLiteral(" text messages"));
        } else if (objPlan.DoNotText > 0) {
            strStatus = QStringLiteral("All asked not to be texted");
        }
        if (!objPlan.TooLong.isEmpty()) {
            if (!strStatus.isEmpty())
                strStatus += QStringLiteral("; ");
            strStatus +=
                QStringLiteral("too long for ") + objPlan.TooLong.first() +
                (objPlan.TooLong.size() > 1
                     ? QStringLiteral(" and ") + QString::number(objPlan.TooLong.size() - 1) + QStringLiteral(" more")
                     : QString());
        }
    }
    cmdSend->setEnabled(!strText.isEmpty());
    SetStatus(strStatus);
}

int Compose::LongestStatusWidth() const
{
    // The widest of each kind of status, with the largest numbers it can hold.
    static const QStringList aLongest = {
        QStringLiteral("Message failed. 32767 messages remaining"),
        QStringLiteral("Please enter a text message to send"),
        QStringLiteral("472 characters in 10 text messages"),
        QStringLiteral("Character W not allowed in text messages!"),
        QStringLiteral("32767 Messages Remaining"),
        QStringLiteral("Sending cancelled!"),
        QStringLiteral("No account: Tools \u25B8 Account Details"),
    };
    const QString strShown = StatusBar->text();
    int lngWidth = 0;
    for (const QString &strText : aLongest) {
        StatusBar->setText(strText);
        lngWidth = std::max(lngWidth, StatusBar->sizeHint().width());
    }
    StatusBar->setText(strShown);
    return lngWidth;
}

QSContactList Compose::NamedRecipients() const
{
    QSContactList objRecipients;
    // The window is made before the start-up has its phone book, which is
    // then still being opened on another thread: no one is named yet.
    if (!PhoneBook::HasInstance())
        return objRecipients;
    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    const QString strTyped = cboTo->currentText();
    const int lngIndex = cboTo->currentIndex();
    if (lngIndex >= 0 && cboTo->itemText(lngIndex) == strTyped) {
        const qint32 lngNumber = m_objRecipients->Number(lngIndex);
        if (lngNumber >= 0)
            objRecipients.Add(*frmPhoneBook.GetContact(lngNumber));
        else
            objRecipients = frmPhoneBook.GetGroup(-lngNumber)->ContactList();
        return objRecipients;
    }
    try {
        Recipients::Resolve(frmPhoneBook.ReadOnlyPhoneBook(), strTyped, objRecipients);
    } catch (const QSError &) {
        // A number of no known country names no one yet; the send says why.
    }
    return objRecipients;
}

void Compose::InsertField(QStringView strField)
{
    txtTextMessage->insertPlainText(strField.toString());
    txtTextMessage->setFocus();
}

void Compose::PreviewTexts()
{
    constexpr qsizetype kShown = 5;
    const QSContactList objRecipients = NamedRecipients();
    if (objRecipients.Count() == 0) {
        Toolkit::MsgBox(QStringLiteral("Choose who the message is to in \"To:\" to see the texts they get."),
                        Toolkit::Buttons::OK, Toolkit::Icon::Information);
        return;
    }
    const std::optional<QSet<QString>> &colListed = ListedForCounts();
    const QSSendPlan objPlan = QSSendPlan::Of(objRecipients, m_objMessage, true, colListed.value_or(QSet<QString>()));
    QStringList aShown;
    for (qsizetype i = 0; i < objPlan.Requests.size() && aShown.size() < kShown; ++i) {
        const QSMessageRequest &objRequest = objPlan.Requests[i];
        if (i > 0 && objPlan.Requests[i - 1].Name == objRequest.Name &&
            objPlan.Requests[i - 1].InternationalMobile == objRequest.InternationalMobile)
            continue;
        // The whole text as it reaches the phone, not the parts it goes in.
        QSMessage objOwn;
        objOwn.SetText(NameFields::Fill(m_objMessage.Text(), objRequest.Name));
        aShown << QStringLiteral("To ") + objRequest.Name + QStringLiteral(" (") + objRequest.InternationalMobile +
                      QStringLiteral("):\r\n") + objOwn.Text();
    }
    QString strPreview = aShown.join(QStringLiteral("\r\n\r\n"));
    if (objPlan.Recipients > aShown.size())
        strPreview +=
            QStringLiteral("\r\n\r\n") + QStringLiteral("and %1 more.").arg(objPlan.Recipients - aShown.size());
    if (!objPlan.TooLong.isEmpty())
        strPreview += QStringLiteral("\r\n\r\nToo long to send, with the name filled in: ") +
                      objPlan.TooLong.join(QStringLiteral(", "));
    if (objPlan.DoNotText > 0)
        strPreview += QStringLiteral("\r\n\r\n") + QSSendOrder::DoNotTextLine(objPlan.DoNotText) + u'.';
    if (!colListed)
        strPreview += QStringLiteral("\r\n\r\nThe do-not-text list cannot be read: the send will be refused.");
    if (strPreview.startsWith(QStringLiteral("\r\n\r\n")))
        strPreview.remove(0, 4); // no texts before the lines that say why
    Toolkit::MsgBox(strPreview, Toolkit::Buttons::OK, Toolkit::Icon::Information);
}

void Compose::SetStatus(const QString &strText)
{
    StatusBar->setText(strText);
    StatusBar->setToolTip(strText);
}

void Compose::ShowBalance()
{
    const QString strUsername = AccountSettings::Username();
    if (strUsername.isEmpty())
        return;
    qint16 intBalance = -1;
    QString strError;
    if (SendingSMS::GetBalance(strUsername, AccountSettings::Password(), intBalance, strError) ==
        SendingSMS::CodeSuccess) {
        SetStatus(QString::number(intBalance) + QStringLiteral(" Messages Remaining"));
    }
}

bool Compose::ResolveRecipient(QSContactList &objRecipients)
{
    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    const QString strTyped = cboTo->currentText();
    // An item picked from the list is that item, though others may share its name.
    const int lngIndex = cboTo->currentIndex();
    if (lngIndex >= 0 && cboTo->itemText(lngIndex) == strTyped) {
        const qint32 lngNumber = m_objRecipients->Number(lngIndex);
        if (lngNumber >= 0) {
            const QSContactPtr objContact = frmPhoneBook.GetContact(lngNumber);
            objRecipients.SetName(objContact->Name());
            objRecipients.Add(*objContact);
        } else {
            objRecipients = frmPhoneBook.GetGroup(-lngNumber)->ContactList();
        }
        return true;
    }
    // Typed text is read as the command line reads it.
    const Recipients::Match objMatch = Recipients::Find(frmPhoneBook.ReadOnlyPhoneBook(), strTyped);
    switch (objMatch.Kind) {
    case Recipients::Found::Contact:
        objRecipients.SetName(objMatch.Contact->Name());
        objRecipients.Add(*objMatch.Contact);
        return true;
    case Recipients::Found::Group: objRecipients = objMatch.Group->ContactList(); return true;
    case Recipients::Found::TooLong:
        Toolkit::MsgBox(Recipients::TooLongText(strTyped), Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
        return false;
    case Recipients::Found::Number: {
        // A number asked not to be texted is refused by the send as it is;
        // keeping it as a contact first would only be asked for nothing.
        const std::optional<QSet<QString>> &colListed = ListedForCounts();
        if (colListed && colListed->contains(QSDoNotText::International(strTyped))) {
            const QSContactPtr objContact = QSContact::Create();
            objContact->SetName(strTyped);
            objContact->SetMobile(Recipients::TypedNumber(strTyped));
            objRecipients.Add(*objContact);
            return true;
        }
        break;
    }
    case Recipients::Found::Nothing: break;
    }
    const QSContactPtr objContact = QSContact::Create();
    if (!frmPhoneBook.EditContact(*objContact, true, strTyped,
                                  objMatch.Kind == Recipients::Found::Number ? strTyped : QString(), false))
        return false;
    FillRecipients(frmPhoneBook.ReadOnlyPhoneBook());
    objRecipients.SetName(objContact->Name());
    objRecipients.Add(*objContact);
    return true;
}

void Compose::SendCommand()
{
    if (TextMessage().isEmpty()) {
        Toolkit::MsgBox(QStringLiteral("Please enter a text message."), Toolkit::Buttons::OK,
                        Toolkit::Icon::Exclamation);
        txtTextMessage->setFocus();
        return;
    }
    try {
        QSContactList objRecipients;
        bool blnCancelled = !ResolveRecipient(objRecipients);
        if (!EnsureAccount())
            blnCancelled = true;
        QSSendOutcome objOutcome;
        if (!blnCancelled) {
            const QSSendOrder objOrder(
                {AccountSettings::Username(), AccountSettings::Password(), AccountSettings::ReplyEmailAddress()},
                objRecipients, m_objMessage);
            objOutcome = objOrder.SendWithRetries(&QSSendOrder::AskInBox);
            blnCancelled = objOutcome.Declined;
        }
        if (blnCancelled) {
            SetStatus(QStringLiteral("Sending cancelled!"));
        } else {
            // The last send the user started: a send again chosen in its results window comes after the first.
            QString strStatus =
                objOutcome.Succeeded() ? QStringLiteral("Message sent") : QStringLiteral("Message failed");
            if (objOutcome.Balance >= 0)
                strStatus +=
                    QStringLiteral(". ") + QString::number(objOutcome.Balance) + QStringLiteral(" messages remaining");
            SetStatus(strStatus);
        }
    } catch (const QSError &objError) {
        Toolkit::MsgBox(objError.Description(), Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
    }
    cboTo->setFocus();
}

bool Compose::EnsureAccount()
{
    if (!AccountSettings::Username().isEmpty())
        return true;
    if (Toolkit::MsgBox(QStringLiteral("Please buy some messages to continue.\r\n\r\nIf you have already bought "
                                       "messages then please enter your account details sent to you by email, subject "
                                       "\"Quillsend Account\".\r\n\r\nDo you want to buy messages online now?"),
                        Toolkit::Buttons::YesNo, Toolkit::Icon::Information) == Toolkit::Answer::Yes)
        Account().BuyMessages();
    // Either answer leads to where the account is entered; once it
    // is, the send the user asked for goes on.
    return ShowAccount() && !AccountSettings::Username().isEmpty();
}

void Compose::SendLaterCommand()
{
    if (TextMessage().isEmpty()) {
        Toolkit::MsgBox(QStringLiteral("Please enter a text message."), Toolkit::Buttons::OK,
                        Toolkit::Icon::Exclamation);
        txtTextMessage->setFocus();
        return;
    }
    try {
        QSContactList objRecipients;
        bool blnCancelled = !ResolveRecipient(objRecipients);
        if (!blnCancelled && !EnsureAccount())
            blnCancelled = true;
        std::optional<QDateTime> objWhen;
        if (!blnCancelled) {
            // Asked now, as Send asks: when it goes, nobody may be at the keyboard.
            const QSSendOrder objOrder(
                {AccountSettings::Username(), AccountSettings::Password(), AccountSettings::ReplyEmailAddress()},
                objRecipients, m_objMessage);
            const QSSendOrder::Approval enmApproval = objOrder.Approve(&QSSendOrder::AskInBox);
            if (enmApproval == QSSendOrder::Approval::Refused) {
                cboTo->setFocus();
                return;
            }
            blnCancelled = enmApproval == QSSendOrder::Approval::Declined;
        }
        const QTimeZone objZone = QTimeZone::systemTimeZone();
        if (!blnCancelled) {
            objWhen = ScheduleSend::Ask(this, ScheduledSending::NextFullHour(QSClock::NowUtc(), objZone), objZone);
            blnCancelled = !objWhen;
        }
        if (blnCancelled) {
            SetStatus(QStringLiteral("Sending cancelled!"));
        } else {
            QSScheduledSends objStore(QSScheduledSends::DefaultFileName());
            if (objStore.Add(ScheduledSending::Make(objRecipients, m_objMessage, *objWhen, objZone)) < 0) {
                Toolkit::MsgBox(QStringLiteral("The send could not be scheduled:") + QStringLiteral("\r\n\r\n") +
                                    objStore.Error(),
                                Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
                SetStatus(QStringLiteral("Sending cancelled!"));
            } else {
                SetStatus(ScheduledSending::ScheduledText(*objWhen));
            }
        }
    } catch (const QSError &objError) {
        Toolkit::MsgBox(objError.Description(), Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
    }
    cboTo->setFocus();
}

void Compose::ShowPhoneBook()
{
    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    frmPhoneBook.show();
    frmPhoneBook.raise();
    frmPhoneBook.activateWindow();
}

bool Compose::ShowAccount()
{
    if (Account().exec() != QDialog::Accepted)
        return false;
    // An account just entered has its balance asked for at once, so the
    // next cost question knows it and the status shows it.
    if (SendingSMS::KnownBalance() < 0)
        ShowBalance();
    return true;
}

void Compose::ShowHistory()
{
    History dlgHistory(this);
    dlgHistory.exec();
}

void Compose::ShowAbout()
{
    About dlgAbout(this);
    dlgAbout.exec();
}

void Compose::OnlineHelp()
{
    // The page that came with the program matches this version and needs no network.
    Toolkit::OpenDocument(HelpPages::HelpAddress(ServerAddress::BaseURL() + QStringLiteral("/quillsend/help.html")));
}

void Compose::SaveMessageText()
{
    try {
        Settings::SaveSetting(kSection, kTextKey, TextMessage());
    } catch (const QSError &objError) {
        // The program still ends; the user learns that the text was not kept.
        Toolkit::MsgBox(objError.Description(), Toolkit::Buttons::OK, Toolkit::Icon::Exclamation);
    }
}

void Compose::LoadMessageText()
{
    QString strText;
    try {
        strText = Settings::GetSetting(kSection, kTextKey, QString());
    } catch (const QSError &) {
        // An unreadable store gives an empty box, as a first start does.
    }
    SetTextMessage(strText);
}

void Compose::closeEvent(QCloseEvent *objEvent)
{
    Controls::SaveFormPosition(this);
    SaveMessageText();
    // The program ends with this window, so the phone book window goes with
    // it (its closing saves the phone book and its layout).
    PhoneBook::Instance().close();
    objEvent->accept();
}
