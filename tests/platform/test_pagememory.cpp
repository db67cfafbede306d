/*
 * Checks the page allocator from outside: a block arrives zero-filled, is writable up to its last
 * byte and is freed with its requested size, while impossible sizes throw.
 */
#include "platform/PageMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace {

TEST(PageMemory, BlocksComeZeroedAndWritableAndRefusalsThrow) {
  constexpr std::size_t kSize = 3 * 4096 + 100;  // not a whole number of pages
  auto* block = static_cast<unsigned char*>(platform_memory::AllocatePages(kSize));
  ASSERT_NE(block, nullptr);
  std::size_t nonZero = 0;
  for (std::size_t i = 0; i < kSize; ++i) nonZero += block[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  block[0] = 1;
  block[kSize - 1] = 2;
  EXPECT_EQ(block[0] + block[kSize - 1], 3);
  platform_memory::FreePages(block, kSize);
  // Freeing null is accepted, even with a nonzero size.
  platform_memory::FreePages(nullptr, kSize);

  EXPECT_THROW(platform_memory::AllocatePages(0), std::bad_alloc);
  EXPECT_THROW(platform_memory::AllocatePages(std::size_t{1} << 62), std::bad_alloc);
}

}  // namespace
