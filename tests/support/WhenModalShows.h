// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs fnAction once, on the first modal window with this object name (and,
// when fnReady is given, only once it says the time has come: a window that is
// shown again for a later step has the same name as the first time).
inline void WhenModalShows(const QString &strName, std::function<void(QWidget *)> fnAction,
                           std::function<bool()> fnReady = {})
{
    // The application's child: one whose deferred deletion is still queued
    // when the test program ends goes with the application, not as a leak.
    auto *tmrPoll = new QTimer(qApp);
    tmrPoll->setObjectName(QStringLiteral("WhenModalShows"));
    tmrPoll->setInterval(5);
    QObject::connect(tmrPoll, &QTimer::timeout, [tmrPoll, strName, fnAction, fnReady] {
        QWidget *objModal = QApplication::activeModalWidget();
        if (objModal && objModal->objectName() == strName && objModal->isVisible() && (!fnReady || fnReady())) {
            tmrPoll->stop();
            tmrPoll->deleteLater();
            fnAction(objModal);
        }
    });
    tmrPoll->start();
}

// Ends the watchers that never ran: one left from a test whose window did not
// show would act on the next test's window of that name.
inline void EndModalWatchers()
{
    const QList<QTimer *> aTimers =
        qApp->findChildren<QTimer *>(QStringLiteral("WhenModalShows"), Qt::FindDirectChildrenOnly);
    for (QTimer *tmrPoll : aTimers) {
        tmrPoll->stop();
        tmrPoll->deleteLater();
    }
}
