// PageScroll: a horizontal row of pages, one page wide on display, that the
// player swipes through; after every drag it settles on one page.
//
// The control sits on the viewport object; the active children of
// `content` are its pages, laid side by side one viewport width apart (in
// hierarchy order, page 0 at the left). A drag moves the row with the
// pointer. On release the control settles on the nearest page, or on the
// next page in the swipe's direction when the swipe was faster than
// `swipeSpeed`; it glides there (the remaining distance shrinks by
// `snapSpeed` per second, exponentially) and, once there, reports the page
// through onSelectionChangeEnded. JumpToPage settles at once.
//
// `indicator` (optional) shows one dot per page, the current one on; its
// object is meant to be hidden by the owner when there is only one page.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"

namespace engine {

class GameObject;
class RectTransform;
class UiImage;
template <typename T>
class ComponentType;

/// A row of dots, one per page: the current page's dot in onColor, the others in offColor.
class PageIndicator final : public Component {
public:
    std::vector<Ref<UiImage>> dots;
    Color onColor = Color::White();
    Color offColor{1.0f, 1.0f, 1.0f, 0.35f};

    static void Reflect(ComponentType<PageIndicator>& type);
    std::string_view typeName() const override { return "PageIndicator"; }

    /// Turns dot `page` on and every other dot off; -1 turns all off.
    void SetPage(int page);
    /// The dot that is on, or -1.
    int currentPage() const { return page_; }

private:
    int page_ = -1;
};

class PageScroll final : public Component,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
public:
    /// Canvas units from a page at which the glide counts as arrived.
    static constexpr float kArriveDistance = 0.5f;

    /// Parent of the pages.
    Ref<RectTransform> content;
    /// The dots (may be empty).
    Ref<PageIndicator> indicator;
    /// The object holding the dots, for the owner to hide with one page.
    Ref<GameObject> pagination;
    /// The page shown at start.
    int startingPage = 0;
    /// Canvas units per second above which a swipe turns the page whatever its length.
    float swipeSpeed = 600.0f;
    /// Per-second rate at which the glide closes the distance to its page.
    float snapSpeed = 12.0f;

    /// Runs when a drag of the pages begins.
    std::function<void()> onBeginDrag;
    /// Runs when the control has settled on a page other than the one it last reported.
    std::function<void(int page)> onSelectionChangeEnded;

    PageScroll() = default;
    /// Template fields: content, indicator, pagination, startingPage, swipeSpeed, snapSpeed.
    static void Reflect(ComponentType<PageScroll>& type);
    std::string_view typeName() const override { return "PageScroll"; }

    /// Number of pages (active children of content).
    int pageCount() const;
    /// The page whose centre is nearest the view's centre.
    int CurrentPage() const;
    /// The page the control settled on last (or is gliding to).
    int selectedPage() const { return target_; }
    /// The page object at `index`, or null.
    GameObject* PageAt(int index) const;
    /// True while the pages glide to a page.
    bool isSnapping() const { return snapping_; }
    bool isDragging() const { return dragging_; }
    /// Canvas units the row has moved left: page i is centred at i x page width.
    float position() const { return position_; }
    /// Width of one page (the view's width).
    float PageWidth() const;

    /// Lays the pages out again and settles at once on `page` (clamped), without the event.
    void JumpToPage(int page);
    /// Glides to `page` (clamped); the event follows when it arrives.
    void GoToPage(int page);
    /// Lays the pages side by side again (after pages were added or hidden).
    void LayOutPages();

    void Awake() override;
    void Update() override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;

private:
    float PointerX(const PointerEventData& event) const;
    void SetPosition(float position);
    void Arrive();

    float position_ = 0.0f;
    int target_ = 0;
    int reported_ = 0;
    bool snapping_ = false;
    bool dragging_ = false;
    float dragStartPointer_ = 0.0f;
    float dragStartPosition_ = 0.0f;
    float lastPosition_ = 0.0f;
    float velocity_ = 0.0f;
};

}  // namespace engine
