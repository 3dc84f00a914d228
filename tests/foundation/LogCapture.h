#pragma once

// Relative, so that suites without the test_support include path (tests/content) find it too.
#include "../support/LogCapture.h"

namespace podium::testing {

using ::testsupport::LogCapture;

} // namespace podium::testing
