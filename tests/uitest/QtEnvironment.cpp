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
