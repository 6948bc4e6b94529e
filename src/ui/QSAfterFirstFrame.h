#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Runs a piece of work once, right after a shown window's first frame is on
// the screen, before the program returns to its event loop; so the window shows
// without waiting for the work, and no input is handled before it is done:
// input that comes even earlier (to any window, shortcuts included) runs the
// work first, and is handled afterwards.
//
// For timing start-up, the window's dynamic property kFirstFrameProperty
// turns true when its first frame is out, and kReadyProperty once the work is
// done; kHeldProperty is true from the start, so that a watcher knows to wait
// for them.
class QSAfterFirstFrame final : public QObject
{
public:
    static constexpr const char *kHeldProperty = "qsInputHeldUntilReady";
    static constexpr const char *kFirstFrameProperty = "qsFirstFrameShown";
    static constexpr const char *kReadyProperty = "qsInputReady";

    QSAfterFirstFrame(QWidget *frmWindow, std::function<void()> fnWork);
    ~QSAfterFirstFrame() override;

    bool Pending() const { return m_blnPending; }
    // Does the work now if it is still to be done.
    void Run();

    bool eventFilter(QObject *objWatched, QEvent *objEvent) override;

private:
    void FirstFrameShown();

    QPointer<QWidget> m_frmWindow;
    std::function<void()> m_fnWork;
    bool m_blnPending = true;
    bool m_blnPainted = false;
    bool m_blnForwarding = false;
    bool m_blnWatching = false;
};
