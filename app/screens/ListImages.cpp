/*
 * Gives list images shared textures counted by path. Each successful Load adds one count and has
 * to be matched by one Dispose with the same path. The build picks one of two implementations: a
 * thin pass to ImageLoader, or a local map of decoded pictures.
 */
#include "screens/ListImages.h"

#include "engine/render/Texture.h"

#if __has_include("playback/ImageLoader.h")
#include "playback/ImageLoader.h"
// Defined only when the header exists; an undefined name counts as 0 in the #if below, which
// selects the local map.
#define PODIUM_HAS_IMAGE_LOADER 1
#else
#include <fstream>
#include <iterator>
#include <map>
#include <vector>
#endif

namespace podium::ListImages {

#if PODIUM_HAS_IMAGE_LOADER

std::shared_ptr<engine::Texture> Load(
    const std::string& path, const std::optional<std::string>& keyMeta, std::string& error)
{
    return ImageLoader::Load(path, keyMeta, error, /*replace=*/false);
}

void Dispose(const std::string& path)
{
    ImageLoader::Dispose(path);
}

int32_t CountOf(const std::string& path)
{
    const ImageLoader::Reference* reference = ImageLoader::FindReference(path);
    // A path that is not loaded has no reference and reads as 0.
    return reference ? reference->count : 0;
}

#else

// FIXME: the playback image loader is not in this build yet; until it is, list images decode plain
// files here and refuse enciphered ones.
namespace {

struct Entry {
    std::shared_ptr<engine::Texture> texture;
    int32_t count { 0 };
};

std::map<std::string, Entry>& Entries()
{
    // Created on first use and shared by the three functions. It has no lock, so calls must not
    // overlap across threads.
    static std::map<std::string, Entry> entries;
    return entries;
}

} // namespace

std::shared_ptr<engine::Texture> Load(
    const std::string& path, const std::optional<std::string>& keyMeta, std::string& error)
{
    auto& entries = Entries();
    // A path already held is neither read nor decoded again, so keyMeta plays no part in this
    // case.
    if (auto found = entries.find(path); found != entries.end()) {
        ++found->second.count;
        return found->second.texture;
    }
    if (keyMeta) {
        error = "enciphered pictures are not supported";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = engine::Texture::Create(2, 2);
    // A file that cannot be opened yields no bytes and ends here too. Nothing is stored on
    // failure, so no Dispose is owed.
    if (bytes.empty() || !texture->Decode(bytes)) {
        error = "the file is not a PNG or JPEG picture";
        return nullptr;
    }
    entries[path] = Entry { texture, 1 };
    return texture;
}

void Dispose(const std::string& path)
{
    auto& entries = Entries();
    auto found = entries.find(path);
    if (found == entries.end())
        return;
    // With two holders the first Dispose leaves a count of 1, and the second erases the entry. A
    // texture still held elsewhere lives on through its shared pointer.
    if (--found->second.count <= 0)
        entries.erase(found);
}

int32_t CountOf(const std::string& path)
{
    const auto found = Entries().find(path);
    return found == Entries().end() ? 0 : found->second.count;
}

#endif

} // namespace podium::ListImages
