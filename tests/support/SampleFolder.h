#pragma once

// For suites that link the demo content server's core (its headers CatalogueServer.h and
// SampleCatalogue.h).

#include "SampleCatalogue.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>

namespace testsupport {

// One generated sample catalogue for the whole run: making the sample video takes a moment.
class SampleFolder {
public:
    static const SampleFolder& Get()
    {
        static const SampleFolder folder;
        return folder;
    }
    const std::filesystem::path& path() const { return _dir.path(); }
    // The key the catalogue's models and pictures are enciphered with.
    const podium::contentserver::MasterKey& key() const { return _key; }

private:
    SampleFolder()
    {
        const auto bytes = podium::contentserver::RandomBytes(32);
        std::copy(bytes.begin(), bytes.end(), _key.begin());
        podium::contentserver::GenerateSampleCatalogue(_dir.path(), _key);
    }
    TempDir _dir;
    podium::contentserver::MasterKey _key {};
};

} // namespace testsupport
