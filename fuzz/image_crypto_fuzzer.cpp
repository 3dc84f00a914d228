// The image offset search and the decryption on arbitrary bytes. The first byte picks the case: the
// JPEG or PNG offset search, the data range of an image deciphered with a key text taken from the input,
// or a media key text.

#include "FuzzSupport.h"
#include "content/crypto/Cryptor.h"
#include "content/crypto/ImageCryptoOffset.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    podium::fuzz::Quiet();
    // Any master key serves: what is fuzzed is how the input is taken apart, not the cipher.
    std::array<uint8_t, podium::Cryptor::MasterKeySize> key {};
    for (size_t index = 0; index < key.size(); ++index)
        key[index] = static_cast<uint8_t>(index * 7 + 1);
    podium::Cryptor::SetMasterKey(key);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    using podium::Cryptor;
    using podium::ImageCryptoOffset;
    try {
        switch (data[0] % 4) {
        case 0:
        case 1: {
            const int64_t offset = ImageCryptoOffset::FindOffset(bytes, data[0] % 4 == 0 ? "jpg" : "png");
            if (offset < -1 || offset > static_cast<int64_t>(bytes.size()))
                podium::fuzz::Fail("the image offset lies outside the file");
            break;
        }
        case 2: {
            // "<key text>\n<image bytes>": the key text as a catalogue's "meta" would carry it.
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            const auto split = text.find('\n');
            if (split == std::string_view::npos)
                break;
            std::vector<uint8_t> image(bytes.begin() + static_cast<std::ptrdiff_t>(split + 1), bytes.end());
            const auto before = image;
            const int64_t offset = ImageCryptoOffset::FindOffset(image, "jpg");
            Cryptor::DecryptAesCtr(text.substr(0, split), image, offset < 0 ? 0 : offset);
            if (image.size() != before.size())
                podium::fuzz::Fail("deciphering changed the data's length");
            break;
        }
        default:
            Cryptor::DecryptBase64(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            break;
        }
    } catch (const std::exception&) {
        // A refused input is a clean failure; only memory errors and crashes are findings.
    }
    return 0;
}
