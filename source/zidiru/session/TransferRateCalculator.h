// The rate at which the station receives data from all sites together. Receive threads add
// the bytes of every piece; about once a second a rate is stored in a ring of the last five
// and the owner window is told with WM_TRANSFER_RATE.
#pragma once

#include "win/WinTypes.h"

#include <functional>
#include <mutex>

class TransferRateCalculator
{
public:
    static constexpr int RATE_SLOTS = 5;
    // Reads a counter that runs at a fixed frequency; the high-resolution counter by default.
    using Counter = std::function<LONGLONG()>;

    explicit TransferRateCalculator(HWND hWnd);
    TransferRateCalculator(HWND hWnd, Counter counter, LONGLONG llFrequency);
    ~TransferRateCalculator();

    TransferRateCalculator(const TransferRateCalculator&) = delete;
    TransferRateCalculator& operator=(const TransferRateCalculator&) = delete;

    void AddBytes(int nBytes);
    // Mean of the stored rates up to the first empty (zero) one, in bytes per second.
    float Average() const;

private:
    void StartWindow();
    void StoreRate(float fRate);

    Counter m_counter;
    // Every receive thread adds bytes; one lock keeps the window and the ring consistent.
    mutable std::mutex m_lock;
    LONGLONG m_llStartCount;
    LONGLONG m_llCurrentCount;
    LONGLONG m_llFrequency;
    LONGLONG m_llBytes;
    float m_afRates[RATE_SLOTS];
    int m_nPosition;
    HWND m_hWnd;
};
