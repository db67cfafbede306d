// Memory taken from the system in whole pages, apart from the heap: for stores that hand out many
// small pieces of large blocks and give the blocks back whole, so that they neither grow nor trim the
// heap the rest of the program uses.
#pragma once

#include <cstddef>

namespace platform_memory {

// A block of `size` bytes (more than zero), readable and writable, filled with zeros, its pages
// already present (so that writing it first takes no page faults). Throws std::bad_alloc when the
// system refuses it.
void* AllocatePages(std::size_t size);

// Gives back a block that AllocatePages answered for the same size. A null block is ignored.
void FreePages(void* block, std::size_t size) noexcept;

}  // namespace platform_memory
