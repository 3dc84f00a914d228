// The wrappers of the server's commands: each builds the command's "data" (and, for three commands,
// extra form parts) and posts it.

#include "content/model/ContentItem.h"
#include "content/server/ContentServer.h"
#include "content/transfer/MultipartFormDataStream.h"
#include "content/model/Playlist.h"
#include "content/model/PlaylistContentItem.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace podium {

using RequestPtr = ContentServer::RequestPtr;

namespace {

constexpr const char* OctetStream = "application/octet-stream";

// The file parts "file0", "file1", ... named after their uris on the server, then the field "files".
// Adding a part checks its file, so a missing one fails here, before anything is listed or posted.
std::shared_ptr<MultipartFormDataStream> FileForm(const std::optional<std::vector<std::string>>& files,
    const std::optional<std::vector<std::string>>& uris, bool sendEmpty)
{
    // A null result means the command goes out without a form. It is returned when either list is
    // absent, when the counts differ, since files and uris are paired by index, and when both
    // lists are empty and sendEmpty is false. The loop below relies on the equal counts to stay
    // inside uris.
    if (!files || !uris || files->size() != uris->size() || (files->empty() && !sendEmpty))
        return nullptr;
    auto form = std::make_shared<MultipartFormDataStream>();
    // With files {"a.png", "b.png"} and uris {"x", "y"} this adds "file0" from "a.png" with uri
    // "x", then "file1" from "b.png" with uri "y".
    for (size_t index = 0; index < files->size(); ++index)
        form->AddFile("file" + std::to_string(index), (*files)[index], (*uris)[index], OctetStream);
    // The count travels as text, "2" for two files and "0" for empty lists, so a form without file
    // parts still carries one field.
    form->AddField("files", std::to_string(files->size()));
    return form;
}

} // namespace

std::string ContentServer::SerializeId(int32_t id)
{
    // The inner pair makes the library build an object and not an array: id 7 gives {"id":7}.
    return nlohmann::ordered_json { { "id", id } }.dump();
}

std::string ContentServer::SerializeIds(const std::vector<int32_t>& ids)
{
    // Ids 3 and 5 give {"ids":[3,5]}, in the caller's order and with duplicates kept; an empty
    // list gives {"ids":[]}.
    return nlohmann::ordered_json { { "ids", ids } }.dump();
}

RequestPtr ContentServer::LoginCallAdd(const std::string& login)
{
    // dump() escapes quotes and control characters in the login. It throws when the text is not
    // valid UTF-8, and then nothing is posted.
    return PostRequest(
        Method::LoginCallAdd, nlohmann::ordered_json { { "login", login } }.dump(), nullptr, true);
}

RequestPtr ContentServer::LoginCallCheck(const std::string& checkId, const std::string& login)
{
    return PostRequest(Method::LoginCallCheck,
        nlohmann::ordered_json { { "check_id", checkId }, { "login", login } }.dump(), nullptr, true);
}

RequestPtr ContentServer::GetParams()
{
    // std::nullopt passes no data at all, which is different from an empty object or string. The
    // reply is not the return value: it reaches the handlers chained on the returned request.
    return PostRequest(Method::GetParams, std::nullopt, nullptr, true);
}
RequestPtr ContentServer::GetBillingData()
{
    return PostRequest(Method::GetBillingData, std::nullopt, nullptr, true);
}
RequestPtr ContentServer::GetTags()
{
    return PostRequest(Method::GetTags, std::nullopt, nullptr, true);
}
RequestPtr ContentServer::GetContent()
{
    return PostRequest(Method::GetContent, std::nullopt, nullptr, true);
}
RequestPtr ContentServer::GetPlaylistsPreview()
{
    return PostRequest(Method::GetPlaylistsPreview, std::nullopt, nullptr, true);
}
RequestPtr ContentServer::GetPlaylists()
{
    return PostRequest(Method::GetPlaylists, std::nullopt, nullptr, true);
}

RequestPtr ContentServer::GetPlaylistContentPreview(int32_t playlistId)
{
    // The id goes under the general key "id", so only the Method value tells a playlist's id from
    // a user's or a content item's.
    return PostRequest(Method::GetPlaylistContentPreview, SerializeId(playlistId), nullptr, true);
}

RequestPtr ContentServer::TotpAdd(int32_t userId)
{
    return PostRequest(Method::TotpAdd, SerializeId(userId), nullptr, true);
}
RequestPtr ContentServer::TotpRemove(int32_t userId)
{
    return PostRequest(Method::TotpRemove, SerializeId(userId), nullptr, true);
}
RequestPtr ContentServer::GetGroups()
{
    return PostRequest(Method::GetGroups, std::nullopt, nullptr, true);
}
RequestPtr ContentServer::GetUsers()
{
    return PostRequest(Method::GetUsers, std::nullopt, nullptr, true);
}
RequestPtr ContentServer::GetAccessContent(int32_t id)
{
    return PostRequest(Method::GetAccessContent, SerializeId(id), nullptr, true);
}
RequestPtr ContentServer::GetAccessPlaylist(int32_t id)
{
    return PostRequest(Method::GetAccessPlaylist, SerializeId(id), nullptr, true);
}

RequestPtr ContentServer::IsContentOwner(int32_t contentId)
{
    return PostRequest(Method::IsContentOwner, SerializeId(contentId), nullptr, true);
}

