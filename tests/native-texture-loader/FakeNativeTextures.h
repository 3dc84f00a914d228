#pragma once

// A scripted stand-in for the native texture library, reached through the same function table, for
// tests of code that loads native textures. Requests complete after a scripted number of render
// events with a scripted texture name and size (by default: one event, names counting from 1, 64 × 64);
// every call is recorded. State is process-wide (the table holds plain function pointers): Reset() it at
// the start of each test. Thread-safe.

#include "native-texture-loader/NativeTextureApi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ntl::testing {

class FakeNativeTextures {
public:
    struct Call {
        std::string function;
        std::vector<int64_t> arguments;
    };

    static const NativeTextureApi* Api();
    static void Reset();

    // What the next enqueued requests get unless scripted one by one.
    static void SetDefaults(int32_t renderEventsUntilDone, int32_t width, int32_t height);
    // The next EnqueueBytes / EnqueueFile returns -1.
    static void RefuseNextEnqueue();
    // Scripts a request already made (or the next id, see nextRequestId()).
    static void Script(
        int32_t id, int32_t renderEventsUntilDone, int32_t textureId, int32_t width, int32_t height);
    // Done at its next render event with texture 0 (a failed decode).
    static void Fail(int32_t id);
    static int32_t nextRequestId();

    // Sends a line through the callback the code under test registered (as the library's threads do).
    static void EmitLog(const char* message, int32_t level);

    static std::vector<Call> calls();
    static int32_t CountCalls(const std::string& function);
    // The bytes the last EnqueueBytes copied.
    static std::vector<uint8_t> lastBytes();
};

} // namespace ntl::testing
