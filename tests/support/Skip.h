#pragma once

#include <gtest/gtest.h>

// Skips the running test because a program or library it needs is missing. scripts/setup installs every
// package named here, so scripts/test fails a run in which a test skipped this way.
#define PODIUM_SKIP_FOR_MISSING_PACKAGE(package) \
    GTEST_SKIP() << "package " << (package) << " is missing; scripts/setup installs it"
