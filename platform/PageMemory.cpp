/*
 * Maps and unmaps private anonymous memory directly with the system, turning a refused mapping
 * into std::bad_alloc.
 */
#include "platform/PageMemory.h"

#include <new>

#include <sys/mman.h>

namespace platform_memory {

void* AllocatePages(std::size_t size) {
  if (size == 0) throw std::bad_alloc();
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  // mmap reports failure as MAP_FAILED, not as null.
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void FreePages(void* block, std::size_t size) noexcept {
  if (block) ::munmap(block, size);
}

}  // namespace platform_memory
