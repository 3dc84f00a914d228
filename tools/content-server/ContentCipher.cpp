/*
 * Enciphers content files in place, each with a new key, and returns the key text needed to undo
 * it with the master key. EncipherImage and EncipherModel choose which bytes to cover, at most
 * FileChunkSize, and put the result back at the same positions, so a file keeps its length.
 * EncipherWithNewKey runs AES-256 in counter mode over those bytes and wraps the file key under
 * the master key. Failed reads, writes and cipher calls throw, while the two parsing functions
 * return nullopt for input they cannot use.
 */
#include "ContentCipher.h"

#include "engine/text/Ascii.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace podium::contentserver {

namespace {

// An image has one run of up to this size; a larger model has half of it at each end.
constexpr size_t FileChunkSize = 1048576;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The deleter frees the context on the throwing paths too.
CipherContext NewContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context)
        throw std::runtime_error("EVP_CIPHER_CTX_new failed");
    return context;
}

// AES key wrap adds 8 bytes, so a 32-byte key becomes 40. The buffer has room for 16 more than the
// input and is cut to the real length at the end.
std::vector<uint8_t> WrapKey(const std::vector<uint8_t>& fileKey, const MasterKey& masterKey)
{
    auto context = NewContext();
    // OpenSSL refuses wrap ciphers through this interface unless the flag is set before the init
    // call.
    EVP_CIPHER_CTX_set_flags(context.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_wrap(), nullptr, masterKey.data(), nullptr) != 1)
        throw std::runtime_error("key wrap init failed");
    std::vector<uint8_t> wrapped(fileKey.size() + 16);
    int length = 0;
    if (EVP_EncryptUpdate(
            context.get(), wrapped.data(), &length, fileKey.data(), static_cast<int>(fileKey.size()))
        != 1)
        throw std::runtime_error("key wrap failed");
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(context.get(), wrapped.data() + length, &finalLength) != 1)
        throw std::runtime_error("key wrap final failed");
    wrapped.resize(static_cast<size_t>(length + finalLength));
    return wrapped;
}

// Counter mode keeps the length and is its own inverse, so the same key and counter restore the
// data. OpenSSL gets bare pointers: the key must have 32 bytes and the counter 16.
void CtrInPlace(
    std::vector<uint8_t>& data, const std::vector<uint8_t>& fileKey, const std::vector<uint8_t>& counter)
{
    auto context = NewContext();
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_ctr(), nullptr, fileKey.data(), counter.data()) != 1)
        throw std::runtime_error("CTR init failed");
    int length = 0;
    if (EVP_EncryptUpdate(context.get(), data.data(), &length, data.data(), static_cast<int>(data.size()))
            != 1
        || static_cast<size_t>(length) != data.size())
        throw std::runtime_error("CTR pass failed");
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Covers a failed open as well, since writing to an unopened stream sets its error state.
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

// Makes a new file key and counter block, enciphers data with them and returns the key text.
std::string EncipherWithNewKey(std::vector<uint8_t>& data, const MasterKey& masterKey)
{
    // Both are new for each file, because counter mode must not use the same key and counter for
    // different data.
    const auto fileKey = RandomBytes(32);
    const auto counter = RandomBytes(16);
    CtrInPlace(data, fileKey, counter);
    auto keyText = WrapKey(fileKey, masterKey);
    // The text holds the wrapped key, then the plain counter: 40 and 16 bytes, which make 76
    // Base64 characters.
    keyText.insert(keyText.end(), counter.begin(), counter.end());
    return Base64(keyText);
}

// Needs four bytes from the given position; callers check that. Bytes 0, 0, 1, 0 give 256.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8)
        | uint32_t(bytes[at + 3]);
}

} // namespace

std::vector<uint8_t> RandomBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

