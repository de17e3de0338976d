/*
 * Replaces the global operator new and delete so that each call to this operator new adds one to a
 * process-wide counter. Meters and frame tallies never see the allocations themselves: they read
 * the counter before and after the measured code and subtract. They also raise a per-thread depth
 * while measuring, and operator new prints a call stack when that depth is above zero. BeginTrace
 * and EndTrace must therefore come in pairs on the same thread.
 */
#include "bench/support/alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Relaxed order is enough, since the count guards no other data.
std::atomic<size_t> g_allocations{0};
// Tracing is per thread: only the benchmark's own thread is measured.
thread_local int t_traceDepth = 0;
// Set while a stack is printed, so that an allocation made by the printing does not print in turn.
thread_local bool t_printing = false;

bool TraceWanted() {
    static const bool wanted = [] {
        const char* value = std::getenv("INKWAY_ALLOC_TRACE");
        if (!value || !*value) return false;
        // backtrace() loads its unwinder on first use, which allocates.
        void* frame[1];
        backtrace(frame, 1);
        return true;
    }();
    return wanted;
}

void PrintStack() {
    t_printing = true;
    void* frames[32];
    const int n = backtrace(frames, 32);
    static const char kHeader[] = "== allocation inside a measured frame\n";
    (void)!write(STDERR_FILENO, kHeader, sizeof kHeader - 1);
    // Skips this function and operator new.
    if (n > 2) backtrace_symbols_fd(frames + 2, n - 2, STDERR_FILENO);
    t_printing = false;
}

void BeginTrace() {
    // A depth and not a flag: a meter that ends inside another leaves the outer one tracing.
    if (TraceWanted()) ++t_traceDepth;
}
void EndTrace() {
    if (TraceWanted()) --t_traceDepth;
}

}  // namespace

// Kept out of line: inlined into callers, GCC pairs the malloc and free
// across them and warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (t_traceDepth > 0 && !t_printing) PrintStack();
    // malloc(0) may return null, which would look like a failure, so size zero asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

size_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

AllocationMeter::AllocationMeter() : start_(AllocationCount()) { BeginTrace(); }

AllocationMeter::~AllocationMeter() { EndTrace(); }

void AllocationMeter::Report(benchmark::State& state, const std::string& name) const {
    const size_t made = count();
    const double iterations = static_cast<double>(state.iterations());
    state.counters[name] = iterations > 0 ? static_cast<double>(made) / iterations : 0.0;
}

void FrameAllocations::Add(size_t allocations) {
    ++frames_;
    allocations_ += static_cast<long long>(allocations);
    // Frames making 0, 4 and 2 allocations give 6 over 3 frames: perFrame is 2.0 and the
    // allocating share 2/3.
    if (allocations > 0) ++framesAllocating_;
}

double FrameAllocations::perFrame() const {
    return frames_ > 0 ? static_cast<double>(allocations_) / static_cast<double>(frames_) : 0.0;
}

void FrameAllocations::Report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "allocs_per_frame"] = perFrame();
    state.counters[prefix + "frames_allocating"] =
        frames_ > 0 ? static_cast<double>(framesAllocating_) / static_cast<double>(frames_) : 0.0;
}

size_t FrameAllocations::BeginFrame() {
    // Tracing begins before the count is read, so whatever the first look at the environment
    // allocates stays out of the frame's figure.
    BeginTrace();
    return AllocationCount();
}

size_t FrameAllocations::EndFrame(size_t before) {
    const size_t made = AllocationCount() - before;
    EndTrace();
    return made;
}

}  // namespace bench
