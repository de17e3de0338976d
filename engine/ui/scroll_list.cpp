/*
 * Turns a scroll position into a small set of placed cell views. ReloadData reads the entry
 * heights once, derives each entry's top and the content height, sets the position and calls
 * RefreshVisible. RefreshVisible works out which entries the view needs, recycles views outside
 * that range and asks the data source for the new ones; the source normally calls back into
 * GetCellView here. Drags, flings and jumps go through SetScrollPosition, which clamps, moves the
 * content and refreshes. Heights and tops are cached, so changed data, spacing or padding needs
 * another ReloadData.
 */
#include "engine/ui/scroll_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void ScrollCellView::Reflect(ComponentType<ScrollCellView>&) {}

void RecyclingScrollList::Reflect(ComponentType<RecyclingScrollList>& type) {
    type.Field("content", &RecyclingScrollList::content)
        .Field("spacing", &RecyclingScrollList::spacing)
        .Field("paddingTop", &RecyclingScrollList::paddingTop)
        .Field("paddingBottom", &RecyclingScrollList::paddingBottom)
        .Field("decelerationRate", &RecyclingScrollList::decelerationRate)
        .Field("lookAhead", &RecyclingScrollList::lookAhead);
}

// Only stores the pair; nothing is shown until ReloadData. The raw pointer is used only while the
// owner reference is set, so a null owner leaves the list empty.
void RecyclingScrollList::SetDataSource(IScrollListDataSource* source, Ref<Component> owner) {
    dataSource_ = source;
    dataSourceOwner_ = std::move(owner);
}

// --- Sizes ---

float RecyclingScrollList::ViewportSize() const {
    return RectTransform::Of(*gameObject()).rect().height;
}

// With 1000 units of content in a 400 unit view this is 600; content shorter than the view gives
// 0, so the position can only be 0.
float RecyclingScrollList::ScrollSize() const {
    return std::max(0.0f, contentSize_ - ViewportSize());
}

float RecyclingScrollList::OffsetOf(int dataIndex) const {
    // The empty case must leave first: clamping to an upper bound of -1 would be invalid.
    if (offsets_.empty()) return 0.0f;
    dataIndex = std::clamp(dataIndex, 0, static_cast<int>(offsets_.size()) - 1);
    return offsets_[dataIndex];
}

int RecyclingScrollList::pooledCellViews() const {
    int count = 0;
    for (const Pool& pool : pools_) count += static_cast<int>(pool.views.size());
    return count;
}

ScrollCellView* RecyclingScrollList::CellViewAt(int dataIndex) const {
    for (const Ref<ScrollCellView>& view : active_)
        if (view && view->dataIndex == dataIndex) return view.get();
    return nullptr;
}

// The running total already holds both paddings, so an entry's top is the total minus the bottom
// one. With padding 10 above and 20 below, spacing 5 and heights 100 and 50, the tops are 10 and
// 115 and the content is 185 tall. offsets_ must already be as long as sizes_.
void RecyclingScrollList::ResizeContent() {
    contentSize_ = paddingTop + paddingBottom;
    for (size_t i = 0; i < sizes_.size(); ++i) {
        offsets_[i] = contentSize_ - paddingBottom;
        contentSize_ += sizes_[i] + (i + 1 < sizes_.size() ? spacing : 0.0f);
    }
    if (!content) return;
    // The content hangs from the view's top edge and is as tall as the entries.
    content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({0.0f, contentSize_});
}

// --- Data ---

void RecyclingScrollList::ReloadData(float scrollPositionFactor) {
    // Empties the shown range, so RefreshVisible treats no entry as still on display and asks the
    // source for each visible one again.
    RecycleAll();
    velocity_ = 0.0f;
    IScrollListDataSource* source = dataSourceOwner_ ? dataSource_ : nullptr;
    const int count = source ? std::max(0, source->GetNumberOfCells(*this)) : 0;
    sizes_.assign(count, 0.0f);
    offsets_.assign(count, 0.0f);
    // A negative height counts as 0. With spacing of 0 or more this keeps the tops in ascending
    // order, which the binary searches in RefreshVisible rely on.
    for (int i = 0; i < count; ++i) sizes_[i] = std::max(0.0f, source->GetCellViewSize(*this, i));
    ResizeContent();
    // Must follow ResizeContent, since ScrollSize reads the new content height.
    scrollPosition_ = std::clamp(scrollPositionFactor, 0.0f, 1.0f) * ScrollSize();
    PlaceContent();
    RefreshVisible();
}

