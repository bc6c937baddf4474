// Message boxes: Qt's, or the test hook's answer.
#include "afx/AfxWin.h"

#include "afx/AfxQt.h"
#include "afx/WinApp.h"
#include "WindowInternal.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include "win/Sync.h"

#include <memory>
#include <QPushButton>

namespace
{
std::function<int(const AfxMessageBoxInfo&)>& Hook()
{
    static std::function<int(const AfxMessageBoxInfo&)> h;
    return h;
}
} // namespace

void AfxSetMessageBoxHook(std::function<int(const AfxMessageBoxInfo&)> h)
{
    Hook() = std::move(h);
}

namespace
{
// Room a title bar keeps beside its caption: the window's icon and its three buttons.
constexpr int kTitleBarRoom = 120;

// A window manager cuts a caption wider than its window: a short question under a long caption
// gets a box as wide as the caption needs (title bars draw it bold).
void FitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// UI thread: shows the box and answers with the id of the button pressed. *pShown points at the
// box while it is up, so another thread's request can close it. The box belongs to its owner's
// window, which may be closed while the box is up: it then goes with that window and the answer
// is the one of a box closed without a choice.
int ShowBox(const AfxMessageBoxInfo& info, QPointer<QMessageBox>* pShown)
{
    const HWND owner = info.owner;
    const UINT type = info.type;
    QPointer<QMessageBox> box =
        new QMessageBox(afxwin::WidgetOf(owner) ? afxwin::WidgetOf(owner)->window() : nullptr);
    box->setWindowTitle(QString::fromUtf8(info.caption.c_str()));
    box->setText(QString::fromUtf8(info.text.c_str()));
    switch (type & MB_ICONMASK)
    {
        case MB_ICONHAND:
            box->setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box->setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box->setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box->setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    struct Choice
    {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK)
    {
        case MB_OKCANCEL:
            choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_ABORTRETRYIGNORE:
            choices = {{QMessageBox::Abort, IDABORT},
                       {QMessageBox::Retry, IDRETRY},
                       {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            choices = {{QMessageBox::Yes, IDYES},
                       {QMessageBox::No, IDNO},
                       {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO:
            choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
            break;
        case MB_RETRYCANCEL:
            choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        default:
            choices = {{QMessageBox::Ok, IDOK}};
            break;
    }
    QMessageBox::StandardButtons buttons;
    for (auto& c : choices)
        buttons |= c.button;
    box->setStandardButtons(buttons);
    const size_t def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    if (def < choices.size())
        box->setDefaultButton(choices[def].button);
    FitCaption(*box);
    if (pShown)
        *pShown = box;
    const afxwin::CModalCursor cursor; // the box takes the mouse as ever under a wait cursor
    const int pressed = box->exec();
    const bool bClosedWithOwner = box.isNull();
    delete box.data();
    if (!bClosedWithOwner)
        for (auto& c : choices)
            if (c.button == pressed)
                return c.id;
    return choices.size() > 1 ? IDCANCEL : IDOK;
}

// What a box asked for by another thread shares with the UI thread; the UI thread alone reads
// and writes it but for the answer, which the done event hands over.
struct ThreadBox
{
    AfxMessageBoxInfo info;
    // The owner is the window active on the UI thread when the box opens.
    bool bActiveOwner = false;
    QPointer<QMessageBox> shown;
    bool bCancelled = false;
    int nAnswer = IDCANCEL;
    HANDLE hDone = nullptr;
    ~ThreadBox() { CloseHandle(hDone); }
};

bool OnUiThread()
{
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Another thread: shows the box on the UI thread and waits for the answer, or for hCancel (then
// the box is closed and the answer is IDCANCEL).
int ShowBoxFromThread(const AfxMessageBoxInfo& info, HANDLE hCancel, bool bActiveOwner)
{
    auto state = std::make_shared<ThreadBox>();
    state->info = info;
    state->bActiveOwner = bActiveOwner;
    state->hDone = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state]
        {
            if (state->bActiveOwner)
                state->info.owner = GetActiveWindow();
            if (!state->bCancelled)
                state->nAnswer = ShowBox(state->info, &state->shown);
            SetEvent(state->hDone);
        },
        Qt::QueuedConnection);
    const HANDLE waits[2] = {state->hDone, hCancel};
    const DWORD dwWait = WaitForMultipleObjects(hCancel ? 2 : 1, waits, FALSE, INFINITE);
    if (dwWait == WAIT_OBJECT_0)
        return state->nAnswer;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state]
        {
            state->bCancelled = true;
            if (state->shown)
                state->shown->done(QMessageBox::Cancel);
        },
        Qt::QueuedConnection);
    return IDCANCEL;
}

// Any thread: the box on the UI thread. With bActiveOwner the owner is the window active there
// (the windows belong to the UI thread: another thread does not look at them).
int ShowBoxOnUiThread(AfxMessageBoxInfo info, HANDLE hCancel, bool bActiveOwner)
{
    const bool bUiThread = OnUiThread();
    if (bActiveOwner && bUiThread)
        info.owner = GetActiveWindow();
    if (Hook())
        return Hook()(info);
    AfxEnsureApplication();
    // Without an application until now, this thread may have become the UI thread.
    if (!OnUiThread())
        return ShowBoxFromThread(info, hCancel, bActiveOwner);
    if (bActiveOwner && !bUiThread)
        info.owner = GetActiveWindow();
    return ShowBox(info, nullptr);
}
} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return MessageBoxUntil(owner, text, caption, type, nullptr);
}

int MessageBoxUntil(HWND owner, LPCSTR text, LPCSTR caption, UINT type, HANDLE hCancel)
{
    return ShowBoxOnUiThread({owner, text ? text : "", caption ? caption : "Error", type}, hCancel,
                             false);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    // The framework's plain message box carries the application's title.
    LPCTSTR title = AfxGetAppName();
    return ShowBoxOnUiThread({nullptr, lpszText ? lpszText : "", title ? title : "Norvale", nType},
                             nullptr, true);
}

QImage AfxGrabWindow(HWND hwnd)
{
    if (auto tw = afxwin::ThreadWindowOf(hwnd))
    {
        // What its own thread painted last, whether or not the UI thread has shown it.
        std::lock_guard<std::mutex> guard(tw->lock);
        return tw->shown.copy();
    }
    afxwin::AfxWidget* w = afxwin::WidgetOf(hwnd);
    if (!w)
        return QImage();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

BOOL AfxSaveWindowPng(HWND hwnd, LPCTSTR path)
{
    QImage img = AfxGrabWindow(hwnd);
    return !img.isNull() && path && img.save(QString::fromUtf8(path), "PNG");
}
