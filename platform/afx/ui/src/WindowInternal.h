// The Qt widget behind a window handle. Private to the UI layer.
#pragma once

#include "afx/AfxQt.h"
#include "afx/WinUser.h"

#include <QCursor>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CWnd;

namespace afxwin
{

struct ClassInfo
{
    WNDCLASSEX wc{};
    std::string name;
    WNDPROC builtin = nullptr; // behaviour of a standard control class
};

class AfxWidget : public QWidget
{
public:
    AfxWidget(HWND hwnd, QWidget* parent, const ClassInfo* cls);
    ~AfxWidget() override;

    HWND m_hwnd;
    const ClassInfo* m_class;
    QMargins m_edges;             // non-client edges drawn by us
    QImage m_back;                // what the window has drawn, window coordinates
    QSize m_backSize{0, 0};       // the picture's size (none yet: empty); pixels come later
    QRegion m_update;             // client coordinates still to paint
    bool m_erase = false;         // the next paint erases its background first
    bool m_inPaint = false;       // inside BeginPaint..EndPaint
    std::string m_text;           // window text
    bool m_ansi = false;          // its text is a site's, in the ANSI code page (AfxSetAnsiText)
    HFONT m_font = nullptr;       // WM_SETFONT
    HCURSOR m_cursor = nullptr;   // set by SetCursor while the mouse is over it
    HICON m_icons[2] = {};        // WM_SETICON: small, big
    QWidget* m_content = nullptr; // a Qt control filling the client area (standard controls)
    AfxDirectPaint m_direct;      // pixels painted straight from outside memory (AfxQt.h)
    int m_droppedHeight = -1;     // combo boxes: the height asked for, list included
    int m_closedHeight = 0;       // combo boxes: the height of the closed box

    QRect clientRect() const { return rect().marginsRemoved(m_edges); }
    // Brings the picture to the window's size; with `pixels` its pixels exist afterwards.
    void ensureBack(bool pixels = true);
    void setEdges(DWORD style, DWORD exStyle);
    void placeContent();
    // Paints the update region now through WM_ERASEBKGND and WM_PAINT.
    void paintPending();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void drawEdges();
    bool ownInput(QEvent* e);
};

// A window made on a thread other than the UI thread (a user-interface thread with a message loop
// of its own). No Qt widget may be touched off the UI thread, so such a window has no AfxWidget:
// its owner thread keeps its state, gets a posted WM_PAINT when it is invalidated and paints into
// its back buffer, so it keeps painting while the UI thread is busy. Each finished paint is
// published as `shown`; a plain view widget on the UI thread, made and brought up to date by
// queued calls, shows that picture. Such a window stands alone on the screen (a child is not
// drawn into its parent's picture), and mouse and keys are not carried to it.
struct ThreadWindow
{
    HWND hwnd = nullptr;
    const ClassInfo* cls = nullptr;
    Qt::WindowFlags flags; // of the view, from the window's styles
    // Owner thread only.
    QImage back;
    QRegion update;
    bool erase = false;
    bool paintPosted = false;
    bool inPaint = false;
    HFONT font = nullptr;
    // Shared with other threads, under `lock`.
    std::mutex lock;
    std::string text;
    QRect geometry;
    bool visible = false;
    bool topmost = false;
    bool gone = false;
    QImage shown;
    std::atomic<bool> syncPosted{false};
    // UI thread only.
    QWidget* view = nullptr;

