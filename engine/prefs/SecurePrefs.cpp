/*
 * Encrypts string values and keeps them as ordinary Prefs entries, under names that are keyed
 * hashes of the caller's keys. Configure finds a secret, and SetSecret derives one key for names
 * and another for values from it. A write passes through ReleaseForWrite, Seal, Prefs::SetString
 * and Prefs::SaveKey; a read through Prefs::TryGetString and Open. A value that does not open is
 * moved to a ".corrupt" key before a write may replace it; if the move fails, the key is held and
 * refuses changes until a later move succeeds. Without a secret, reads find nothing and writes are
 * refused.
 */
#include "engine/prefs/SecurePrefs.h"

#include "engine/core/LogSink.h"
#include "engine/prefs/Base64.h"
#include "engine/prefs/Digest.h"
#include "engine/prefs/Prefs.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <set>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {

constexpr size_t KeySize = 32;
// The nonce and tag sizes fix the stored layout of nonce, ciphertext, tag; changing either makes
// existing values unreadable.
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
constexpr std::string_view NamePrefix = "secure.";
// Different info labels make HKDF give unrelated keys from one secret. Editing a label changes the
// derived key, and stored entries are then no longer found or no longer open.
constexpr std::string_view NameInfo = "engine.SecurePrefs name key";
constexpr std::string_view ValueInfo = "engine.SecurePrefs value key";

using Key = std::array<uint8_t, KeySize>;

// Secret bytes that are wiped when they go, so no copy lingers in freed memory.
struct WipedBytes {
    std::vector<uint8_t> bytes;
    explicit WipedBytes(size_t size)
        : bytes(size)
    {
    }
    ~WipedBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
};

struct Keys {
    Key name {};
    Key value {};
    Keys() = default;
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;
    ~Keys() { Wipe(); }
    void Wipe()
    {
        OPENSSL_cleanse(name.data(), name.size());
        OPENSSL_cleanse(value.data(), value.size());
    }
};

struct SecureState {
    std::optional<Keys> keys;
    // Keys whose damaged value could not be moved aside: held until it is.
    std::set<std::string, std::less<>> held;
};

SecureState& State()
{
    static SecureState state;
    return state;
}

struct KdfDeleter {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Writes straight into the caller's key, so no temporary copy needs wiping. No salt is passed: the
// same secret and label must give the same key on each start, or older entries would be lost.
void DeriveKey(std::span<const uint8_t> secret, std::string_view info, Key& out)
{
    std::unique_ptr<EVP_KDF, KdfDeleter> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    if (!kdf)
        throw std::runtime_error("HKDF is not available");
    std::unique_ptr<EVP_KDF_CTX, KdfDeleter> context(EVP_KDF_CTX_new(kdf.get()));
    char digestName[] = "SHA256";
    std::string infoText(info);
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_KEY, const_cast<uint8_t*>(secret.data()), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoText.data(), infoText.size()),
        OSSL_PARAM_construct_end(),
    };
    if (!context || EVP_KDF_derive(context.get(), out.data(), out.size(), params) != 1)
        throw std::runtime_error("HKDF-SHA256 failed");
}

// The same key always maps to the same name, so a lookup needs no index, and the key's text does
// not appear in it. The result is "secure." and 64 hex digits, 71 characters.
std::string NameFor(const Keys& keys, std::string_view key)
{
    return std::string(NamePrefix) + Digest::ToHex(Digest::HmacSha256(keys.name, Digest::AsBytes(key)));
}

// The entry's name is authenticated as additional data, so a sealed text copied under another name
// does not open there. The nonce must be fresh for each call, because GCM loses its protection
// when one repeats under the same key.
std::string Seal(const Keys& keys, std::string_view name, std::string_view plain)
{
    const auto nonce = Digest::RandomBytes(NonceSize);
    // GCM adds no padding: 5 bytes of text take 12 + 5 + 16 = 33 bytes, or 44 characters of
    // Base64.
    std::vector<uint8_t> sealed(NonceSize + plain.size() + TagSize);
    std::copy(nonce.begin(), nonce.end(), sealed.begin());
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    const auto aad = Digest::AsBytes(name);
    const auto input = Digest::AsBytes(plain);
    uint8_t* body = sealed.data() + NonceSize;
    // The order matters: cipher, nonce length, key and nonce, additional data (null output), body,
    // final, and the tag last, since it exists only after the final call.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, keys.value.data(), nonce.data()) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &length, aad.data(), static_cast<int>(aad.size())) != 1
        || EVP_EncryptUpdate(context.get(), body, &length, input.data(), static_cast<int>(input.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), body + length, &finalLength) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, body + plain.size()) != 1)
        throw std::runtime_error("AES-256-GCM encryption failed");
    return Base64::Encode(sealed);
}

