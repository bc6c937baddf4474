// A fresh station root with its data folders, made the current folder, for the file tests.
#pragma once

#include "TempHome.h"

#include "win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>

class StationFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(win::EnterStationRoot());
        std::filesystem::create_directories(m_home.root + "/data");
        std::filesystem::create_directories(m_home.root + "/drives/c/QDB");
    }
    std::string Native(const char* designPath) const { return win::NativePath(designPath); }

    TempHome m_home;
};