    QRect clientRect();
    // Owner thread: sizes the back buffer to the window; what is new is due for painting.
    void ensureBack();
    // Owner thread: invalidates and posts one WM_PAINT for what is due.
    void invalidate(const QRegion& region, bool eraseIt);
    // Owner thread: shows what the back buffer holds now.
    void publish();
    // Any thread: asks the UI thread to bring the view in line with the state.
    void postSync();
};

// The state of a window of another thread, or null.
std::shared_ptr<ThreadWindow> ThreadWindowOf(HWND hwnd);
// Makes the state of a window created off the UI thread (from WM_NCCREATE).
void AttachThreadWindow(HWND hwnd, const CREATESTRUCT* cs);
// Forgets a window of another thread that is going away (WM_NCDESTROY); its view goes.
void DetachThreadWindow(HWND hwnd);
// Moves, sizes and stacks a window of another thread (on its owner thread).
void SetThreadWindowPos(ThreadWindow& tw, HWND after, int x, int y, int cx, int cy, UINT flags);
// Shows or hides a window of another thread (on its owner thread); TRUE if it was visible.
BOOL ShowThreadWindow(ThreadWindow& tw, int cmd);

// The widget of a window, or null (a window without one, a stale handle).
AfxWidget* WidgetOf(HWND hwnd);
// The Qt control filling a standard control's window, when it is a T.
template <class T> T* ContentOf(HWND hwnd)
{
    AfxWidget* w = WidgetOf(hwnd);
    return w ? dynamic_cast<T*>(w->m_content) : nullptr;
}
// Makes `content` the Qt control filling the window's client area and taking its focus; with
// `standardFont` it shows the dialog font (DEFAULT_GUI_FONT) until WM_SETFONT says otherwise.
void HostContent(HWND hwnd, QWidget* content, bool standardFont);
// Makes the widget of a window being created (from WM_NCCREATE of the framework's procedure).
AfxWidget* AttachWidget(HWND hwnd, const CREATESTRUCT* cs);
// Shows the widget of a new window as its WS_VISIBLE says (after WM_CREATE).
void ShowAfterCreate(HWND hwnd);
// Drops the widget of a window that is going away (WM_NCDESTROY).
void DetachWidget(HWND hwnd);
const ClassInfo* ClassOf(LPCSTR name);
// Gives a registered class the behaviour of a standard control.
void SetBuiltin(LPCSTR name, WNDPROC proc);
// Runs fn on the thread that owns the window (carried there by a sent message when needed).
void OnOwner(HWND hwnd, const std::function<void()>& fn);
// The handling every window gets by default from the UI layer (text, font, erase, paint,
// cursor); false when the message is none of those.
bool DefaultUi(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT* result);
// What a window does with a message its own procedure leaves: the standard control's
// behaviour, then the UI defaults, then the platform's DefWindowProc.
LRESULT DefaultProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// The UI defaults and the platform's DefWindowProc, for the standard controls' procedures.
LRESULT BaseProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// Registers "BUTTON", "EDIT", "STATIC", "COMBOBOX", "ComboBoxEx32" and "LISTBOX" (once).
void RegisterStandardClasses();
// Registers the common controls: tab control, report list, progress bar, trackbar, scroll bar,
// spin, date-time picker, month calendar, animation control and tree view (once).
void RegisterCommonControlClasses();
// The behaviour of the animation control ("SysAnimate32") and the tree view ("SysTreeView32").
LRESULT CALLBACK AnimateProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// Copies a control's text into a caller's buffer of max bytes (UTF-8, cut on a character,
// always terminated); the bytes copied.
LRESULT CopyText(const QString& s, LPSTR out, int max);
// The modal test hook, when one is set: its answer for a modal window just shown.
bool RunModalHook(CWnd& window, INT_PTR& result);
// Runs a nested event loop until `loopSlot`'s loop is told to exit; result = its exit code.
void RunModalLoop(void*& loopSlot, int& result);
// For its life the ordinary cursor shows over a modal window opened under a wait cursor
// (WaitCursor.cpp); nothing when no wait cursor shows.
class CModalCursor
{
public:
    CModalCursor();
    ~CModalCursor();
    CModalCursor(const CModalCursor&) = delete;
    CModalCursor& operator=(const CModalCursor&) = delete;

private:
    bool m_bPushed = false;
};
// While set, mouse input and keys of every window go to fn (in the client coordinates of
// hwnd) instead of to the windows: a tracking loop follows the mouse this way.
void SetMouseFilter(HWND hwnd, std::function<void(UINT msg, POINT at, WPARAM key)> fn);
// Qt input as window messages (Input.cpp). RunInputMessages runs the messages of a mouse or key
// event of window hwnd (coming to Qt widget `from`) through PreTranslateMessage and the window's
// procedure; `control`, when not null, is the Qt control that gets the event if the procedure
// leaves the message to the default processing. True: the event is done with.
bool RunInputMessages(HWND hwnd, QWidget* from, QEvent* e, QObject* control);
// Called by the default processing of an input message: hands the Qt event it came from to the
// window's control now and returns true; false when the message did not come from one.
bool PassInputToQt(HWND hwnd, UINT msg);
// True while the control of window hwnd is being handed its event.
bool HandingOnInput(HWND hwnd);
// Makes the input of a control widget filling a window the window's messages.
void WatchInput(HWND hwnd, QWidget* control);
// Takes mouse and key events while a tracking loop runs (SetMouseFilter); true when it took it.
bool TrackingTakes(QWidget* w, QEvent* e);
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
UINT VirtualKey(int qtKey);
QCursor CursorShape(HCURSOR c);
// Installs the pump of the calling thread's window queue into Qt's event loop (once).
void InstallPump();
// Makes every window that opens on the UI thread take the pointer and the keys (once).
void WatchOpeningWindows();
// WM_QUIT reached the pump (with its exit code). A quit that comes while the application's own
// loop does not run yet (a modal dialog of the start-up) must still end it once it starts.
void NoteQuit(int nExitCode);
// Takes the noted quit: true (and its code) once after NoteQuit.
bool TakeQuit(int& nExitCode);

// A file among our resources (fonts, clips...): under $NORVALE_RES_DIR when set, else under the
// resource folder of the source tree.
std::string ResourcePath(const std::string& relative);
// The picture of a cursor of our own resources (LoadCursor with the program's module), or null
// for a system cursor.
const class QCursor* OwnCursorPicture(HCURSOR cursor);

// Has the owner of an owner-drawn control draw one item (WM_DRAWITEM) into `image`, whose pixel
// (0, 0) is `origin` in the control's client coordinates; the drawing is clipped to `item`. A
// focused item then gets its focus drawn by a second call (ODA_FOCUS).
void OwnerDrawItem(HWND hwnd, UINT type, int itemID, UINT action, UINT state, const QRect& item,
                   QImage& image, QPoint origin, ULONG_PTR data);

// A private message carrying a call to the owner thread: lParam = std::function<void()>*.
constexpr UINT WM_AFX_INVOKE = 0x0363;

} // namespace afxwin
