// Heap allocations counted process-wide, for benchmarks that report
// allocations per frame. Linking this replaces the global operator new.
//
// With INKWAY_ALLOC_TRACE set in the environment, every allocation made
// while an AllocationMeter lives or a FrameAllocations frame runs prints its
// call stack to stderr, so a benchmark that reports allocations also says
// where they come from.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace bench {

/// Number of operator new calls since the program started.
size_t AllocationCount();

/// Allocations from its making on, reported per iteration of a benchmark.
class AllocationMeter {
public:
    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    size_t count() const { return AllocationCount() - start_; }
    /// Sets counter `name` to the allocations per iteration of `state` so far.
    void Report(benchmark::State& state, const std::string& name = "allocs/frame") const;

private:
    size_t start_;
};

/// Allocations frame by frame: how many in all, and how many frames made any.
class FrameAllocations {
public:
    /// Runs `frame` and returns the allocations it made (also tallied unless `tally` is false).
    template <typename Frame>
    size_t Measure(Frame&& frame, bool tally = true) {
        const size_t before = BeginFrame();
        frame();
        const size_t made = EndFrame(before);
        if (tally) Add(made);
        return made;
    }
    /// Tallies a frame that made `allocations`.
    void Add(size_t allocations);

    long long frames() const { return frames_; }
    long long allocations() const { return allocations_; }
    long long framesAllocating() const { return framesAllocating_; }
    double perFrame() const;

    /// Sets `<prefix>allocs_per_frame` and `<prefix>frames_allocating` (the share of frames).
    void Report(benchmark::State& state, const std::string& prefix = "") const;

private:
    static size_t BeginFrame();
    static size_t EndFrame(size_t before);

    long long frames_ = 0;
    long long allocations_ = 0;
    long long framesAllocating_ = 0;
};

}  // namespace bench
