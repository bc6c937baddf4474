// What the uninstall worker and its progress dialog share: the dialog's window, the last path or
// message, the count of entries done, and the dialog's request to stop. The worker writes, the
// dialog reads when a WM_REMOVAL_STATUS message arrives; any thread may call every method.
#pragma once

#include "win/Message.h"

#include <atomic>
#include <mutex>
#include <string>

// Sent by the worker to the dialog; wParam is the kind.
inline constexpr UINT WM_REMOVAL_STATUS = WM_USER + 442;

enum RemovalKind : WPARAM
{
    kRemovalDone = 1,    // every entry processed
    kRemovalError = 2,   // the status text says what went wrong; nothing was removed
    kRemovalStep = 3,    // one entry processed: the text and the counter are new
    kRemovalRange = 4,   // lParam: the number of lines in the list
    kRemovalStopped = 5, // stopped on the dialog's request, after the entry in progress
};

class RemovalStatus
{
public:
    // The text is kept as the dialog's text control held it: at most this many bytes.
    static constexpr size_t kMaxText = 511;

    void SetText(const std::string& text);
    std::string Text() const;

    std::atomic<HWND> hDlg{nullptr};
    std::atomic<DWORD> nProcessed{0};
    std::atomic<bool> bStopRequested{false};

private:
    mutable std::mutex m_lock; // guards m_text
    std::string m_text;
};
