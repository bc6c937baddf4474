/*
 * Passes camera pictures from the code that stores them to registered clients. Store fills a slot,
 * counts the fill and sets the buffer's event. Run polls the cameras in the combined mask and sets
 * the clients' events once enough fills have gathered; TakePicture copies a block out and puts the
 * count back to 0. The client table and mask share one lock, while each buffer has its own. Run
 * waits on the start event until a client is added.
 */
#include "session/NowScreenController.h"

#include "afx/Debug.h"

#include <cstring>

CNowScreenController::CCameraBuffer::CCameraBuffer()
    : m_hEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
}

CNowScreenController::CCameraBuffer::~CCameraBuffer()
{
    CloseHandle(m_hEvent);
}

void CNowScreenController::CCameraBuffer::Store(int nSlot, const BYTE* pData, int nLength,
                                                DWORD dwValue)
{
    if (nSlot < 0 || nSlot > 1 || nLength < 0 || (nLength > 0 && !pData))
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_slot[nSlot].assign(pData, pData + nLength);
        if (nSlot == 0)
            m_dwValue = dwValue;
        m_bEmpty = false;
        // Fills of both slots count: two pictures and two extra blocks already reach WAKE_FILLS.
        ++m_nFills;
    }
    SetEvent(m_hEvent);
}

int CNowScreenController::CCameraBuffer::Take(int nSlot, BYTE** ppData, int* pnLength)
{
    if (nSlot < 0 || nSlot > 1 || !ppData || !pnLength)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_slot[nSlot].empty())
        return -1;
    *pnLength = static_cast<int>(m_slot[nSlot].size());
    *ppData = new BYTE[m_slot[nSlot].size()];
    memcpy(*ppData, m_slot[nSlot].data(), m_slot[nSlot].size());
    // The slot keeps its bytes, so a second Take returns the same block. The count covers both
    // slots, so taking one also clears the fills of the other.
    m_nFills = 0;
    m_bEmpty = true;
    return 0;
}

int CNowScreenController::CCameraBuffer::GetSlotSize(int nSlot)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return nSlot == 0 || nSlot == 1 ? static_cast<int>(m_slot[nSlot].size()) : 0;
}

DWORD CNowScreenController::CCameraBuffer::GetValue()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dwValue;
}

int CNowScreenController::CCameraBuffer::GetFillCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nFills;
}

void CNowScreenController::CCameraBuffer::MarkEmpty()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nFills = 0;
    m_bEmpty = true;
}

CNowScreenController::CNowScreenController()
    : m_hStartEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
}

CNowScreenController::~CNowScreenController()
{
    // The run must have ended before the handle is closed and the buffers it uses are destroyed.
    Stop();
    WaitForSingleObject(GetEndEvent(), INFINITE);
    CloseHandle(m_hStartEvent);
}

void CNowScreenController::Stop()
{
    // The flag goes first, because the thread woken by the event tests it straight away. If Run is
    // not waiting yet, the auto-reset event stays set and its next wait returns at once.
    m_bStop = TRUE;
    SetEvent(m_hStartEvent);
}

DWORD CNowScreenController::GetCombinedMask()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dwCombinedMask;
}

int CNowScreenController::AddClient(const HANDLE (&ahEvents)[CLIENT_EVENTS], DWORD dwMask)
{
    DWORD combined;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_nClients >= MAX_CLIENTS)
            return -1;
        Client& c = m_aClients[m_nClients++];
        memcpy(c.ahEvents, ahEvents, sizeof c.ahEvents);
        c.dwMask = dwMask;
        m_dwCombinedMask |= dwMask;
        combined = m_dwCombinedMask;
    }
    TRACE("Add : %d\n", static_cast<int>(combined));
    if (m_bPaused && !m_bStop)
    {
        // Lifted before the event is set: Run enters its inner loop only when the pause is already
        // off.
        m_bPaused = FALSE;
        SetEvent(m_hStartEvent);
    }
    return 0;
}

void CNowScreenController::RemoveClient(HANDLE hFirstEvent)
{
    DWORD combined;
    int left;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (int i = 0; i < m_nClients; ++i)
            if (m_aClients[i].ahEvents[0] == hFirstEvent)
            {
                // The last client moves into the gap, so the table stays dense but its order
                // changes.
                m_aClients[i] = m_aClients[--m_nClients];
                break;
            }
        // Rebuilt from zero because clients may share cameras: with masks 0x03 and 0x06, removing
        // the first must leave 0x06, not 0x04.
        m_dwCombinedMask = 0;
        for (int i = 0; i < m_nClients; ++i)
            m_dwCombinedMask |= m_aClients[i].dwMask;
        combined = m_dwCombinedMask;
        left = m_nClients;
    }
    TRACE("Add : %d\n", static_cast<int>(combined));
    if (left == 0)
        m_bPaused = TRUE;
}

int CNowScreenController::TakePicture(int nCamera, BYTE** ppPicture, int* pnLength, BOOL* pbSame,
                                      DWORD* pdwValue)
{
    if (nCamera < 0 || nCamera >= MAX_CAMERAS || !pbSame || !pdwValue)
        return -1;
    CCameraBuffer& buffer = m_aBuffers[nCamera];
    DWORD value = buffer.GetValue();
    *pbSame = value == *pdwValue;
    if (*pbSame)
        return buffer.Take(1, ppPicture, pnLength);
    if (buffer.Take(0, ppPicture, pnLength) != 0)
        return -1;
    *pdwValue = value;
    return 0;
}

void CNowScreenController::WakeClients(int nCamera)
{
    if (nCamera < 0 || nCamera >= CLIENT_EVENTS)
        return;
    // Events are set under the lock, so once RemoveClient has returned, the removed client's
    // handles are no longer used here.
    std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 0; i < m_nClients; ++i)
        if (m_aClients[i].dwMask & (1u << nCamera))
            SetEvent(m_aClients[i].ahEvents[nCamera]);
}

DWORD CNowScreenController::Run()
{
    while (!m_bStop)
    {
        if (WaitForSingleObject(m_hStartEvent, INFINITE) != WAIT_OBJECT_0)
            break;
        if (m_bStop)
            break;
        while (!m_bPaused && !m_bStop)
        {
            DWORD mask = GetCombinedMask();
            // With mask 0x05, cameras 0 and 2 are polled, camera 1 is passed over with its fills
            // kept, and cameras 3 to 7 are marked empty.
            for (int camera = 0; camera < RUN_CAMERAS && !m_bStop; ++camera)
            {
                CCameraBuffer& buffer = m_aBuffers[camera];
                // No client asks for this camera or any above it: nothing of it is kept.
                if ((mask >> camera) == 0)
                {
                    buffer.MarkEmpty();
                    continue;
                }
                if (!(mask & (1u << camera)))
                    continue;
                // The result is not used: the wait paces the loop by up to 4 ms and the fill count
                // decides. Until a Take resets the count, clients are woken again each round.
                WaitForSingleObject(buffer.GetEvent(), 4);
                if (buffer.GetFillCount() >= WAKE_FILLS)
                    WakeClients(camera);
            }
            // With mask 0 nothing above waits, so this keeps the loop from spinning.
            if (mask == 0)
                Sleep(4);
        }
    }
    return 0;
}
