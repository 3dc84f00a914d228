#pragma once

#include "content/model/ContentFile.h"
#include "content/model/Fwd.h"
#include "content/model/LocalizedString.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "foundation/ContentEnums.h"
#include "foundation/SmartBehaviour.h"
#include "screens/Fwd.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace podium {

// What a catalogue playlist holds, shown before the user has it: opened by a tap on a locked row, it
// asks the server for the playlist's content preview and lists one row per entry with its name,
// thumbnail and a badge for apps, quizzes and slideshows. Rows are cleared once the panel has finished
// hiding, and a reply that arrives for another playlist than the one now shown is dropped. Main thread.
class PlaylistContentPreviewDialog : public engine::Cloneable<PlaylistContentPreviewDialog, SmartBehaviour> {
public:
    // One element of the reply's array.
    struct ContentItemPreview {
        ContentType type { ContentType::NONE };
        LocalizedString name;
        std::optional<ContentFile> thumbnail;
    };

    // --- Scene fields.
    engine::Ref<engine::RectTransform> rectRoot;
    engine::Ref<UiCanvas> canvas;
    engine::Ref<engine::LayoutElement> layoutElementThumbnail;
    engine::Ref<engine::LayoutElement> layoutElementLeftLandscape;
    engine::Ref<ContentImageUi> playlistThumbnail;
    engine::Ref<engine::Text> textPlaylistName;
    engine::Ref<PlaylistContentPreviewListItem> rowTemplate;
    engine::Ref<engine::Transform> transParent;
    engine::Ref<engine::SceneObject> goPlaylistInfo;
    engine::Ref<engine::Text> textPlaylistInfo;

    void LoadContentPreview(const std::shared_ptr<Playlist>& playlist);
    void ClearUi();
    // Shows a reply's data for the playlist; public for tests of the reading.
    void ShowContentPreview(const std::shared_ptr<Playlist>& playlist, std::string_view data);

    // The reply's data read as the array of previews; empty (and logged) when it is not one.
    static std::optional<std::vector<ContentItemPreview>> ReadPreviews(std::string_view data);

    const std::vector<engine::Ref<PlaylistContentPreviewListItem>>& rows() const { return _rows; }

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;

private:
    std::vector<engine::Ref<PlaylistContentPreviewListItem>> _rows;
    // The playlist whose preview is asked for or shown; 0 when none.
    int32_t _shownPlaylistId { 0 };
};

} // namespace podium
