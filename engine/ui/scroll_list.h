// RecyclingScrollList: a vertical list of cells of which only the visible
// ones (and one more above and below) exist. Cells leaving the view are
// kept in a pool per template and handed out again for the entries coming
// into view, so scrolling through a long list creates no objects once the
// pool holds what one view needs.
//
// The list sits on the viewport object (a RectTransform, usually with a
// RectMask and an image that takes the pointer); `content` is a child that
// the list moves. Entries are laid from the top, `spacing` apart, with
// `padding` above the first and below the last. The data source answers
// how many entries there are, how tall each is, and hands out the cell view
// of an entry (GetCellView on the list gives it a recycled or new one).
//
// Driven by the event system: a drag moves the content with the pointer,
// a release keeps the drag's velocity and lets it decay (decelerationRate
// is the share of velocity left after one second); the content stops at
// either end. JumpToDataIndex places an entry at once.
//
// Scroll position: canvas units the content has moved up, 0 at the top,
// ScrollSize() at the bottom.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"

namespace engine {

class RecyclingScrollList;
class RectTransform;
class Template;
template <typename T>
class ComponentType;

/// The component at the root of a cell's object. Derive to add the cell's own data.
class ScrollCellView : public Component {
public:
    /// The entry this view shows (set by the list).
    int dataIndex = -1;
    /// Same as dataIndex for a list that does not loop.
    int cellIndex = -1;
    /// The template the view was made from (the recycling pool it returns to).
    const Template* cellTemplate = nullptr;

    static void Reflect(ComponentType<ScrollCellView>& type);
    std::string_view typeName() const override { return "ScrollCellView"; }

    /// Called when the list takes the view back into its pool (it is switched
    /// off by the end of the refresh unless another entry takes it at once).
    virtual void OnRecycled() {}
};

/// What a RecyclingScrollList asks its owner.
class IScrollListDataSource {
public:
    virtual ~IScrollListDataSource() = default;
    /// Number of entries.
    virtual int GetNumberOfCells(RecyclingScrollList& list) = 0;
    /// Height of entry `dataIndex` in canvas units.
    virtual float GetCellViewSize(RecyclingScrollList& list, int dataIndex) = 0;
    /// The view of entry `dataIndex`, usually from list.GetCellView(template), set up for it.
    virtual ScrollCellView* GetCellView(RecyclingScrollList& list, int dataIndex,
                                        int cellIndex) = 0;
};

class RecyclingScrollList final : public Component,
                                  public IBeginDragHandler,
                                  public IDragHandler,
                                  public IEndDragHandler {
public:
    /// Below this speed (canvas units per second) a fling has stopped.
    static constexpr float kStopSpeed = 1.0f;

    /// The object the list moves; cell views are its children.
    Ref<RectTransform> content;
    /// Canvas units between two entries.
    float spacing = 0.0f;
    /// Canvas units above the first entry and below the last.
    float paddingTop = 0.0f, paddingBottom = 0.0f;
    /// Share of the fling velocity left after one second (0 stops at release, 1 never slows).
    float decelerationRate = 0.135f;
    /// Extra entries kept beyond each edge of the view.
    int lookAhead = 1;

    /// Runs when a drag of the list begins (for its sound).
    std::function<void()> onBeginDrag;

    RecyclingScrollList() = default;
    /// Template fields: content, spacing, paddingTop, paddingBottom, decelerationRate, lookAhead.
    static void Reflect(ComponentType<RecyclingScrollList>& type);
    std::string_view typeName() const override { return "RecyclingScrollList"; }

    /// The owner answering for the entries (not owned; cleared when it is destroyed).
    void SetDataSource(IScrollListDataSource* source, Ref<Component> owner);

    /// Asks the data source again for every entry: every view goes back to
    /// its pool, sizes are read anew, the position becomes
    /// `scrollPositionFactor` (0 top, 1 bottom) of ScrollSize(), and the
    /// visible entries are set up afresh.
    void ReloadData(float scrollPositionFactor = 0.0f);
    /// A view made from `cellTemplate`: a pooled one, or a new one under
    /// `content`. Null (and an error logged) when the template's root has no ScrollCellView.
    ScrollCellView* GetCellView(const std::shared_ptr<const Template>& cellTemplate);
    template <typename T>
    T* GetCellView(const std::shared_ptr<const Template>& cellTemplate) {
        return dynamic_cast<T*>(GetCellView(cellTemplate));
    }

    /// Puts entry `dataIndex` at once so that the point `cellOffset` (0 top,
    /// 1 bottom) of it lies at `scrollerOffset` (0 top, 1 bottom) of the
    /// view; with `useSpacing` the entry counts half the spacing on each side.
    /// Stops a fling. The position is kept within the list's ends.
    void JumpToDataIndex(int dataIndex, float scrollerOffset = 0.0f, float cellOffset = 0.0f,
                         bool useSpacing = true);

    /// Sets the content moving at `velocity` canvas units per second (positive:
    /// further down the list), as a release of a drag at that speed does.
    void Fling(float velocity) {
        if (!dragging_) velocity_ = velocity;
    }

    float scrollPosition() const { return scrollPosition_; }
    /// Moves the content (kept within the ends) and updates the views.
    void SetScrollPosition(float position);
    /// How far the content can move: its height minus the view's, at least 0.
    float ScrollSize() const;
    /// Height of the view in canvas units.
    float ViewportSize() const;
    /// Top of entry `dataIndex` in content units from the content's top.
    float OffsetOf(int dataIndex) const;
    /// Canvas units per second the content moves (positive: towards the bottom of the list).
    float velocity() const { return velocity_; }
    bool isDragging() const { return dragging_; }
    int numberOfCells() const { return static_cast<int>(sizes_.size()); }
    /// The views on display, in no particular order.
    const std::vector<Ref<ScrollCellView>>& activeCellViews() const { return active_; }
    /// Views waiting in the pools.
    int pooledCellViews() const;
    /// The view showing `dataIndex`, or null when it is not in view.
    ScrollCellView* CellViewAt(int dataIndex) const;

    void Update() override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;

private:
    struct Pool {
        std::shared_ptr<const Template> cellTemplate;
        std::vector<Ref<ScrollCellView>> views;
    };
    /// The pointer's y in the viewport's local canvas units.
    float PointerY(const PointerEventData& event) const;
    void Recycle(ScrollCellView& view);
    void RecycleAll();
    /// Switches off the pooled views that are still active.
    void DeactivatePooled();
    void RefreshVisible();
    void PlaceContent();
    void PlaceCell(ScrollCellView& view, int dataIndex);
    void ResizeContent();

    IScrollListDataSource* dataSource_ = nullptr;
    Ref<Component> dataSourceOwner_;
    std::vector<float> sizes_;
    std::vector<float> offsets_;  // top of each entry from the content's top
    float contentSize_ = 0.0f;
    float scrollPosition_ = 0.0f;
    float velocity_ = 0.0f;
    bool dragging_ = false;
    float dragStartPointer_ = 0.0f;
    float dragStartPosition_ = 0.0f;
    float lastDragPosition_ = 0.0f;
    std::vector<Ref<ScrollCellView>> active_;
    std::vector<Pool> pools_;
    int firstShown_ = 0, lastShown_ = -1;
};

}  // namespace engine
