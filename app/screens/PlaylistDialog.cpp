/*
 * Drives the playlist screen from events: login starts the server loads, ContentLoaded then asks
 * for the playlists, and PlaylistLoaded clears the filter and rebuilds the list, the tag rows and
 * the author choices. Input flows one way: ApplyUiToFilterData reads the widgets into _filterData,
 * then ApplyFilterDataToList picks the matches from SourceList into _contentList, which the
 * recycling list reads through the cell methods. _previewMode decides which store list is the
 * source. Code that sets filter widgets itself does so without notification, so a change does not
 * start a filter pass of its own.
 */
#include "screens/PlaylistDialog.h"

#include "content/accounts/Billing.h"
#include "content/accounts/ServerParams.h"
#include "content/model/Playlist.h"
#include "content/model/Tag.h"
#include "content/stores/ContentDB.h"
#include "content/stores/PlaylistDB.h"
#include "content/stores/TagDB.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Localization.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"
#include "foundation/Helpers.h"
#include "foundation/Settings.h"
#include "screens/CultureText.h"
#include "screens/PlaylistListItem.h"
#include "screens/ScreenObjects.h"
#include "screens/TagsListItem.h"
#include "toolkit/UiButton.h"
#include "toolkit/UiButtons.h"
#include "toolkit/UiCanvas.h"
#include "toolkit/UiToggle.h"
#include "toolkit/UiToggles.h"

#include <algorithm>

