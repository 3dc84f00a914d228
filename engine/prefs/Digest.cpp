/*
 * Computes SHA-256 digests and HMACs over byte spans through OpenSSL, with text overloads that
 * view their characters as bytes and forward to the span versions. The reported length is checked
 * along with the return code, so a digest of the wrong size is an error and not a result.
 */
#include "engine/prefs/Digest.h"

#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace engine::Digest {

namespace {

struct MacDeleter {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

} // namespace

Sha256Value Sha256(std::span<const uint8_t> data)
{
    Sha256Value out {};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr) != 1
        || length != out.size())
        throw std::runtime_error("SHA-256 failed");
    return out;
}

Sha256Value Sha256(std::string_view text)
{
    return Sha256(AsBytes(text));
}

Sha256Value HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data)
{
    std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac)
        throw std::runtime_error("HMAC is not available");
    std::unique_ptr<EVP_MAC_CTX, MacDeleter> context(EVP_MAC_CTX_new(mac.get()));
    // The parameter constructor takes a non-const pointer and stores only the pointer, so this
    // array must be writable and live until init has read it. Size 0 makes OpenSSL measure the
    // string.
    char digestName[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    // An empty key is legal for HMAC, but OpenSSL wants a non-null pointer.
    static const uint8_t emptyKey = 0;
    const uint8_t* keyData = key.empty() ? &emptyKey : key.data();
    Sha256Value out {};
    size_t length = 0;
    // The chain runs init, update and final in that order and stops at the first failure, so a
    // null context is not used.
    if (!context || EVP_MAC_init(context.get(), keyData, key.size(), params) != 1
        || EVP_MAC_update(context.get(), data.data(), data.size()) != 1
        || EVP_MAC_final(context.get(), out.data(), &length, out.size()) != 1 || length != out.size())
        throw std::runtime_error("HMAC-SHA256 failed");
    return out;
}

Sha256Value HmacSha256(std::string_view key, std::string_view data)
{
    return HmacSha256(AsBytes(key), AsBytes(data));
}

std::string ToHex(std::span<const uint8_t> bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        out.push_back(Digits[byte >> 4]);
        out.push_back(Digits[byte & 0x0f]);
    }
    return out;
}

// Prefs names entry files with this text and loads only names of 64 lower-case hex digits, so
// another format would hide entries already stored.
std::string Sha256Hex(std::string_view text)
{
    return ToHex(Sha256(text));
}

std::vector<uint8_t> RandomBytes(size_t count)
{
    std::vector<uint8_t> out(count);
    // A count of zero gives an empty vector without asking the random source.
    if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("the random source failed");
    return out;
}

} // namespace engine::Digest
