/*
 * Enciphers and deciphers content with two schemes that share one master key. In the CTR scheme
 * each encryption draws a fresh file key and counter; the file key is wrapped under the master key
 * and handed back with the counter as Base64 text, which the matching decryption needs as its meta
 * argument. The CBC scheme uses the master key directly and stores the initial value in front of
 * the cipher text. The file routines read a whole file into memory, change a bounded part of it,
 * and then return the bytes or write them through Cache. Helpers throw, and the public methods,
 * GenerateRandomBytes excepted, turn the failure into a log line or an empty, false or unchanged
 * result.
 */
#include "content/crypto/Cryptor.h"

#include "content/cache/Cache.h"
#include "content/crypto/ImageCryptoOffset.h"
#include "engine/prefs/Base64.h"
#include "engine/text/Ascii.h"
#include "foundation/Log.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <string>

namespace podium {

namespace {

// AES key wrap adds an 8-byte integrity value, so a 32-byte file key becomes 40 bytes.
constexpr size_t WrappedKeySize = 40;
constexpr size_t CounterBlockSize = 16;
// The key text before Base64: bytes 0 to 39 hold the wrapped key, bytes 40 to 55 the counter
// block.
constexpr size_t FileKeyTextSize = WrappedKeySize + CounterBlockSize;
constexpr size_t BlockSize = 16;
constexpr int64_t HalfChunk = Cryptor::FILE_CHUNK_SIZE / 2;
// EVP counts bytes in int; larger buffers go through in slices of this size.
constexpr int64_t LargestUpdate = int64_t { 1 } << 30;

// Carries the reason of a failure up to the method that logs it. GenerateRandomBytes has no catch,
// so its callers receive the exception.
class CryptorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Key material that wipes itself when it goes out of scope, so no copy of a key outlives its use.
template <size_t Size> struct SecretBlock {
    std::array<uint8_t, Size> bytes {};
    SecretBlock() = default;
    // Copying is deleted so that a second copy has to be made on purpose through bytes, and then
    // into another wiping block.
    SecretBlock(const SecretBlock&) = delete;
    SecretBlock& operator=(const SecretBlock&) = delete;
    ~SecretBlock() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
};

// The counterpart of SecretBlock for buffers whose size is known only at run time. The value is
// moved in rather than copied, so wrapping it does not add another plain copy.
struct WipedBytes {
    Cryptor::Bytes bytes;
    WipedBytes() = default;
    explicit WipedBytes(Cryptor::Bytes value)
        : bytes(std::move(value))
    {
    }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes()
    {
        if (!bytes.empty())
            OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

using MasterKey = SecretBlock<Cryptor::MasterKeySize>;

// What one CTR pass needs. Only the key is secret: the counter block travels unwrapped in the key
// text.
struct FileKey {
    SecretBlock<32> key;
    SecretBlock<CounterBlockSize> counter;
};

// The master key configured at start-up. It is configuration, not cached state: the environment is
// read afresh on every use when nothing was configured.
struct ConfiguredKey {
    // Guards both fields below, since a key may be set or cleared on one thread while another
    // loads it.
    std::mutex lock;
    bool isSet { false };
    SecretBlock<Cryptor::MasterKeySize> key;
};

ConfiguredKey& Configured()
{
    static ConfiguredKey* configured = new ConfiguredKey; // Never destroyed: any thread may still ask.
    return *configured;
}

// Ties the context to its scope, so the throws between creation and finish do not leak it.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

CipherContext NewContext()
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        throw CryptorError("Cannot create a cipher context");
    return context;
}

// 64 hex digits or the Base64 of 32 bytes.
bool ParseKeyText(std::string_view text, MasterKey& key)
{
    text = engine::Trim(text);
    // Hex is tried first. The digits "1f" give high 1 and low 15, hence (1 << 4) | 15 = 31. A
    // 64-character text with a non-hex digit falls through to Base64, where the size check
    // decides. The loop may have written part of the key by then, so the key has meaning only when
    // the result is true.
    if (text.size() == Cryptor::MasterKeySize * 2) {
        bool allHex = true;
        for (size_t index = 0; index < Cryptor::MasterKeySize && allHex; ++index) {
            const int high = engine::HexDigitValue(text[index * 2]);
            const int low = engine::HexDigitValue(text[index * 2 + 1]);
            allHex = high >= 0 && low >= 0;
            key.bytes[index] = static_cast<uint8_t>((high << 4) | low);
        }
        if (allHex)
            return true;
    }
    auto decoded = engine::Base64::Decode(text);
    if (!decoded)
        return false;
    WipedBytes bytes(std::move(*decoded));
    if (bytes.bytes.size() != Cryptor::MasterKeySize)
        return false;
    std::copy(bytes.bytes.begin(), bytes.bytes.end(), key.bytes.begin());
    return true;
}

// Looks for the key in a fixed order: the configured key, the key variable, then the key file
// variable. An empty variable counts as unset, but one that is set and malformed throws instead of
// passing on to the next source, so a mistyped key is not silently replaced by another.
void LoadMasterKey(MasterKey& key)
{
    {
        // The inner scope releases the lock before the environment or a file is read.
        auto& configured = Configured();
        std::lock_guard guard(configured.lock);
        if (configured.isSet) {
            key.bytes = configured.key.bytes;
            return;
        }
    }
    if (const char* text = std::getenv(Cryptor::MasterKeyVariable); text && *text) {
        if (!ParseKeyText(text, key))
            throw CryptorError(std::string("The master key in ") + Cryptor::MasterKeyVariable
                + " is not 32 bytes of hex or Base64");
        return;
    }
    if (const char* path = std::getenv(Cryptor::MasterKeyFileVariable); path && *path) {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw CryptorError(
                std::string("Cannot read the master key file named by ") + Cryptor::MasterKeyFileVariable);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const bool parsed = ParseKeyText(text, key);
        // Wiped before the result is tested, so the throw below does not leave the key text in the
        // buffer.
        OPENSSL_cleanse(text.data(), text.size());
        if (!parsed)
            throw CryptorError("The master key file does not hold 32 bytes of hex or Base64");
        return;
    }
    throw CryptorError("The content master key is not configured");
}

void LogFailure(std::string_view text)
{
    if (Log::canError)
        Log::Error("[Cryptor] " + std::string(text));
}

void RandomFill(uint8_t* data, size_t length)
{
    // RAND_bytes reports success only as 1; zero and negative results are both failures. A zero
    // length needs no random bytes and succeeds.
    if (length > 0 && RAND_bytes(data, static_cast<int>(length)) != 1)
        throw CryptorError("The secure random source failed");
}

// Splits the key text into wrapped key and counter and unwraps the key under the master key. The
// integrity value in the wrap reveals a wrong master key or altered key text here, which matters
// because CTR itself would turn a wrong key into garbage without an error. On false the reason is
// already logged and fileKey is untouched.
bool UnwrapFileKey(std::string_view meta, FileKey& fileKey)
{
    try {
        auto decoded = engine::Base64::Decode(meta);
        if (!decoded)
            throw CryptorError("The file key text is not Base64");
        WipedBytes text(std::move(*decoded));
        // Only a shorter text is refused. Bytes beyond the first 56 are ignored.
        if (text.bytes.size() < FileKeyTextSize)
            throw CryptorError("The file key text holds " + std::to_string(text.bytes.size())
                + " bytes, expected " + std::to_string(FileKeyTextSize));
        MasterKey master;
        LoadMasterKey(master);
        auto context = NewContext();
        // OpenSSL refuses wrap ciphers in a context without this flag, so it has to be set before
        // the init call.
        EVP_CIPHER_CTX_set_flags(context.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
        if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_wrap(), nullptr, master.data(), nullptr) != 1)
            throw CryptorError("Cannot start the key unwrap");
        // As large as the wrapped input, of which a successful unwrap fills 32 bytes. It is a
        // wiping block because it briefly holds the plain file key.
        SecretBlock<WrappedKeySize> unwrapped;
        int written = 0;
        int finalWritten = 0;
        if (EVP_DecryptUpdate(context.get(), unwrapped.data(), &written, text.bytes.data(), WrappedKeySize)
                != 1
            || EVP_DecryptFinal_ex(context.get(), unwrapped.data() + written, &finalWritten) != 1)
            throw CryptorError("The file key does not unwrap under the master key");
        if (written + finalWritten != static_cast<int>(fileKey.key.bytes.size()))
            throw CryptorError(
                "The unwrapped file key has " + std::to_string(written + finalWritten) + " bytes");
        std::copy_n(unwrapped.data(), fileKey.key.bytes.size(), fileKey.key.data());
        std::copy_n(text.bytes.data() + WrappedKeySize, CounterBlockSize, fileKey.counter.data());
        return true;
    } catch (const std::exception& error) {
        LogFailure(error.what());
        return false;
    }
}

// One CTR pass over `length` bytes at `data`, in place. The counter block is one 128-bit big-endian
// number; OpenSSL's CTR mode carries its increment through all 16 bytes.
void CtrPass(const FileKey& fileKey, uint8_t* data, int64_t length)
{
    // CTR XORs the data with a keystream, so this encrypt call serves both directions: a second
    // pass with the same key and counter restores the data.
    auto context = NewContext();
    if (EVP_EncryptInit_ex(
            context.get(), EVP_aes_256_ctr(), nullptr, fileKey.key.data(), fileKey.counter.data())
        != 1)
        throw CryptorError("Cannot start AES-256-CTR");
    int64_t processed = 0;
    while (processed < length) {
        // The context keeps its counter between slices, so the split does not show in the result.
        // For example, 2.5 GiB goes through as 1, 1 and 0.5 GiB.
        const int slice = static_cast<int>(std::min(length - processed, LargestUpdate));
        int written = 0;
        if (EVP_EncryptUpdate(context.get(), data + processed, &written, data + processed, slice) != 1)
            throw CryptorError("AES-256-CTR failed");
        processed += written;
        // A stream mode returns as many bytes as it takes. A short slice ends the loop, and the
        // total check below reports it.
        if (written != slice)
            break;
    }
    int finalWritten = 0;
    if (EVP_EncryptFinal_ex(context.get(), data + processed, &finalWritten) != 1)
        throw CryptorError("AES-256-CTR failed to finish");
    processed += finalWritten;
    if (processed != length)
        throw CryptorError(
            "Processed " + std::to_string(processed) + " bytes, expected " + std::to_string(length));
}

// Resolves the (offset, length) convention of the CTR routines against the data's size.
std::pair<int64_t, int64_t> CheckedRange(size_t size, int64_t offset, int64_t length)
{
    // A length of 0 means up to the end. With 100 bytes, offset 40 and length 0 give { 40, 60 },
    // while offset 40 and length 61 throw. An offset equal to the size is allowed and gives an
    // empty range.
    const int64_t total = static_cast<int64_t>(size);
    if (offset < 0 || length < 0 || offset > total)
        throw CryptorError("Range [" + std::to_string(offset) + ", " + std::to_string(length)
            + "] is outside " + std::to_string(total) + " bytes");
    if (length == 0)
        length = total - offset;
    // Compared by subtraction because offset + length could overflow for a huge length; total -
    // offset cannot be negative here.
    if (length > total - offset)
        throw CryptorError("Range [" + std::to_string(offset) + ", " + std::to_string(length)
            + "] is outside " + std::to_string(total) + " bytes");
    return { offset, length };
}

// One CBC pass in either direction under the master key itself, with no file key involved. iv must
// point at 16 bytes. Failures throw, so the result always holds a value; the optional type lets
// callers return it directly.
std::optional<Cryptor::Bytes> CbcPass(bool encrypt, std::span<const uint8_t> data, const uint8_t* iv)
{
    MasterKey master;
    LoadMasterKey(master);
    auto context = NewContext();
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, master.data(), iv, encrypt ? 1 : 0) != 1)
        throw CryptorError("Cannot start AES-256-CBC");
    if (data.size() > static_cast<size_t>(LargestUpdate))
        throw CryptorError("AES-256-CBC input is too large");
    // Padding adds 1 to 16 bytes when encrypting: 20 bytes become 32, and 32 become 48. One spare
    // block therefore covers both directions, and the real size is set at the end.
    Cryptor::Bytes out(data.size() + BlockSize);
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, data.data(), static_cast<int>(data.size()))
        != 1)
        throw CryptorError("AES-256-CBC failed");
    if (EVP_CipherFinal_ex(context.get(), out.data() + written, &finalWritten) != 1) {
        // On decryption the buffer already holds deciphered blocks, which are cleared before the
        // error leaves.
        OPENSSL_cleanse(out.data(), out.size());
        throw CryptorError(encrypt ? "AES-256-CBC failed to finish" : "AES-256-CBC padding is malformed");
    }
    out.resize(static_cast<size_t>(written + finalWritten));
    return out;
}

