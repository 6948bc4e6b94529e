#include "ui/SendResults.h"

#include "ui/Controls.h"
#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Settings.h"
#include "core/Toolkit.h"
#include "core/Utils.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <array>

namespace {

const QString kSection = QStringLiteral("Send Results");
const QString kFileKey = QStringLiteral("File");
constexpr int kIconKeyRole = Qt::UserRole;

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
    QPixmap pixIcon(16, 16);
    pixIcon.fill(Qt::transparent);
    QPainter objPainter(&pixIcon);
    objPainter.setRenderHint(QPainter::Antialiasing);
    switch (enmStatus) {
    case Status::Sent:
        objPainter.setPen(QPen(QColor(0x1B, 0x8A, 0x2E), 2.5));
        objPainter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case Status::NotSent:
        objPainter.setPen(QPen(QColor(0xC6, 0x28, 0x28), 2.5));
        objPainter.drawLine(QPointF(4, 4), QPointF(12, 12));
        objPainter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Status::NotConfirmed: {
        objPainter.setPen(QPen(QColor(0xB2, 0x6A, 0x00), 2.2));
        QPainterPath objPath;
        objPath.moveTo(5, 5.5);
        objPath.cubicTo(5, 1.5, 11.5, 1.5, 11.5, 5.5);
        objPath.cubicTo(11.5, 8, 8, 8, 8, 10.5);
        objPainter.drawPath(objPath);
        objPainter.setPen(Qt::NoPen);
        objPainter.setBrush(QColor(0xB2, 0x6A, 0x00));
        objPainter.drawEllipse(QPointF(8, 13.5), 1.3, 1.3);
        break;
    }
    }
    return QIcon(pixIcon);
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

    m_lblWhatHappened = new QLabel(
        QStringLiteral("Some messages could not be sent. Please see the list below for more details."), this);
    m_lblWhatHappened->setObjectName(QStringLiteral("lblWhatHappened"));
    m_lblWhatHappened->setWordWrap(true);
    m_lblWhatHappened->setGeometry(Px(720), Px(120), Px(6000), Px(480));

    m_lvwSendResults = new QTreeWidget(this);
    m_lvwSendResults->setObjectName(QStringLiteral("lvwSendResults"));
    m_lvwSendResults->setRootIsDecorated(false);
    m_lvwSendResults->setUniformRowHeights(true);
    m_lvwSendResults->setHeaderLabels(
        {QStringLiteral("Status"), QStringLiteral("Name"), QStringLiteral("Mobile"), QStringLiteral("Message")});
    m_lvwSendResults->setGeometry(Px(120), Px(720), Px(6600), Px(3060));

    m_cmdSave = new QPushButton(QStringLiteral("Save &As..."), this);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdSave->setDefault(true);
    m_cmdSave->setGeometry(Px(120), Px(3900), Px(1335), Px(360));
    m_cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setAutoDefault(false);
    m_cmdClose->setGeometry(Px(5385), Px(3900), Px(1335), Px(360));

    resize(Px(6840), Px(4380));

    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *objWindow) {
        if (objWindow && objWindow != windowHandle())
            m_objLastFocus = objWindow;
    });

    connect(m_cmdSave, &QPushButton::clicked, this, &SendResults::SaveResults);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void SendResults::Results(const QSMessageRequests &aMessages)
{
    m_lvwSendResults->clear();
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
        aItems.append(objItem);
    }
    m_lvwSendResults->addTopLevelItems(aItems);
    m_lvwSendResults->clearSelection();
    m_lvwSendResults->setCurrentItem(nullptr);
}

void SendResults::ShowResults(const QSMessageRequests &aRequests)
{
    Results(aRequests);
    exec();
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
    for (int intVisual = 0; intVisual < objHeader->count(); ++intVisual) {
        const int intColumn = objHeader->logicalIndex(intVisual);
        if (!objHeader->isSectionHidden(intColumn))
            aColumns.append(intColumn);
    }
    // Header and rows both follow the columns' positions, so a moved column
    // keeps its values under its own header.
    QString strCsv;
    QStringList aFields;
    if (!lvw->isHeaderHidden()) {
        for (int intColumn : aColumns)
            aFields.append(CsvQuote(lvw->headerItem()->text(intColumn)));
        strCsv += aFields.join(QLatin1Char(',')) + strCrLf;
    }
    for (int intRow = 0; intRow < lvw->topLevelItemCount(); ++intRow) {
        const QTreeWidgetItem *objItem = lvw->topLevelItem(intRow);
        aFields.clear();
        for (int intColumn : aColumns)
            aFields.append(CsvQuote(objItem->text(intColumn)));
        strCsv += aFields.join(QLatin1Char(',')) + strCrLf;
    }
    return strCsv;
}

void SendResults::SaveResultsToFile(const QString &strFileName)
{
    const QString strSource = QStringLiteral("SendResults");
    QSaveFile objFile(strFileName);
    if (!objFile.open(QIODevice::WriteOnly))
        throw QSError::FromFile(objFile, strSource);
    const QByteArray bytText = Encodings::EncodeText(WriteListViewCsv(m_lvwSendResults));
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
    const QString strDefault = Utils::GetDocumentsFolder() + QStringLiteral("/Send Results");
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
    const QString strFileName = AskSaveResultsFileName();
    if (strFileName.isEmpty())
        return;
    try {
        SaveResultsToFile(strFileName);
    } catch (const QSError &objError) {
        Toolkit::MsgBox(QStringLiteral("The results could not be saved to a file: ") + objError.Description(),
                        Toolkit::Buttons::OK, Toolkit::Icon::Information, QStringLiteral("Save Results Failed"));
    }
}

void SendResults::showEvent(QShowEvent *objEvent)
{
    if (!m_blnLayoutLoaded) {
        m_blnLayoutLoaded = true;
        Controls::LoadFormPosition(this);
        Controls::LoadColumnWidths(m_lvwSendResults);
    }
    QDialog::showEvent(objEvent);
}

void SendResults::done(int intResult)
{
    Controls::SaveFormPosition(this);
    Controls::SaveColumnWidths(m_lvwSendResults);
    m_blnLayoutLoaded = false;
    QDialog::done(intResult);
}

void SendResults::resizeEvent(QResizeEvent *objEvent)
{
    QDialog::resizeEvent(objEvent);
    LayoutControls();
}

void SendResults::LayoutControls()
{
    // In pixels: the twips minimums converted once.
    const int intGap = Px(120);
    const int intMin = Px(400);
    const int intWidth = width();
    const int intHeight = height();
    m_lblWhatHappened->resize(std::max(intWidth - m_lblWhatHappened->x() - intGap, intMin),
                              m_lblWhatHappened->height());
    m_lvwSendResults->resize(std::max(intWidth - m_lvwSendResults->x() - intGap, intMin),
                             std::max(intHeight - m_lvwSendResults->y() - Px(240) - m_cmdSave->height(), intMin));
    m_cmdSave->move(m_cmdSave->x(), m_lvwSendResults->y() + m_lvwSendResults->height() + intGap);
    m_cmdClose->move(std::max(intWidth - intGap - m_cmdClose->width(), m_cmdSave->x() + m_cmdSave->width() + intGap),
                     m_cmdSave->y());
}
