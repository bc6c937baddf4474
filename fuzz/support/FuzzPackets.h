// Helpers of the targets that feed site packets to the station: seeds' texts and records, the
// packets of an input as the link hands them over, and a log window for the event-log replies.
#pragma once

#include "protocol/KeyValueText.h"
#include "protocol/Packet.h"
#include "session/LogBatch.h"
#include "session/SessionMessages.h"
#include "win/Message.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

// A text of keys as a site writes it, with its NUL.
inline std::string FuzzKeys(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    CKeyValueText kv;
    for (const auto& [name, value] : keys)
        kv.SetString(name, value);
    std::string text;
    kv.Build(text);
    return text + '\0';
}

template <typename T> std::string FuzzBytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The packets of an input as the link hands them over, at most `limit`: each header and a body
// (new[], null when empty) of the size it announces. A header the link refuses ends the stream
// (the link closes), and so does one whose body the input cannot fill (the link waits).
template <typename Handler>
void ForEachFuzzPacket(const uint8_t* data, size_t size, int limit, Handler handle)
{
    size_t at = 0;
    for (int count = 0; count < limit && at + PACKET_HEADER_SIZE <= size; ++count)
    {
        tagPACKET_HEADER header;
        std::memcpy(&header, data + at, PACKET_HEADER_SIZE);
        at += PACKET_HEADER_SIZE;
        if (!IsValidPacketHeader(header))
            return;
        const size_t body = size_t(header.nPart1Length) + size_t(header.nPart2Length);
        if (body > size - at)
            return;
        BYTE* pBody = body ? new BYTE[body] : nullptr;
        if (body)
            std::memcpy(pBody, data + at, body);
        at += body;
        handle(header, pBody, static_cast<int>(body));
    }
}

// A message-only window that frees the log records a session posts to it.
inline HWND FuzzLogWindow()
{
    static const HWND window = []
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = [](HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT
        {
            if (msg != WM_LOG_RECORDS)
                return DefWindowProc(hWnd, msg, wParam, lParam);
            FreeLogBatch(reinterpret_cast<tagLOGBATCH*>(wParam));
            return 0;
        };
        wc.lpszClassName = "FuzzLogWindow";
        RegisterClass(&wc);
        return CreateWindowEx(0, "FuzzLogWindow", "log", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);
    }();
    return window;
}

// Dispatches what waits in the thread's queue.
inline void PumpFuzzMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}
