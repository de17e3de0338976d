#include "game/services/service_clock.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/system.h"
#include "game/services/services_manager.h"

namespace {

// Advances the driven clock by each frame's unscaled delta, before anything
// else in the frame looks at what the services answered.
class ServiceClockStep final : public engine::System {
public:
    static constexpr int kSystemOrder = -120;  // before the Bridge's step (-110)

    ServiceClockStep(engine::Engine& engine, std::shared_ptr<ServiceClock> clock)
        : engine_(engine), clock_(std::move(clock)) {}

    void BeginFrame() override { clock_->Advance(engine_.time().unscaledDeltaTime); }
    bool IsBusy() const override { return clock_->HasPendingWork(); }
    const ServiceClock* clock() const { return clock_.get(); }

private:
    engine::Engine& engine_;
    std::shared_ptr<ServiceClock> clock_;
};

}  // namespace

std::shared_ptr<ServiceClock> ServiceClock::Real() {
    return std::shared_ptr<ServiceClock>(new ServiceClock(false));
}

std::shared_ptr<ServiceClock> ServiceClock::Driven() {
    return std::shared_ptr<ServiceClock>(new ServiceClock(true));
}

ServiceClock::~ServiceClock() = default;

ServiceClock::TimePoint ServiceClock::Now() const {
    if (!driven_) return std::chrono::steady_clock::now();
    return TimePoint(std::chrono::nanoseconds(nowNs_.load(std::memory_order_acquire)));
}

void ServiceClock::Advance(double seconds) {
    Advance(std::chrono::duration_cast<Duration>(
        std::chrono::duration<double>(seconds > 0.0 ? seconds : 0.0)));
}

// An advance by nothing still settles: jobs posted since the last one with
// no delay are due now.
void ServiceClock::Advance(Duration by) {
    if (!driven_) return;
    if (by > Duration::zero())
        nowNs_.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(by).count(),
                         std::memory_order_acq_rel);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_) {
        // A settled worker runs only when its settle step hands it work
        // (below); waking it on every frame would cost two thread switches a
        // frame for nothing.
        if (e.settle) continue;
        // Taking the worker's mutex orders the new time before its next
        // check, so a worker about to wait cannot miss this wake.
        { std::lock_guard<std::mutex> worker(*e.mutex); }
        e.wake->notify_all();
    }
    // Settling runs the workers' due jobs; they never subscribe or advance.
    for (const Entry& e : entries_)
        if (e.settle) e.settle();
}

ServiceClock::Subscription ServiceClock::Subscribe(std::mutex& mutex, std::condition_variable& wake,
                                                   std::function<void()> settle,
                                                   std::function<bool()> hasWork) {
    Subscription s;
    std::lock_guard<std::mutex> lock(mutex_);
    s.clock_ = this;
    s.id_ = nextId_++;
    entries_.push_back(Entry{s.id_, &mutex, &wake, std::move(settle), std::move(hasWork)});
    return s;
}

void ServiceClock::Unsubscribe(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

bool ServiceClock::HasPendingWork() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return e.hasWork && e.hasWork(); });
}

ServiceClock::Subscription& ServiceClock::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        clock_ = other.clock_;
        id_ = other.id_;
        other.clock_ = nullptr;
        other.id_ = 0;
    }
    return *this;
}

void ServiceClock::Subscription::Reset() {
    if (clock_) clock_->Unsubscribe(id_);
    clock_ = nullptr;
    id_ = 0;
}

std::shared_ptr<ServiceClock> ServiceClockFor(engine::Engine& engine) {
    ServicesEnvironment& env = ServicesEnvironment::Current();
    if (!env.clock) env.clock = ServiceClock::Driven();
    if (env.clock->driven()) {
        auto* step = engine.GetSystem<ServiceClockStep>();
        if (!step || step->clock() != env.clock.get())
            engine.AddSystem<ServiceClockStep>(ServiceClockStep::kSystemOrder, engine, env.clock);
    }
    return env.clock;
}
