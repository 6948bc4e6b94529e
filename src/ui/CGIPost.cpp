// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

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

// Runs one HTTP POST inside a modal window and hands back its outcome once the window has gone. A
// call passes from Post through PostBody to exec, which resets the state and blocks while the
// window is up. showEvent queues the start of the transfer, and the signals of m_objPost then
// update the status text and start the unload timer. That timer is what ends the dialog: Escape,
// Cancel and the close box leave the window open until it fires.
QPixmap LetterPicture()
{
    QPixmap pixLetter(48, 34);
    pixLetter.fill(Qt::transparent);
    QPainter objPainter(&pixLetter);
    objPainter.setRenderHint(QPainter::Antialiasing);
    objPainter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    objPainter.setBrush(QColor(0xFA, 0xF6, 0xE8));
    // The 2-pixel pen straddles the outline: the body spans (2, 2) to (46, 32), so its strokes
    // reach from 1 to 47 and from 1 to 33 and fit the 48 by 34 picture.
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

    imgLetter = new QLabel(this);
    imgLetter->setObjectName(QStringLiteral("imgLetter"));
    imgLetter->setPixmap(LetterPicture());
    lblDescription = new QLabel(QStringLiteral("Description"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblStatus = new QLabel(QStringLiteral("Status Information"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter presses an auto-default button in a dialog; switched off, a stray Enter cannot cancel
    // the transfer.
    cmdCancel->setAutoDefault(false);

    tmrUnload.setObjectName(QStringLiteral("UnloadTimer"));
    tmrUnload.setInterval(100);
    tmrUnload.setSingleShot(true);

    auto *layTexts = new QVBoxLayout;
    layTexts->addWidget(lblDescription);
    layTexts->addWidget(lblStatus);
    auto *layTop = new QHBoxLayout;
    layTop->addWidget(imgLetter, 0, Qt::AlignTop);
    layTop->addLayout(layTexts, 1);
    auto *layButtons = new QHBoxLayout;
    layButtons->addStretch();
    layButtons->addWidget(cmdCancel);
    auto *layMain = new QVBoxLayout(this);
    layMain->addLayout(layTop);
    layMain->addLayout(layButtons);
    layMain->setSizeConstraint(QLayout::SetFixedSize);
    lblDescription->setMinimumWidth(Toolkit::TwipsToPixels(4200));

    connect(cmdCancel, &QPushButton::clicked, this, &CGIPost::CancelRequest);
    connect(&m_objPost, &QSHttpPost::statusChanged, this, &CGIPost::SetStatus);
    connect(&m_objPost, &QSHttpPost::ended, this, [this] {
        // Once the exchange has ended a cancel could only misreport a send that went through.
        cmdCancel->setEnabled(false);
        StartUnloadTimer();
    });
    connect(&tmrUnload, &QTimer::timeout, this, [this] {
        // Closed early, the exchange must not go on behind the caller's back.
        m_objPost.Disconnect();
        // Called directly, because reject and closeEvent are overridden here to keep the window
        // open. The code is Accepted after a cancel or a failure too, so the return value of exec
        // does not tell the outcome.
        done(QDialog::Accepted);
    });
}

void CGIPost::Load()
{
    // A countdown still running would close the new showing before its exchange is done.
    tmrUnload.stop();
    m_objPost.Reset();
    m_blnStarted = false;
    cmdCancel->setEnabled(true);
    lblStatus->setText(QStringLiteral("Status Information"));
}

void CGIPost::SetWindowTitle(const QString &strWindowTitle)
{
    setWindowTitle(strWindowTitle + QStringLiteral("..."));
}

void CGIPost::SetDescription(const QString &strDescription)
{
    lblDescription->setText(strDescription);
}

QSHttpPostResult CGIPost::Post(const QString &strURL, const QString &strParameters, const QString &strWindowTitle,
                               const QString &strDescription)
{
    return PostBody(strURL, strParameters.toUtf8(), strWindowTitle, strDescription);
}

QSHttpPostResult CGIPost::PostBody(const QString &strURL, const QByteArray &bytBody, const QString &strWindowTitle,
                                   const QString &strDescription)
{
    // An invalid URL throws here, before the window appears. exec calls Load after these setters,
    // so Reset must leave the URL and the body in place.
    SetURL(strURL);
    m_objPost.SetBody(bytBody);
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
        // Called for its side effect: it creates the native window, without which windowHandle()
        // would be null on the next line.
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
        // Queued rather than called, so the show event is finished before the transfer begins.
        QTimer::singleShot(0, this, &CGIPost::StartRequest);
    }
}

void CGIPost::StartRequest()
{
    // Other events can run between the queueing and this call, so a window hidden or a request
    // cancelled meanwhile sends nothing.
    if (isVisible() && !m_objPost.IsConnected() && !m_objPost.Canceled())
        m_objPost.Start();
}

void CGIPost::CancelRequest()
{
    // Disabled first, which also makes reject ignore a further Escape. The window stays up until
    // the unload timer closes it.
    cmdCancel->setEnabled(false);
    m_objPost.Cancel();
}

void CGIPost::reject()
{
    // Escape is the Cancel button.
    if (cmdCancel->isEnabled())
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
    // Starting a running timer begins its 100 ms again, so a close box click just after the end
    // delays the closing and does not cause a second one.
    tmrUnload.start();
}

void CGIPost::SetStatus(const QString &strStatus)
{
    lblStatus->setText(strStatus);
}
