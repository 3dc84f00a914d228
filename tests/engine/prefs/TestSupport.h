#pragma once

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace engine::testsupport {

using ::testsupport::LogCapture;
using ::testsupport::ScopedEnv;
using ::testsupport::TempDir;

} // namespace engine::testsupport
