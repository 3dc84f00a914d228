/*
 * Feeds JSON texts to CatalogueReader and ContentItem and checks what comes back, in three groups:
 * nulls, malformed input and lenient forms. Nulls are dropped or read as empty, loosely typed
 * values are converted, and the malformed texts throw CatalogueError instead of giving a partial
 * list. Some tests also call Serialize on the item they read, so reading and writing back are held
 * to the same rules.
 */
#include "content/model/CatalogueReader.h"

#include "content/model/ContentItem.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

TEST(CatalogueReaderNulls, NullDocumentsElementsAndListsReadAsEmpty)
{
    EXPECT_TRUE(CatalogueReader::ReadContentItems("null").empty());
    EXPECT_TRUE(CatalogueReader::ReadContentItems(" [ ] ").empty());

    const auto items = CatalogueReader::ReadContentItems(
        R"([null,{"id":1,"tags":null,"childs":[3,null],"type":"Video","data":{"video":{"streams":[null,{"quality":"Low","files":null}]}}},)"
        R"({"id":2,"type":"Audio","data":{"audio":{"files":null}}},{"id":3,"type":"Model","data":{"model":{"pins":null,"file":null,"position":null}}}])");
    // Four entries go in and three items come out, because the null element is skipped.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0]->tags.empty());
    // [3,null] keeps just the 3; the null does not turn into a 0.
    EXPECT_EQ(items[0]->childs, std::vector<int32_t> { 3 });
    ASSERT_EQ(items[0]->video()->streams.size(), 1u);
    EXPECT_TRUE(items[0]->video()->streams[0].files.empty());
    EXPECT_EQ(items[0]->video()->playFile().uri, std::nullopt);
    EXPECT_EQ(items[0]->files().size(), 1u) << "only the thumbnail";
    EXPECT_TRUE(items[1]->files().empty());
    // Nulls for pins, file and position do not shorten the model's list of files.
    EXPECT_EQ(items[2]->files().size(), 2u);
}

TEST(CatalogueReaderNulls, ATypedRecordSetToNullIsRemoved)
{
    const auto item = ContentItem::Deserialize(R"({"type":"Image","data":{"image":null}})");
    EXPECT_EQ(item->image(), nullptr);
    EXPECT_TRUE(item->files().empty());
    EXPECT_EQ(item->contentSize(), 0);
    // An item without files has nothing left to fetch, so it counts as downloaded.
    EXPECT_TRUE(item->isDownloaded());
    EXPECT_NE(item->Serialize().find(R"("data":{})"), std::string::npos);
}

TEST(CatalogueReaderErrors, AnythingMalformedFailsTheWholeRead)
{
    // 4294967296 is 2^32 and does not fit a 32-bit id, and 1.5 has a fraction. A whole 3.0 is
    // accepted as an owner_id in the lenient test below.
    const char* const cases[] = {
        "",
        "{",
        "[{\"id\":1},",
        "[1]",
        "{\"id\":1}",
        "[{\"id\":\"seven\"}]",
        "[{\"id\":1.5}]",
        "[{\"id\":4294967296}]",
        "[{\"name\":\"plain\"}]",
        "[{\"tags\":{}}]",
        "[{\"web_visible\":\"yes\"}]",
        "[{\"data\":{\"model\":{\"position\":[1,\"a\",3]}}}]",
        "[] []",
        "[{\"author\":[1]}]",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        EXPECT_THROW(CatalogueReader::ReadContentItems(json), CatalogueError);
    }
    // A null list reads as empty, but a null in place of a single item is an error.
    EXPECT_THROW(CatalogueReader::ReadContentItem("null"), CatalogueError);
    EXPECT_THROW(CatalogueReader::ReadPlaylist("[]"), CatalogueError);
}

TEST(CatalogueReaderValues, LenientFormsTheServerMaySend)
{
    const auto item = ContentItem::Deserialize(
        R"({"id":"12","owner_id":3.0,"timestamp":1700000000,"web_visible":1,"type":"image",)"
        R"("data":{"image":{"file":{"uri":"a/b","size":"10"},"unknown":{"deep":[[[]]]}}}})");
    EXPECT_EQ(item->id, 12);
    EXPECT_EQ(item->ownerId, 3);
    EXPECT_EQ(item->timestamp, "1700000000");
    EXPECT_TRUE(item->webVisible);
    EXPECT_EQ(item->type, ContentType::Image);
    EXPECT_EQ(item->image()->file.size, 10);
}

TEST(CatalogueReaderValues, EscapedKeysAndTextsAreUnescaped)
{
    const auto item = ContentItem::Deserialize(R"({"\u0069d":3,"author":"a\"b\u00e9","data":{}})");
    EXPECT_EQ(item->id, 3);
    EXPECT_EQ(item->author, "a\"bé");
    EXPECT_NE(item->Serialize().find(R"("author":"a\"bé")"), std::string::npos);
}

} // namespace
} // namespace podium
