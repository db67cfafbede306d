// Resources embedded per module and module handles (the stock icons are qt/StockIcons.cpp).
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "base/RT_Text.h"
#include "platform/gui/GuiPrivate.h"

namespace gui {

namespace {

// Name and type are stored in upper case. Only the data pointer is kept, so the bytes must outlive
// the entry.
struct Resource {
  HINSTANCE module;
  std::string name, type;
  const uint8_t* data;
  std::size_t size;
};
// Guards both lists below; the functions that read or change them hold it throughout.
std::mutex gResMutex;
std::vector<Resource>& Resources() {
  static std::vector<Resource> list;
  return list;
}
// Modules in the order of their first registration, each once.
std::vector<HINSTANCE>& ModuleOrder() {
  static std::vector<HINSTANCE> list;
  return list;
}

int FirstModule(dl_phdr_info* info, size_t, void* out) {
  Dl_info di{};
  if (info->dlpi_phnum > 0 && dladdr(info->dlpi_phdr, &di) && di.dli_fbase) {
    *static_cast<void**>(out) = di.dli_fbase;
    // A non-zero result ends dl_iterate_phdr.
    return 1;  // the first entry is the program
  }
  return 0;
}

}  // namespace

HINSTANCE GetProgramInstance() {
  // Looked up once, at the first call, and kept for later ones.
  static HINSTANCE program = [] {
    void* base = nullptr;
    dl_iterate_phdr(FirstModule, &base);
    return static_cast<HINSTANCE>(base);
  }();
  return program;
}

namespace {

struct TAddressSearch {
  uintptr_t Address;
  void* Base = nullptr;
};

// The loaded object whose segments hold the address; its base is where its first segment is
// mapped (what dladdr answers as the object's base, without dladdr's search for the nearest symbol
// through the object's whole symbol table).
int FindObjectOfAddress(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<TAddressSearch*>(data);
  // Starts at the maximum so that the first loadable segment replaces it.
  uintptr_t first = UINTPTR_MAX;
  bool inside = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    first = std::min(first, start);
    // Subtracting after the comparison avoids overflow in start + p_memsz; the end address itself
    // is outside.
    if (search->Address >= start && search->Address - start < segment.p_memsz) inside = true;
  }
  if (!inside) return 0;
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Segments are mapped from whole pages, so the lowest start is rounded down: with 4096-byte
  // pages, 0x401234 becomes 0x401000.
  search->Base = reinterpret_cast<void*>(first & ~(page - 1));
  return 1;
}

}  // namespace

HINSTANCE GetModuleOfAddress(const void* address) {
  // Base stays null when no loaded object holds the address, and null is then the answer.
  TAddressSearch search{reinterpret_cast<uintptr_t>(address)};
  dl_iterate_phdr(FindObjectOfAddress, &search);
  return static_cast<HINSTANCE>(search.Base);
}

std::vector<HINSTANCE> GetResourceModules() {
  std::lock_guard lock(gResMutex);
  // The program comes first even if it registered nothing, and the loop skips it to avoid listing
  // it twice.
  std::vector<HINSTANCE> out{GetProgramInstance()};
  for (HINSTANCE m : ModuleOrder())
    if (m != out.front()) out.push_back(m);
  return out;
}

void RegisterModuleResource(HINSTANCE module, std::string_view name, std::string_view type, const uint8_t* data,
                            std::size_t size) {
  std::lock_guard lock(gResMutex);
  if (std::find(ModuleOrder().begin(), ModuleOrder().end(), module) == ModuleOrder().end()) ModuleOrder().push_back(module);
  // A repeated name and type is appended, not replaced; FindModuleResource returns the earliest
  // entry.
  Resources().push_back({module, UpperCase(name), UpperCase(type), data, size});
}

bool FindModuleResource(HINSTANCE module, std::string_view name, std::string_view type, const uint8_t*& data,
                        std::size_t& size) {
  std::lock_guard lock(gResMutex);
  const std::string n = UpperCase(name), t = UpperCase(type);
  for (const Resource& r : Resources())
    if (r.module == module && r.name == n && r.type == t) {
      data = r.data;
      size = r.size;
      return true;
    }
  // The output arguments are left untouched when nothing matches.
  return false;
}

}  // namespace gui
