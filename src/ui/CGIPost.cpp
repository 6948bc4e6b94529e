#include "ui/CGIPost.h"

#include "core/Toolkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QPixmap LetterPicture()
{
    QPixmap pixLetter(48, 34);
    pixLetter.fill(Qt::transparent);
    QPainter objPainter(&pixLetter);
    objPainter.setRenderHint(QPainter::Antialiasing);
    objPainter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    objPainter.setBrush(QColor(0xFA, 0xF6, 0xE8));
    const QRectF rctBody(2, 2, 44, 30);
    objPainter.drawRect(rctBody);
    objPainter.drawLine(rctBody.topLeft(), QPointF(24, 19));
    objPainter.drawLine(QPointF(24, 19), rctBody.topRight());
    return pixLetter;
}

} // namespace

CGIPost::CGIPost(QWidget *objParent)
    : QDialog(objParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                             Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("CGIPost"));
    setWindowTitle(QStringLiteral("Action..."));
    setModal(true);

    m_imgLetter = new QLabel(this);
    m_imgLetter->setObjectName(QStringLiteral("imgLetter"));
    m_imgLetter->setPixmap(LetterPicture());
    m_lblDescription = new QLabel(QStringLiteral("Description"), this);
    m_lblDescription->setObjectName(QStringLiteral("lblDescription"));
    m_lblStatus = new QLabel(QStringLiteral("Status Information"), this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setAutoDefault(false);

    m_tmrUnload.setObjectName(QStringLiteral("UnloadTimer"));
    m_tmrUnload.setInterval(100);
    m_tmrUnload.setSingleShot(true);

    auto *layTexts = new QVBoxLayout;
    layTexts->addWidget(m_lblDescription);
    layTexts->addWidget(m_lblStatus);
    auto *layTop = new QHBoxLayout;
    layTop->addWidget(m_imgLetter, 0, Qt::AlignTop);
    layTop->addLayout(layTexts, 1);
    auto *layButtons = new QHBoxLayout;
    layButtons->addStretch();
    layButtons->addWidget(m_cmdCancel);
    auto *layMain = new QVBoxLayout(this);
    layMain->addLayout(layTop);
    layMain->addLayout(layButtons);
    layMain->setSizeConstraint(QLayout::SetFixedSize);
    m_lblDescription->setMinimumWidth(Toolkit::TwipsToPixels(4200));

    connect(m_cmdCancel, &QPushButton::clicked, this, &CGIPost::CancelRequest);
    connect(&m_objPost, &QSHttpPost::StatusChanged, this, &CGIPost::SetStatus);
    connect(&m_objPost, &QSHttpPost::Ended, this, [this] {
        // Once the exchange has ended a cancel could only misreport a send that went through.
        m_cmdCancel->setEnabled(false);
        StartUnloadTimer();
    });
    connect(&m_tmrUnload, &QTimer::timeout, this, [this] {
        // Closed early, the exchange must not go on behind the caller's back.
        m_objPost.Disconnect();
        done(QDialog::Accepted);
    });
}

void CGIPost::Load()
{
    m_tmrUnload.stop();
    m_objPost.Reset();
    m_blnStarted = false;
    m_cmdCancel->setEnabled(true);
    m_lblStatus->setText(QStringLiteral("Status Information"));
}

void CGIPost::SetWindowTitle(const QString &strWindowTitle)
{
    setWindowTitle(strWindowTitle + QStringLiteral("..."));
}

void CGIPost::SetDescription(const QString &strDescription)
{
    m_lblDescription->setText(strDescription);
}

QSHttpPostResult CGIPost::Post(const QString &strURL, const QString &strParameters, const QString &strWindowTitle,
                               const QString &strDescription)
{
    SetURL(strURL);
    SetParameters(strParameters);
    SetWindowTitle(strWindowTitle);
    SetDescription(strDescription);
    exec();
    return m_objPost.Result();
}

int CGIPost::exec()
{
    Load();
    // The program keeps one window without a parent; the window in use is its
    // owner, which centres it and keeps it out of the task bar.
    if (!parentWidget()) {
        QWidget *frmOwner = QApplication::activeWindow();
        winId();
        windowHandle()->setTransientParent(frmOwner && frmOwner != this ? frmOwner->windowHandle() : nullptr);
    }
    return QDialog::exec();
}

void CGIPost::showEvent(QShowEvent *objEvent)
{
    QDialog::showEvent(objEvent);
    // Once per showing: reactivating the window after the exchange must not post again.
    if (!m_blnStarted) {
        m_blnStarted = true;
        QTimer::singleShot(0, this, &CGIPost::StartRequest);
    }
}

void CGIPost::StartRequest()
{
    if (isVisible() && !m_objPost.IsConnected() && !m_objPost.Canceled())
        m_objPost.Start();
}

void CGIPost::CancelRequest()
{
    m_cmdCancel->setEnabled(false);
    m_objPost.Cancel();
}

void CGIPost::reject()
{
    // Escape is the Cancel button.
    if (m_cmdCancel->isEnabled())
        CancelRequest();
}

void CGIPost::closeEvent(QCloseEvent *objEvent)
{
    // Only the unload timer closes the window; any other close just ends it soon.
    objEvent->ignore();
    StartUnloadTimer();
}

void CGIPost::StartUnloadTimer()
{
    m_tmrUnload.start();
}

void CGIPost::SetStatus(const QString &strStatus)
{
    m_lblStatus->setText(strStatus);
}
