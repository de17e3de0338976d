// Small blocks of memory kept for reuse: once freed, a block serves the next
// request of its size class on the same thread instead of going back to the
// heap. Used for storage that steady frames make and drop again (callables
// too big to keep in place, animation track entries), so that a running game
// stops reaching malloc once its pools have grown to their size.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace engine {

/// Memory of at least `size` bytes, aligned for any standard type: a pooled
/// block up to the largest block size (512 bytes), plain operator new beyond it.
void* AllocatePooledBlock(size_t size);
/// Gives back a block of AllocatePooledBlock, with the size asked for.
void FreePooledBlock(void* block, size_t size) noexcept;

/// A standard allocator over the pooled blocks (for std::allocate_shared).
template <typename T>
struct PooledAllocator {
    using value_type = T;
    PooledAllocator() noexcept = default;
    template <typename U>
    PooledAllocator(const PooledAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocatePooledBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreePooledBlock(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const PooledAllocator<U>&) const noexcept {
        return true;
    }
};

/// std::make_shared with the object and its count in one pooled block.
template <typename T, typename... Args>
std::shared_ptr<T> MakePooledShared(Args&&... args) {
    return std::allocate_shared<T>(PooledAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace engine
