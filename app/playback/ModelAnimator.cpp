/*
 * Drives a model's clip player by list index and reports each start and stop as a network message.
 * Init has to run first: it fills the clip list that Play checks against and saves the local pose
 * that Stop puts back. The saved positions, rotations and scales are parallel lists, matched to
 * the parts by index.
 */
#include "playback/ModelAnimator.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/model/AnimationPlayer.h"
#include "link/NetMessageSystem.h"
#include "toolkit/UiToggle.h"
#include "toolkit/UiToggleGroup.h"

namespace podium {

std::vector<std::string> ModelAnimator::clipNames() const
{
    std::vector<std::string> names;
    const engine::AnimationPlayer* player = _animation.get();
    if (!player)
        return names;
    for (int32_t index : _clips)
        names.push_back(player->clips()[static_cast<size_t>(index)].name);
    return names;
}

// Can be run again: the clip list is rebuilt from the player found now. Without a player it ends
// before the parts are collected, so no new pose is saved.
void ModelAnimator::Init()
{
    engine::AnimationPlayer* player = sceneObject().GetComponent<engine::AnimationPlayer>();
    _animation = player ? engine::Ref<engine::AnimationPlayer>(*player) : engine::Ref<engine::AnimationPlayer> {};
    _clips.clear();
    if (!player)
        return;
    for (int32_t index = 0; index < player->clipCount(); ++index)
        _clips.push_back(index);
    _transforms.clear();
    for (engine::Transform* part : sceneObject().FindAllInChildren<engine::Transform>(engine::Inactive::Include))
        _transforms.emplace_back(*part);
    SaveTransforms();
}

void ModelAnimator::Play(int32_t index)
{
    engine::AnimationPlayer* player = _animation.get();
    if (!player || index < 0 || index >= clipCount())
        return;
    NetMessageSystem::NetMessage::Send(std::make_shared<NetMessageSystem::ModelAnimation>(index));
    player->Play(_clips[static_cast<size_t>(index)]);
}

// The player is stopped before the pose is restored, so it no longer drives the parts when their
// saved values are written.
void ModelAnimator::Stop()
{
    engine::AnimationPlayer* player = _animation.get();
    if (!player)
        return;
    NetMessageSystem::NetMessage::Send(std::make_shared<NetMessageSystem::ModelAnimation>(-1));
    player->Stop();
    RestoreTransforms();
}

void ModelAnimator::SaveTransforms()
{
    _pos.clear();
    _rot.clear();
    _scale.clear();
    // A part that has gone still gets a neutral entry, which keeps the lists the same length and
    // each index on the same part.
    for (const auto& part : _transforms) {
        const engine::Transform* transform = part.get();
        _pos.push_back(transform ? transform->localPosition() : engine::Vec3 {});
        _rot.push_back(transform ? transform->localRotation() : engine::Quat::Identity());
        _scale.push_back(transform ? transform->localScale() : engine::Vec3 { 1.0f, 1.0f, 1.0f });
    }
    _saved = true;
}

void ModelAnimator::RestoreTransforms()
{
    if (!_saved)
        return;
    for (size_t index = 0; index < _transforms.size() && index < _pos.size(); ++index) {
        engine::Transform* transform = _transforms[index].get();
        if (!transform)
            continue;
        transform->setLocalPosition(_pos[index]);
        transform->setLocalRotation(_rot[index]);
        transform->setLocalScale(_scale[index]);
    }
}

// Remaps the references this component holds to the clip player and to the parts, which the pose
// lists depend on.
void ModelAnimator::RemapRefs(engine::RefRemap& remap)
{
    remap(_animation);
    for (auto& part : _transforms)
        remap(part);
}

void ResetModelAnimations(UiToggleGroup* group, UiToggle* opener, engine::Transform* parent)
{
    if (group)
        group->SetAllTogglesOff();
    if (opener)
        opener->Set(false, /*notify=*/false);
    if (!parent)
        return;
    // Stopping the animator directly brings the saved pose back even when no toggle was on to
    // publish a change.
    if (auto* animator = parent->sceneObject().FindInChildren<ModelAnimator>(engine::Inactive::Include))
        animator->Stop();
}

} // namespace podium
