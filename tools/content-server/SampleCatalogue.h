#pragma once

#include "ContentCipher.h"

#include <filesystem>

namespace podium::contentserver {

// Writes a sample catalogue into folder: the files under "content/" and the command data under "api/"
// (content, playlists, previews, tags, parameters, billing, accounts). Images and the model are
// enciphered under masterKey. Existing sample files are replaced.
//
// extraPlaylists more playlists follow the two samples, enough for a list that scrolls: small ones (one
// or two pictures) with varied names, authors, tags, covers and dates; every third is a catalogue entry
// the account does not have (in the previews only, with a content preview), and two more tags name them.
void GenerateSampleCatalogue(
    const std::filesystem::path& folder, const MasterKey& masterKey, int extraPlaylists = 0);

} // namespace podium::contentserver
