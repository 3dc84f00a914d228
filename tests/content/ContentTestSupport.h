/*
 * Gives a test its surroundings through objects that hook into shared static state when
 * constructed and undo that when destroyed, so a test only declares them as locals or fixture
 * members. The cache root and the current resolver are single slots, so two helpers that set the
 * same one must not overlap in lifetime. Lookups scan plain vectors filled by the test, and
 * generation counters tell a reader that the contents have changed.
 */
#pragma once

// Helpers of the content model's tests: a temporary data directory for the cache, an in-memory
// catalogue that answers lookups by id as the stores will, and a recorder of Events::Message.

#include "content/cache/Cache.h"
#include "content/model/ContentItem.h"
#include "content/model/ContentResolver.h"
#include "content/model/Playlist.h"
#include "foundation/Events.h"
#include "foundation/ISmartEventInstanceHandler.h"
#include "foundation/Log.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace podium::testing {

// A fresh data directory per test, installed as the cache's root and removed at the end.
class TempCacheDir {
public:
    TempCacheDir()
    {
        // The path has to be in place before Init, which would otherwise not work on the temporary
        // directory.
        Cache::SetDataPath(_dir.path());
        Cache::Init();
    }
    // The body runs before _dir is destroyed, so the cache is reset while its directory still
    // exists.
    ~TempCacheDir() { Cache::ResetForTesting(); }
    TempCacheDir(const TempCacheDir&) = delete;
    TempCacheDir& operator=(const TempCacheDir&) = delete;

    const std::filesystem::path& root() const { return _dir.path(); }
    std::filesystem::path content() const { return _dir.path() / Cache::CONTENT_DIR; }

    // Writes `size` bytes at `uri` under the content directory.
    std::filesystem::path WriteFile(const std::string& uri, int64_t size) const
    {
        return WriteText(uri, std::string(static_cast<size_t>(size), 'x'));
    }
    std::filesystem::path WriteText(const std::string& uri, const std::string& text) const
    {
        const auto target = content() / uri;
        // An ofstream does not create missing parent directories. The unnamed stream below closes
        // at the end of its statement, so the file is complete when the path is returned.
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << text;
        return target;
    }

private:
    testsupport::TempDir _dir;
};

// The stores' lookups over lists the test fills; installed for its lifetime.
class TestCatalogue : public ContentResolver {
public:
    TestCatalogue() { ContentResolver::SetCurrent(this); }
    // Clears the slot instead of restoring an earlier resolver, so after nested catalogues none is
    // installed.
    ~TestCatalogue() override { ContentResolver::SetCurrent(nullptr); }
    TestCatalogue(const TestCatalogue&) = delete;
    TestCatalogue& operator=(const TestCatalogue&) = delete;

    // Ids are not checked for duplicates: FindItem scans from the front, so the item added first
    // wins.
    std::shared_ptr<ContentItem> Add(std::shared_ptr<ContentItem> item)
    {
        items.push_back(item);
        ++_contentGeneration;
        return item;
    }
    std::shared_ptr<ContentItem> AddImage(int32_t id, const std::string& uri, int64_t size)
    {
        auto item = std::make_shared<ContentItem>(ContentType::Image);
        item->id = id;
        item->image()->file = { uri, size };
        // For "a.png" the thumbnail is "a.png.thumb" with a declared size of 1. No file is written
        // for either.
        item->image()->thumbnail = { uri + ".thumb", 1 };
        return Add(item);
    }
    // Replaces the whole list, as a reload does.
    void Replace(std::vector<std::shared_ptr<ContentItem>> list)
    {
        items = std::move(list);
        ++_contentGeneration;
    }

    std::shared_ptr<ContentItem> FindItem(int32_t id) override
    {
        // Counted before the check for id 0, so failed lookups count too, while HasItem leaves the
        // counter alone.
        ++lookups;
        if (id == 0)
            return nullptr;
        for (const auto& item : items) {
            if (item->id == id)
                return item;
        }
        return nullptr;
    }
    bool HasItem(int32_t id) override
    {
        for (const auto& item : items) {
            if (item->id == id)
                return true;
        }
        return false;
    }
    std::shared_ptr<Playlist> FindPlaylist(int32_t id) override
    {
        for (const auto& playlist : playlists) {
            if (playlist->id == id)
                return playlist;
        }
        return nullptr;
    }
    bool HasOwnedBy(int32_t ownerId) override
    {
        const auto owned = [ownerId](const auto& record) { return record->ownerId == ownerId; };
        return std::any_of(items.begin(), items.end(), owned)
            || std::any_of(playlists.begin(), playlists.end(), owned);
    }
    uint64_t contentGeneration() const override { return _contentGeneration; }
    uint64_t playlistGeneration() const override { return _playlistGeneration; }
    // Playlists are pushed straight into the public vector, which does not move the generation, so
    // a test calls this to announce the change.
    void BumpPlaylists() { ++_playlistGeneration; }

    std::vector<std::shared_ptr<ContentItem>> items;
    std::vector<std::shared_ptr<Playlist>> playlists;
    int lookups { 0 };

private:
    uint64_t _contentGeneration { 1 };
    uint64_t _playlistGeneration { 1 };
};

// Records the texts sent on Events::Message while it lives.
class MessageRecorder : public ISmartEventInstanceHandler {
public:
    MessageRecorder()
    {
        Events::Message().Listen(*this, [this](const std::string& text) { messages.push_back(text); });
    }
    // The listener captures this, so the hook is invoked while the members are still intact.
    ~MessageRecorder() { _hook.Invoke(*this); }

    int32_t instanceID() const override { return 0x5eed; }
    DestroyInstanceHook& onDestroyInstance() override { return _hook; }
    void setOnDestroyInstance(DestroyInstanceHook hook) override { _hook = std::move(hook); }
    // Only weak references to _alive are handed out, so they expire together with the recorder.
    std::weak_ptr<const void> SubscriberLiveness() const override { return _alive; }

    std::vector<std::string> messages;

private:
    DestroyInstanceHook _hook;
    std::shared_ptr<const void> _alive = std::make_shared<int>(0);
};

} // namespace podium::testing
