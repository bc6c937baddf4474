/*
 * Appends copies of named byte strings in call order; NULs in them are kept.
 */
#include "FuzzSeeds.h"

void CFuzzSeeds::Add(const std::string& name, const std::string& bytes)
{
    m_seeds.emplace_back(name, bytes);
}

void CFuzzSeeds::Add(const std::string& name, const void* data, size_t size)
{
    Add(name, std::string(static_cast<const char*>(data), size));
}
