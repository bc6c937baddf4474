// A main console stand-in for session tests: a message-only window on the test thread that
// counts the "site closed" messages, a private station root, and shortened protocol time-outs.
#pragma once

#include "SiteSimProcess.h"
#include "TestTimeouts.h"

#include "fakeconsole/FakeSessionConsole.h"
#include "session/ProtocolTimeout.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/SessionMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class SessionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Dispatches the test thread's messages for `ms` milliseconds, or until `count` closed
    // messages have arrived when count > 0.
    void Pump(DWORD ms, size_t count = 0);
    // A session connected to the simulator, not in the connecting state.
    std::unique_ptr<CServiceManager> Connect(SiteSimProcess& sim);

    // While it lives, the protocol's waits are short: around a call only a time-out ends.
    struct ExpiringWaits
    {
        ExpiringWaits() { SetProtocolTimeoutScale(kTestExpiringTimeoutScale); }
        ~ExpiringWaits() { SetProtocolTimeoutScale(kTestProtocolTimeoutScale); }
        ExpiringWaits(const ExpiringWaits&) = delete;
        ExpiringWaits& operator=(const ExpiringWaits&) = delete;
    };

    static std::vector<WPARAM> s_closed; // wParam of every 0x2502 received
    CFakeSessionConsole m_console;
    CSiteContext m_context;
};
