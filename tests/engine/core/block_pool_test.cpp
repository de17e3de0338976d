// Pooled blocks: a freed block is handed out again for its size class.
#include "engine/core/block_pool.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PooledBlocks, AFreedBlockServesTheNextRequestOfItsSize) {
    void* first = AllocatePooledBlock(100);
    FreePooledBlock(first, 100);
    void* again = AllocatePooledBlock(120);
    EXPECT_EQ(again, first);
    void* other = AllocatePooledBlock(120);
    EXPECT_NE(other, first);
    // Beyond the largest block size memory comes and goes plainly.
    void* big = AllocatePooledBlock(4096);
    FreePooledBlock(big, 4096);
    FreePooledBlock(again, 120);
    FreePooledBlock(other, 120);
}

}  // namespace
}  // namespace engine
