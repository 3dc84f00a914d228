/*
 * Converts messages to and from envelope text, turning the failures it catches into a log line and
 * an empty result, and carries actions to the main thread. EnvelopeToSend builds on
 * SerializeOrLog, and SendWhileAlive on RunWhileAlive.
 */
#include "link/LinkSend.h"

#include "foundation/Log.h"
#include "foundation/ThreadDispatcher.h"
#include "link/LinkLog.h"

namespace podium {

std::optional<std::string> SerializeOrLog(const NetMessageSystem::INetMessage& message, const char* tag)
{
    try {
        // Only a NetMessageError becomes an empty result; other exceptions reach the caller.
        return NetMessageSystem::NetMessageWrapper::Serialize(message);
    } catch (const NetMessageSystem::NetMessageError& failure) {
        if (Log::canError)
            Log::Error(
                std::string("[") + tag + "] [" + message.TypeName() + "] not sent [" + failure.what() + "]");
        return std::nullopt;
    }
}

std::optional<std::string> EnvelopeToSend(
    const NetMessageSystem::INetMessage& message, const char* tag, const std::string& to)
{
    auto envelope = SerializeOrLog(message, tag);
    if (envelope && Log::canDebug)
        Log::Debug(std::string("[") + tag + "] [SEND] [TO " + to + "] [" + LinkLog::Clip(*envelope) + "]");
    return envelope;
}

void LogReceived(const char* tag, const std::string& from, const std::string& text)
{
    if (Log::canDebug)
        Log::Debug(std::string("[") + tag + "] [RECV] [FROM " + from + "] [" + LinkLog::Clip(text) + "]");
}

std::shared_ptr<NetMessageSystem::INetMessage> DecodeOrLog(
    const std::string& text, const char* tag, const std::string& from)
{
    try {
        return NetMessageSystem::NetMessageWrapper::GetMessage(text);
    } catch (const std::exception& failure) {
        if (Log::canWarning)
            Log::Warning(std::string("[") + tag + "] Message from [" + from + "] dropped ["
                + LinkLog::Clip(failure.what()) + "]");
        return nullptr;
    }
}

void RunWhileAlive(std::weak_ptr<const void> alive, std::function<void()> action, bool addIfAppPaused)
{
    ThreadDispatcher::RunOnMainThread(
        [alive = std::move(alive), action = std::move(action)] {
            // Tested on the main thread just before the action, not when it is posted. The test
            // does not hold the owner, so nothing here keeps it alive while the action runs.
            if (!alive.expired())
                action();
        },
        addIfAppPaused);
}

void SendWhileAlive(std::weak_ptr<const void> alive, SmartEvent<>& (*channel)())
{
    // The channel is a function pointer, so the event is fetched only on the main thread, and not
    // at all once the owner is gone.
    RunWhileAlive(
        std::move(alive), [channel] { channel().Send(); }, /*addIfAppPaused=*/true);
}

} // namespace podium
