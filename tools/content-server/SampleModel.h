#pragma once

// The demo catalogue's 3D model, made on the spot: a small windmill as a glTF 2.0 file with its buffer
// and its texture embedded, a hierarchy of parts and two animation clips.

#include <filesystem>
#include <string>

namespace podium::contentserver {

// The glTF text of the windmill.
std::string DemoModelGltf();
void WriteDemoModel(const std::filesystem::path& path);

} // namespace podium::contentserver
