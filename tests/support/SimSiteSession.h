// A session logged in to the site simulator as its default site ("100-000", "8067"), as the
// protocol tests, the playback tests and the benchmarks open it. Header only: its users link
// the session library.
#pragma once

#include "SiteSimProcess.h"
#include "session/ServiceManager.h"

#include <memory>

// Null when the session could not connect or log in.
inline std::unique_ptr<CServiceManager> LogInToSimSite(const SiteSimProcess& sim)
{
    auto session = std::make_unique<CServiceManager>();
    if (session->Connect("127.0.0.1", sim.VideoPort(), sim.ControlPort(), "100-000", nullptr) != 0)
        return nullptr;
    session->SetConnecting();
    const BOOL bLoggedIn = session->Login("100-000", "8067") != 0;
    session->ClearConnecting();
    return bLoggedIn ? std::move(session) : nullptr;
}
