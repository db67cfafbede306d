// Shared objects loaded at run time: server libraries, the late-binding libraries, closed libraries.
#pragma once

#include <string>
#include <vector>

#include "platform/Handles.h"

class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;
  TDynamicLibrary(TDynamicLibrary&& o) noexcept;
  TDynamicLibrary& operator=(TDynamicLibrary&& o) noexcept;
  // Libraries stay loaded unless Unload is called: servers may keep code pointers alive.
  ~TDynamicLibrary() = default;

  // Loads the file at the given path as it is (no name mapping). A path with a folder must name a
  // regular file whose ELF header, program headers and the parts they map lie within its size; a
  // file cut short is refused before the loader sees it. On failure answers false and leaves the
  // reason (the loader's message, or what is wrong with the file) in LastError(). After every call
  // into the system's loader, successful or not, the floating-point unit is set up again
  // (ResetFloatingPointControl); loads through here run one at a time.
  bool Load(const std::string& path);
  // Takes a reference to the library at the path only when it is already loaded in the process;
  // never loads it. Answers whether it was loaded.
  bool AttachLoaded(const std::string& path);
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }
  void* Symbol(const std::string& name) const;
  template <class Fn>
  Fn Entry(const std::string& name) const { return reinterpret_cast<Fn>(Symbol(name)); }

  const std::string& Path() const { return path_; }
  const std::string& LastError() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
};

// The file names that stand for a library name of the installation files: "Foo.dll" (or "Foo") is
// "Foo.so" or "libFoo.so"; a name ending in ".so" stands for itself. The one mapping of library
// names; also applied to file masks ("FileSystem_*.dll").
std::vector<std::string> SharedLibraryFileNames(const std::string& declaredName);

// Finds the shared object that stands for a library named in an installation file: "Foo.dll" is
// found as "Foo.so" or "libFoo.so" in the same folder (a name already ending in ".so" is taken as is).
// Answers the first candidate that exists, or an empty text when none does.
std::string FindSharedLibraryFile(const std::string& declaredPath);

// The full path of the loaded shared object whose file name is one that SharedLibraryFileNames gives
// for the module name; empty when none is loaded.
std::string FindLoadedLibrary(const std::string& moduleName);
// Whether the library at the path is loaded in the process.
bool IsLibraryLoaded(const std::string& path);
// Drops one reference to the library at the path when it is loaded (the last one unloads it);
// answers false, doing nothing, when it is not loaded.
bool ReleaseLoadedLibrary(const std::string& path);

// A library as the host keeps a server's: the loader's handle of the file at the path, loaded with
// every symbol resolved now and kept local to it; 0 on failure, with the loader's message in `error`.
// As with TDynamicLibrary::Load, a file given with a folder is first checked to be a regular file
// whose ELF header, program headers and mapped parts lie within its size (a library cut short is
// refused with a message naming it, never handed to the loader).
HMODULE LoadLibraryHandle(const std::string& path, std::string& error);
// Drops the reference LoadLibraryHandle took (the last one unloads the library); 0 is ignored.
void FreeLibraryHandle(HMODULE handle);
// The loader's handle of the loaded module whose code holds the address (the program's own handle
// for an address in the program), the same value LoadLibraryHandle answered for that library; 0
// when no module holds it. Takes no reference.
HMODULE GetModuleHandleOf(const void* address);

// The full path of the running program.
std::string GetProgramFilePath();
// The full path of the shared object (or program) whose code contains the given address.
std::string GetModuleFilePathOf(const void* address);
// Whether the address lies in the program itself (its executable file), not in a shared object.
bool IsAddressInProgram(const void* address);
