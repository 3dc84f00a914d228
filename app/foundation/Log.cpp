/*
 * Joins the level word and text in one buffer, reserving 3 bytes for the brackets and space.
 */
#include "foundation/Log.h"

#include "engine/core/LogSink.h"

#include <string>

namespace podium {

void Log::LogIt(std::string_view type, std::string_view text)
{
    std::string line;
    line.reserve(type.size() + text.size() + 3);
    line.append("[").append(type).append("] ").append(text);
    engine::LogSink::Write(engine::LogKind::Info, line);
}

} // namespace podium
