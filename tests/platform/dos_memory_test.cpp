// DOS memory of the stand-in PC: the program's block, allocations, the
// largest free block, and a destroyed chain.
#include <gtest/gtest.h>

#include "platform/dos_memory.h"

namespace {

TEST(DosMemory, AllocatesAndReportsTheLargestFreeBlock) {
  pc::DosMemory mem;
  // The program holds all memory until it gives some back.
  EXPECT_FALSE(mem.allocate(16).ok());
  ASSERT_TRUE(mem.resize(pc::DosMemory::kPrefixSegment, 0x1000).ok());
  const pc::DosResult a = mem.allocate(4001);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.value, pc::DosMemory::kPrefixSegment + 0x1000u);
  const pc::DosResult too_big = mem.allocate(0xFFFF);
  ASSERT_FALSE(too_big.ok());
  EXPECT_EQ(too_big.error, pc::kErrInsufficientMemory);
  EXPECT_EQ(mem.largest_free(), pc::DosMemory::kPoolEnd - a.value - 4001);
  mem.destroy_chain(true);
  EXPECT_EQ(mem.allocate(1).error, pc::kErrMcbDestroyed);
}

}  // namespace