RequestPtr ContentServer::IsPlaylistOwner(int32_t playlistId)
{
    return PostRequest(Method::IsPlaylistOwner, SerializeId(playlistId), nullptr, true);
}

RequestPtr ContentServer::TransferOwnership(int32_t fromId, int32_t toId)
{
    // Both ids share one array, so position alone tells them apart: fromId 4 and toId 9 give
    // {"ids":[4,9]}. Keep this order, or the two roles are swapped.
    return PostRequest(Method::TransferOwnership, SerializeIds({ fromId, toId }), nullptr, true);
}

RequestPtr ContentServer::DeleteTag(int32_t id)
{
    return PostRequest(Method::DeleteTag, SerializeId(id), nullptr, true);
}

RequestPtr ContentServer::DeleteTags(const std::vector<int32_t>& ids)
{
    // Posts a bare array such as [3,5], while DeleteContentItems wraps its ids in an object. The
    // parentheses matter: with braces the library would take the vector as one element and give
    // [[3,5]].
    return PostRequest(Method::DeleteTags, nlohmann::ordered_json(ids).dump(), nullptr, true);
}

RequestPtr ContentServer::AddContentItem(const ContentItem& item,
    const std::optional<std::vector<std::string>>& files, const std::optional<std::vector<std::string>>& uris)
{
    // Empty lists give no form here, so an item without files is posted as data only.
    auto form = FileForm(files, uris, /*sendEmpty=*/false);
    return PostRequest(Method::AddContentItem, item.Serialize(), std::move(form), true);
}

RequestPtr ContentServer::UpdateContentItem(const ContentItem& item,
    const std::optional<std::vector<std::string>>& files, const std::optional<std::vector<std::string>>& uris)
{
    // Empty lists still make a form here, with "files" set to "0". An update that names zero files
    // therefore differs from one that passes no lists, which has no form.
    auto form = FileForm(files, uris, /*sendEmpty=*/true);
    return PostRequest(Method::UpdateContentItem, item.Serialize(), std::move(form), true);
}

RequestPtr ContentServer::UpdateEntityTags(const std::shared_ptr<Entity>& entity)
{
    if (auto item = std::dynamic_pointer_cast<ContentItem>(entity))
        return PostRequest(Method::UpdateContentItemTags, item->SerializeTags(), nullptr, true);
    if (auto playlist = std::dynamic_pointer_cast<Playlist>(entity))
        return PostRequest(Method::UpdatePlaylistTags, playlist->SerializeTags(), nullptr, true);
    // Reached for a null entity too, since casting a null pointer gives null. Nothing is posted,
    // so callers must expect a null request; the ContentServerRequestExt helpers accept one.
    return nullptr;
}

RequestPtr ContentServer::DeleteContentItem(const ContentItem& item)
{
    return PostRequest(Method::DeleteContentItem, SerializeId(item.id), nullptr, true);
}

RequestPtr ContentServer::DeleteContentItems(const std::vector<int32_t>& ids)
{
    return PostRequest(Method::DeleteContentItems, SerializeIds(ids), nullptr, true);
}

RequestPtr ContentServer::AddPlaylist(const Playlist& item)
{
    // The data leaves out the playlist's items; those are posted one at a time through
    // AddPlaylistContentItem.
    return PostRequest(Method::AddPlaylist, item.SerializeWithoutContent(), nullptr, true);
}

RequestPtr ContentServer::UpdatePlaylist(const Playlist& item)
{
    return PostRequest(Method::UpdatePlaylist, item.SerializeWithoutContent(), nullptr, true);
}

RequestPtr ContentServer::DeletePlaylist(const Playlist& item)
{
    return PostRequest(Method::DeletePlaylist, SerializeId(item.id), nullptr, true);
}

RequestPtr ContentServer::AddPlaylistContentItem(const PlaylistContentItem& item)
{
    return PostRequest(Method::AddPlaylistContentItem, item.Serialize(), nullptr, true);
}

RequestPtr ContentServer::UpdatePlaylistContentItem(const PlaylistContentItem& item)
{
    return PostRequest(Method::UpdatePlaylistContentItem, item.Serialize(), nullptr, true);
}

RequestPtr ContentServer::DeletePlaylistContentItem(const PlaylistContentItem& item)
{
    return PostRequest(Method::DeletePlaylistContentItem, SerializeId(item.id), nullptr, true);
}

RequestPtr ContentServer::UpdatePlaylistContentSortOrder(const Playlist& item)
{
    return PostRequest(
        Method::UpdatePlaylistContentSortOrder, item.SerializeContentSortOrder(), nullptr, true);
}

RequestPtr ContentServer::GetFreeSpace()
{
    return PostRequest(Method::GetFreeSpace, std::nullopt, nullptr, true);
}

RequestPtr ContentServer::InstallationGetStatus(int32_t userId)
{
    return PostRequest(Method::InstallationGetStatus, SerializeId(userId), nullptr, true);
}

RequestPtr ContentServer::InstallationApprove(int32_t userId)
{
    return PostRequest(Method::InstallationApprove, SerializeId(userId), nullptr, true);
}

RequestPtr ContentServer::SendLogs(const std::string& file)
{
    auto form = std::make_shared<MultipartFormDataStream>();
    // One part named plainly "file", without a uri and without the "files" count that FileForm
    // adds. A missing log file fails at this step, before the post.
    form->AddFile("file", file, std::nullopt, OctetStream);
    return PostRequest(Method::SendLogs, std::nullopt, std::move(form), true);
}

} // namespace podium
