#pragma once

#include "ui/QSAfterFirstFrame.h"

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// For timing start-up (bench/bench_startup): when the environment variable
// QS_EXIT_AFTER_FIRST_SHOW is set, the watched window, once it has been
// painted for the first time, prints the line "first-shown", then, once it
// takes input, "input-ready", and ends the event loop. A window that holds
// its input after its first frame (QSAfterFirstFrame) tells both moments by
// its properties; for any other they are one. When the variable is unset
// nothing is watched and nothing changes. Header only, so the bare window it is compared with uses the very
// same signal without linking the program.
class QSFirstShowMarker : public QObject
{
public:
    static constexpr const char *kVariable = "QS_EXIT_AFTER_FIRST_SHOW";
    static constexpr const char *kMarker = "first-shown";
    static constexpr const char *kReadyMarker = "input-ready";

    // Watches frmWindow when the variable is set.
    static void WatchIfAsked(QWidget *frmWindow)
    {
        if (qEnvironmentVariableIsSet(kVariable))
            new QSFirstShowMarker(frmWindow);
    }

    bool eventFilter(QObject *objWatched, QEvent *objEvent) override
    {
        if (objWatched != parent())
            return false;
        const bool blnHeld = objWatched->property(QSAfterFirstFrame::kHeldProperty).toBool();
        if (!blnHeld && objEvent->type() == QEvent::Paint && !m_blnSeen) {
            m_blnSeen = true;
            // Once the whole frame, children included, has been painted and flushed.
            QTimer::singleShot(0, this, [] {
                Print(kMarker);
                Print(kReadyMarker);
                QCoreApplication::quit();
            });
        } else if (blnHeld && objEvent->type() == QEvent::DynamicPropertyChange) {
            const QByteArray bytName = static_cast<QDynamicPropertyChangeEvent *>(objEvent)->propertyName();
            if (bytName == QSAfterFirstFrame::kFirstFrameProperty) {
                Print(kMarker);
            } else if (bytName == QSAfterFirstFrame::kReadyProperty && !m_blnSeen) {
                m_blnSeen = true;
                Print(kReadyMarker);
                QTimer::singleShot(0, this, [] { QCoreApplication::quit(); });
            }
        }
        return false;
    }

private:
    static void Print(const char *strLine)
    {
        std::printf("%s\n", strLine);
        std::fflush(stdout);
    }

    explicit QSFirstShowMarker(QWidget *frmWindow) : QObject(frmWindow) { frmWindow->installEventFilter(this); }

    bool m_blnSeen = false;
};