// Nothing for an empty path, a directory or a read failure. An empty file is a success with zero
// bytes, and callers treat the two cases differently.
std::optional<Cryptor::Bytes> ReadWholeFile(const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    // Opened at the end so that tellg gives the size; the position goes back to 0 before reading.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const std::streamoff size = file.tellg();
    if (size < 0)
        return std::nullopt;
    Cryptor::Bytes bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return bytes;
}

// The bytes of an enciphered file; nothing without the key text that deciphers them.
std::optional<Cryptor::Bytes> ReadEnciphered(const std::string& path, std::string_view meta)
{
    if (meta.empty())
        return std::nullopt;
    return ReadWholeFile(path);
}

// Runs `body`, logging a failure it throws and answering nothing for it.
template <typename Body> auto NothingOnFailure(Body&& body) -> decltype(body())
{
    // The body has to return an optional, because a failure is answered with nullopt.
    try {
        return body();
    } catch (const std::exception& error) {
        LogFailure(error.what());
        return std::nullopt;
    }
}

// Turns the false of the atomic write into an exception, so the callers' NothingOnFailure
// withholds the key text or path of a file that was not written.
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes)
{
    if (!Cache::WriteFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        throw CryptorError("Cannot write [" + path + "]");
}

// The model ranges: the whole file up to 1 MiB, else the first and last 512 KiB as one keystream.
template <typename Pass> void ForModelRanges(Cryptor::Bytes& bytes, Pass&& pass)
{
    // A 3 MiB file has its first and last 512 KiB changed and the 2 MiB between them left as they
    // are. Above 1 MiB the two halves cannot overlap. The pass runs exactly once in either case,
    // so one key text covers the file.
    const int64_t length = static_cast<int64_t>(bytes.size());
    if (length <= Cryptor::FILE_CHUNK_SIZE) {
        pass(std::span<uint8_t>(bytes));
        return;
    }
    // The halves are joined so that the keystream runs on from the head into the tail. Two
    // separate passes would restart the counter and use the same keystream twice.
    Cryptor::Bytes buffer(static_cast<size_t>(Cryptor::FILE_CHUNK_SIZE));
    std::copy_n(bytes.begin(), HalfChunk, buffer.begin());
    std::copy_n(bytes.end() - HalfChunk, HalfChunk, buffer.begin() + HalfChunk);
    // A failed pass leaves the large file's bytes unchanged, since only the buffer was touched. In
    // the small case the pass works directly on the bytes.
    if (!pass(std::span<uint8_t>(buffer)))
        return;
    std::copy_n(buffer.begin(), HalfChunk, bytes.begin());
    std::copy_n(buffer.begin() + HalfChunk, HalfChunk, bytes.end() - HalfChunk);
}

} // namespace

