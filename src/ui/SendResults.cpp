// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SendResults.h"

#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "ui/Controls.h"
#include "ui/Icons.h"
#include "ui/ListColumns.h"
#include "ui/PhoneBook.h"
#include "ui/SendAgain.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <utility>

namespace {

const QString kSection = QStringLiteral("Send Results");
const QString kFileKey = QStringLiteral("File");
constexpr int kIconKeyRole = Qt::UserRole;
enum ResultsColumn { ColStatus, ColName, ColMobile, ColMessage };
// How many average characters of a name, and of the text, a list shows at first.
constexpr int kNameChars = 24;
constexpr int kMessageChars = 30;

int Px(double dblTwips)
{
    return Toolkit::TwipsToPixels(dblTwips);
}

enum class Status { Sent, NotSent, NotConfirmed };

// A request the gateway gave no result for may or may not have gone out.
Status RequestStatus(const QSMessageRequest &objRequest)
{
    if (!objRequest.Response)
        return Status::NotConfirmed;
    return objRequest.Response->IsOK ? Status::Sent : Status::NotSent;
}

QIcon StatusIcon(Status enmStatus)
{
    switch (enmStatus) {
    case Status::Sent: return Icons::Named(QStringLiteral("tick"));
    case Status::NotSent: return Icons::Named(QStringLiteral("cross"));
    case Status::NotConfirmed: return Icons::Named(QStringLiteral("question"));
    }
    return QIcon();
}

QString StatusText(Status enmStatus)
{
    switch (enmStatus) {
    case Status::Sent: return QStringLiteral("Sent");
    case Status::NotSent: return QStringLiteral("Not sent");
    case Status::NotConfirmed: return QStringLiteral("Not confirmed");
    }
    return QString();
}

// What the status picture shows, for those who cannot see it.
QString StatusIconDescription(Status enmStatus)
{
    switch (enmStatus) {
    case Status::Sent: return QStringLiteral("Tick: the gateway took the message");
    case Status::NotSent: return QStringLiteral("Cross: the gateway refused the message");
    case Status::NotConfirmed: return QStringLiteral("Question mark: the gateway did not confirm the message");
    }
    return QString();
}

QString StatusIconKey(Status enmStatus)
{
    switch (enmStatus) {
    case Status::Sent: return QStringLiteral("tick");
    case Status::NotSent: return QStringLiteral("cross");
    case Status::NotConfirmed: return QStringLiteral("question");
    }
    return QString();
}

} // namespace

SendResults::SendResults(QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SendResults"));
    setWindowTitle(QStringLiteral("Some Messages Not Sent"));
    setModal(true);
    setSizeGripEnabled(true);

    m_Image1 = new QLabel(this);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    m_Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(Px(480), Px(480)));
    m_Image1->setGeometry(Px(120), Px(120), Px(480), Px(480));

    lblWhatHappened = new QLabel(
        QStringLiteral("Some messages could not be sent. Please see the list below for more details."), this);
    lblWhatHappened->setObjectName(QStringLiteral("lblWhatHappened"));
    lblWhatHappened->setWordWrap(true);
    lblWhatHappened->setGeometry(Px(720), Px(120), Px(6000), Px(480));

    lvwSendResults = MakeResultsList(this, QStringLiteral("lvwSendResults"));
    lvwSendResults->setAccessibleName(QStringLiteral("Results"));
    lvwSendResults->setGeometry(Px(120), Px(720), Px(6600), Px(3060));

    cmdSave = new QPushButton(QStringLiteral("Save &As..."), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    cmdSave->setGeometry(Px(120), Px(3900), Px(1335), Px(360));
    cmdSendAgain = new QPushButton(QStringLiteral("Send again to the failed"), this);
    cmdSendAgain->setObjectName(QStringLiteral("cmdSendAgain"));
    cmdSendAgain->setAutoDefault(false);
    cmdSendAgain->setGeometry(Px(1575), Px(3900), Px(2400), Px(360));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    cmdClose->setGeometry(Px(5385), Px(3900), Px(1335), Px(360));

    // Wide enough for whole numbers, a name's start and some of the text in
    // the fonts of a Linux desktop, which are wider than the design's.
    resize(std::max(Px(6840), lvwSendResults->x() + Px(240) + ResultsListWidth(lvwSendResults)), Px(4380));

    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *objWindow) {
        if (objWindow && objWindow != windowHandle())
            m_objLastFocus = objWindow;
    });

    connect(cmdSave, &QPushButton::clicked, this, &SendResults::SaveResults);
    connect(cmdSendAgain, &QPushButton::clicked, this, &SendResults::SendAgainClicked);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

QTreeWidget *SendResults::MakeResultsList(QWidget *objParent, const QString &strName)
{
    auto *lvw = new QTreeWidget(objParent);
    lvw->setObjectName(strName);
    lvw->setRootIsDecorated(false);
    lvw->setUniformRowHeights(true);
    lvw->setHeaderLabels(
        {QStringLiteral("Status"), QStringLiteral("Name"), QStringLiteral("Mobile"), QStringLiteral("Message")});
    // The message, the one long text, takes what the other columns leave.
    lvw->header()->setStretchLastSection(true);
    ListColumns::InstallCutCellToolTips(lvw);
    ListColumns::RoomForAccents(lvw);
    return lvw;
}

