// The seed corpus of a fuzz target: a few real records made by our own code. Each target defines
// NorvaleFuzzSeeds; "scripts/fuzz seeds" writes them into fuzz/corpus/<target>/ and the replay
// run in CI writes them afresh, so a generator that stops working fails the build too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CFuzzSeeds
{
public:
    // The name becomes the file name: keep it short, stable and made of [a-z0-9-].
    void Add(const std::string& name, const std::string& bytes);
    void Add(const std::string& name, const void* data, size_t size);

    const std::vector<std::pair<std::string, std::string>>& GetSeeds() const { return m_seeds; }

private:
    std::vector<std::pair<std::string, std::string>> m_seeds;
};

// Defined by every target.
void NorvaleFuzzSeeds(CFuzzSeeds& seeds);
