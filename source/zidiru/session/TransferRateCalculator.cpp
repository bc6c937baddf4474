/*
 * Measures throughput over spans of just more than a second. AddBytes sums bytes until the span is
 * long enough, stores its rate in the ring, starts the next span and posts a message, after which
 * Average has a new value.
 */
#include "session/TransferRateCalculator.h"

#include "session/SessionMessages.h"
#include "win/Message.h"
#include "win/Time.h"

namespace
{

LONGLONG PerformanceCount()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

LONGLONG PerformanceFrequency()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

} // namespace

TransferRateCalculator::TransferRateCalculator(HWND hWnd)
    : TransferRateCalculator(hWnd, PerformanceCount, PerformanceFrequency())
{
}

// A frequency of zero or less becomes 1, so AddBytes never divides by zero.
TransferRateCalculator::TransferRateCalculator(HWND hWnd, Counter counter, LONGLONG llFrequency)
    : m_counter(std::move(counter)), m_llStartCount(0), m_llCurrentCount(0),
      m_llFrequency(llFrequency > 0 ? llFrequency : 1), m_llBytes(0), m_afRates{}, m_nPosition(0),
      m_hWnd(hWnd)
{
    StartWindow();
}

TransferRateCalculator::~TransferRateCalculator() = default;

void TransferRateCalculator::StartWindow()
{
    m_llStartCount = m_counter();
    m_llBytes = 0;
}

void TransferRateCalculator::StoreRate(float fRate)
{
    if (m_nPosition == RATE_SLOTS)
        m_nPosition = 0;
    m_afRates[m_nPosition++] = fRate;
}

void TransferRateCalculator::AddBytes(int nBytes)
{
    {
        std::lock_guard lock(m_lock);
        m_llCurrentCount = m_counter();
        m_llBytes += nBytes;
        float elapsed = float(m_llCurrentCount - m_llStartCount) / float(m_llFrequency);
        if (!(elapsed > 1.0f))
            return;
        StoreRate(float(m_llBytes) / elapsed);
        StartWindow();
    }
    // Posted after the lock is released. The message carries this object's address, so the object
    // must outlive it.
    PostMessage(m_hWnd, WM_TRANSFER_RATE, 0, reinterpret_cast<LPARAM>(this));
}

float TransferRateCalculator::Average() const
{
    std::lock_guard lock(m_lock);
    float sum = 0;
    int n = 0;
    // Slots fill from index 0, so before the ring is full the first zero ends the data: 100, 300,
    // 0 averages 200.
    while (n < RATE_SLOTS && m_afRates[n] != 0)
        sum += m_afRates[n++];
    return n == 0 ? 0.0f : sum / float(n);
}
