// The catalogue readers on arbitrary text: the first byte picks the reader, the rest is the JSON.

#include "FuzzSupport.h"
#include "content/model/CatalogueReader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    podium::fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view json(reinterpret_cast<const char*>(data) + 1, size - 1);
    using podium::CatalogueReader;
    try {
        switch (data[0] % 5) {
        case 0:
            CatalogueReader::ReadContentItems(json);
            break;
        case 1:
            CatalogueReader::ReadContentItem(json);
            break;
        case 2:
            CatalogueReader::ReadPlaylists(json);
            break;
        case 3:
            CatalogueReader::ReadPlaylist(json);
            break;
        default:
            CatalogueReader::ReadPlaylistContentItem(json);
            break;
        }
    } catch (const std::exception&) {
        // A refused catalogue is a clean failure; only memory errors and crashes are findings.
    }
    return 0;
}
