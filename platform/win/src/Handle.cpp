/*
 * Maps handle values to shared kernel objects and lets a latch wake the waiters registered on it.
 * NewHandle stores a reference in one process-wide table, HandleObject hands out a further
 * reference and CloseHandle drops the table's own, so an object lives on while a caller still
 * holds it. One mutex guards the table and its counter. An unknown handle sets
 * ERROR_INVALID_HANDLE.
 */
#include "win/Handle.h"

#include "WaitInternal.h"

#include <algorithm>
#include <unordered_map>

namespace win
{

namespace
{

struct HandleTable
{
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Multiples of 4 like Win32 handles, far from small integers and never reused.
    uintptr_t next = 0x1000;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable; // outlives threads still closing at exit
    return *table;
}

} // namespace

void Waitable::WakeWaiters()
{
    for (const auto& waiter : m_waiters)
        waiter->Wake();
}

void LatchObject::Set()
{
    StateChange change(*this);
    m_set = true;
    change.WakeWaiters();
}

HANDLE NewHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.lock);
    uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleObject(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

} // namespace win

BOOL CloseHandle(HANDLE hObject)
{
    std::shared_ptr<win::KernelObject> object; // released outside the table lock
    win::HandleTable& table = win::Table();
    {
        std::lock_guard lock(table.lock);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(hObject));
        if (it == table.objects.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Moving the reference out lets the object's destructor run after the mutex is released. A
        // destructor that closes another handle would otherwise lock the same non-recursive mutex
        // twice.
        object = std::move(it->second);
        table.objects.erase(it);
    }
    return TRUE;
}