// A key of the wrong size is refused and the one configured before stays in force.
bool Cryptor::SetMasterKey(std::span<const uint8_t> key)
{
    if (key.size() != MasterKeySize)
        return false;
    auto& configured = Configured();
    std::lock_guard guard(configured.lock);
    std::copy(key.begin(), key.end(), configured.key.bytes.begin());
    configured.isSet = true;
    return true;
}

bool Cryptor::SetMasterKeyText(std::string_view text)
{
    MasterKey key;
    if (!ParseKeyText(text, key))
        return false;
    return SetMasterKey(key.bytes);
}

// Afterwards the environment is consulted again, so a key may still be found.
void Cryptor::ClearMasterKey()
{
    auto& configured = Configured();
    std::lock_guard guard(configured.lock);
    OPENSSL_cleanse(configured.key.data(), configured.key.bytes.size());
    configured.isSet = false;
}

// Performs a complete load, including reading the key file, and discards the key. A malformed key
// therefore answers false, just like a missing one.
bool Cryptor::HasMasterKey()
{
    try {
        MasterKey key;
        LoadMasterKey(key);
        return true;
    } catch (const CryptorError&) {
        return false;
    }
}

// Deciphers in place. The keystream starts at offset, not at the beginning of data, so offset and
// length have to select the range that was enciphered. There is no return value: after a failed
// range check or unwrap the data is unchanged and only the log tells.
void Cryptor::DecryptAesCtr(std::string_view meta, std::span<uint8_t> data, int64_t offset, int64_t length)
{
    try {
        const auto [start, count] = CheckedRange(data.size(), offset, length);
        FileKey fileKey;
        if (!UnwrapFileKey(meta, fileKey))
            throw CryptorError("No file key: the data stays enciphered");
        CtrPass(fileKey, data.data() + start, count);
    } catch (const std::exception& error) {
        LogFailure(error.what());
    }
}

