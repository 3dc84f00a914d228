/*
 * Subscribes to a player on construction and turns each event it delivers into one line of text,
 * kept in arrival order for tests to compare or search. The frame number is taken inside the
 * callback, so it tells when the event was delivered.
 */
#pragma once

#include "engine/core/FrameLoop.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/media/MediaPlayer.h"

#include <cstdint>
#include <string>
#include <vector>

// Records what a player reports as "frame:Type" (with the size or code where it has one), and whether
// every delivery happened in phase 0.
class MediaRecorder {
public:
    explicit MediaRecorder(engine::MediaPlayer& player)
    {
        // The callback holds this, so the recorder must stay at one address while the subscription
        // lives.
        player.Subscribe(_owner, [this](const engine::MediaEvent& event) {
            std::string text = std::to_string(engine::Time::frameCount()) + ":" + engine::Name(event.type);
            if (event.type == engine::MediaEventType::FirstFrameReady
                || event.type == engine::MediaEventType::ResolutionChanged)
                text += "(" + std::to_string(event.width) + "x" + std::to_string(event.height) + ")";
            if (event.type == engine::MediaEventType::Error)
                text += std::string("(") + engine::Name(event.code) + ")";
            events.push_back(text);
            allInPhaseZero = allInPhaseZero && engine::FrameLoop::currentPhase() == engine::Phase::Begin;
        });
    }

    // The search is anchored at the colon but not at the end, so the start of a longer type name
    // matches too.
    bool Has(const std::string& typeName) const
    {
        for (const auto& event : events) {
            if (event.find(":" + typeName) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> events;
    bool allInPhaseZero { true };

private:
    engine::Object _owner { "recorder" };
};