// Pools are matched by the template's address, not its name. The view comes back without an index
// or position; RefreshVisible sets both once the data source has returned it.
ScrollCellView* RecyclingScrollList::GetCellView(
    const std::shared_ptr<const Template>& cellTemplate) {
    if (!cellTemplate) return nullptr;
    for (Pool& pool : pools_) {
        if (pool.cellTemplate.get() != cellTemplate.get()) continue;
        // Takes the view released last and drops references whose view has since been destroyed.
        while (!pool.views.empty()) {
            Ref<ScrollCellView> view = pool.views.back();
            pool.views.pop_back();
            if (!view) continue;
            // A view released in this same refresh is still active: it is reused as it is.
            view->gameObject()->SetActive(true);
            return view.get();
        }
        break;
    }
    if (!content) return nullptr;
    std::string error;
    GameObject* object =
        Resources::Instantiate(*cellTemplate, scene(), &content->transform(), error);
    if (!object) {
        log::Error("ui", "{}: cannot create a cell view from \"{}\": {}", gameObject()->name(),
                   cellTemplate->name(), error);
        return nullptr;
    }
    auto* view = object->GetComponent<ScrollCellView>();
    if (!view) {
        log::Error("ui", "{}: cell template \"{}\" has no ScrollCellView on its root",
                   gameObject()->name(), cellTemplate->name());
        scene().Destroy(object);
        return nullptr;
    }
    // This raw pointer is the key Recycle looks up. The pool added below shares ownership of the
    // template, which keeps the pointer valid while the list exists.
    view->cellTemplate = cellTemplate.get();
    if (std::none_of(pools_.begin(), pools_.end(),
                     [&](const Pool& p) { return p.cellTemplate.get() == cellTemplate.get(); }))
        pools_.push_back(Pool{cellTemplate, {}});
    return view;
}

void RecyclingScrollList::Recycle(ScrollCellView& view) {
    // Deactivated only if no entry takes it in the same refresh (DeactivatePooled),
    // so a steady scroll hands rows over without switching objects off and on.
    view.OnRecycled();
    // Cleared after OnRecycled, so an override can still read which entry it showed. With -1,
    // CellViewAt no longer finds the view for a real entry. Removing it from active_ is left to
    // the caller.
    view.dataIndex = -1;
    view.cellIndex = -1;
    for (Pool& pool : pools_) {
        if (pool.cellTemplate.get() != view.cellTemplate) continue;
        pool.views.emplace_back(&view);
        return;
    }
    // A view not made by this list: it is not reused.
    scene().Destroy(view.gameObject());
}

void RecyclingScrollList::RecycleAll() {
    for (Ref<ScrollCellView>& view : active_)
        if (view) Recycle(*view);
    active_.clear();
    firstShown_ = 0;
    lastShown_ = -1;
}

void RecyclingScrollList::DeactivatePooled() {
    for (Pool& pool : pools_)
        for (const Ref<ScrollCellView>& view : pool.views)
            if (view && view->gameObject()->activeSelf()) view->gameObject()->SetActive(false);
}

// --- Position ---

void RecyclingScrollList::SetScrollPosition(float position) {
    const float clamped = std::clamp(position, 0.0f, ScrollSize());
    // A drag held past an end clamps to the same value and costs nothing. With an empty shown
    // range the refresh runs even at an unchanged position.
    if (clamped == scrollPosition_ && lastShown_ >= firstShown_) return;
    scrollPosition_ = clamped;
    PlaceContent();
    RefreshVisible();
}

// For an entry with top 1000 and height 100, spacing 20, a 600 unit view and both offsets 0.5, the
// padded entry starts at 990 and is 120 tall. The position is 990 + 60 - 300 = 750, which puts the
// entry's centre, 1050, in the middle of the view.
void RecyclingScrollList::JumpToDataIndex(int dataIndex, float scrollerOffset, float cellOffset,
                                          bool useSpacing) {
    velocity_ = 0.0f;
    if (sizes_.empty()) return;
    dataIndex = std::clamp(dataIndex, 0, static_cast<int>(sizes_.size()) - 1);
    float top = offsets_[dataIndex];
    float size = sizes_[dataIndex];
    if (useSpacing) {
        top -= spacing * 0.5f;
        size += spacing;
    }
    SetScrollPosition(top + cellOffset * size - scrollerOffset * ViewportSize());
}

void RecyclingScrollList::PlaceContent() {
    if (content) content->SetAnchoredPosition({0.0f, scrollPosition_});
}

// Stretches the cell to the content's width and hangs it from the top edge. Tops are measured
// downwards while local y grows upwards, hence the minus sign.
void RecyclingScrollList::PlaceCell(ScrollCellView& view, int dataIndex) {
    RectTransform& rt = RectTransform::Of(*view.gameObject());
    rt.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rt.SetPivot({0.5f, 1.0f});
    rt.SetSizeDelta({0.0f, sizes_[dataIndex]});
    rt.SetAnchoredPosition({0.0f, -offsets_[dataIndex]});
}

