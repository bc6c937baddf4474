#include "monitor/PollSchedule.h"

void CPollSchedule::Tick(const RemoteSystemList& list)
{
    if (list.empty())
        return;
    if (PollIndex >= list.size())
        PollIndex = 0;
    list[PollIndex]->SendHealthCheck();
    ++PollIndex;
    if (m_nTick % kAgeEveryTicks == 0)
    {
        // A server is polled once per round; its reply cannot come sooner.
        DWORD cycle = static_cast<DWORD>(kPollIntervalMs * list.size());
        for (const auto& system : list)
            system->AgeState(cycle);
    }
    ++m_nTick;
}
