// What every fuzz target may lean on besides its seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the input into a file of that name in the target's private station root (a fresh
// temporary folder, also $NORVALE_HOME, so nothing outside it is touched) and returns its path.
std::string NorvaleFuzzWriteFile(const std::string& name, const uint8_t* data, size_t size);

// The whole content of a file, empty when it cannot be read: seeds are often files our code wrote.
std::string NorvaleFuzzReadFile(const std::string& path);

// The private station root of this run.
const std::string& NorvaleFuzzRoot();

// A target may define this: libFuzzer flags of its own, put before the command line's (which
// still win).
extern "C" const char* NorvaleFuzzDefaultFlags() __attribute__((weak));
