#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// For timing start-up (bench/bench_startup): when the environment variable
// QS_EXIT_AFTER_FIRST_SHOW is set, the watched window, once it has been
// painted for the first time, prints the line "first-shown" and ends the
// event loop. When the variable is unset nothing is watched and nothing
// changes. Header only, so the bare window it is compared with uses the very
// same signal without linking the program.
class QSFirstShowMarker : public QObject
{
public:
    static constexpr const char *kVariable = "QS_EXIT_AFTER_FIRST_SHOW";
    static constexpr const char *kMarker = "first-shown";

    // Watches frmWindow when the variable is set.
    static void WatchIfAsked(QWidget *frmWindow)
    {
        if (qEnvironmentVariableIsSet(kVariable))
            new QSFirstShowMarker(frmWindow);
    }

    bool eventFilter(QObject *objWatched, QEvent *objEvent) override
    {
        if (objWatched == parent() && objEvent->type() == QEvent::Paint && !m_blnSeen) {
            m_blnSeen = true;
            // Once the whole frame, children included, has been painted and flushed.
            QTimer::singleShot(0, this, [] {
                std::printf("%s\n", kMarker);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    explicit QSFirstShowMarker(QWidget *frmWindow) : QObject(frmWindow) { frmWindow->installEventFilter(this); }

    bool m_blnSeen = false;
};