// Enciphers in place under a key and counter drawn for this call, so no two calls share a
// keystream. The returned text is the only record of that key; losing it loses the data.
std::optional<std::string> Cryptor::EncryptAesCtr(std::span<uint8_t> data, int64_t offset, int64_t length)
{
    try {
        const auto [start, count] = CheckedRange(data.size(), offset, length);
        FileKey fileKey;
        RandomFill(fileKey.key.data(), fileKey.key.bytes.size());
        RandomFill(fileKey.counter.data(), CounterBlockSize);
        MasterKey master;
        LoadMasterKey(master);
        auto context = NewContext();
        EVP_CIPHER_CTX_set_flags(context.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
        if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_wrap(), nullptr, master.data(), nullptr) != 1)
            throw CryptorError("Cannot start the key wrap");
        std::array<uint8_t, FileKeyTextSize> text {};
        int written = 0;
        int finalWritten = 0;
        if (EVP_EncryptUpdate(context.get(), text.data(), &written, fileKey.key.data(), 32) != 1
            || EVP_EncryptFinal_ex(context.get(), text.data() + written, &finalWritten) != 1
            || written + finalWritten != static_cast<int>(WrappedKeySize))
            throw CryptorError("The file key does not wrap");
        // The key text is completed before the data is touched, so a failed wrap leaves the data
        // plain.
        std::copy_n(fileKey.counter.data(), CounterBlockSize, text.begin() + WrappedKeySize);
        CtrPass(fileKey, data.data() + start, count);
        return engine::Base64::Encode(std::span<const uint8_t>(text));
    } catch (const std::exception& error) {
        LogFailure(error.what());
        return std::nullopt;
    }
}

