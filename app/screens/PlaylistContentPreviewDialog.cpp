/*
 * Shows a playlist's cover, name, description and a row for each item, read from a server reply.
 * LoadContentPreview opens the panel, notes the playlist's id and sends the request;
 * ShowContentPreview accepts the reply only while that id is still the noted one. ReadPreviews
 * turns the JSON into records before any row is made, so unreadable data gives no rows instead of
 * half a list. ClearUi empties the panel once it has finished hiding.
 */
#include "screens/PlaylistContentPreviewDialog.h"

#include "content/model/Playlist.h"
#include "content/server/ContentServer.h"
#include "content/server/ContentServerRequestExt.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"
#include "foundation/Log.h"
#include "screens/ContentImageUi.h"
#include "screens/PlaylistContentPreviewListItem.h"
#include "screens/ScreenObjects.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiCanvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace podium {

namespace {

// Null means no thumbnail. In an object, a uri or size that is absent or of the wrong type keeps
// its default; a value that is neither null nor an object throws, and ReadPreviews catches it.
std::optional<ContentFile> ReadFile(const nlohmann::json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_object())
        throw std::invalid_argument("a thumbnail is not an object");
    ContentFile file;
    if (const auto uri = value.find("uri"); uri != value.end() && uri->is_string())
        file.uri = uri->get<std::string>();
    if (const auto size = value.find("size"); size != value.end() && size->is_number_integer())
        file.size = size->get<int64_t>();
    return file;
}

LocalizedString ReadName(const nlohmann::json& value)
{
    LocalizedString name;
    if (value.is_null())
        return name;
    // For a value that is not an object, end() stands in for a missing "dict", so both cases reach
    // the same throw.
    const auto dict = value.is_object() ? value.find("dict") : value.end();
    if (dict == value.end() || !dict->is_object())
        throw std::invalid_argument("a name is not a localised text");
    // A null text is recorded for its language as having no text, while a value of any other type
    // is skipped.
    for (const auto& [code, text] : dict->items()) {
        if (text.is_string())
            name.Set(code, text.get<std::string>());
        else if (text.is_null())
            name.Set(code, std::nullopt);
    }
    return name;
}

} // namespace

void PlaylistContentPreviewDialog::OnStart()
{
    // The content is cleared at the end of hiding, not at its start, so it stays visible while the
    // panel goes away.
    if (UiCanvas* panel = canvas.get())
        panel->onHideEnd.Subscribe(*this, [this] { ClearUi(); });
    Events::Session::LoadPlaylistPreview().Listen(
        *this, [this](const std::shared_ptr<Playlist>& playlist) { LoadContentPreview(playlist); });
    UiButtons::OnClick(*this, "CLOSE_CONTENT_PREVIEW", [this](const UserValue&) {
        // Forgets the playlist before hiding, so a reply that arrives after closing no longer
        // matches and adds no rows to the closed panel.
        _shownPlaylistId = 0;
        if (UiCanvas* panel = canvas.get())
            panel->Hide();
    });
    ClearUi();
    if (engine::RectTransform* root = rectRoot.get()) {
        const engine::Rect rect = root->rect();
        // The shorter side sets the sizes in either orientation: a root of 800 by 1200 gives a
        // thumbnail at least 800 wide and 400 high, and a left column at least 800 wide.
        const float side = std::min(rect.width, rect.height);
        if (engine::LayoutElement* thumbnail = layoutElementThumbnail.get()) {
            thumbnail->setMinWidth(side);
            thumbnail->setMinHeight(side * 0.5f);
        }
        if (engine::LayoutElement* left = layoutElementLeftLandscape.get())
            left->setMinWidth(side);
    }
}

void PlaylistContentPreviewDialog::LoadContentPreview(const std::shared_ptr<Playlist>& playlist)
{
    if (!playlist)
        return;
    // Hidden until a reply brings a description; a playlist without one leaves it hidden.
    SetActive(goPlaylistInfo, false);
    if (UiCanvas* panel = canvas.get())
        panel->Show();
    // Noted before the request is sent, because the reply is checked against it. If a second
    // playlist is opened meanwhile, the first one's reply is refused.
    _shownPlaylistId = playlist->id;
    auto request = ContentServer::GetPlaylistContentPreview(playlist->id);
    ContentServerRequestExt::OnComplete(request,
        [alive = Liveness(), this, playlist](bool success, const std::string&, const std::string& data) {
            if (alive.expired() || !success)
                return;
            ShowContentPreview(playlist, data);
        });
}

