// A window that opens takes the pointer and the keys at once, as on Windows, with or without a
// window manager: a button that holds the mouse captured while its click opens a message box
// or a dialog would otherwise keep every later click, and the new window would wait for a
// click before it gets the keys.
#include "WindowInternal.h"

#include "afx/AfxWin.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace afxwin
{

namespace
{

// Windows that open beside the one in use, never in its place.
bool OpensWithoutTakingInput(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop ||
           w->testAttribute(Qt::WA_ShowWithoutActivating) ||
           w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

class OpeningWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType())
        {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !OpensWithoutTakingInput(w))
                TakeInput(w);
        }
        return false;
    }

private:
    static void TakeInput(QWidget* w)
    {
        // Whoever held the mouse loses it (WM_CAPTURECHANGED), as a window activation does.
        const HWND capture = ::GetCapture();
        const AfxWidget* holder = WidgetOf(capture);
        if (capture && (!holder || holder->window() != w))
            ::ReleaseCapture();
        if (QWidget* grabber = QWidget::mouseGrabber(); grabber && grabber->window() != w)
            grabber->releaseMouse();
        if (QWidget* grabber = QWidget::keyboardGrabber(); grabber && grabber->window() != w)
            grabber->releaseKeyboard();
        w->raise();
        w->activateWindow();
    }
};

} // namespace

void WatchOpeningWindows()
{
    static OpeningWatch* watch = nullptr;
    if (watch || !qApp)
        return;
    watch = new OpeningWatch(qApp);
    qApp->installEventFilter(watch);
}

} // namespace afxwin