void RecyclingScrollList::RefreshVisible() {
    IScrollListDataSource* source = dataSourceOwner_ ? dataSource_ : nullptr;
    if (!source || sizes_.empty()) {
        RecycleAll();
        DeactivatePooled();
        return;
    }
    const int count = static_cast<int>(sizes_.size());
    const float viewTop = scrollPosition_;
    const float viewBottom = scrollPosition_ + ViewportSize();
    // First entry whose bottom is below the view's top; last whose top is above its bottom.
    int first = 0;
    {
        // Finds the last entry whose top is at or above the view's top. With tops 10, 115 and 220
        // and the view starting at 120, the search stops at index 2 and gives entry 1; at 0 it
        // would give -1, which is raised to 0.
        auto it = std::upper_bound(offsets_.begin(), offsets_.end(), viewTop);
        first = std::max(0, static_cast<int>(it - offsets_.begin()) - 1);
    }
    int last = static_cast<int>(std::lower_bound(offsets_.begin(), offsets_.end(), viewBottom) -
                                offsets_.begin()) -
               1;
    first = std::max(0, first - lookAhead);
    // The inner max keeps the range from being empty when no entry starts above the view's bottom,
    // as with a view of no height.
    last = std::min(count - 1, std::max(last, first) + lookAhead);
    // An unchanged range keeps its views untouched, so new data behind the same indices appears
    // only after ReloadData.
    if (first == firstShown_ && last == lastShown_) {
        DeactivatePooled();  // views a reload released and nobody took
        return;
    }

    // Views that left the range go back to their pools first, so the new entries reuse them.
    for (Ref<ScrollCellView>& view : active_) {
        if (!view) continue;
        if (view->dataIndex < first || view->dataIndex > last) {
            Recycle(*view);
            // Only marks the slot as empty; erasing here would invalidate the loop's iterators.
            view.Reset();
        }
    }
    std::erase_if(active_, [](const Ref<ScrollCellView>& v) { return !v; });
    for (int i = first; i <= last; ++i) {
        // Going from entries 0..4 to 1..5, entry 0 has just been recycled, 1 to 4 are skipped and
        // only 5 is requested, which can take the view of entry 0 if the template matches.
        if (i >= firstShown_ && i <= lastShown_) continue;  // still on display
        ScrollCellView* view = source->GetCellView(*this, i, i);
        if (!view) continue;
        view->dataIndex = i;
        view->cellIndex = i;
        PlaceCell(*view, i);
        active_.emplace_back(view);
    }
    firstShown_ = first;
    lastShown_ = last;
    DeactivatePooled();
}

// --- Dragging and flinging ---

float RecyclingScrollList::PointerY(const PointerEventData& event) const {
    // Measured in the list's own space, not the content's: the content moves with the drag and
    // would shift the reading.
    return transform().InverseTransformPoint(event.worldPosition).y;
}

void RecyclingScrollList::OnBeginDrag(PointerEventData& event) {
    dragging_ = true;
    velocity_ = 0.0f;
    dragStartPointer_ = PointerY(event);
    dragStartPosition_ = scrollPosition_;
    lastDragPosition_ = scrollPosition_;
    if (onBeginDrag) onBeginDrag();
}

// Works from the start of the drag instead of adding up steps. From position 300, moving the
// pointer from y 100 to 150 gives 350. After overshooting an end, the pointer has to come back the
// same distance before the content moves.
void RecyclingScrollList::OnDrag(PointerEventData& event) {
    if (!dragging_) return;
    // Moving the pointer up moves the content up: further down the list.
    SetScrollPosition(dragStartPosition_ + (PointerY(event) - dragStartPointer_));
}

// velocity_ is kept, so the next Update carries on with it as a fling.
void RecyclingScrollList::OnEndDrag(PointerEventData&) { dragging_ = false; }

void RecyclingScrollList::Update() {
    const float dt = Engine::Current()->time().unscaledDeltaTime;
    if (dragging_) {
        // The velocity follows the drag smoothly, so one jerky frame does not decide the fling.
        if (dt > 0.0f) {
            const float frameVelocity = (scrollPosition_ - lastDragPosition_) / dt;
            // At dt 0.02 the blend is 0.2, so a steady drag at 1000 units per second reads 200
            // after one frame and 360 after two. The cap at 1 prevents overshoot on frames longer
            // than 0.1 seconds.
            velocity_ += (frameVelocity - velocity_) * std::min(1.0f, dt * 10.0f);
        }
        lastDragPosition_ = scrollPosition_;
        return;
    }
    if (std::fabs(velocity_) < kStopSpeed) {
        velocity_ = 0.0f;
        return;
    }
    // Raising the rate to dt makes the decay independent of the frame rate. At 0.135, a speed of
    // 1000 falls to about 367 after half a second, whatever the number of frames.
    velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    const float before = scrollPosition_;
    SetScrollPosition(scrollPosition_ + velocity_ * dt);
    // Reaching an end stops the fling there.
    if (scrollPosition_ == before || scrollPosition_ <= 0.0f || scrollPosition_ >= ScrollSize())
        velocity_ = 0.0f;
}

}  // namespace engine