std::optional<Cryptor::Bytes> Cryptor::DecryptAesCbc(
    std::span<const uint8_t> data, std::span<const uint8_t> iv)
{
    try {
        if (iv.size() != BlockSize)
            throw CryptorError(
                "The CBC initial value has " + std::to_string(iv.size()) + " bytes, expected 16");
        return CbcPass(false, data, iv.data());
    } catch (const std::exception& error) {
        LogFailure(error.what());
        return std::nullopt;
    }
}

std::optional<Cryptor::Bytes> Cryptor::EncryptAesCbc(std::span<const uint8_t> data, Bytes& iv)
{
    try {
        Bytes fresh(BlockSize);
        RandomFill(fresh.data(), fresh.size());
        auto result = CbcPass(true, data, fresh.data());
        // Handed over only after the pass succeeded; on failure the caller's iv keeps its old
        // value.
        iv = std::move(fresh);
        return result;
    } catch (const std::exception& error) {
        LogFailure(error.what());
        return std::nullopt;
    }
}

// Expects the layout EncryptAesCbcOLD writes: 16 bytes of initial value, then the cipher text.
// Exactly 16 bytes pass the size check but fail in the pass, because padded cipher text has at
// least one block.
std::optional<Cryptor::Bytes> Cryptor::DecryptAesCbcOLD(std::span<const uint8_t> data)
{
    if (data.size() < BlockSize) {
        LogFailure(
            "The CBC data holds " + std::to_string(data.size()) + " bytes, fewer than its initial value");
        return std::nullopt;
    }
    return DecryptAesCbc(data.subspan(BlockSize), data.first(BlockSize));
}

