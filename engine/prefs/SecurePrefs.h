#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The encrypted record store, kept inside Prefs. Names are hidden (each key is stored as
// "secure." + hex HMAC-SHA256 of the key) and values are sealed with AES-256-GCM, the stored name bound
// in as associated data so that a value moved under another name does not open. Both keys come from one
// configured secret through HKDF-SHA256; there is no built-in secret: until one is configured every read
// is absent and every write is refused with an Error. Every change is saved at once.
//
// Nothing stored is lost to damage: a value that does not decode or authenticate reads as absent and is
// moved aside, as it was stored, to the key "<key>.corrupt" (or "<key>.corrupt.<n>" when that is taken),
// with a Warning naming the key and never the content. Until it has been moved, no write or delete of
// that key goes through. Main thread only.
class SecurePrefs {
public:
    // Takes the secret from, in this order: `configured` (the engine's configuration), the environment
    // variable PODIUM_SECURE_PREFS_KEY, or the first line of the file named by
    // PODIUM_SECURE_PREFS_KEY_FILE. False (and the store locked) when none gives a non-empty secret.
    static bool Configure(std::optional<std::string_view> configured = std::nullopt);
    // Derives the store's keys from `secret`; an empty secret locks the store.
    static void SetSecret(std::string_view secret);
    static bool isConfigured();

    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static std::optional<std::string> TryGetString(std::string_view key);
    // False (with an Error) when the store is locked or the value could not be saved.
    static bool SetString(std::string_view key, std::string_view value);
    static bool DeleteKey(std::string_view key);
    // Moves the stored value of `key` aside as above, for a reader that could not make sense of a value
    // that did open (a record that is not valid JSON). True when it was moved or there was none; while
    // it could not be moved, writes and deletes of `key` are refused.
    static bool MoveAside(std::string_view key);

    // The Prefs key under which `key` is kept; empty while the store is locked.
    static std::string StoredName(std::string_view key);

    // Wipes the derived keys.
    static void ResetForTesting();

    static constexpr const char* SecretVariable = "PODIUM_SECURE_PREFS_KEY";
    static constexpr const char* SecretFileVariable = "PODIUM_SECURE_PREFS_KEY_FILE";
};

} // namespace engine
