// The main console as the older links see it, recording what they report.
#pragma once

#include "session/OlderSiteConsole.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// Stands in for the main console and keeps what a link reports, so that a test can compare it
// afterwards. Callbacks that append to a list take the one mutex first, so reports from several
// threads do not collide; the version is atomic instead. The lists are public, so a test that
// reads them while a link still runs must hold the lock itself.
class FakeConsole : public COlderSiteConsole
{
public:
    std::string GetWorkingFolder() override { return folder; }
    void OnControlOutputStatus(DWORD dwMask, const char*) override
    {
        std::lock_guard<std::mutex> g(lock);
        outputs.push_back(dwMask);
    }
    void OnPtzAuxStatus(DWORD dwMask, const char* pszCamera) override
    {
        std::lock_guard<std::mutex> g(lock);
        ptz.push_back(std::string(pszCamera) + ":" + std::to_string(dwMask));
    }
    void SetSiteVersion(int nVersion) override { version = nVersion; }
    void OnSiteDisconnected(const char* pszMessage) override
    {
        std::lock_guard<std::mutex> g(lock);
        disconnects.push_back(pszMessage);
    }
    void PlaySoundAsync(const char* pszPath) override
    {
        std::lock_guard<std::mutex> g(lock);
        sounds.push_back(pszPath);
    }
    void UpdateTransferProgress(long, long) override {}
    void ShowMessage(const char* pszText) override
    {
        std::lock_guard<std::mutex> g(lock);
        messages.push_back(pszText);
    }

    std::mutex lock;
    std::string folder;
    std::vector<DWORD> outputs;
    std::vector<std::string> ptz;
    std::vector<std::string> disconnects;
    std::vector<std::string> sounds;
    std::vector<std::string> messages;
    // Stays -1 until SetSiteVersion is called, so a missing report differs from version 0.
    std::atomic<int> version{-1};
};