void SendResults::Results(const QSMessageRequests &aMessages)
{
    m_aRequests = aMessages;
    FillResultsList(lvwSendResults, aMessages);
    cmdSendAgain->setEnabled(SendAgain::HasAnyToOffer(aMessages));
}

void SendResults::FillResultsList(QTreeWidget *lvwSendResults, const QSMessageRequests &aMessages)
{
    lvwSendResults->clear();
    const std::array<QIcon, 3> aIcons = {StatusIcon(Status::Sent), StatusIcon(Status::NotSent),
                                         StatusIcon(Status::NotConfirmed)};
    QList<QTreeWidgetItem *> aItems;
    aItems.reserve(aMessages.size());
    for (const QSMessageRequest &objRequest : aMessages) {
        const Status enmStatus = RequestStatus(objRequest);
        auto *objItem = new QTreeWidgetItem(
            {StatusText(enmStatus), objRequest.Name, objRequest.InternationalMobile, objRequest.Message});
        objItem->setIcon(0, aIcons[std::size_t(enmStatus)]);
        objItem->setData(0, kIconKeyRole, StatusIconKey(enmStatus));
        objItem->setData(0, Qt::AccessibleDescriptionRole, StatusIconDescription(enmStatus));
        aItems.append(objItem);
    }
    lvwSendResults->addTopLevelItems(aItems);
    FitResultsColumns(lvwSendResults, true);
    lvwSendResults->clearSelection();
    lvwSendResults->setCurrentItem(nullptr);
}

int SendResults::ResultsListWidth(const QTreeWidget *lvw)
{
    // The status with its icon, the name's bound, the longest number and room
    // for the text, with each cell's margins.
    const QFontMetrics objMetrics = lvw->fontMetrics();
    const int lngMargins = 4 * (2 * lvw->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvw) + 8);
    return lngMargins + lvw->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, lvw) +
           objMetrics.horizontalAdvance(QStringLiteral("Not confirmed+4915123456789010")) +
           objMetrics.averageCharWidth() * (kNameChars + kMessageChars) +
           lvw->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvw);
}

void SendResults::FitResultsColumns(QTreeWidget *lvw, bool blnFit)
{
    // A number is what the user looks for, so it always shows whole; a long
    // name shows its start and the rest in its tool tip.
    if (blnFit) {
        ListColumns::FitToContent(lvw, {ColStatus, ColMobile});
        ListColumns::FitToContent(lvw, {ColName}, lvw->fontMetrics().averageCharWidth() * kNameChars);
    }
    ListColumns::WidenToContent(lvw, {ColMobile});
}

QSRetryChoice SendResults::ShowResults(const QSMessageRequests &aRequests)
{
    Results(aRequests);
    m_objAgain = {};
    exec();
    return std::exchange(m_objAgain, {});
}

void SendResults::SendAgainClicked()
{
    QSRetryChoice objChoice;
    if (!SendAgain::Offer(this, m_aRequests, objChoice))
        return;
    m_objAgain = std::move(objChoice);
    reject();
}

int SendResults::exec()
{
    // Like the post window: the program keeps one window without a parent, so
    // the window in use becomes its owner, which centres it (until a stored
    // position applies) and keeps it out of the task bar. The post window has
    // just closed and nothing may be active yet: its owner is the one in use.
    if (!parentWidget()) {
        winId();
        QWindow *objOwner = m_objLastFocus;
        while (objOwner && !objOwner->isVisible())
            objOwner = objOwner->transientParent();
        windowHandle()->setTransientParent(objOwner != windowHandle() ? objOwner : nullptr);
    }
    return QDialog::exec();
}

QString SendResults::CsvQuote(const QString &strText)
{
    QString strQuoted = strText;
    strQuoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + strQuoted + QLatin1Char('"');
}

QString SendResults::WriteListViewCsv(const QTreeWidget *lvw)
{
    const QString strCrLf = QStringLiteral("\r\n");
    const QHeaderView *objHeader = lvw->header();
    QList<int> aColumns;
    for (int lngVisual = 0; lngVisual < objHeader->count(); ++lngVisual) {
        const int lngColumn = objHeader->logicalIndex(lngVisual);
        if (!objHeader->isSectionHidden(lngColumn))
            aColumns.append(lngColumn);
    }
    // Header and rows both follow the columns' positions, so a moved column
    // keeps its values under its own header.
    QString strCsv;
    QStringList aFields;
    if (!lvw->isHeaderHidden()) {
        for (int lngColumn : aColumns)
            aFields.append(CsvQuote(lvw->headerItem()->text(lngColumn)));
        strCsv += aFields.join(QLatin1Char(',')) + strCrLf;
    }
    for (int lngRow = 0; lngRow < lvw->topLevelItemCount(); ++lngRow) {
        const QTreeWidgetItem *objItem = lvw->topLevelItem(lngRow);
        aFields.clear();
        for (int lngColumn : aColumns)
            aFields.append(CsvQuote(objItem->text(lngColumn)));
        strCsv += aFields.join(QLatin1Char(',')) + strCrLf;
    }
    return strCsv;
}

