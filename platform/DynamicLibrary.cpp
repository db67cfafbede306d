#include "platform/DynamicLibrary.h"

#include "platform/CrashCapture.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

#include "platform/FloatingPoint.h"
#include "platform/PosixFd.h"

namespace {

// Reads `size` bytes at `offset`; false when the file holds fewer.
bool ReadAt(int fd, uint64_t offset, void* into, size_t size) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = RetryOnEintr([&] { return ::pread(fd, bytes, size, static_cast<off_t>(offset)); });
    if (n <= 0) return false;
    bytes += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Whether the loader may map the file at the path: a regular file with a 64-bit ELF header whose
// program headers, and the parts of the file that they map, lie within the file. The loader maps a
// file cut short beyond its end and faults on the first page that is not there, so such a file must
// never reach it. A bare name (no folder) is the loader's own search and is not looked at.
bool CheckLoadableFile(const std::string& path, std::string& error) {
  if (path.find('/') == std::string::npos) return true;
  const std::string what = "Cannot load " + path + ": ";
  TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.Valid()) {
    error = SystemErrorText("Cannot load " + path);
    return false;
  }
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = what + "it is not a regular file";
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  Elf64_Ehdr header;
  if (!ReadAt(fd.Get(), 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    error = what + "it is not a library (no ELF header)";
    return false;
  }
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr)) {
    error = what + "it is not a 64-bit library";
    return false;
  }
  const uint64_t tableEnd = header.e_phoff + uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  if (header.e_phoff < sizeof header || tableEnd < header.e_phoff || tableEnd > size) {
    error = what + "the file is cut short (its program headers end beyond its " + std::to_string(size) + " bytes)";
    return false;
  }
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!ReadAt(fd.Get(), header.e_phoff + uint64_t{i} * sizeof segment, &segment, sizeof segment)) {
      error = what + "its program headers cannot be read";
      return false;
    }
    const uint64_t end = segment.p_offset + segment.p_filesz;
    if (segment.p_type == PT_NULL || segment.p_filesz == 0) continue;
    if (end < segment.p_offset || end > size) {
      error = what + "the file is cut short (a part it maps ends at byte " + std::to_string(end) + " of " +
              std::to_string(size) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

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
  if (!CheckLoadableFile(path, error_)) return false;
  void* h = nullptr;
  {
    // A library's initialisers may change the floating-point unit's traps or rounding: every load
    // puts the host's set-up back, one load at a time so that the reset follows each.
    static std::mutex loadLock;
    std::lock_guard lock(loadLock);
    dlerror();
    h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ResetFloatingPointControl();
  }
  if (!h) {
    const char* e = dlerror();
    error_ = e ? e : ("cannot load " + path);
    return false;
  }
  handle_ = h;
  path_ = path;
  RefreshCrashModuleTable();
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
  if (handle_) RefreshCrashModuleTable();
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

namespace {

std::string ReadProgramLink() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

std::string GetProgramFilePath() {
  // The program's file does not change while it runs: the link is read once. A failed read is not
  // kept, so a later call tries again.
  static const std::string path = ReadProgramLink();
  return path.empty() ? ReadProgramLink() : path;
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
  if (!CheckLoadableFile(path, error)) return 0;
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* message = dlerror();
    error = message ? message : ("cannot load " + path);
    return 0;
  }
  RefreshCrashModuleTable();
  return reinterpret_cast<HMODULE>(handle);
}

void FreeLibraryHandle(HMODULE handle) {
  if (handle) dlclose(reinterpret_cast<void*>(handle));
  if (handle) RefreshCrashModuleTable();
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
