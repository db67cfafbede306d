// Resources embedded per module and module handles (the stock icons are qt/StockIcons.cpp).
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <mutex>

#include "base/RT_Text.h"
#include "platform/gui/GuiPrivate.h"

namespace gui {

namespace {

struct Resource {
  HINSTANCE module;
  std::string name, type;
  const uint8_t* data;
  std::size_t size;
};
std::mutex gResMutex;
std::vector<Resource>& Resources() {
  static std::vector<Resource> list;
  return list;
}
std::vector<HINSTANCE>& ModuleOrder() {
  static std::vector<HINSTANCE> list;
  return list;
}

int FirstModule(dl_phdr_info* info, size_t, void* out) {
  Dl_info di{};
  if (info->dlpi_phnum > 0 && dladdr(info->dlpi_phdr, &di) && di.dli_fbase) {
    *static_cast<void**>(out) = di.dli_fbase;
    return 1;  // the first entry is the program
  }
  return 0;
}

}  // namespace

HINSTANCE GetProgramInstance() {
  static HINSTANCE program = [] {
    void* base = nullptr;
    dl_iterate_phdr(FirstModule, &base);
    return static_cast<HINSTANCE>(base);
  }();
  return program;
}

HINSTANCE GetModuleOfAddress(const void* address) {
  Dl_info di{};
  if (!dladdr(address, &di)) return nullptr;
  return static_cast<HINSTANCE>(di.dli_fbase);
}

std::vector<HINSTANCE> GetResourceModules() {
  std::lock_guard lock(gResMutex);
  std::vector<HINSTANCE> out{GetProgramInstance()};
  for (HINSTANCE m : ModuleOrder())
    if (m != out.front()) out.push_back(m);
  return out;
}

void RegisterModuleResource(HINSTANCE module, std::string_view name, std::string_view type, const uint8_t* data,
                            std::size_t size) {
  std::lock_guard lock(gResMutex);
  if (std::find(ModuleOrder().begin(), ModuleOrder().end(), module) == ModuleOrder().end()) ModuleOrder().push_back(module);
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
  return false;
}

}  // namespace gui
