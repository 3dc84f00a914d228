/*
 * Adds up file sizes and gathers the file lists of typed data. For a nesting record,
 * CollectNestedFiles starts AppendFiles, which hands each referred item to AppendItemFiles, which
 * calls AppendFiles on that item's record; one guard travels through the whole walk.
 */
#include "content/model/ContentDataBase.h"

#include "content/model/ContentItem.h"

namespace podium {

int64_t ContentDataBase::ContentSize(bool allFiles) const
{
    int64_t total = 0;
    for (const auto& file : allFiles ? AllFiles() : Files())
        total += file.size;
    return total;
}

int64_t ContentDataBase::ContentSizeToDownload() const
{
    int64_t total = 0;
    for (const auto& file : Files()) {
        if (!file.existsInCache())
            total += file.size;
    }
    return total;
}

// A nesting record must override this: its Files() leads back here through CollectNestedFiles with
// a new guard each time, and would recurse without end.
void ContentDataBase::AppendFiles(std::vector<ContentFile>& files, NestingGuard&) const
{
    auto own = Files();
    files.insert(files.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
}

void ContentDataBase::AppendItemFiles(
    const ContentItem* item, std::vector<ContentFile>& files, NestingGuard& guard)
{
    if (!item)
        return;
    const ContentDataBase* record = item->data().GetData(item->type);
    if (!record)
        return;
    // Only nesting records enter the guard, so a picture used by two slides is listed twice, while
    // a slideshow used twice is expanded once.
    if (record->HoldsItems() && !guard.insert(record).second)
        return;
    record->AppendFiles(files, guard);
}

std::vector<ContentFile> ContentDataBase::CollectNestedFiles() const
{
    std::vector<ContentFile> files;
    NestingGuard guard { this };
    AppendFiles(files, guard);
    return files;
}

} // namespace podium
