#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace engine {

class RecyclingList;
class ScrollRect;

// The base of a row view. The list sets index() when the row is requested; Refresh() is the row's
// own hook for RefreshVisible.
class ListCell : public Cloneable<ListCell> {
public:
    int32_t index() const { return _index; }
    virtual void Refresh() { }

private:
    friend class RecyclingList;
    int32_t _index { -1 };
    int32_t _templateId { 0 };
};

// What a RecyclingList asks of its data source (a component that implements this).
class RecyclingListSource {
public:
    virtual ~RecyclingListSource() = default;
    virtual int32_t GetNumberOfCells(RecyclingList& list) = 0;
    virtual float GetCellViewSize(RecyclingList& list, int32_t index) = 0;
    // Usually list.TakeCell(template), then filled in for the index.
    virtual ListCell& GetCellView(RecyclingList& list, int32_t index) = 0;
    virtual void ReleaseCellView(RecyclingList& list, ListCell& cell) = 0;
};

// A vertical list on a ScrollRect (same object) that keeps only the rows in view alive. Rows come
// from the data source; released rows are deactivated into a pool and reused for the same template.
// On each scroll change and reload, rows leaving the view are released (ascending index) before rows
// entering it are requested (ascending index); every requested row is released exactly once: before
// its view is reused, and at the latest when the list is disabled or destroyed.
class RecyclingList : public Cloneable<RecyclingList> {
public:
    // The component must implement RecyclingListSource.
    void setDataSource(Component* source);
    RecyclingListSource* dataSource() const;

    float spacing() const { return _spacing; }
    void setSpacing(float spacing) { _spacing = spacing; }
    float paddingTop() const { return _paddingTop; }
    float paddingBottom() const { return _paddingBottom; }
    void setPadding(float top, float bottom) { _paddingTop = top, _paddingBottom = bottom; }

    // A pooled row of this template, reactivated, or a new copy under the content.
    ListCell& TakeCell(const ListCell& templ);

    // Releases every row, re-reads the count and sizes, keeps the scrolled distance from the top
    // (clamped), and requests the rows in view.
    void Reload();
    // The same, then scrolls to `position` (1 = the top).
    void Reload(float position);
    // Scrolls row `index` to the top (0 = the top of the list).
    void JumpTo(int32_t index);
    // Calls Refresh() on every live row.
    void RefreshVisible();

    // Vertical, 1 = the top.
    float scrollPosition() const;
    // First and last index in view; (−1, −1) when none.
    std::pair<int32_t, int32_t> visibleRange() const;
    int32_t activeCellCount() const { return static_cast<int32_t>(_active.size()); }
    ListCell* ActiveCell(int32_t index) const;
    float contentHeight() const { return _contentHeight; }

    ScrollRect* scrollRect() const;

    void RemapRefs(RefRemap& remap) override;

protected:
    void OnCreate() override;
    // Back on: the rows in view are requested again.
    void OnActivate() override { UpdateVisible(); }
    void OnDeactivate() override { ReleaseAll(); }
    void OnDestroy() override { ReleaseAll(); }

private:
    void Measure();
    void UpdateVisible();
    std::pair<int32_t, int32_t> RangeInView() const;
    void Request(int32_t index);
    void Release(int32_t index);
    void ReleaseAll();
    void SetScrollOffset(float offset);
    float scrollOffset() const;

    Ref<Component> _source;
    float _spacing { 0.0f };
    float _paddingTop { 0.0f };
    float _paddingBottom { 0.0f };
    std::vector<float> _offsets;
    std::vector<float> _sizes;
    float _contentHeight { 0.0f };
    std::map<int32_t, Ref<ListCell>> _active;
    std::vector<Ref<ListCell>> _pool;
    bool _updating { false };
};

} // namespace engine
