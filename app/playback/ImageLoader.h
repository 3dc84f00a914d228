#pragma once

#include "engine/render/Fwd.h"
#include "playback/Fwd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace podium {

// Textures of cached image files, by full path, in two ways: decoded by the engine on the main thread
// and shared by every holder with a count (list pictures), or loaded natively off the main thread, one
// native image per path (the player's full-size pictures). A key text ("meta") means an enciphered file.
// Static; main thread only.
class ImageLoader {
public:
    struct Reference {
        std::shared_ptr<engine::Texture> texture;
        int32_t count { 0 };
    };
    // What a native load gave: a texture, or an error text; neither for an empty path or a load that
    // was released or replaced before it finished.
    struct NativeResult {
        std::shared_ptr<engine::Texture> texture;
        std::optional<std::string> error;
    };
    using NativeDone = std::function<void(const NativeResult& result)>;

    // The shared, counted load; null with the error text on failure, error "" on success.
    static std::shared_ptr<engine::Texture> Load(
        const std::string& path, const std::optional<std::string>& keyMeta, std::string& error, bool replace);
    // One decode into textureToReplace (a new 2 x 2 texture when null); throws on failure.
    static std::shared_ptr<engine::Texture> Load(const std::string& path,
        const std::optional<std::string>& keyMeta, std::shared_ptr<engine::Texture> textureToReplace);
    // Gives back one count; the texture goes with the last.
    static void Dispose(const std::string& path);

    // The native load; done runs on the main thread (at once for an empty path). A previous native
    // image of the path is disposed first.
    static void LoadNative(
        const std::string& path, const std::optional<std::string>& keyMeta, NativeDone done);
    static void DisposeNative(const std::string& path);

    // The file name part of a path, for log lines.
    static std::string GetFileName(const std::string& path);

    static const Reference* FindReference(const std::string& path);
    static std::shared_ptr<NativeImage> FindNative(const std::string& path);
    static void ResetForTesting();

private:
    static inline std::map<std::string, Reference> _references;
    static inline std::map<std::string, std::shared_ptr<NativeImage>> _referencesNative;
};

} // namespace podium
