#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quat.h"
#include "engine/math/Vector.h"
#include "engine/model/Fwd.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace podium {

// Plays the clips of one loaded model, one at a time, and tells the viewer which one plays. It keeps the
// pose the model had when it was set up, so stopping puts every part back where it was. Added to each
// loaded model by the model view. Main thread only.
class ModelAnimator : public engine::Cloneable<ModelAnimator> {
public:
    std::vector<std::string> clipNames() const;
    int32_t clipCount() const { return static_cast<int32_t>(_clips.size()); }

    // Finds the model's clip player and saves the pose; a model without clips plays nothing.
    void Init();
    // Sends ModelAnimation(index) and plays that clip alone; nothing for an index past the clips.
    void Play(int32_t index);
    // Sends ModelAnimation(-1), stops the player and restores the saved pose.
    void Stop();
    void SaveTransforms();
    void RestoreTransforms();

    void RemapRefs(engine::RefRemap& remap) override;

private:
    engine::Ref<engine::AnimationPlayer> _animation;
    std::vector<int32_t> _clips; // indices into the player's clips
    std::vector<engine::Ref<engine::Transform>> _transforms;
    std::vector<engine::Vec3> _pos;
    std::vector<engine::Quat> _rot;
    std::vector<engine::Vec3> _scale;
    bool _saved { false };
};

// Puts an animation list back to nothing playing: every toggle of its group off (they publish it), its
// opener off without notice, and the first animator under `parent` stopped. Any argument may be null.
void ResetModelAnimations(UiToggleGroup* group, UiToggle* opener, engine::Transform* parent);

} // namespace podium
