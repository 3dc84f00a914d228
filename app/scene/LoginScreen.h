#pragma once

#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "scene/Fwd.h"
#include "toolkit/Fwd.h"

namespace podium {

// The login screen's part of the main scene: the header bar with the signed-in account and the logout
// button (under every screen), and the login panel with the phone panel, the awaiting-call panel and
// the keypad (over every screen until someone signs in).
namespace LoginScreen {

struct Header {
    engine::Ref<engine::Text> textUser;
    engine::Ref<engine::SceneObject> goTextGuest;
    engine::Ref<UiButton> buttonLogout;
};

// Height of the header bar in canvas units; the screens under it start below it.
constexpr float HeaderHeight = 64.0f;

Header BuildHeader(engine::Transform& root, const Look& look);
void Build(engine::Transform& root, const Look& look, const Header& header);

} // namespace LoginScreen

} // namespace podium