std::optional<Cryptor::Bytes> Cryptor::EncryptAesCbcOLD(std::span<const uint8_t> data)
{
    Bytes iv;
    auto cipher = EncryptAesCbc(data, iv);
    if (!cipher)
        return std::nullopt;
    // For 20 bytes of input this is 16 of initial value plus 32 of padded cipher text, 48 in all.
    Bytes result;
    result.reserve(iv.size() + cipher->size());
    result.insert(result.end(), iv.begin(), iv.end());
    result.insert(result.end(), cipher->begin(), cipher->end());
    return result;
}

std::optional<Cryptor::Bytes> Cryptor::DecryptBase64(std::string_view base64)
{
    auto decoded = engine::Base64::Decode(base64);
    if (!decoded) {
        LogFailure("The media key text is not Base64");
        return std::nullopt;
    }
    return DecryptAesCbcOLD(*decoded);
}

// An empty string means failure. Even empty input yields a nonempty text, as the initial value and
// one padding block are present.
std::string Cryptor::EncryptToBase64(std::span<const uint8_t> data)
{
    auto cipher = EncryptAesCbcOLD(data);
    if (!cipher)
        return "";
    return engine::Base64::Encode(std::span<const uint8_t>(*cipher));
}

// An unreadable file gives no value, while a failed encryption gives an empty string, so callers
// have to test for both.
std::optional<std::string> Cryptor::EncryptFileToBase64(const std::string& path)
{
    auto bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    WipedBytes plain(std::move(*bytes));
    return EncryptToBase64(plain.bytes);
}

std::optional<Cryptor::Bytes> Cryptor::DecryptImage(const std::string& path, std::string_view meta)
{
    auto bytes = ReadEnciphered(path, meta);
    if (!bytes)
        return std::nullopt;
    const int64_t length = static_cast<int64_t>(bytes->size());
    // The search runs on the enciphered file and has to arrive at the offset EncryptImage found in
    // the plain one. The bytes before the offset are identical in both.
    const int64_t offset
        = ImageCryptoOffset::FindOffset(*bytes, std::filesystem::path(path).extension().string());
    if (offset < 0) {
        LogFailure("No image data found in [" + path + "]: the file is not deciphered");
        return bytes;
    }
    if (offset >= length)
        return std::nullopt;
    // The same range as in EncryptImage: at most 1 MiB from the offset. If the key text does not
    // unwrap, the bytes are returned still enciphered.
    DecryptAesCtr(meta, *bytes, offset, std::min(length - offset, FILE_CHUNK_SIZE));
    return bytes;
}

std::optional<Cryptor::Bytes> Cryptor::DecryptZip(const std::string& path, std::string_view meta)
{
    auto bytes = ReadEnciphered(path, meta);
    if (!bytes)
        return std::nullopt;
    if (bytes->empty())
        return bytes;
    // The key is unwrapped once, ahead of the ranges, so a bad key text returns the file as read
    // without any copying.
    FileKey fileKey;
    if (!UnwrapFileKey(meta, fileKey)) {
        LogFailure("No file key: [" + path + "] stays enciphered");
        return bytes;
    }
    ForModelRanges(*bytes, [&](std::span<uint8_t> range) {
        try {
            CtrPass(fileKey, range.data(), static_cast<int64_t>(range.size()));
            return true;
        } catch (const std::exception& error) {
            LogFailure(error.what());
            return false;
        }
    });
    return bytes;
}

std::optional<std::string> Cryptor::EncryptImage(const std::string& pathIn, const std::string& pathOut)
{
    return NothingOnFailure([&]() -> std::optional<std::string> {
        auto bytes = ReadWholeFile(pathIn);
        if (!bytes)
            return std::nullopt;
        const int64_t length = static_cast<int64_t>(bytes->size());
        const int64_t offset
            = ImageCryptoOffset::FindOffset(*bytes, std::filesystem::path(pathIn).extension().string());
        if (offset < 0)
            throw CryptorError("No image data found in [" + pathIn + "]");
        if (offset >= length)
            return std::nullopt;
        auto meta = EncryptAesCtr(*bytes, offset, std::min(length - offset, FILE_CHUNK_SIZE));
        if (!meta)
            return std::nullopt;
        // The input was read completely before this write, and nothing is written unless the
        // encryption succeeded.
        WriteWholeFile(pathOut, *bytes);
        return meta;
    });
}

