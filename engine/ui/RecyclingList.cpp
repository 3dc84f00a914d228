/*
 * Shows a long list with few row objects by computing every row's offset up front and keeping
 * cells only for the rows that overlap the viewport. Reloading releases the active rows, measures
 * again, restores a scroll position and then fills the view. Later scroll changes arrive through
 * the ScrollRect's event and swap rows in and out. The updating flag is shared by these paths, so
 * scroll events raised while one of them is working do not start a nested pass. Offsets count
 * downwards from the content's top edge.
 */
#include "engine/ui/RecyclingList.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>

namespace engine {

// Only stores the reference. Rows and measurements stay as they were until a reload.
void RecyclingList::setDataSource(Component* source)
{
    _source = Ref<Component>(source);
}

RecyclingListSource* RecyclingList::dataSource() const
{
    return dynamic_cast<RecyclingListSource*>(_source.get());
}

ScrollRect* RecyclingList::scrollRect() const
{
    return IsAlive() ? GetComponent<ScrollRect>() : nullptr;
}

// Meant to be called from the source's GetCellView. The cell is not yet tracked as active here;
// Request does that with the cell the source returns.
ListCell& RecyclingList::TakeCell(const ListCell& templ)
{
    for (auto entry = _pool.begin(); entry != _pool.end(); ++entry) {
        ListCell* cell = entry->get();
        // Matching on the template's instance id keeps rows of different kinds apart in the one
        // shared pool. A destroyed entry is skipped here.
        if (!cell || cell->_templateId != templ.instanceId())
            continue;
        _pool.erase(entry);
        cell->sceneObject().setActive(true);
        return *cell;
    }
    // Reached only when no pooled cell fits, so dead entries are cleared just before a new copy is
    // made.
    std::erase_if(_pool, [](const Ref<ListCell>& cell) { return !cell; });
    ScrollRect* scroll = scrollRect();
    RectTransform* content = scroll ? scroll->content() : nullptr;
    ListCell& cell = Instantiate(templ, content ? static_cast<Transform*>(content) : &transform());
    cell._templateId = templ.instanceId();
    // A copy of an inactive template starts inactive and has to be switched on, just as a pooled
    // cell is.
    if (!cell.sceneObject().activeSelf())
        cell.sceneObject().setActive(true);
    return cell;
}

// Rebuilds the offsets that the range search and row placement index into, so it has to run after
// the rows are released and before new ones are requested.
void RecyclingList::Measure()
{
    _offsets.clear();
    _sizes.clear();
    RecyclingListSource* source = dataSource();
    int32_t count = source ? std::max(0, source->GetNumberOfCells(*this)) : 0;
    _offsets.reserve(static_cast<size_t>(count));
    _sizes.reserve(static_cast<size_t>(count));
    float cursor = _paddingTop;
    for (int32_t index = 0; index < count; ++index) {
        float size = std::max(0.0f, source->GetCellViewSize(*this, index));
        _offsets.push_back(cursor);
        _sizes.push_back(size);
        // Spacing goes between rows, not after the last. With top padding 10, sizes 50 and 30,
        // spacing 5 and bottom padding 10, the offsets are 10 and 65 and the content height is
        // 105.
        cursor += size + (index + 1 < count ? _spacing : 0.0f);
    }
    _contentHeight = cursor + _paddingBottom;
    ScrollRect* scroll = scrollRect();
    RectTransform* content = scroll ? scroll->content() : nullptr;
    if (!content)
        return;
    RectGeometry geometry = content->geometry();
    // Pinning anchors and pivot to the top makes the content grow downwards and lets its anchored
    // y serve as the distance scrolled from the top.
    geometry.anchorMin.y = 1.0f;
    geometry.anchorMax.y = 1.0f;
    geometry.pivot.y = 1.0f;
    geometry.sizeDelta.y = _contentHeight;
    if (geometry != content->geometry())
        content->setGeometry(geometry);
}

float RecyclingList::scrollOffset() const
{
    ScrollRect* scroll = scrollRect();
    RectTransform* content = scroll ? scroll->content() : nullptr;
    return content ? content->anchoredPosition().y : 0.0f;
}

void RecyclingList::SetScrollOffset(float offset)
{
    ScrollRect* scroll = scrollRect();
    RectTransform* content = scroll ? scroll->content() : nullptr;
    if (!content)
        return;
    float viewHeight = scroll->viewport().rect().height;
    // Content shorter than the view gives a maximum of 0, so it stays at the top. Content of 1000
    // in a view of 300 can scroll by 700.
    float maxOffset = std::max(0.0f, _contentHeight - viewHeight);
    // Leftover glide velocity would carry the content away from the requested offset on the next
    // frame.
    scroll->Stop();
    scroll->SetContentPosition({ content->anchoredPosition().x, std::clamp(offset, 0.0f, maxOffset) });
}

void RecyclingList::Reload()
{
    // Read before measuring, since resizing the content may raise events or move the scroll
    // position.
    float offset = scrollOffset();
    ReleaseAll();
    Measure();
    // Moving the content emits a scroll change. Holding the flag delays the row update until the
    // final position is set, so rows are requested once.
    _updating = true;
    SetScrollOffset(offset);
    _updating = false;
    UpdateVisible();
}

void RecyclingList::Reload(float position)
{
    ReleaseAll();
    Measure();
    _updating = true;
    if (ScrollRect* scroll = scrollRect()) {
        scroll->Stop();
        scroll->setVerticalPosition(position);
    }
    _updating = false;
    UpdateVisible();
}

void RecyclingList::JumpTo(int32_t index)
{
    if (_offsets.empty()) {
        SetScrollOffset(0.0f);
        return;
    }
    index = std::clamp(index, 0, static_cast<int32_t>(_offsets.size()) - 1);
    // Row 0 goes to offset 0 rather than its own offset, which keeps the top padding in view.
    SetScrollOffset(index == 0 ? 0.0f : _offsets[static_cast<size_t>(index)]);
    // Needed when the offset did not change: no scroll event is emitted then, yet rows may still
    // be missing.
    UpdateVisible();
}

void RecyclingList::RefreshVisible()
{
    // Iterates over a copy because a cell's Refresh may release or request rows and so change the
    // map. Cells destroyed along the way are skipped.
    std::vector<Ref<ListCell>> cells;
    for (auto& [index, cell] : _active)
        cells.push_back(cell);
    for (const Ref<ListCell>& cell : cells) {
        if (ListCell* live = cell.get())
            live->Refresh();
    }
}

float RecyclingList::scrollPosition() const
{
    ScrollRect* scroll = scrollRect();
    return scroll ? scroll->scrollPosition().y : 0.0f;
}

std::pair<int32_t, int32_t> RecyclingList::visibleRange() const
{
    // The map is ordered by index, so its first and last keys are the range. This reports the rows
    // held, not a fresh calculation from the scroll offset.
    if (_active.empty())
        return { -1, -1 };
    return { _active.begin()->first, _active.rbegin()->first };
}

ListCell* RecyclingList::ActiveCell(int32_t index) const
{
    auto found = _active.find(index);
    return found == _active.end() ? nullptr : found->second.get();
}

std::pair<int32_t, int32_t> RecyclingList::RangeInView() const
{
    ScrollRect* scroll = scrollRect();
    if (!scroll || _offsets.empty())
        return { -1, -1 };
    float top = scrollOffset();
    float bottom = top + scroll->viewport().rect().height;
    // The first row whose bottom edge is below the view's top.
    auto first = std::upper_bound(_offsets.begin(), _offsets.end(), top) - _offsets.begin();
    // One step back from the first offset beyond the top gives the row that may straddle it. With
    // rows of 50 at 0, 50 and 100 and top = 60, the search finds row 2 and this picks row 1.
    auto index = static_cast<int32_t>(std::max<std::ptrdiff_t>(0, first - 1));
    // Skips rows that end at or above the top, such as when the top falls within the spacing, and
    // rows of zero height there.
    while (index < static_cast<int32_t>(_offsets.size())
        && _offsets[static_cast<size_t>(index)] + _sizes[static_cast<size_t>(index)] <= top)
        ++index;
    int32_t last = index - 1;
    while (
        last + 1 < static_cast<int32_t>(_offsets.size()) && _offsets[static_cast<size_t>(last + 1)] < bottom)
        ++last;
    if (last < index)
        return { -1, -1 };
    return { index, last };
}

void RecyclingList::UpdateVisible()
{
    if (_updating || !dataSource() || !IsActiveAndEnabled())
        return;
    _updating = true;
    auto [first, last] = RangeInView();
    // Collected first, because Release erases from the map being iterated. An empty range of (−1,
    // −1) makes every active row leave, and the request loop then does nothing.
    std::vector<int32_t> leaving;
    for (auto& [index, cell] : _active) {
        if (index < first || index > last)
            leaving.push_back(index);
    }
    for (int32_t index : leaving)
        Release(index);
    for (int32_t index = first; index >= 0 && index <= last; ++index) {
        if (!_active.contains(index))
            Request(index);
    }
    _updating = false;
}

void RecyclingList::Request(int32_t index)
{
    RecyclingListSource* source = dataSource();
    if (!source)
        return;
    ListCell& cell = source->GetCellView(*this, index);
    cell._index = index;
    _active[index] = Ref<ListCell>(cell);
    auto* rect = dynamic_cast<RectTransform*>(&cell.transform());
    if (!rect)
        return;
    RectGeometry geometry = rect->geometry();
    geometry.anchorMin.y = 1.0f;
    geometry.anchorMax.y = 1.0f;
    geometry.pivot.y = 1.0f;
    // The y axis points up, so a row further down the list has a more negative position. x values
    // are left as the cell has them.
    geometry.anchoredPosition.y = -_offsets[static_cast<size_t>(index)];
    geometry.sizeDelta.y = _sizes[static_cast<size_t>(index)];
    if (geometry != rect->geometry())
        rect->setGeometry(geometry);
}

void RecyclingList::Release(int32_t index)
{
    auto found = _active.find(index);
    if (found == _active.end())
        return;
    Ref<ListCell> cell = found->second;
    // Removed from the map before the source is called, so a nested release of the same index
    // finds nothing and the source is not told twice.
    _active.erase(found);
    ListCell* live = cell.get();
    if (!live)
        return;
    if (RecyclingListSource* source = dataSource())
        source->ReleaseCellView(*this, *live);
    // The source may have destroyed the cell in its callback; such a cell must not enter the pool.
    if (!cell)
        return;
    live->_index = -1;
    _pool.push_back(cell);
    if (live->sceneObject().activeSelf())
        live->sceneObject().setActive(false);
}

void RecyclingList::ReleaseAll()
{
    std::vector<int32_t> indices;
    for (auto& [index, cell] : _active)
        indices.push_back(index);
    for (int32_t index : indices)
        Release(index);
}

void RecyclingList::RemapRefs(RefRemap& remap)
{
    remap(_source);
}

void RecyclingList::OnCreate()
{
    if (ScrollRect* scroll = scrollRect()) {
        // The listener holds a checked reference rather than a bare pointer, so an event after the
        // list's destruction does nothing.
        Ref<RecyclingList> self(*this);
        scroll->changed.Subscribe(*this, [self](Vec2) {
            if (RecyclingList* list = self.get())
                list->UpdateVisible();
        });
    }
}

} // namespace engine
