#pragma once

#include "engine/core/Component.h"

namespace engine {

class SceneObject;

// Group opacity and input gating for a subtree. Alphas of nested groups multiply into every drawn
// graphic; blocksPointer false takes the subtree out of hit-testing, so taps reach what lies behind;
// interactable false turns the widgets below off.
class CanvasGroup : public Cloneable<CanvasGroup> {
public:
    float alpha() const { return _alpha; }
    void setAlpha(float alpha);
    bool blocksPointer() const { return _blocksPointer; }
    void setBlocksPointer(bool blocks) { _blocksPointer = blocks; }
    bool interactable() const { return _interactable; }
    void setInteractable(bool interactable) { _interactable = interactable; }

    // The product of the enabled groups' alphas on the object and its ancestors.
    static float AlphaFor(const SceneObject& object);
    // False when an enabled group on the object or an ancestor is not interactable.
    static bool InteractableFor(const SceneObject& object);

private:
    float _alpha { 1.0f };
    bool _blocksPointer { true };
    bool _interactable { true };
};

} // namespace engine
