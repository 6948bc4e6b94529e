#include "ui/QSAfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {

// Every event by which a user can make the program do something.
bool IsInput(QEvent::Type enmType)
{
    switch (enmType) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::Close: return true;
    default: return false;
    }
}

} // namespace

QSAfterFirstFrame::QSAfterFirstFrame(QWidget *frmWindow, std::function<void()> fnWork)
    : QObject(frmWindow), m_frmWindow(frmWindow), m_fnWork(std::move(fnWork))
{
    frmWindow->setProperty(kHeldProperty, true);
    // Held from the show on: until then the user cannot reach the window,
    // and input elsewhere is none of its business.
    frmWindow->installEventFilter(this);
}

QSAfterFirstFrame::~QSAfterFirstFrame()
{
    if (QCoreApplication *objApp = QCoreApplication::instance())
        objApp->removeEventFilter(this);
}

void QSAfterFirstFrame::Run()
{
    if (!m_blnPending)
        return;
    // First, so that what the work sends is not taken for the input it waits for.
    m_blnPending = false;
    QCoreApplication::instance()->removeEventFilter(this);
    m_fnWork();
    if (m_frmWindow)
        m_frmWindow->setProperty(kReadyProperty, true);
}

void QSAfterFirstFrame::FirstFrameShown()
{
    if (m_frmWindow && !m_frmWindow->property(kFirstFrameProperty).toBool())
        m_frmWindow->setProperty(kFirstFrameProperty, true);
    Run();
}

bool QSAfterFirstFrame::eventFilter(QObject *objWatched, QEvent *objEvent)
{
    if (!m_blnPending || !m_frmWindow)
        return false;
    const QEvent::Type enmType = objEvent->type();
    if (!m_blnWatching) {
        if (enmType == QEvent::Show && objWatched == m_frmWindow) {
            m_blnWatching = true;
            QCoreApplication::instance()->installEventFilter(this);
        }
        return false;
    }
    if (m_blnForwarding && enmType != QEvent::Paint)
        return false;
    if (enmType == QEvent::Paint && objWatched == m_frmWindow) {
        // A frame painted some other way is out once the events after it are handled.
        if (!m_blnPainted && !m_blnForwarding)
            QTimer::singleShot(0, this, &QSAfterFirstFrame::FirstFrameShown);
        m_blnPainted = true;
        return false;
    }
    // The window paints and flushes its frame while it handles these; the
    // work follows before the next event, input the user gave meanwhile included.
    if ((enmType == QEvent::Expose || enmType == QEvent::UpdateRequest) && objWatched == m_frmWindow->windowHandle()) {
        m_blnForwarding = true;
        QCoreApplication::sendEvent(objWatched, objEvent);
        m_blnForwarding = false;
        if (m_blnPainted)
            FirstFrameShown();
        return true;
    }
    if (IsInput(enmType)) {
        Run();
        return false;
    }
    return false;
}
