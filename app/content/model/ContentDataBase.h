#pragma once

#include "content/model/ContentFile.h"
#include "content/model/Fwd.h"
#include "foundation/IgnorePropertiesResolver.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace podium {

// The base of the typed data of a content item. Files() lists the files the item needs on this
// device and AllFiles() every file it has; both make a new list on every call. Sizes add the
// catalogue sizes of the listed files and keep duplicates: a file listed twice counts twice.
class ContentDataBase {
public:
    virtual ~ContentDataBase() = default;

    virtual std::vector<ContentFile> Files() const { return {}; }
    virtual std::vector<ContentFile> AllFiles() const { return Files(); }

    int64_t ContentSize(bool allFiles) const;
    // The sizes of the listed files that are not in the cache at their exact size.
    int64_t ContentSizeToDownload() const;
    bool IsDownloaded() const { return ContentSizeToDownload() == 0; }

    virtual Json ToJson(const IgnorePropertiesResolver* resolver) const = 0;

    // The records met while one file list of nested items is collected: a slideshow or quiz is
    // expanded at most once, so items that refer to each other (or to themselves) cannot recurse.
    using NestingGuard = std::unordered_set<const ContentDataBase*>;
    // Appends this record's files to `files`; records that hold other items override it.
    virtual void AppendFiles(std::vector<ContentFile>& files, NestingGuard& guard) const;

protected:
    // Whether this record's files come from other items (slideshow, quiz).
    virtual bool HoldsItems() const { return false; }
    // Appends the files of a referred item, expanding a nesting record only once.
    static void AppendItemFiles(
        const ContentItem* item, std::vector<ContentFile>& files, NestingGuard& guard);
    // Files() of a nesting record: a fresh guard that already holds this record.
    std::vector<ContentFile> CollectNestedFiles() const;
};

} // namespace podium