std::string Base64(const std::vector<uint8_t>& bytes)
{
    // EVP_EncodeBlock also writes a closing zero, hence the extra byte that resize drops: 4 bytes
    // need 9 and leave 8 characters.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Whitespace is ignored anywhere, so a key read with its line break works; what remains must be
// exactly 64 hex digits.
std::optional<MasterKey> ParseHexKey(const std::string& text)
{
    std::string trimmed;
    for (char character : text) {
        if (!std::isspace(static_cast<unsigned char>(character)))
            trimmed += character;
    }
    if (trimmed.size() != 64)
        return std::nullopt;
    MasterKey key {};
    for (size_t index = 0; index < 32; ++index) {
        const int high = engine::HexDigitValue(trimmed[2 * index]);
        const int low = engine::HexDigitValue(trimmed[2 * index + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        key[index] = static_cast<uint8_t>(high * 16 + low);
    }
    return key;
}

// Finds where the picture data begins, so the headers before it stay readable. Expects the
// extension in lower case without its dot; for other types the answer is 0, the start of the file.
std::optional<size_t> ImageDataOffset(const std::vector<uint8_t>& bytes, const std::string& extension)
{
    if (extension == "jpg" || extension == "jpeg") {
        if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
            return std::nullopt;
        size_t position = 2;
        while (position < bytes.size()) {
            while (position < bytes.size() && bytes[position] != 0xFF)
                ++position;
            if (position >= bytes.size())
                return std::nullopt;
            // A marker may be preceded by several 0xFF fill bytes.
            while (position < bytes.size() && bytes[position] == 0xFF)
                ++position;
            if (position >= bytes.size())
                return std::nullopt;
            const uint8_t marker = bytes[position++];
            // Start of scan: the position is just behind the marker, so the scan header is covered
            // too.
            if (marker == 0xDA)
                return position;
            // These markers stand alone, with no length field to skip.
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
                continue;
            if (bytes.size() - position < 2)
                return std::nullopt;
            // The length counts its own two bytes, so less than 2 is invalid and 16 moves on by 16
            // from here.
            const size_t length = (size_t(bytes[position]) << 8) | bytes[position + 1];
            if (length < 2 || bytes.size() - position < length)
                return std::nullopt;
            position += length;
        }
        return std::nullopt;
    }
    if (extension == "png") {
        static const uint8_t signature[] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
        if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin()))
            return std::nullopt;
        size_t position = 8;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. A first chunk
        // of 13 data bytes at 8 leads to the next at 33.
        while (position + 8 <= bytes.size()) {
            const size_t length = BigEndian32(bytes, position);
            const std::string type(bytes.begin() + static_cast<long>(position) + 4,
                bytes.begin() + static_cast<long>(position) + 8);
            position += 8;
            if (type == "IDAT")
                return position;
            if (bytes.size() - position < length + 4)
                return std::nullopt;
            position += length + 4;
        }
        return std::nullopt;
    }
    return 0;
}

std::string EncipherImage(const std::filesystem::path& path, const MasterKey& masterKey)
{
    auto bytes = ReadAll(path);
    std::string extension = path.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    extension = engine::ToLowerAscii(extension);
    const auto offset = ImageDataOffset(bytes, extension);
    // An empty file of another type ends here too, as its offset 0 equals its size.
    if (!offset || *offset >= bytes.size())
        throw std::runtime_error("no image data in " + path.string());
    const size_t count = std::min(bytes.size() - *offset, FileChunkSize);
    std::vector<uint8_t> range(
        bytes.begin() + static_cast<long>(*offset), bytes.begin() + static_cast<long>(*offset + count));
    const std::string keyText = EncipherWithNewKey(range, masterKey);
    // Bytes before the offset are unchanged, so a reader finds the same place by the same walk.
    std::copy(range.begin(), range.end(), bytes.begin() + static_cast<long>(*offset));
    WriteAll(path, bytes);
    return keyText;
}

std::string EncipherModel(const std::filesystem::path& path, const MasterKey& masterKey)
{
    auto bytes = ReadAll(path);
    // Beyond this size the two halves below cannot overlap.
    if (bytes.size() <= FileChunkSize) {
        const std::string keyText = EncipherWithNewKey(bytes, masterKey);
        WriteAll(path, bytes);
        return keyText;
    }
    const size_t half = FileChunkSize / 2;
    std::vector<uint8_t> joined(bytes.begin(), bytes.begin() + static_cast<long>(half));
    // Both ends form one run under one counter, so deciphering must join them the same way. In
    // 2000000 bytes they are 0 to 524287 and 1475712 to 1999999.
    joined.insert(joined.end(), bytes.end() - static_cast<long>(half), bytes.end());
    const std::string keyText = EncipherWithNewKey(joined, masterKey);
    std::copy(joined.begin(), joined.begin() + static_cast<long>(half), bytes.begin());
    std::copy(joined.begin() + static_cast<long>(half), joined.end(), bytes.end() - static_cast<long>(half));
    WriteAll(path, bytes);
    // The key text is not stored in the file, so the caller has to keep it.
    return keyText;
}

} // namespace podium::contentserver
