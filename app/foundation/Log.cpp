#include "foundation/Log.h"

#include "engine/core/LogSink.h"

#include <string>

namespace podium {

void Log::Trace(std::string_view text)
{
    LogIt("TRACE", text);
}
void Log::Debug(std::string_view text)
{
    LogIt("DEBUG", text);
}
void Log::Info(std::string_view text)
{
    LogIt("INFO", text);
}
void Log::Warning(std::string_view text)
{
    LogIt("WARNING", text);
}
void Log::Error(std::string_view text)
{
    LogIt("ERROR", text);
}
void Log::Fatal(std::string_view text)
{
    LogIt("FATAL", text);
}

void Log::LogIt(std::string_view type, std::string_view text)
{
    std::string line;
    line.reserve(type.size() + text.size() + 3);
    line.append("[").append(type).append("] ").append(text);
    engine::LogSink::Write(engine::LogKind::Info, line);
}

} // namespace podium
