/*
 * Holds the process-wide health-check settings, which start at their defaults until
 * LoadHealthSettings overwrites them, and the replaceable clock by which RemoteSystemRecType times
 * polls and replies.
 */
#include "monitor/RSData.h"

#include "win/Time.h"

int RSData::DelayedResponseThreshold = kDefaultDelayedResponseThreshold;
int RSData::NonResponsiveThreshold = kDefaultNonResponsiveThreshold;
int RSData::PollPort = kDefaultPollPort;
int RSData::ResponsePort = kDefaultResponsePort;
std::function<DWORD()> RSData::TickCount = [] { return GetTickCount(); };

void RSData::SetDefaults()
{
    DelayedResponseThreshold = kDefaultDelayedResponseThreshold;
    NonResponsiveThreshold = kDefaultNonResponsiveThreshold;
    PollPort = kDefaultPollPort;
    ResponsePort = kDefaultResponsePort;
}