std::optional<std::string> Open(const Keys& keys, std::string_view name, std::string_view stored)
{
    const auto sealed = Base64::Decode(stored);
    // Exactly 28 bytes is valid and holds an empty string. Anything shorter would make the
    // subtraction below wrap around.
    if (!sealed || sealed->size() < NonceSize + TagSize)
        return std::nullopt;
    const size_t bodySize = sealed->size() - NonceSize - TagSize;
    const uint8_t* nonce = sealed->data();
    const uint8_t* body = nonce + NonceSize;
    // The tag must be writable for OpenSSL's control call.
    std::array<uint8_t, TagSize> tag {};
    std::copy(body + bodySize, body + bodySize + TagSize, tag.begin());
    // Decryption fills this buffer before the tag is compared in the final call, so the bytes are
    // copied out only once that call succeeds.
    WipedBytes plain(bodySize);
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    const auto aad = Digest::AsBytes(name);
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, keys.value.data(), nonce) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &length, aad.data(), static_cast<int>(aad.size())) != 1
        || EVP_DecryptUpdate(context.get(), plain.bytes.data(), &length, body, static_cast<int>(bodySize))
            != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), plain.bytes.data() + length, &finalLength) != 1)
        return std::nullopt;
    return std::string(plain.bytes.begin(), plain.bytes.end());
}

// Only the first line counts, so a file holding "abc\r\n" gives "abc". An empty file gives an
// empty string, which Configure treats as no secret.
std::optional<std::string> ReadSecretFile(const char* path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        LogSink::Error(std::string("[SecurePrefs] Cannot read the key file named by ")
            + SecurePrefs::SecretFileVariable);
        return std::nullopt;
    }
    std::string line;
    std::getline(stream, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

constexpr std::string_view CorruptSuffix = ".corrupt";
constexpr int MaxCorruptCopies = 1000;

// Keeps `kept` under the first free "<key>.corrupt" name, then removes the original. The copy is saved
// before the original goes, so a crash between the two leaves both.
bool StoreAside(const Keys& keys, std::string_view key, std::string_view kept)
{
    // Tries "<key>.corrupt", then "<key>.corrupt.2" and so on up to 1000, skipping taken names so
    // that earlier copies survive.
    for (int copy = 1; copy <= MaxCorruptCopies; ++copy) {
        std::string asideKey = std::string(key) + std::string(CorruptSuffix);
        if (copy > 1)
            asideKey += "." + std::to_string(copy);
        const auto asideName = NameFor(keys, asideKey);
        if (Prefs::HasKey(asideName))
            continue;
        // Sealing again is needed because the name is authenticated: text sealed for the old name
        // would not open under this one.
        Prefs::SetString(asideName, Seal(keys, asideName, kept));
        if (!Prefs::SaveKey(asideName)) {
            // Takes the failed copy back out of memory; left pending, it would be written by a
            // later Prefs::Save.
            Prefs::DeleteKey(asideName);
            Prefs::SaveKey(asideName);
            return false;
        }
        const auto name = NameFor(keys, key);
        Prefs::DeleteKey(name);
        if (!Prefs::SaveKey(name))
            return false;
        LogSink::Warning(
            "[SecurePrefs] The stored value of " + std::string(key) + " was moved aside to " + asideKey);
        return true;
    }
    return false;
}

// Moves the stored value of `key` aside: its plain text when it opens, else the stored text as it is.
// A key whose value could not be moved is held. False when nothing could be moved.
bool MoveAsideNow(SecureState& state, std::string_view key)
{
    const auto name = NameFor(*state.keys, key);
    const auto stored = Prefs::TryGetString(name);
    if (!stored) {
        state.held.erase(std::string(key));
        return true;
    }
    // A value that opens is kept as plain text, so reading the ".corrupt" key returns it directly.
    // One that does not is kept as its stored Base64 text inside a new seal.
    const auto plain = Open(*state.keys, name, *stored);
    if (StoreAside(*state.keys, key, plain ? *plain : *stored)) {
        state.held.erase(std::string(key));
        return true;
    }
    state.held.emplace(key);
    LogSink::Error("[SecurePrefs] The value of " + std::string(key)
        + " could not be moved aside; it is kept and the key refuses writes");
    return false;
}

// Before a write or delete of `key`: a stored value that does not open, or that a reader asked to keep,
// is moved aside first. False when it could not be, and the key must stay as it is.
bool ReleaseForWrite(SecureState& state, std::string_view key)
{
    const auto name = NameFor(*state.keys, key);
    const auto stored = Prefs::TryGetString(name);
    // Only a value that opens and is not held may be overwritten directly. A held key retries the
    // move even if its value opens now, and an absent value succeeds at once in MoveAsideNow.
    if (stored && !state.held.contains(key) && Open(*state.keys, name, *stored))
        return true;
    if (MoveAsideNow(state, key))
        return true;
    LogSink::Error("[SecurePrefs] " + std::string(key) + " was not changed");
    return false;
}

} // namespace

