#pragma once

#include "content/model/Fwd.h"
#include "engine/core/Fwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Fwd.h"
#include "engine/ui/RecyclingList.h"
#include "foundation/SmartBehaviour.h"
#include "screens/ContentFilterData.h"
#include "screens/CultureText.h"
#include "screens/Fwd.h"
#include "toolkit/Fwd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace podium {

// The screen that lists the playlists after login, on two tabs (the user's playlists, and the catalogue
// of playlists to buy or preview). It starts the catalogue's loading at login, orders the playlists,
// filters them by a name text, an author and tags, and hands the visible ones to a recycling list whose
// data source it is: only the rows in view exist, and they are reused while scrolling. It hides while a
// playlist or a preview is open. Main thread only.
class PlaylistDialog
    : public engine::Cloneable<PlaylistDialog, SmartBehaviour>
    , public engine::RecyclingListSource {
public:
    using PlaylistPtr = std::shared_ptr<Playlist>;

    // --- Scene fields.
    engine::Ref<UiCanvas> canvas;
    engine::Ref<UiCanvas> canvasTags;
    engine::Ref<engine::RecyclingList> scroller;
    engine::Ref<PlaylistListItem> rowTemplate;
    engine::Ref<UiButton> buttonUpdate;
    engine::Ref<engine::InputField> inputFilter;
    engine::Ref<engine::Dropdown> dropdownAuthor;
    engine::Ref<engine::Text> textTagsHeader;
    engine::Ref<TagsListItem> tagRowTemplate;
    engine::Ref<engine::Transform> transTagsParent;
    engine::Ref<engine::SceneObject> goTagSelected;
    engine::Ref<UiToggle> toggleAvailable;

    // --- The recycling list's data source.
    int32_t GetNumberOfCells(engine::RecyclingList& list) override;
    float GetCellViewSize(engine::RecyclingList& list, int32_t index) override;
    engine::ListCell& GetCellView(engine::RecyclingList& list, int32_t index) override;
    void ReleaseCellView(engine::RecyclingList& list, engine::ListCell& cell) override;

    void ReloadPlaylists();
    void ClearFilter();
    void ApplyUiToFilterData();
    void ApplyFilterDataToList();
    void UpdateTagsTitle();
    void UpdateAuthorDropdown();
    void LoadTags();
    void UpdateTagsList();
    void ClearTags();
    void SetSelectedTags(const std::vector<int32_t>& ids);
    std::vector<int32_t> GetSelectedTags() const;

    bool previewMode() const { return _previewMode; }
    const std::vector<PlaylistPtr>& contentList() const { return _contentList; }
    const ContentFilterData& filterData() const { return _filterData; }
    const std::vector<std::string>& authors() const { return _authors; }
    // The tag rows, in row order.
    std::vector<TagsListItem*> tagRows() const;

    // Whether a playlist passes the filter: the name (ignoring case) contains the text, the author is
    // exactly the one chosen, and every chosen tag is among the playlist's.
    static bool IsItemMatchFilter(const Playlist& playlist, const ContentFilterData& filter);
    // The same with the name text prepared once, for filtering a whole list.
    static bool IsItemMatchFilter(
        const Playlist& playlist, const ContentFilterData& filter, const CultureText::Needle& name);
    // Available playlists first, then the newer timestamp first; equal keys keep their order.
    static std::vector<PlaylistPtr> SortPlaylists(std::vector<PlaylistPtr> playlists);

    void RemapRefs(engine::RefRemap& remap) override;

protected:
    void OnStart() override;

private:
    const std::vector<PlaylistPtr>& SourceList() const;
    void OnLogIn();
    void OnLogOut();
    void Update();
    void OnTagToggled(TagsListItem* row, bool on);
    void AddTag(const std::shared_ptr<class Tag>& tag, int32_t index);
    void ReloadList();
    void FoldNames();

    bool _previewMode { false };
    std::vector<PlaylistPtr> _contentList;
    ContentFilterData _filterData;
    std::vector<std::string> _authors;
    float _cellSize { 120.0f };
    std::vector<engine::Ref<TagsListItem>> _tagRows;
    // The names of the current tab's list, case-folded when the list arrived, in the store's order;
    // made again when the tab or the store's generation (any change of its lists) differs.
    std::vector<CultureText::FoldedText> _foldedNames;
    std::pair<bool, uint64_t> _foldedFor { false, 0 };
};

} // namespace podium
