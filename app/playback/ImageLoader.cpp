/*
 * Loads images from plain or enciphered files and shares the textures by path. Two separate tables
 * serve two ways of loading. The first decodes before returning and counts its holders, so the
 * texture is released when Dispose has been called as often as it was taken. The second starts a
 * native load that answers through a callback, and keeps one uncounted image per path, which lasts
 * until DisposeNative or a newer load of that path.
 */
#include "playback/ImageLoader.h"

#include "content/crypto/Cryptor.h"
#include "engine/core/ExceptionText.h"
#include "engine/render/Texture.h"
#include "engine/text/Ascii.h"
#include "foundation/Log.h"
#include "playback/NativeImage.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace podium {

namespace {

// JPEG carries no transparency, so three channels are enough; any other extension gets an alpha
// channel. "a.JPG" gives RGB8 and "a.png" gives RGBA8.
engine::TextureFormat FormatOf(const std::string& path)
{
    const std::string extension = engine::ToLowerAscii(std::filesystem::path(path).extension().string());
    return extension == ".jpg" || extension == ".jpeg" ? engine::TextureFormat::RGB8
                                                       : engine::TextureFormat::RGBA8;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        throw std::runtime_error("Could not read file [" + path + "]: " + error.message());
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Could not open file [" + path + "]");
    // Exactly the size measured above is read. A file that shrank in between fails the check
    // below, one that grew is cut at the old size, and an empty file gives an empty vector.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("Could not read file [" + path + "]");
    return bytes;
}

} // namespace

std::string ImageLoader::GetFileName(const std::string& path)
{
    if (path.empty())
        return "";
    return std::filesystem::path(path).filename().string();
}

// A path already in the table is not read again unless replace is set, even when another key is
// given. With replace set, a path not yet in the table is loaded like any new one and starts with
// a count of 1.
std::shared_ptr<engine::Texture> ImageLoader::Load(
    const std::string& path, const std::optional<std::string>& keyMeta, std::string& error, bool replace)
{
    if (Log::canTrace)
        Log::Trace("[ImageLoader] Loading image [" + path + "]...");
    error.clear();
    auto found = _references.find(path);
    if (found == _references.end()) {
        try {
            auto texture = Load(path, keyMeta, nullptr);
            // Stored only after the load succeeded, so a failed path leaves no entry and the next
            // call tries the file again.
            _references[path] = Reference { texture, 1 };
            if (Log::canTrace)
                Log::Trace(
                    "[ImageLoader] Image [" + GetFileName(path) + "] loaded from Source [" + path + "]");
            return texture;
        } catch (const std::exception& failure) {
            if (Log::canError)
                Log::Error(std::string("[ImageLoader] Image loading error [") + failure.what() + "]");
            error = failure.what();
            return nullptr;
        }
    }
    Reference& reference = found->second;
    // Decoding goes into the texture object already handed out, so its holders see the new picture
    // without asking again. The count stays as it was, so this call needs no Dispose of its own.
    if (replace) {
        try {
            Load(path, keyMeta, reference.texture);
        } catch (const std::exception& failure) {
            // The holders keep the picture they had.
            if (Log::canError)
                Log::Error(std::string("[ImageLoader] Image loading error [") + failure.what() + "]");
            // Here an error comes with a texture that is not null, so a caller has to look at the
            // error text to notice the failure.
            error = failure.what();
            return reference.texture;
        }
        if (Log::canTrace)
            Log::Trace("[ImageLoader] Image [" + GetFileName(path) + "] replaced from Source [" + path + "]");
        return reference.texture;
    }
    // Three loads of one path give a count of 3 and need three calls of Dispose.
    ++reference.count;
    if (Log::canTrace)
        Log::Trace(fmt::format("[ImageLoader] Image [{0}] loaded from Memory, references [{1}]",
            GetFileName(path), reference.count));
    return reference.texture;
}

std::shared_ptr<engine::Texture> ImageLoader::Load(const std::string& path,
    const std::optional<std::string>& keyMeta, std::shared_ptr<engine::Texture> textureToReplace)
{
    std::vector<uint8_t> bytes;
    // A missing or empty key means the file is read as it is.
    if (!keyMeta || keyMeta->empty()) {
        bytes = ReadWholeFile(path);
    } else {
        auto decrypted = Cryptor::DecryptImage(path, *keyMeta);
        if (!decrypted)
            throw std::runtime_error("Image file [" + path + "] could not be deciphered");
        bytes = std::move(*decrypted);
    }
    const bool fresh = textureToReplace == nullptr;
    auto texture
        = fresh ? engine::Texture::Create(2, 2, FormatOf(path), engine::Mipmaps::Yes) : textureToReplace;
    if (texture->Decode(bytes))
        return texture;
    // Only a texture made in this call is released; a replaced one still belongs to its holders.
    if (fresh)
        texture->Release();
    throw std::runtime_error("Image file [" + path + "] is corrupted");
}