std::optional<std::string> Cryptor::EncryptZip(const std::string& pathIn, const std::string& pathOut)
{
    return NothingOnFailure([&]() -> std::optional<std::string> {
        auto bytes = ReadWholeFile(pathIn);
        if (!bytes)
            return std::nullopt;
        std::optional<std::string> meta;
        // An empty file still gets a key text, because ReadEnciphered answers nothing when the
        // text is empty.
        if (bytes->empty()) {
            Bytes nothing;
            meta = EncryptAesCtr(nothing);
        } else {
            ForModelRanges(*bytes, [&](std::span<uint8_t> range) {
                meta = EncryptAesCtr(range);
                return meta.has_value();
            });
        }
        if (!meta)
            return std::nullopt;
        WriteWholeFile(pathOut, *bytes);
        return meta;
    });
}

// Enciphers the first CHUNK_CRYPT_SIZE bytes into a scratch file and returns its path; the source
// is not changed. A shorter file is left plain and its own path comes back, so the caller must not
// assume that the result is a scratch file it may remove.
std::optional<std::string> Cryptor::CryptFileChunkOLD(const std::string& path)
{
    return NothingOnFailure([&]() -> std::optional<std::string> {
        auto bytes = ReadWholeFile(path);
        if (!bytes)
            throw CryptorError("Cannot read [" + path + "]");
        if (static_cast<int64_t>(bytes->size()) < CHUNK_CRYPT_SIZE)
            return path;
        auto head = EncryptAesCbcOLD(std::span<const uint8_t>(bytes->data(), CHUNK_CRYPT_SIZE));
        if (!head)
            return std::nullopt;
        Bytes out(std::move(*head));
        out.insert(out.end(), bytes->begin() + CHUNK_CRYPT_SIZE, bytes->end());
        // Named after the last path component only, so files of the same name from different
        // directories share one scratch path.
        const std::string target = Cache::TempFilePath(std::filesystem::path(path).filename().string());
        if (target.empty())
            throw CryptorError("No scratch path for [" + path + "]");
        WriteWholeFile(target, out);
        return target;
    });
}

// Reverses CryptFileChunkOLD. A file that is too short or whose head does not decipher is returned
// as read, which also lets plain files through. An unreadable file gives an empty result, the same
// as an empty one.
Cryptor::Bytes Cryptor::DecryptFileChunkOLD(const std::string& path)
{
    auto bytes = ReadWholeFile(path);
    if (!bytes)
        return {};
    // Has to equal what EncryptAesCbcOLD produces for CHUNK_CRYPT_SIZE bytes, initial value and
    // padding included; otherwise the cut between cipher text and plain rest is misplaced.
    const size_t cipherSize = static_cast<size_t>(GetCryptSize(CHUNK_CRYPT_SIZE));
    if (bytes->size() < cipherSize)
        return std::move(*bytes);
    auto head = DecryptAesCbcOLD(std::span<const uint8_t>(bytes->data(), cipherSize));
    if (!head)
        return std::move(*bytes);
    head->insert(head->end(), bytes->begin() + static_cast<std::ptrdiff_t>(cipherSize), bytes->end());
    return std::move(*head);
}

std::optional<Cryptor::Bytes> Cryptor::DecryptZipOLD(const std::string& path, std::string_view meta)
{
    auto bytes = ReadEnciphered(path, meta);
    if (!bytes || bytes->empty())
        return std::nullopt;
    // Only the first 1 MiB is deciphered. Up to that size the range matches DecryptZip; in a 3 MiB
    // file DecryptZip covers the first and last 512 KiB instead, so the two are not
    // interchangeable.
    DecryptAesCtr(meta, *bytes, 0, std::min(static_cast<int64_t>(bytes->size()), FILE_CHUNK_SIZE));
    return bytes;
}

// Throws when the random source fails instead of returning weaker or fewer bytes. A length of 0
// gives an empty result.
Cryptor::Bytes Cryptor::GenerateRandomBytes(size_t length)
{
    Bytes bytes(length);
    RandomFill(bytes.data(), bytes.size());
    return bytes;
}

} // namespace podium