namespace podium {

void PlaylistDialog::OnStart()
{
    // Measured before the list gets its data source, so the sizes it asks for are the template's
    // height; without a template or a RectTransform the default of 120 stays.
    if (PlaylistListItem* templ = rowTemplate.get()) {
        if (auto* rect = dynamic_cast<engine::RectTransform*>(&templ->transform()))
            _cellSize = rect->rect().height;
    }
    if (engine::RecyclingList* list = scroller.get())
        list->setDataSource(this);

    if (engine::InputField* input = inputFilter.get())
        input->changed.Subscribe(*this, [this](const std::string&) {
            ApplyUiToFilterData();
            ApplyFilterDataToList();
        });
    if (engine::Dropdown* dropdown = dropdownAuthor.get())
        dropdown->changed.Subscribe(*this, [this](int32_t) {
            ApplyUiToFilterData();
            ApplyFilterDataToList();
        });
    engine::Localization::changed().Subscribe(*this, [this] { UpdateAuthorDropdown(); });

    Events::LogIn().Listen(*this, [this](const std::shared_ptr<User>&) { OnLogIn(); });
    Events::LogOut().Listen(*this, [this] { OnLogOut(); });
    Events::ContentLoaded().Listen(*this, [] { PlaylistDB::LoadFromServer(); });
    Events::TagsLoaded().Listen(*this, [this] { LoadTags(); });
    // ReloadPlaylists goes first: it resets the author dropdown to 0 and the tag toggles to off,
    // so the two updates after it start from a cleared filter.
    Events::PlaylistLoaded().Listen(*this, [this] {
        ReloadPlaylists();
        UpdateTagsList();
        UpdateAuthorDropdown();
    });
    Events::Session::LoadPlaylist().Listen(*this, [this](const PlaylistPtr&) { HidePanel(canvas); });
    Events::Session::LoadPlaylistPreview().Listen(*this, [this](const PlaylistPtr&) { HidePanel(canvas); });
    Events::Session::StopPlaylist().Listen(*this, [this] { ShowPanel(canvas); });
    Events::LocalizationChanged().Listen(*this, [this] { UpdateTagsTitle(); });

    UiButtons::OnClick(*this, "UPDATE_PLAYLISTS", [this](const UserValue&) { Update(); });
    // After the settings screen's own listener (order 0), which stores the new address first.
    UiButtons::OnClick(
        *this, "SAVE_SETTINGS",
        [this](const UserValue&) {
            if (UiButton* button = buttonUpdate.get())
                button->setInteractable(!Settings::serverUrl().empty());
        },
        2);
    UiToggles::Listen(*this, "PLAYLISTS_PREVIEW", UiToggles::EventType::ON, [this](const UserValue&) {
        // The mode is switched before the click is sent, because Update reads _previewMode to
        // choose which load to start.
        _previewMode = true;
        UiButtons::Send("UPDATE_PLAYLISTS", UiButtons::EventType::CLICK);
    });
    UiToggles::Listen(*this, "PLAYLISTS_AVAILABLE", UiToggles::EventType::ON, [this](const UserValue&) {
        _previewMode = false;
        UiButtons::Send("UPDATE_PLAYLISTS", UiButtons::EventType::CLICK);
    });
    UiToggles::Listen(*this, "TAG", UiToggles::EventType::ON,
        [this](const UserValue& value) { OnTagToggled(ComponentValue<TagsListItem>(value), true); });
    UiToggles::Listen(*this, "TAG", UiToggles::EventType::OFF,
        [this](const UserValue& value) { OnTagToggled(ComponentValue<TagsListItem>(value), false); });
    UiButtons::OnClick(*this, "CLEAR_TAGS", [this](const UserValue&) {
        for (TagsListItem* row : tagRows()) {
            // Switched off silently: a notification would run OnTagToggled for the row, filtering
            // the list again each time and hiding the tag panel.
            if (UiToggle* toggle = row->toggle.get())
                toggle->SetOff(/*notify=*/false);
        }
        ApplyUiToFilterData();
        ApplyFilterDataToList();
        SetActive(goTagSelected, false);
    });
    UiButtons::OnClick(*this, "CLOSE_CONTENT_PREVIEW", [this](const UserValue&) { ShowPanel(canvas); });
    UpdateTagsTitle();
}

void PlaylistDialog::OnLogIn()
{
    // Without a server address nothing is requested, and the update button is shown but disabled
    // until settings with an address are saved.
    const bool hasServer = !Settings::serverUrl().empty();
    if (hasServer) {
        ContentDB::LoadFromServer();
        TagDB::LoadFromServer();
        ServerParams::LoadFromServer();
        Billing::LoadFromServer();
    }
    if (UiButton* button = buttonUpdate.get()) {
        button->sceneObject().setActive(true);
        button->setInteractable(hasServer);
    }
    ShowPanel(canvas);
}

void PlaylistDialog::OnLogOut()
{
    _contentList = {};
    ReloadList();
    HidePanel(canvas);
    HidePanel(canvasTags);
    _previewMode = false;
    // Set silently: the PLAYLISTS_AVAILABLE listener would otherwise send UPDATE_PLAYLISTS and
    // start server loads after logout.
    if (UiToggle* toggle = toggleAvailable.get())
        toggle->SetOn(/*notify=*/false);
}

void PlaylistDialog::Update()
{
    SetActive(goTagSelected, false);
    // The tab of the user's playlists reloads the content, whose ContentLoaded event then requests
    // the playlists; the catalogue tab asks PlaylistDB directly.
    if (_previewMode)
        PlaylistDB::LoadPreviewFromServer();
    else
        ContentDB::LoadFromServer();
    TagDB::LoadFromServer();
    ServerParams::LoadFromServer();
    Billing::LoadFromServer();
}

void PlaylistDialog::OnTagToggled(TagsListItem* row, bool on)
{
    // The TAG event can come from a row made for another entity type, and row is null when the
    // value holds no TagsListItem; both are ignored.
    if (!row || row->entityType() != EntityType::Playlist)
        return;
    ApplyUiToFilterData();
    ApplyFilterDataToList();
    // Turning one of two chosen tags off leaves one selected, so the mark stays; turning off the
    // last one hides it.
    SetActive(goTagSelected, on || !GetSelectedTags().empty());
    HidePanel(canvasTags);
    ShowPanel(canvas);
}

const std::vector<PlaylistDialog::PlaylistPtr>& PlaylistDialog::SourceList() const
{
    return _previewMode ? PlaylistDB::previewItems() : PlaylistDB::items();
}

void PlaylistDialog::ReloadList()
{
    if (engine::RecyclingList* list = scroller.get())
        list->Reload(1.0f);
}

// --- The recycling list's data source.

int32_t PlaylistDialog::GetNumberOfCells(engine::RecyclingList&)
{
    return static_cast<int32_t>(_contentList.size());
}

float PlaylistDialog::GetCellViewSize(engine::RecyclingList&, int32_t)
{
    return _cellSize;
}

engine::ListCell& PlaylistDialog::GetCellView(engine::RecyclingList& list, int32_t index)
{
    PlaylistListItem* templ = rowTemplate.get();
    if (!templ)
        throw std::logic_error("PlaylistDialog: the row template is gone");
    // The cast relies on TakeCell returning a cell made from this template; below, an index
    // outside _contentList makes at() throw.
    auto& row = static_cast<PlaylistListItem&>(list.TakeCell(*templ));
    row.Init(_contentList.at(static_cast<size_t>(index)), _previewMode);
    return row;
}

void PlaylistDialog::ReleaseCellView(engine::RecyclingList&, engine::ListCell& cell)
{
    if (auto* row = dynamic_cast<PlaylistListItem*>(&cell))
        row->Release();
}

// --- Order and filter.

std::vector<PlaylistDialog::PlaylistPtr> PlaylistDialog::SortPlaylists(std::vector<PlaylistPtr> playlists)
{
    // For example, an available playlist from 2020, an available one from 2021 and a locked one
    // from 2022 come out as 2021, 2020, 2022, because availability is compared before time. A
    // missing timestamp compares as empty text.
    std::stable_sort(
        playlists.begin(), playlists.end(), [](const PlaylistPtr& left, const PlaylistPtr& right) {
            if (left->available != right->available)
                return left->available;
            return CultureText::Compare(left->timestamp.value_or(""), right->timestamp.value_or("")) > 0;
        });
    return playlists;
}

bool PlaylistDialog::IsItemMatchFilter(const Playlist& playlist, const ContentFilterData& filter)
{
    return IsItemMatchFilter(playlist, filter, CultureText::Needle(filter.name));
}

bool PlaylistDialog::IsItemMatchFilter(
    const Playlist& playlist, const ContentFilterData& filter, const CultureText::Needle& name)
{
    // An empty name or author in the filter sets no condition. A playlist without an author counts
    // as having an empty one, so it fails as soon as an author is chosen.
    if (!name.empty() && !name.FoundIn(playlist.name.text()))
        return false;
    if (!filter.author.empty() && playlist.author.value_or("") != filter.author)
        return false;
    return Helpers::ContainsSequence(playlist.tags, filter.tags);
}

void PlaylistDialog::ReloadPlaylists()
{
    // The filter is reset before the list is rebuilt, so the unfiltered result agrees with what
    // the widgets show.
    ClearFilter();
    _contentList = SortPlaylists(SourceList());
    ReloadList();
    FoldNames();
}

void PlaylistDialog::FoldNames()
{
    // Typing filters the same list again and again: its names are folded once, when it arrives.
    const std::vector<PlaylistPtr>& source = SourceList();
    // The tab is part of the key because the two tabs read different lists. The size is compared
    // as well: with the initial key of false and 0, a non-empty source is still folded, since its
    // size differs from that of the empty cache.
    const auto key = std::make_pair(_previewMode, PlaylistDB::generation());
    if (_foldedFor == key && _foldedNames.size() == source.size())
        return;
    _foldedNames.clear();
    _foldedNames.reserve(source.size());
    // A null playlist still gets an entry, an empty name, so index n here stays index n in the
    // source.
    for (const PlaylistPtr& playlist : source)
        _foldedNames.emplace_back(playlist ? playlist->name.text() : std::string());
    _foldedFor = key;
}

void PlaylistDialog::ClearFilter()
{
    _filterData.Clear();
    for (TagsListItem* row : tagRows()) {
        // Silent, like the text and the author below, so that no listener filters the list halfway
        // through the reset.
        if (UiToggle* toggle = row->toggle.get())
            toggle->SetOff(/*notify=*/false);
    }
    UpdateTagsTitle();
    if (engine::InputField* input = inputFilter.get())
        input->setText("", engine::Notify::No);
    if (engine::Dropdown* dropdown = dropdownAuthor.get())
        dropdown->setValue(0, engine::Notify::No);
}

void PlaylistDialog::ApplyUiToFilterData()
{
    _filterData.name = inputFilter ? inputFilter->text() : std::string();
    _filterData.author.clear();
    if (engine::Dropdown* dropdown = dropdownAuthor.get()) {
        const int32_t value = dropdown->value();
        // Option 0 stands for all authors, so option n is _authors[n - 1]: with two authors, value
        // 2 gives index 1, while 3 is out of range and leaves the author empty.
        if (value > 0 && static_cast<size_t>(value) <= _authors.size())
            _filterData.author = _authors[static_cast<size_t>(value - 1)];
    }
    _filterData.tags = GetSelectedTags();
}

void PlaylistDialog::ApplyFilterDataToList()
{
    std::vector<PlaylistPtr> filtered;
    const CultureText::Needle name(_filterData.name);
    const std::vector<PlaylistPtr>& source = SourceList();
    // Brings _foldedNames in line with source before the loop indexes both with the same number.
    FoldNames();
    // The name is tested against the folded names, so it is blanked in a copy to keep
    // IsItemMatchFilter from testing it again; _filterData itself keeps the typed text.
    const ContentFilterData withoutName { [this] {
        ContentFilterData copy = _filterData;
        copy.name.clear();
        return copy;
    }() };
    for (size_t index = 0; index < source.size(); ++index) {
        const PlaylistPtr& playlist = source[index];
        if (playlist && name.FoundIn(_foldedNames[index]) && IsItemMatchFilter(*playlist, withoutName))
            filtered.push_back(playlist);
    }
    _contentList = std::move(filtered);
    ReloadList();
    UpdateTagsTitle();
}

void PlaylistDialog::UpdateTagsTitle()
{
    engine::Text* title = textTagsHeader.get();
    if (!title)
        return;
    const std::string term = engine::Localization::Translate("TAGS");
    if (_filterData.tags.empty())
        title->setText(term);
    else
        title->setText(term + " (" + std::to_string(_filterData.tags.size()) + ")");
}

void PlaylistDialog::UpdateAuthorDropdown()
{
    std::vector<std::string> authors;
    // Read from PlaylistDB::items() on both tabs, not from SourceList, so switching tabs does not
    // by itself change the choices.
    for (const PlaylistPtr& playlist : PlaylistDB::items()) {
        if (!playlist || !playlist->author)
            continue;
        if (std::find(authors.begin(), authors.end(), *playlist->author) == authors.end())
            authors.push_back(*playlist->author);
    }
    std::sort(authors.begin(), authors.end(), [](const std::string& left, const std::string& right) {
        return CultureText::Compare(left, right) < 0;
    });
    // Has to stay in the same order as the options below, since ApplyUiToFilterData turns the
    // dropdown's value into an index here.
    _authors = authors;
    engine::Dropdown* dropdown = dropdownAuthor.get();
    if (!dropdown)
        return;
    std::vector<std::string> options { engine::Localization::Translate("ALL_AUTHORS") };
    options.insert(options.end(), authors.begin(), authors.end());
    // Setting the options keeps the value; the caption follows the list.
    const int32_t value = dropdown->value();
    dropdown->SetOptions(std::move(options));
    // Set again without notification, so rebuilding the options does not start a filter pass.
    dropdown->setValue(value, engine::Notify::No);
}

// --- Tag rows.

std::vector<TagsListItem*> PlaylistDialog::tagRows() const
{
    std::vector<TagsListItem*> rows;
    for (const auto& row : _tagRows) {
        if (TagsListItem* live = row.get())
            rows.push_back(live);
    }
    return rows;
}

std::vector<int32_t> PlaylistDialog::GetSelectedTags() const
{
    std::vector<TagsListItem*> rows = tagRows();
    // The ids come in the rows' sibling order under their parent, which can differ from the order
    // in which _tagRows was filled.
    std::stable_sort(rows.begin(), rows.end(), [](TagsListItem* left, TagsListItem* right) {
        return left->transform().siblingIndex() < right->transform().siblingIndex();
    });
    std::vector<int32_t> ids;
    for (TagsListItem* row : rows) {
        UiToggle* toggle = row->toggle.get();
        if (toggle && toggle->isOn() && row->tag())
            ids.push_back(row->tag()->id);
    }
    return ids;
}

// Changes the toggles alone: neither _filterData nor the list follows until ApplyUiToFilterData
// and ApplyFilterDataToList are called.
void PlaylistDialog::SetSelectedTags(const std::vector<int32_t>& ids)
{
    for (TagsListItem* row : tagRows()) {
        UiToggle* toggle = row->toggle.get();
        if (!toggle || !row->tag())
            continue;
        toggle->Set(std::find(ids.begin(), ids.end(), row->tag()->id) != ids.end(), /*notify=*/false);
    }
}

void PlaylistDialog::AddTag(const std::shared_ptr<Tag>& tag, int32_t index)
{
    TagsListItem* templ = tagRowTemplate.get();
    engine::Transform* parent = transTagsParent.get();
    // A tag that no playlist uses gets no row.
    if (!templ || !parent || !tag || tag->useCountPlaylists <= 0)
        return;
    TagsListItem& row = engine::Instantiate(*templ, parent);
    row.sceneObject().setActive(true);
    row.Init(EntityType::Playlist, tag, index);
    _tagRows.emplace_back(row);
}

void PlaylistDialog::ClearTags()
{
    // tagRows returns a separate vector, so destroying rows while walking it leaves the loop
    // intact; _tagRows is emptied afterwards.
    for (TagsListItem* row : tagRows())
        engine::DestroyImmediate(row->sceneObject());
    _tagRows.clear();
}

void PlaylistDialog::LoadTags()
{
    ClearTags();
    const auto sorted = TagDB::GetSortedPlaylists(SourceList());
    for (size_t index = 0; index < sorted.size(); ++index)
        AddTag(sorted[index], static_cast<int32_t>(index));
}

// Updates the rows in place, unlike LoadTags, which destroys and recreates them: a tag already
// shown is initialised again, a new one is added, and one no longer used loses its row.
void PlaylistDialog::UpdateTagsList()
{
    const auto sorted = TagDB::GetSortedPlaylists(SourceList());
    bool filterChanged = false;
    for (size_t index = 0; index < sorted.size(); ++index) {
        const std::shared_ptr<Tag>& tag = sorted[index];
        if (!tag)
            continue;
        TagsListItem* shown = nullptr;
        for (TagsListItem* row : tagRows()) {
            if (row->tag() && row->tag()->id == tag->id)
                shown = row;
        }
        if (!shown) {
            AddTag(tag, static_cast<int32_t>(index));
            continue;
        }
        if (tag->useCountPlaylists <= 0) {
            auto& selected = _filterData.tags;
            // Dropped from the filter as well, or a tag with no row left would keep narrowing the
            // list; for example, tags {4, 7} with 4 unused become {7}.
            if (const auto found = std::find(selected.begin(), selected.end(), tag->id);
                found != selected.end()) {
                selected.erase(found);
                filterChanged = true;
            }
            // Out of the rows at once, so it counts as neither selected nor shown; gone at the end of the
            // frame.
            std::erase_if(
                _tagRows, [shown](const engine::Ref<TagsListItem>& row) { return row.get() == shown; });
            if (UiToggle* toggle = shown->toggle.get())
                toggle->SetOff(/*notify=*/false);
            engine::Destroy(shown->sceneObject());
            continue;
        }
        shown->Init(EntityType::Playlist, tag, static_cast<int32_t>(index));
    }
    // One pass after the loop covers however many tags were dropped.
    if (filterChanged)
        ApplyFilterDataToList();
}

void PlaylistDialog::RemapRefs(engine::RefRemap& remap)
{
    remap(canvas);
    remap(canvasTags);
    remap(scroller);
    remap(rowTemplate);
    remap(buttonUpdate);
    remap(inputFilter);
    remap(dropdownAuthor);
    remap(textTagsHeader);
    remap(tagRowTemplate);
    remap(transTagsParent);
    remap(goTagSelected);
    remap(toggleAvailable);
}

} // namespace podium
