// Compiled only for its precompiled header, which every test program takes (the program itself
// has no test and is never run).
#include <gtest/gtest.h>
