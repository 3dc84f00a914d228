#pragma once

#include "engine/core/Fwd.h"
#include "scene/Fwd.h"

namespace podium {

// The playlists screen's part of the main scene: the tabs, the filter row, the recycling list with its
// row template, the tag panel, the footer with the balance, the version and the download speed tip;
// and the content preview panel over it.
namespace PlaylistsScreen {

// Everything below the header bar of the given height.
void Build(engine::Transform& root, const Look& look, float headerHeight);
void BuildPreview(engine::Transform& root, const Look& look, float headerHeight);

} // namespace PlaylistsScreen

} // namespace podium
