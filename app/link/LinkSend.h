#pragma once

#include "foundation/SmartEvent.h"
#include "link/NetMessageSystem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace podium {

// What the presenter's and the viewer's ends of the link do alike with the messages they carry. Each
// log line goes under the end's tag ("ContentViewerServer"); `from` and `to` name the other side.
// Any thread.

// The envelope of an outgoing message; none, with an Error line, for a message that cannot be written
// (a mode outside its enumeration).
std::optional<std::string> SerializeOrLog(const NetMessageSystem::INetMessage& message, const char* tag);
// The envelope of a message about to be sent to `to`, with a Debug line that it is sent; none as for
// SerializeOrLog.
std::optional<std::string> EnvelopeToSend(
    const NetMessageSystem::INetMessage& message, const char* tag, const std::string& to);
// A Debug line with a text that arrived from `from`.
void LogReceived(const char* tag, const std::string& from, const std::string& text);
// The message an arrived text carries; none, with a Warning line, for a text that does not read as one.
std::shared_ptr<NetMessageSystem::INetMessage> DecodeOrLog(
    const std::string& text, const char* tag, const std::string& from);

// Runs the action on the main thread unless the owner of `alive` is gone by then; while the app is
// paused it is dropped unless addIfAppPaused is set (ThreadDispatcher::RunOnMainThread).
void RunWhileAlive(std::weak_ptr<const void> alive, std::function<void()> action, bool addIfAppPaused);
// Sends the channel on the main thread unless the owner of `alive` is gone by then, paused or not.
void SendWhileAlive(std::weak_ptr<const void> alive, SmartEvent<>& (*channel)());

} // namespace podium
