// The command reply reader on arbitrary text: it never throws, and a complete reply carries a status.

#include "FuzzSupport.h"
#include "content/server/ContentServer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    podium::fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto reply = podium::ContentServer::ReadReply(text);
    if (reply.complete && !reply.status)
        podium::fuzz::Fail("a complete reply without a status");
    return 0;
}
