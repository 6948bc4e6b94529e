#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs fnAction once, on the first modal window with this object name.
inline void WhenModalShows(const QString &strName, std::function<void(QWidget *)> fnAction)
{
    auto *tmrPoll = new QTimer;
    tmrPoll->setInterval(5);
    QObject::connect(tmrPoll, &QTimer::timeout, [tmrPoll, strName, fnAction] {
        QWidget *objModal = QApplication::activeModalWidget();
        if (objModal && objModal->objectName() == strName && objModal->isVisible()) {
            tmrPoll->stop();
            tmrPoll->deleteLater();
            fnAction(objModal);
        }
    });
    tmrPoll->start();
}
