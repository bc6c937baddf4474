// Every test here runs with one application object on the offscreen platform.
#include "afx/AfxQt.h"

#include <gtest/gtest.h>

namespace
{
struct QtEnvironment : ::testing::Environment
{
    void SetUp() override { AfxEnsureApplication(); }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace

// fontconfig keeps a few blocks of its match caches until exit; they are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
