/*
 * Turns drags into movement of a row of pages and glides the row to rest on one of them. During a
 * drag the pointer sets the position while Update measures its speed; the release picks a target,
 * and later updates close the distance until Arrive settles and reports it. Movement goes through
 * SetPosition, which clamps it, places the content and refreshes the dots. Indices count active
 * children, so the pages need laying out again after one is shown or hidden.
 */
#include "engine/ui/page_scroll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

namespace engine {

void PageIndicator::Reflect(ComponentType<PageIndicator>& type) {
    type.Field("dots", &PageIndicator::dots)
        .Field("onColor", &PageIndicator::onColor)
        .Field("offColor", &PageIndicator::offColor);
}

void PageIndicator::SetPage(int page) {
    page_ = page;
    for (size_t i = 0; i < dots.size(); ++i)
        if (dots[i]) dots[i]->SetColor(static_cast<int>(i) == page ? onColor : offColor);
}

void PageScroll::Reflect(ComponentType<PageScroll>& type) {
    type.Field("content", &PageScroll::content)
        .Field("indicator", &PageScroll::indicator)
        .Field("pagination", &PageScroll::pagination)
        .Field("startingPage", &PageScroll::startingPage)
        .Field("swipeSpeed", &PageScroll::swipeSpeed)
        .Field("snapSpeed", &PageScroll::snapSpeed);
}

int PageScroll::pageCount() const {
    if (!content) return 0;
    int count = 0;
    const Transform& row = content->transform();
    for (int i = 0; i < row.childCount(); ++i)
        if (row.GetChild(i)->gameObject()->activeSelf()) ++count;
    return count;
}

GameObject* PageScroll::PageAt(int index) const {
    if (!content || index < 0) return nullptr;
    const Transform& row = content->transform();
    for (int i = 0; i < row.childCount(); ++i) {
        GameObject* page = row.GetChild(i)->gameObject();
        if (!page->activeSelf()) continue;
        // The index counts down over active children: with A, a hidden B and C, index 1 gives C.
        if (index-- == 0) return page;
    }
    return nullptr;
}

float PageScroll::PageWidth() const { return RectTransform::Of(*gameObject()).rect().width; }

int PageScroll::CurrentPage() const {
    const int count = pageCount();
    const float width = PageWidth();
    if (count == 0 || width <= 0.0f) return 0;
    // Rounding picks the nearest page: at width 400, position 590 gives page 1 and 610 gives page
    // 2.
    return std::clamp(static_cast<int>(std::lround(position_ / width)), 0, count - 1);
}

void PageScroll::LayOutPages() {
    if (!content) return;
    const float width = PageWidth();
    const int count = pageCount();
    // The row starts at the view's left edge and is as wide as its pages.
    content->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    // With the pivot on the row's left edge, an anchored x of -position_ shifts the row left by
    // exactly position_.
    content->SetPivot({0.0f, 0.5f});
    content->SetSizeDelta({width * static_cast<float>(count), 0.0f});
    for (int i = 0; i < count; ++i) {
        RectTransform& page = RectTransform::Of(*PageAt(i));
        page.SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
        page.SetPivot({0.5f, 0.5f});
        page.SetSizeDelta({width, 0.0f});
        // The page's pivot is its centre, hence the half: at width 400, page 1 sits at 600.
        page.SetAnchoredPosition({width * (static_cast<float>(i) + 0.5f), 0.0f});
    }
    // Clamps again, since fewer or narrower pages lower the furthest position.
    SetPosition(position_);
}

void PageScroll::SetPosition(float position) {
    const float maxPosition = PageWidth() * static_cast<float>(std::max(0, pageCount() - 1));
    position_ = std::clamp(position, 0.0f, maxPosition);
    if (content) content->SetAnchoredPosition({-position_, 0.0f});
    if (indicator) indicator->SetPage(CurrentPage());
}

void PageScroll::JumpToPage(int page) {
    LayOutPages();
    target_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    // Counting the page as already reported keeps the event from firing for it.
    reported_ = target_;
    snapping_ = false;
    dragging_ = false;
    velocity_ = 0.0f;
    SetPosition(PageWidth() * static_cast<float>(target_));
}

void PageScroll::GoToPage(int page) {
    target_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    snapping_ = true;
}

void PageScroll::Arrive() {
    snapping_ = false;
    SetPosition(PageWidth() * static_cast<float>(target_));
    if (target_ == reported_) return;
    // All state is settled before the callback runs, so the callback may call GoToPage or
    // JumpToPage without being overwritten here.
    reported_ = target_;
    if (onSelectionChangeEnded) onSelectionChangeEnded(target_);
}

void PageScroll::Awake() { JumpToPage(startingPage); }

void PageScroll::Update() {
    const float dt = Engine::Current()->time().unscaledDeltaTime;
    if (dragging_) {
        if (dt > 0.0f) {
            const float frameVelocity = (position_ - lastPosition_) / dt;
            // A running average: a frame of 0.02 s moves the velocity 20% of the way to the new
            // sample. The cap stops frames longer than 0.1 s from overshooting.
            velocity_ += (frameVelocity - velocity_) * std::min(1.0f, dt * 10.0f);
        }
        lastPosition_ = position_;
        return;
    }
    if (!snapping_) return;
    const float goal = PageWidth() * static_cast<float>(target_);
    const float left = goal - position_;
    if (std::fabs(left) <= kArriveDistance) {
        Arrive();
        return;
    }
    // The exponential makes the glide independent of frame rate. At snapSpeed 12 and 1/60 s, about
    // 18% of the remaining distance goes in a frame.
    SetPosition(position_ + left * (1.0f - std::exp(-snapSpeed * dt)));
}

// Measured in the viewport's space and not the content's, which moves with the drag and would feed
// back into it.
float PageScroll::PointerX(const PointerEventData& event) const {
    return transform().InverseTransformPoint(event.worldPosition).x;
}

void PageScroll::OnBeginDrag(PointerEventData& event) {
    dragging_ = true;
    snapping_ = false;
    velocity_ = 0.0f;
    dragStartPointer_ = PointerX(event);
    dragStartPosition_ = position_;
    lastPosition_ = position_;
    if (onBeginDrag) onBeginDrag();
}

void PageScroll::OnDrag(PointerEventData& event) {
    // JumpToPage ends a drag, so drag events that still arrive after it are ignored.
    if (!dragging_) return;
    // Dragging to the left brings the next page in.
    SetPosition(dragStartPosition_ - (PointerX(event) - dragStartPointer_));
}

void PageScroll::OnEndDrag(PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    const float width = PageWidth();
    int page = CurrentPage();
    const int from = static_cast<int>(std::lround(dragStartPosition_ / std::max(width, 1.0f)));
    // A fast swipe adds a page only while the nearest page is still the starting one. At width 400
    // from page 0, a fast release at 100 goes to page 1; at 250 page 1 is already nearest and
    // nothing is added. GoToPage clamps a step past either end.
    if (std::fabs(velocity_) > swipeSpeed && page == from) page += velocity_ > 0.0f ? 1 : -1;
    GoToPage(page);
}

}  // namespace engine
