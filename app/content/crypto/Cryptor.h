#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace podium {

// Opens enciphered content files. The server enciphers only part of a file: from the first byte of
// compressed picture data of an image (its headers stay readable), and the head and tail of a 3D model
// file. A per-file key text ("meta" of image and model data) carries the file key, wrapped by RFC 3394
// under the master key, and the initial counter block of AES-256-CTR; a media key text ("meta" of
// video and audio data) is an AES-256-CBC ciphertext of the key the streaming player needs.
//
// Stateless apart from the configured master key: every call makes its own cipher objects and its own
// copy of the master key, wiped after use, so the routines run on any thread at once. No failure leaves
// a routine as an exception: each is logged with "[Cryptor] " at Error and ends as the routine says.
class Cryptor {
public:
    using Bytes = std::vector<uint8_t>;

    // The most that is enciphered of one image, and the enciphered part of a model file.
    static constexpr int64_t FILE_CHUNK_SIZE = 1048576;
    static constexpr size_t MasterKeySize = 32;
    // Environment variables consulted when no key was configured in code: the key itself (64 hex digits
    // or the Base64 of 32 bytes), or the path of a file holding that text.
    static constexpr const char* MasterKeyVariable = "PODIUM_CONTENT_MASTER_KEY";
    static constexpr const char* MasterKeyFileVariable = "PODIUM_CONTENT_MASTER_KEY_FILE";

    // --- Master key. There is no built-in value: without configuration every deciphering fails (logged).
    // Takes the 32-byte key from configuration; false (and nothing stored) for any other length.
    static bool SetMasterKey(std::span<const uint8_t> key);
    // Reads the key text (hex or Base64) as SetMasterKey does; false for a text that is neither.
    static bool SetMasterKeyText(std::string_view text);
    // Forgets a configured key (its bytes are wiped); the environment is consulted again.
    static void ClearMasterKey();
    static bool HasMasterKey();

    // --- Used by the app.
    // The whole file with its image range deciphered in place; nullopt when path or meta is empty, the
    // file does not exist or cannot be read, or the data offset is at or past the end of the file. When
    // no scan or IDAT is found the bytes are returned as read; when deciphering fails they stay enciphered.
    static std::optional<Bytes> DecryptImage(const std::string& path, std::string_view meta);
    // The whole file with its model ranges deciphered in place; nullopt as for DecryptImage.
    static std::optional<Bytes> DecryptZip(const std::string& path, std::string_view meta);
    // The media key of a media key text; nullopt when the text is not Base64 or deciphering fails.
    static std::optional<Bytes> DecryptBase64(std::string_view base64);

    // --- Building blocks.
    // Deciphers `length` bytes of `data` from `offset` in place (length 0: up to the end). On failure
    // (bad key text, wrong master key, a range outside `data`) the data stays as it was.
    static void DecryptAesCtr(
        std::string_view meta, std::span<uint8_t> data, int64_t offset = 0, int64_t length = 0);
    // Enciphers the range in place under a new random file key and counter block; returns the per-file
    // key text, nullopt on failure (data unchanged).
    static std::optional<std::string> EncryptAesCtr(
        std::span<uint8_t> data, int64_t offset = 0, int64_t length = 0);

    // CBC under the master key, PKCS7 padding. The OLD forms carry the 16-byte initial value in front.
    static std::optional<Bytes> DecryptAesCbc(std::span<const uint8_t> data, std::span<const uint8_t> iv);
    static std::optional<Bytes> EncryptAesCbc(std::span<const uint8_t> data, Bytes& iv);
    static std::optional<Bytes> DecryptAesCbcOLD(std::span<const uint8_t> data);
    static std::optional<Bytes> EncryptAesCbcOLD(std::span<const uint8_t> data);

    // Media key texts: Base64 of EncryptAesCbcOLD; "" on failure. The file form: nullopt for an empty
    // path or a missing file.
    static std::string EncryptToBase64(std::span<const uint8_t> data);
    static std::optional<std::string> EncryptFileToBase64(const std::string& path);

    // Write pathIn to pathOut (replaced atomically) with the image or model ranges enciphered under a
    // new file key; return its per-file key text. nullopt when pathIn is empty or missing, an image's
    // data offset is at or past its end, or anything fails.
    static std::optional<std::string> EncryptImage(const std::string& pathIn, const std::string& pathOut);
    static std::optional<std::string> EncryptZip(const std::string& pathIn, const std::string& pathOut);

    // The older formats, kept readable.
    static constexpr int64_t CHUNK_CRYPT_SIZE = 2000;
    // Writes the older chunk format of the file to the scratch file of the same name and returns its
    // path; a file under 2000 bytes gives its own path. nullopt on failure.
    static std::optional<std::string> CryptFileChunkOLD(const std::string& path);
    // The plain bytes of a file in the older chunk format: as read when deciphering fails, empty when
    // the file cannot be read.
    static Bytes DecryptFileChunkOLD(const std::string& path);
    // The older single-range model format: the first min(L, 1 MiB) bytes in CTR mode; nullopt also for
    // an empty file.
    static std::optional<Bytes> DecryptZipOLD(const std::string& path, std::string_view meta);

    // Bytes from the platform's secure random source; throws std::runtime_error when it fails.
    static Bytes GenerateRandomBytes(size_t length);
    // The size of a CBC result with its 16-byte initial value.
    static int64_t GetCryptSize(int64_t sourceSize) { return sourceSize - (sourceSize % 16) + 32; }
};

} // namespace podium