void SendResults::SaveResultsToFile(const QString &strFileName)
{
    SaveListToFile(lvwSendResults, strFileName);
}

void SendResults::SaveListToFile(const QTreeWidget *lvwSendResults, const QString &strFileName)
{
    const QString strSource = QStringLiteral("SendResults");
    QSaveFile objFile(strFileName);
    if (!objFile.open(QIODevice::WriteOnly))
        throw QSError::FromFile(objFile, strSource);
    const QByteArray bytText = Encodings::EncodeText(WriteListViewCsv(lvwSendResults));
    if (objFile.write(bytText) != bytText.size()) {
        const QSError objError = QSError::FromFile(objFile, strSource);
        objFile.cancelWriting();
        throw objError;
    }
    if (!objFile.commit())
        throw QSError::FromFile(objFile, strSource);
}

QString SendResults::AskSaveResultsFileName()
{
    const QString strDefault = PhoneBook::DefaultFileFolder() + QStringLiteral("/Send Results");
    Toolkit::FileDialog dlgCommonDialog;
    dlgCommonDialog.Save = true;
    dlgCommonDialog.Filter = QStringLiteral("CSV (Comma delimited) (*.csv)|*.csv");
    dlgCommonDialog.FilterIndex = 1;
    dlgCommonDialog.Title = QStringLiteral("Save Results As");
    dlgCommonDialog.HideReadOnly = true;
    dlgCommonDialog.OverwritePrompt = false;
    dlgCommonDialog.FileName = Settings::GetSetting(kSection, kFileKey, strDefault);
    try {
        if (!Controls::ShowSaveDialog(dlgCommonDialog) || dlgCommonDialog.FileName.isEmpty())
            return QString();
    } catch (const QSError &) {
        return QString();
    }
    // Failing to remember the name must not stop the save itself.
    try {
        Settings::SaveSetting(kSection, kFileKey, dlgCommonDialog.FileName);
    } catch (const QSError &) {
    }
    return dlgCommonDialog.FileName;
}

void SendResults::SaveResults()
{
    SaveListAs(lvwSendResults);
}

void SendResults::SaveListAs(const QTreeWidget *lvw)
{
    const QString strFileName = AskSaveResultsFileName();
    if (strFileName.isEmpty())
        return;
    const auto Failed = [](const QString &strWhy) {
        Toolkit::MsgBox(QStringLiteral("The results could not be saved to a file: ") + strWhy, Toolkit::Buttons::OK,
                        Toolkit::Icon::Information, QStringLiteral("Save Results Failed"));
    };
    // No question comes before a file is replaced, so the program's own files
    // are refused here: results written over them would lose them.
    const QString strRefusal = PhoneBook::OwnFileRefusal(strFileName);
    if (!strRefusal.isEmpty()) {
        Failed(strRefusal);
        return;
    }
    try {
        SaveListToFile(lvw, strFileName);
    } catch (const QSError &objError) {
        Failed(objError.Description());
    }
}

void SendResults::showEvent(QShowEvent *objEvent)
{
    Controls::ShowLayout(this, lvwSendResults, m_blnLayoutLoaded);
    // A stored layout may be older than the longest number shown now.
    FitResultsColumns(lvwSendResults, false);
    QDialog::showEvent(objEvent);
}

void SendResults::done(int lngResult)
{
    Controls::DoneLayout(this, lvwSendResults, m_blnLayoutLoaded);
    QDialog::done(lngResult);
}

void SendResults::resizeEvent(QResizeEvent *objEvent)
{
    QDialog::resizeEvent(objEvent);
    LayoutControls();
}

void SendResults::LayoutControls()
{
    // In pixels: the twips minimums converted once.
    const int lngGap = Px(120);
    const int lngMin = Px(400);
    const int lngWidth = width();
    const int lngHeight = height();
    lblWhatHappened->resize(std::max(lngWidth - lblWhatHappened->x() - lngGap, lngMin), lblWhatHappened->height());
    lvwSendResults->resize(std::max(lngWidth - lvwSendResults->x() - lngGap, lngMin),
                           std::max(lngHeight - lvwSendResults->y() - Px(240) - cmdSave->height(), lngMin));
    cmdSave->move(cmdSave->x(), lvwSendResults->y() + lvwSendResults->height() + lngGap);
    cmdSendAgain->move(cmdSave->x() + cmdSave->width() + lngGap, cmdSave->y());
    cmdClose->move(std::max(lngWidth - lngGap - cmdClose->width(), cmdSendAgain->x() + cmdSendAgain->width() + lngGap),
                   cmdSave->y());
}