void PlaylistContentPreviewDialog::ShowContentPreview(
    const std::shared_ptr<Playlist>& playlist, std::string_view data)
{
    // A late reply for a playlist the user has left since.
    if (!playlist || playlist->id != _shownPlaylistId)
        return;
    if (ContentImageUi* thumbnail = playlistThumbnail.get())
        thumbnail->LoadFile(playlist->coverThumbnail);
    if (engine::Text* name = textPlaylistName.get())
        name->setText(playlist->name.text());
    const std::string info = playlist->info.text();
    if (!info.empty()) {
        if (engine::Text* text = textPlaylistInfo.get())
            text->setText(info);
        SetActive(goPlaylistInfo, true);
    }
    // Read after the cover, name and description are set, so those still appear when the item list
    // cannot be read.
    const auto previews = ReadPreviews(data);
    PlaylistContentPreviewListItem* templ = rowTemplate.get();
    engine::Transform* parent = transParent.get();
    if (!previews || !templ || !parent)
        return;
    for (const ContentItemPreview& preview : *previews) {
        auto& row = engine::Instantiate(*templ, parent);
        // A copy takes over the template's inactive state if it has one, so each row is switched
        // on explicitly.
        row.sceneObject().setActive(true);
        row.Init(preview.type, preview.name.text(), preview.thumbnail);
        // Remembered so that ClearUi can destroy exactly the rows made here.
        _rows.emplace_back(row);
    }
}

std::optional<std::vector<PlaylistContentPreviewDialog::ContentItemPreview>>
PlaylistContentPreviewDialog::ReadPreviews(std::string_view data)
{
    const auto array = nlohmann::json::parse(data, nullptr, false);
    // The readers report bad data by throwing, and the catch below turns that into one log entry
    // and an empty result. One malformed element therefore discards the whole list.
    try {
        if (!array.is_array())
            throw std::invalid_argument("the data is not an array");
        std::vector<ContentItemPreview> previews;
        for (const auto& element : array) {
            if (!element.is_object())
                throw std::invalid_argument("an element is not an object");
            ContentItemPreview preview;
            if (const auto type = element.find("type"); type != element.end() && !type->is_null()) {
                if (!type->is_string())
                    throw std::invalid_argument("a type is not a name");
                // A type name this program does not know becomes NONE and the element is kept;
                // only a type that is not text at all rejects the data.
                preview.type
                    = EnumFromName<ContentType>(type->get<std::string>()).value_or(ContentType::NONE);
            }
            if (const auto name = element.find("name"); name != element.end())
                preview.name = ReadName(*name);
            if (const auto thumbnail = element.find("thumbnail"); thumbnail != element.end())
                preview.thumbnail = ReadFile(*thumbnail);
            previews.push_back(std::move(preview));
        }
        return previews;
    } catch (const std::exception& error) {
        if (Log::canError)
            Log::Error(std::string("[PlaylistContentPreviewDialog] The content preview cannot be read [")
                + error.what() + "]");
        return std::nullopt;
    }
}

// Also run from OnStart, so the panel begins empty. The cover is released as well as removed from
// view.
void PlaylistContentPreviewDialog::ClearUi()
{
    if (ContentImageUi* thumbnail = playlistThumbnail.get()) {
        thumbnail->Dispose();
        thumbnail->ClearUi();
    }
    for (const auto& row : _rows) {
        // A row may have been destroyed elsewhere in the meantime; its reference then gives null
        // and is passed over.
        if (PlaylistContentPreviewListItem* live = row.get())
            engine::DestroyImmediate(live->sceneObject());
    }
    _rows.clear();
    if (engine::Text* name = textPlaylistName.get())
        name->setText("");
}

void PlaylistContentPreviewDialog::RemapRefs(engine::RefRemap& remap)
{
    remap(rectRoot);
    remap(canvas);
    remap(layoutElementThumbnail);
    remap(layoutElementLeftLandscape);
    remap(playlistThumbnail);
    remap(textPlaylistName);
    remap(rowTemplate);
    remap(transParent);
    remap(goPlaylistInfo);
    remap(textPlaylistInfo);
}

} // namespace podium
