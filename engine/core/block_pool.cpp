#include "engine/core/block_pool.h"

#include <array>
#include <new>

namespace engine {
namespace {

// Block sizes of the pool; alignment of max_align_t holds for each.
constexpr std::array<size_t, 4> kBlockSizes = {64, 128, 256, 512};

struct FreeBlock {
    FreeBlock* next;
};

// One free list per size and thread: pooled things are made and dropped on
// the thread that uses them, and a block freed elsewhere simply joins that
// thread's list. The lists themselves are plain data, valid until the thread
// ends; the closer frees their blocks when it is destroyed, and blocks freed
// after that (by objects destroyed later at exit) go straight back.
thread_local std::array<FreeBlock*, kBlockSizes.size()> t_free{};
thread_local bool t_closed = false;

struct PoolCloser {
    ~PoolCloser() {
        t_closed = true;
        for (size_t i = 0; i < t_free.size(); ++i)
            while (FreeBlock* block = t_free[i]) {
                t_free[i] = block->next;
                ::operator delete(block);
            }
    }
};
thread_local PoolCloser t_closer;

int SizeClass(size_t size) {
    for (size_t i = 0; i < kBlockSizes.size(); ++i)
        if (size <= kBlockSizes[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

void* AllocatePooledBlock(size_t size) {
    const int sizeClass = SizeClass(size);
    if (sizeClass < 0) return ::operator new(size);
    FreeBlock*& head = t_free[static_cast<size_t>(sizeClass)];
    if (FreeBlock* block = head) {
        head = block->next;
        return block;
    }
    return ::operator new(kBlockSizes[static_cast<size_t>(sizeClass)]);
}

void FreePooledBlock(void* block, size_t size) noexcept {
    const int sizeClass = SizeClass(size);
    if (sizeClass < 0) {
        ::operator delete(block);
        return;
    }
    if (t_closed) {
        ::operator delete(block);
        return;
    }
    (void)&t_closer;  // makes sure this thread's closer exists
    FreeBlock*& head = t_free[static_cast<size_t>(sizeClass)];
    head = ::new (block) FreeBlock{head};
}

}  // namespace engine
