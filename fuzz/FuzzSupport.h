#pragma once

// What every fuzz target shares: quiet logs (a reader that refuses input says so at length) and a way
// to end the run when an invariant breaks.

#include "engine/core/LogSink.h"

#include <cstdio>
#include <cstdlib>

namespace podium::fuzz {

inline void Quiet()
{
    engine::LogSink::SetStderrEnabled(false);
}

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace podium::fuzz
