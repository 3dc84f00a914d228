#pragma once

#include "ContentCipher.h"

#include <filesystem>

namespace podium::contentserver {

// Writes a sample catalogue into folder: the files under "content/" and the command data under "api/"
// (content, playlists, previews, tags, parameters, billing, accounts). Images and the model are
// enciphered under masterKey. Existing sample files are replaced.
void GenerateSampleCatalogue(const std::filesystem::path& folder, const MasterKey& masterKey);

} // namespace podium::contentserver