// The first non-empty source wins: the argument, the secret variable, then the file named by the
// file variable. False means none was found and any earlier keys are gone.
bool SecurePrefs::Configure(std::optional<std::string_view> configured)
{
    if (configured && !configured->empty()) {
        SetSecret(*configured);
        return true;
    }
    if (const char* value = std::getenv(SecretVariable); value && *value) {
        SetSecret(value);
        return true;
    }
    if (const char* path = std::getenv(SecretFileVariable); path && *path) {
        auto secret = ReadSecretFile(path);
        if (secret && !secret->empty()) {
            SetSecret(*secret);
            OPENSSL_cleanse(secret->data(), secret->size());
            return true;
        }
    }
    SetSecret({});
    return false;
}

void SecurePrefs::SetSecret(std::string_view secret)
{
    auto& state = State();
    // The old keys are wiped before anything can fail, so a failed change leaves no secret
    // configured instead of the previous one. Held keys stay held.
    state.keys.reset();
    if (secret.empty())
        return;
    WipedBytes copy(secret.size());
    std::copy(secret.begin(), secret.end(), copy.bytes.begin());
    auto& keys = state.keys.emplace();
    try {
        DeriveKey(copy.bytes, NameInfo, keys.name);
        DeriveKey(copy.bytes, ValueInfo, keys.value);
    } catch (...) {
        // A failure in the second derivation would otherwise leave a half-filled pair that
        // isConfigured reports as ready.
        state.keys.reset();
        throw;
    }
}

bool SecurePrefs::isConfigured()
{
    return State().keys.has_value();
}

// Decrypts instead of looking for the name, so an unreadable value counts as absent and is moved
// aside as in a read.
bool SecurePrefs::HasKey(std::string_view key)
{
    return TryGetString(key).has_value();
}

std::string SecurePrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    auto value = TryGetString(key);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::optional<std::string> SecurePrefs::TryGetString(std::string_view key)
{
    auto& state = State();
    if (!state.keys)
        return std::nullopt;
    const auto name = NameFor(*state.keys, key);
    const auto stored = Prefs::TryGetString(name);
    if (!stored)
        return std::nullopt;
    auto plain = Open(*state.keys, name, *stored);
    if (!plain) {
        LogSink::Warning("[SecurePrefs] The stored value of " + std::string(key) + " is unreadable");
        // A read can therefore write to the store. The result is ignored because the caller gets
        // nullopt either way, and a failed move leaves the key held.
        MoveAsideNow(state, key);
    }
    return plain;
}

bool SecurePrefs::SetString(std::string_view key, std::string_view value)
{
    auto& state = State();
    if (!state.keys) {
        LogSink::Error("[SecurePrefs] No key is configured: " + std::string(key) + " was not stored");
        return false;
    }
    if (!ReleaseForWrite(state, key))
        return false;
    const auto name = NameFor(*state.keys, key);
    Prefs::SetString(name, Seal(*state.keys, name, value));
    // Saves this entry alone. On failure the new value stays in memory and pending, so reads
    // return it although the result is false.
    return Prefs::SaveKey(name);
}

bool SecurePrefs::DeleteKey(std::string_view key)
{
    auto& state = State();
    if (!state.keys) {
        LogSink::Error("[SecurePrefs] No key is configured: " + std::string(key) + " was not deleted");
        return false;
    }
    if (!ReleaseForWrite(state, key))
        return false;
    const auto name = NameFor(*state.keys, key);
    Prefs::DeleteKey(name);
    return Prefs::SaveKey(name);
}

bool SecurePrefs::MoveAside(std::string_view key)
{
    auto& state = State();
    // True also when nothing is stored under the key; false when no secret is configured.
    return state.keys && MoveAsideNow(state, key);
}

std::string SecurePrefs::StoredName(std::string_view key)
{
    const auto& state = State();
    return state.keys ? NameFor(*state.keys, key) : std::string();
}

void SecurePrefs::ResetForTesting()
{
    // Clears this layer only; the sealed entries remain in Prefs.
    State().keys.reset();
    State().held.clear();
}

} // namespace engine