void ImageLoader::Dispose(const std::string& path)
{
    if (path.empty())
        return;
    auto found = _references.find(path);
    if (found == _references.end())
        return;
    Reference& reference = found->second;
    --reference.count;
    if (Log::canTrace)
        Log::Trace(fmt::format("[ImageLoader] Image [{0}] reference disposed, references [{1}]",
            GetFileName(path), reference.count));
    // From a count of 2, the first Dispose leaves 1 and returns here, and the second reaches 0 and
    // releases the texture.
    if (reference.count > 0)
        return;
    // Released explicitly because holders may still keep shared pointers, so erasing the entry
    // alone might not free it. The reference points into the entry, which is why the erase comes
    // after its last use.
    reference.texture->Release();
    _references.erase(found);
    if (Log::canTrace)
        Log::Trace("[ImageLoader] Image [" + GetFileName(path) + "] texture released");
}

void ImageLoader::LoadNative(
    const std::string& path, const std::optional<std::string>& keyMeta, NativeDone done)
{
    // An empty path is answered before this method returns, with neither a texture nor an error.
    if (path.empty())
        return done(NativeResult {});
    // The older image of this path is disposed before its entry is overwritten. Should its
    // callback still come, the comparison with the entry below keeps it from removing the newer
    // image.
    if (auto found = _referencesNative.find(path); found != _referencesNative.end())
        found->second->Dispose();
    auto image = std::make_shared<NativeImage>();
    _referencesNative[path] = image;
    // The handler holds the image itself, which keeps it alive until the load reports even if the
    // table has dropped it.
    image->Load(path, keyMeta, [image, path, done = std::move(done)](std::exception_ptr failure) {
        if (failure || !image->texture) {
            // A thrown failure takes precedence over the image's own error text. With neither, the
            // result has no texture and no error, and nothing is logged.
            std::optional<std::string> error = image->error;
            if (failure)
                error = engine::ExceptionText(failure);
            if (error && Log::canError)
                Log::Error(fmt::format("[ImageLoader] Native Image loading error [{0}] [{1}] [{2}]",
                    GetFileName(path), image->requestId(), *error));
            // A newer load of the path owns the entry now: leave it alone.
            if (auto found = _referencesNative.find(path);
                found != _referencesNative.end() && found->second == image)
                DisposeNative(path);
            else
                image->Dispose();
            // Called after the cleanup, so a callback that loads the same path again does not have
            // its new entry removed.
            return done(NativeResult { nullptr, error });
        }
        if (Log::canTrace)
            Log::Trace(
                "[ImageLoader] Native Image [" + GetFileName(path) + "] loaded from Source [" + path + "]");
        // The entry stays in the table, and one DisposeNative ends it however many times the path
        // was loaded.
        done(NativeResult { image->texture, std::nullopt });
    });
}

void ImageLoader::DisposeNative(const std::string& path)
{
    if (path.empty())
        return;
    auto found = _referencesNative.find(path);
    if (found == _referencesNative.end()) {
        if (Log::canWarning)
            Log::Warning("[ImageLoader] DisposeNative - path [" + path + "] is not found!");
        return;
    }
    // This copy keeps the image alive past the erase, so it is already out of the table when
    // Dispose runs.
    std::shared_ptr<NativeImage> image = found->second;
    if (Log::canTrace)
        Log::Trace(fmt::format("[ImageLoader] Native Image [{0}] [{1}] texture released", GetFileName(path),
            image->texturePtr()));
    _referencesNative.erase(found);
    image->Dispose();
}

// The pointer leads into the table and must not be used after the Dispose that erases the entry.
const ImageLoader::Reference* ImageLoader::FindReference(const std::string& path)
{
    auto found = _references.find(path);
    return found == _references.end() ? nullptr : &found->second;
}

std::shared_ptr<NativeImage> ImageLoader::FindNative(const std::string& path)
{
    auto found = _referencesNative.find(path);
    return found == _referencesNative.end() ? nullptr : found->second;
}

// All counts are forgotten, so a later Dispose for a path loaded before this finds no entry and
// does nothing.
void ImageLoader::ResetForTesting()
{
    for (auto& [path, image] : _referencesNative)
        image->Dispose();
    _referencesNative.clear();
    _references.clear();
}

} // namespace podium
