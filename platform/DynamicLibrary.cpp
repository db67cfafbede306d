#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& o) noexcept
    : handle_(std::exchange(o.handle_, nullptr)), path_(std::move(o.path_)), error_(std::move(o.error_)) {}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& o) noexcept {
  if (this != &o) {
    handle_ = std::exchange(o.handle_, nullptr);
    path_ = std::move(o.path_);
    error_ = std::move(o.error_);
  }
  return *this;
}

bool TDynamicLibrary::Load(const std::string& path) {
  error_.clear();
  if (handle_) return true;
  dlerror();
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    error_ = e ? e : ("cannot load " + path);
    return false;
  }
  handle_ = h;
  path_ = path;
  return true;
}

bool TDynamicLibrary::AttachLoaded(const std::string& path) {
  error_.clear();
  if (handle_) return true;
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  handle_ = h;
  path_ = path;
  return true;
}

void TDynamicLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* TDynamicLibrary::Symbol(const std::string& name) const {
  if (!handle_) return nullptr;
  return dlsym(handle_, name.c_str());
}

namespace {
bool IsRegularFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char a = s[s.size() - suffix.size() + i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (a != b) return false;
  }
  return true;
}
}  // namespace

std::vector<std::string> SharedLibraryFileNames(const std::string& declaredName) {
  if (declaredName.empty()) return {};
  if (EndsWithNoCase(declaredName, ".so")) return {declaredName};
  std::string stem = EndsWithNoCase(declaredName, ".dll") ? declaredName.substr(0, declaredName.size() - 4) : declaredName;
  return {stem + ".so", "lib" + stem + ".so"};
}

std::string FindSharedLibraryFile(const std::string& declaredPath) {
  if (declaredPath.empty()) return {};
  size_t sep = declaredPath.find_last_of("/\\");
  std::string folder = sep == std::string::npos ? std::string() : declaredPath.substr(0, sep + 1);
  for (auto& c : folder)
    if (c == '\\') c = '/';
  std::string name = sep == std::string::npos ? declaredPath : declaredPath.substr(sep + 1);
  for (const auto& candidate : SharedLibraryFileNames(name))
    if (IsRegularFile(folder + candidate)) return folder + candidate;
  return {};
}

namespace {
struct TLoadedSearch {
  std::vector<std::string> names;
  std::string found;
};

int VisitLoadedObject(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<TLoadedSearch*>(data);
  if (!info->dlpi_name || !info->dlpi_name[0]) return 0;
  std::string path = info->dlpi_name;
  size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const auto& name : search->names) {
    if (file == name) {
      search->found = path;
      return 1;
    }
  }
  return 0;
}
}  // namespace

std::string FindLoadedLibrary(const std::string& moduleName) {
  TLoadedSearch search{SharedLibraryFileNames(moduleName), {}};
  if (search.names.empty()) return {};
  dl_iterate_phdr(&VisitLoadedObject, &search);
  return search.found;
}

bool IsLibraryLoaded(const std::string& path) {
  if (path.empty()) return false;
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);
  return true;
}

bool ReleaseLoadedLibrary(const std::string& path) {
  if (path.empty()) return false;
  // The probe's own reference keeps the handle valid for the second close.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);
  dlclose(h);
  return true;
}

std::string GetProgramFilePath() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string GetModuleFilePathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) && info.dli_fname && info.dli_fname[0]) {
    std::string p = info.dli_fname;
    if (p.find('/') == std::string::npos) return GetProgramFilePath();
    char* real = ::realpath(p.c_str(), nullptr);
    if (real) {
      p = real;
      free(real);
    }
    return p;
  }
  return GetProgramFilePath();
}

HMODULE LoadLibraryHandle(const std::string& path, std::string& error) {
  error.clear();
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* message = dlerror();
    error = message ? message : ("cannot load " + path);
    return 0;
  }
  return reinterpret_cast<HMODULE>(handle);
}

void FreeLibraryHandle(HMODULE handle) {
  if (handle) dlclose(reinterpret_cast<void*>(handle));
}

HMODULE GetModuleHandleOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return 0;
  const std::string path = GetModuleFilePathOf(address);
  if (path == GetProgramFilePath()) {
    static void* const program = dlopen(nullptr, RTLD_NOW);
    return reinterpret_cast<HMODULE>(program);
  }
  void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return 0;
  // The look-up took a reference of its own; the library stays loaded by whoever loaded it.
  dlclose(handle);
  return reinterpret_cast<HMODULE>(handle);
}

bool IsAddressInProgram(const void* address) {
  struct TSearch {
    uintptr_t Address;
    bool Found;
  } search{reinterpret_cast<uintptr_t>(address), false};
  // The first object the loader lists is the program.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* s = static_cast<TSearch*>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          if (s->Address >= start && s->Address < start + segment.p_memsz) s->Found = true;
        }
        return 1;
      },
      &search);
  return search.Found;
}
