/*
 * Turns a fatal signal into a report file, and a running process into a text of its threads'
 * stacks, with the same formatting code for both. FatalSignalHandler lets the first fault through
 * gHandling to WriteCrashReport; later ones wait or end the process. CaptureAllThreadStacks
 * signals one thread at a time, and DumpSignalHandler answers through gDumpBuffer, gDumpLength and
 * gDumpDone. Both paths name addresses from gModules, which RefreshCrashModuleTable has to fill
 * beforehand. An alternate stack belongs to a single thread, so InstallCrashCapture prepares just
 * its caller and other threads must call PrepareThreadForCrashCapture themselves.
 */
#include "platform/CrashCapture.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {

// ---- Text without allocation ---------------------------------------------------------------------

struct TFixedText {
  // The caller owns this memory. Capacity has to be at least 1, because even an empty Add writes
  // the closing zero.
  char* Data;
  size_t Capacity;
  size_t Length = 0;

  // Text that does not fit is cut off without notice. One byte is kept back for the zero, so a
  // Capacity of 64 holds 63 characters.
  void Add(const char* text) {
    while (*text && Length + 1 < Capacity) Data[Length++] = *text++;
    Data[Length] = 0;
  }
  void AddChar(char c) {
    if (Length + 1 < Capacity) Data[Length++] = c;
    Data[Length] = 0;
  }
  // Digits come out lowest first, so they are gathered in buf and copied backwards. digits is a
  // minimum width: 0x1F with 4 gives 001F, with 1 gives 1F.
  void AddHex(uint64_t value, int digits) {
    static const char* kDigits = "0123456789ABCDEF";
    char buf[17];
    int n = 0;
    do {
      buf[n++] = kDigits[value & 15];
      value >>= 4;
    } while (value && n < 16);
    while (n < digits && n < 16) buf[n++] = '0';
    while (n > 0) AddChar(buf[--n]);
  }
  void AddDecimal(uint64_t value) {
    char buf[24];
    int n = 0;
    do {
      buf[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    while (n > 0) AddChar(buf[--n]);
  }
};

// ---- The fixed module table ------------------------------------------------------------------------

constexpr int kMaxModules = 512;
constexpr int kModulePathLength = 256;

// An address range with End exclusive. The path is stored inline, so a handler reads no memory
// that another thread might free.
struct TCrashModule {
  uintptr_t Start;
  uintptr_t End;
  char Path[kModulePathLength];
};

// Static, so the handlers need no allocation to read it. Entries from gModuleCount on are
// leftovers and must not be read.
TCrashModule gModules[kMaxModules];
std::atomic<int> gModuleCount{0};
std::atomic<unsigned> gModuleGeneration{0};  // odd while the table is being rewritten
// Keeps two refreshes apart. The handlers do not take it: the thread they interrupt may be the one
// holding it, and they would wait for ever.
std::mutex gModuleLock;

// dl_iterate_phdr calls this for each loaded object, and a non-zero return stops the walk, here
// once the table is full. It builds a std::string, so it must not run in a signal handler.
int CollectModule(dl_phdr_info* info, size_t, void* data) {
  int& count = *static_cast<int*>(data);
  if (count >= kMaxModules) return 1;
  uintptr_t lo = UINTPTR_MAX, hi = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    // The range spans all loadable segments, gaps included: at load address 0x10000, segments at
    // 0x0 with size 0x800 and at 0x2000 with size 0x500 give 0x10000 to 0x12500.
    lo = std::min<uintptr_t>(lo, info->dlpi_addr + ph.p_vaddr);
    hi = std::max<uintptr_t>(hi, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
  }
  if (hi == 0) return 0;
  TCrashModule& m = gModules[count];
  m.Start = lo;
  m.End = hi;
  const char* name = info->dlpi_name;
  std::string path = name && *name ? std::string(name) : std::string();
  // The loader reports the main program with an empty name, so its path comes from the process's
  // own link. readlink writes no closing zero, hence the explicit length.
  if (path.empty()) {
    char exe[kModulePathLength] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) path.assign(exe, static_cast<size_t>(n));
  }
  std::strncpy(m.Path, path.c_str(), kModulePathLength - 1);
  m.Path[kModulePathLength - 1] = 0;
  ++count;
  return 0;
}

// The acquire load pairs with the release store in RefreshCrashModuleTable, so the entries below
// the count are seen complete. index is set on a hit and left alone otherwise.
const TCrashModule* FindModule(uintptr_t address, int& index) {
  const int count = gModuleCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i)
    if (address >= gModules[i].Start && address < gModules[i].End) {
      index = i;
      return &gModules[i];
    }
  return nullptr;
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// ---- Frames ------------------------------------------------------------------------------------------

void AddFrameLine(TFixedText& out, unw_cursor_t& cursor) {
  unw_word_t ip = 0;
  unw_get_reg(&cursor, UNW_REG_IP, &ip);
  out.Add("  ");
  out.AddHex(ip, 16);
  int index = 0;
  // While the generation is odd the entries may be half written, so the line goes without a module
  // name instead of waiting.
  const bool stable = (gModuleGeneration.load(std::memory_order_acquire) & 1u) == 0;
  if (const TCrashModule* m = stable ? FindModule(ip, index) : nullptr) {
    out.AddChar(' ');
    out.Add(BaseName(m->Path));
    out.Add("+0x");
    out.AddHex(ip - m->Start, 1);
  }
  char name[256];
  name[0] = 0;
  unw_word_t offset = 0;
  const int named = unw_get_proc_name(&cursor, name, sizeof name, &offset);
  // -UNW_ENOMEM means the name was cut to the buffer's size, and a cut name is still printed.
  if ((named == 0 || named == -UNW_ENOMEM) && name[0]) {
    out.AddChar(' ');
    out.Add(name);
    out.Add("+0x");
    out.AddHex(offset, 1);
  }
  out.AddChar('\n');
}

// PR_GET_NAME gives the name of the thread running this code, so tid has to be the caller's own.
void AddThreadHeader(TFixedText& out, pid_t tid) {
  char name[32] = {};
  prctl(PR_GET_NAME, name, 0, 0, 0);
  out.Add("Thread ");
  out.AddDecimal(static_cast<uint64_t>(tid));
  out.Add(" \"");
  out.Add(name);
  out.Add("\"\n");
}

// Unwinds from a signal's context (the interrupted code) or from here.
void AddFrames(TFixedText& out, ucontext_t* context) {
  unw_cursor_t cursor;
  unw_context_t here;
  int started;
  if (context) {
    // The flag tells libunwind that the first address is the interrupted instruction itself and
    // not a return address.
    started = unw_init_local2(&cursor, reinterpret_cast<unw_context_t*>(context), UNW_INIT_SIGNAL_FRAME);
  } else {
    unw_getcontext(&here);
    started = unw_init_local(&cursor, &here);
  }
  if (started != 0) {
    out.Add("  (no frames)\n");
    return;
  }
  int frames = 0;
  // At most 128 frames are written, so endless recursion or a damaged stack cannot keep the loop
  // going. unw_step returns 0 at the outermost frame and a negative value on failure.
  do {
    AddFrameLine(out, cursor);
  } while (++frames < 128 && unw_step(&cursor) > 0);
}

// ---- Fatal signals ----------------------------------------------------------------------------------

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kReportBufferSize = 64 * 1024;
char gReportFolder[1024] = {};
// Static because 64 KB would use up a quarter of the alternate stack, and a handler cannot
// allocate.
char gReportBuffer[kReportBufferSize];
std::atomic<bool> gInstalled{false};
std::atomic<int> gHandling{0};
std::atomic<pid_t> gHandlingThread{0};  // the thread writing the report
std::atomic<bool> gReportClosed{false};  // the report's file is written and closed
// How long a fault of another thread waits for the report being written, and then for its writer
// to end the process, before it ends the process itself.
constexpr int64_t kLaterFaultWaitMs = 5000;
constexpr int64_t kEndingWaitMs = 1000;

// Each named case uses the comma operator: it stores the code in number, then yields the text. A
// null result means there is no name, and number is then the signal itself, as with SIGABRT, where
// 6 becomes Error (00000006).
const char* FatalSignalName(int sig, int code, bool stackGuard, uint32_t& number) {
  switch (sig) {
    case SIGSEGV:
      if (stackGuard) return number = 0xC00000FD, "Stack Overflow";
      return number = 0xC0000005, "Access Violation";
    case SIGBUS: return number = 0xC0000006, "In Page Error";
    case SIGILL:
      if (code == ILL_PRVOPC || code == ILL_PRVREG) return number = 0xC0000096, "Privileged Instruction";
      return number = 0xC000001D, "Illegal Instruction";
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return number = 0xC0000094, "Integer Divide By Zero";
        case FPE_INTOVF: return number = 0xC0000095, "Integer Overflow";
        case FPE_FLTDIV: return number = 0xC000008E, "Float Divide By Zero";
        case FPE_FLTOVF: return number = 0xC0000091, "Float Overflow";
        case FPE_FLTUND: return number = 0xC0000093, "Float Underflow";
        case FPE_FLTRES: return number = 0xC000008F, "Float Inexact Result";
        default: return number = 0xC0000090, "Float Invalid Operation";
      }
    default: number = static_cast<uint32_t>(sig); return nullptr;
  }
}

void AddSignalName(TFixedText& out, int sig, int code, bool stackGuard) {
  uint32_t number = 0;
  if (const char* name = FatalSignalName(sig, code, stackGuard, number)) {
    out.Add(name);
  } else {
    out.Add("Error (");
    out.AddHex(number, 8);
    out.AddChar(')');
  }
}

// A fault close below or at the stack pointer lies in the stack's guard.
bool IsStackGuardFault(const siginfo_t* info, const ucontext_t* context) {
  if (!info || !context) return false;
  const uintptr_t sp = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
  const uintptr_t addr = reinterpret_cast<uintptr_t>(info->si_addr);
  const uintptr_t distance = addr > sp ? addr - sp : sp - addr;
  return distance < 64 * 1024;
}

// write may take less than it was given, so the loop goes on from where it stopped, and EINTR is
// tried again. On another error it gives up and the file stays short.
void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

int64_t MonotonicMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits in short steps while `waiting` holds, at most `ms` milliseconds.
template <class Waiting>
void WaitAtMost(int64_t ms, Waiting waiting) {
  const int64_t until = MonotonicMilliseconds() + ms;
  const timespec step{0, 1000 * 1000};
  while (waiting() && MonotonicMilliseconds() < until) nanosleep(&step, nullptr);
}

// The whole text is built in gReportBuffer before the file is opened, so a second fault during the
// unwinding leaves no half-written file.
void WriteCrashReport(int sig, siginfo_t* info, ucontext_t* context) {
  const int savedErrno = errno;
  TFixedText out{gReportBuffer, kReportBufferSize};
  AddSignalName(out, sig, info ? info->si_code : 0, sig == SIGSEGV && IsStackGuardFault(info, context));
  out.Add(" at ");
  const uintptr_t address = context ? static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]) : 0;
  out.AddHex(address, 16);
  out.Add(".\n");
  AddThreadHeader(out, static_cast<pid_t>(syscall(SYS_gettid)));
  AddFrames(out, context);
  // The file's name: the time and the process, so that the newest is the last by name.
  char path[1200];
  TFixedText name{path, sizeof path};
  // gReportFolder ends in a slash. Its 1023 characters at most, 10 of fixed text, a hyphen and two
  // numbers of up to 20 digits make 1074, which fits into path.
  name.Add(gReportFolder);
  name.Add("crash-");
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  name.AddDecimal(static_cast<uint64_t>(ts.tv_sec));
  name.AddChar('-');
  name.AddDecimal(static_cast<uint64_t>(getpid()));
  name.Add(".txt");
  // O_EXCL refuses a name that already exists, symbolic links included. If the file cannot be
  // opened the report is dropped and the process still ends as usual.
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    WriteAll(fd, out.Data, out.Length);
    fsync(fd);
    close(fd);
  }
  errno = savedErrno;
}

void FatalSignalHandler(int sig, siginfo_t* info, void* rawContext) {
  auto* context = static_cast<ucontext_t*>(rawContext);
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  if (gHandling.fetch_add(1) == 0) {
    // Stored before the report starts: a different fatal signal inside WriteCrashReport enters
    // this handler again on the same thread, and must find its own id here or it would wait for
    // itself.
    gHandlingThread.store(self);
    WriteCrashReport(sig, info, context);
    gReportClosed.store(true);
  } else if (gHandlingThread.load() != self) {
    // Another thread is writing the report: this fault waits until the file is closed, and then
    // for that thread to end the process, so that the report is not cut off. A fault of the
    // writing thread itself (the report could not be written) ends the process at once.
    WaitAtMost(kLaterFaultWaitMs, [] { return !gReportClosed.load(); });
    // The constant condition makes this a plain wait of one second, which the end of the process
    // normally cuts short.
    if (gReportClosed.load()) WaitAtMost(kEndingWaitMs, [] { return true; });
  }
  // The process ends as it would have without us.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // sig is blocked while its handler runs, so the raised signal stays pending and takes effect,
  // with the default action, once this function returns.
  raise(sig);
}

// ---- Alternate stacks ---------------------------------------------------------------------------

constexpr size_t kAltStackSize = 256 * 1024;

struct TAltStack {
  void* Memory = nullptr;
  ~TAltStack() {
    if (!Memory) return;
    // The kernel must forget the stack before it is unmapped, or a signal late in the thread's
    // life would be delivered onto missing memory.
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(Memory, kAltStackSize);
  }
};

thread_local TAltStack tAltStack;

// ---- Stacks of all threads -------------------------------------------------------------------------

constexpr size_t kThreadDumpSize = 32 * 1024;
char gDumpBuffer[kThreadDumpSize];
std::atomic<pid_t> gDumpTarget{0};
std::atomic<size_t> gDumpLength{0};
std::atomic<bool> gDumpDone{false};
std::mutex gDumpLock;
std::once_flag gDumpHandlerOnce;

// SIGRTMIN is a run-time value in glibc, so this cannot be a constant.
int DumpSignal() { return SIGRTMIN + 3; }

void DumpSignalHandler(int, siginfo_t*, void* rawContext) {
  const int savedErrno = errno;
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  if (gDumpTarget.load() == self) {
    TFixedText out{gDumpBuffer, kThreadDumpSize};
    AddThreadHeader(out, self);
    AddFrames(out, static_cast<ucontext_t*>(rawContext));
    // The length is stored before gDumpDone, because the waiting thread reads it as soon as it
    // sees the flag.
    gDumpLength.store(out.Length);
    gDumpDone.store(true);
  }
  errno = savedErrno;
}

// A thread that has ended meanwhile has no such entry, and its name is then empty. The kernel puts
// a line feed after the name, which is removed.
std::string ReadThreadName(pid_t tid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", static_cast<int>(tid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char name[64] = {};
  const ssize_t n = read(fd, name, sizeof name - 1);
  close(fd);
  std::string s = n > 0 ? std::string(name, static_cast<size_t>(n)) : std::string();
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace

bool FindModuleOfAddress(const void* address, std::string& path, uintptr_t& base) {
  Dl_info info{};
  if (!address || !dladdr(address, &info) || !info.dli_fbase) return false;
  base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  path = info.dli_fname ? info.dli_fname : "";
  // The main program can be reported by the bare name it was started with, so a name without a
  // slash is replaced by the target of the process's own link. If that cannot be read, the
  // reported name stays.
  if (path.empty() || path.find('/') == std::string::npos) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) path.assign(exe, static_cast<size_t>(n));
  }
  return true;
}

// Looks for a section of type SHT_SYMTAB, which stripping removes. The dynamic symbols have
// another type and do not count.
bool ProgramFileHasSymbolTable() {
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool found = false;
  Elf64_Ehdr header{};
  if (pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
      header.e_shentsize == sizeof(Elf64_Shdr)) {
    for (int i = 0; i < header.e_shnum && !found; ++i) {
      Elf64_Shdr section{};
      if (pread(fd, &section, sizeof section, static_cast<off_t>(header.e_shoff + i * sizeof section)) !=
          static_cast<ssize_t>(sizeof section))
        break;
      found = section.sh_type == SHT_SYMTAB && section.sh_size > 0;
    }
  }
  close(fd);
  return found;
}

std::string CrashSignalName(int signalNumber, int signalCode, bool stackGuard) {
  char buffer[64];
  TFixedText out{buffer, sizeof buffer};
  AddSignalName(out, signalNumber, signalCode, stackGuard);
  return std::string(out.Data, out.Length);
}

void RefreshCrashModuleTable() {
  std::lock_guard<std::mutex> guard(gModuleLock);
  // The generation goes, for example, from 4 to 5 while entries change and to 6 when they can be
  // read again.
  gModuleGeneration.fetch_add(1, std::memory_order_acq_rel);
  int count = 0;
  dl_iterate_phdr(CollectModule, &count);
  gModuleCount.store(count, std::memory_order_release);
  gModuleGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void PrepareThreadForCrashCapture() {
  if (tAltStack.Memory) return;
  void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Failure is quiet. Without an alternate stack SA_ONSTACK lets the handlers run on the thread's
  // normal stack, which cannot work once that stack has overflowed.
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kAltStackSize;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, kAltStackSize);
    return;
  }
  tAltStack.Memory = memory;
}

bool InstallCrashCapture(const std::string& reportFolder, std::string& error) {
  std::string folder = reportFolder;
  if (folder.empty()) {
    error = "No folder for crash reports";
    return false;
  }
  if (folder.back() != '/') folder += '/';
  if (folder.size() >= sizeof gReportFolder) {
    error = "The crash-report folder's path is too long: " + folder;
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    error = "The crash-report folder " + folder + " cannot be made: " + ec.message();
    return false;
  }
  // Applies to a folder that was already there as well.
  chmod(folder.c_str(), 0700);
  std::strncpy(gReportFolder, folder.c_str(), sizeof gReportFolder - 1);
  // The folder, the module table and this thread's stack come before the handlers, because a fault
  // can arrive as soon as sigaction returns.
  RefreshCrashModuleTable();
  PrepareThreadForCrashCapture();
  if (!gInstalled.exchange(true)) {
    for (const int sig : kFatalSignals) {
      struct sigaction action {};
      action.sa_sigaction = FatalSignalHandler;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&action.sa_mask);
      sigaction(sig, &action, nullptr);
    }
  }
  return true;
}

bool IsCrashCaptureInstalled() { return gInstalled.load(); }

std::string CaptureAllThreadStacks(int timeoutMs) {
  std::lock_guard<std::mutex> guard(gDumpLock);
  std::call_once(gDumpHandlerOnce, [] {
    struct sigaction action {};
    action.sa_sigaction = DumpSignalHandler;
    // SA_RESTART lets many of the system calls that the dump signal interrupts carry on, so a
    // capture disturbs the running threads less.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(DumpSignal(), &action, nullptr);
  });
  RefreshCrashModuleTable();
  std::string text;
  // The calling thread first, unwound here.
  {
    std::string own(kThreadDumpSize, '\0');
    TFixedText out{own.data(), own.size()};
    AddThreadHeader(out, static_cast<pid_t>(syscall(SYS_gettid)));
    AddFrames(out, nullptr);
    text.append(out.Data, out.Length);
  }
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  const pid_t pid = getpid();
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return DemangleReportSymbols(text);
  std::vector<pid_t> threads;
  while (dirent* entry = readdir(dir)) {
    const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (tid > 0 && tid != self) threads.push_back(tid);
  }
  closedir(dir);
  for (const pid_t tid : threads) {
    // The old answer is cleared before the target is named, and the target is named before the
    // signal goes out. In another order the handler could miss its own id or have its fresh answer
    // wiped.
    gDumpDone.store(false);
    gDumpLength.store(0);
    gDumpTarget.store(tid);
    if (syscall(SYS_tgkill, pid, tid, DumpSignal()) != 0) continue;  // it has ended meanwhile
    const timespec step{0, 2 * 1000 * 1000};
    int waited = 0;
    // waited adds up sleeps of 2 ms and reads no clock: 500 allows 250 rounds. The limit holds per
    // thread, so several silent threads add up.
    while (!gDumpDone.load() && waited < timeoutMs) {
      nanosleep(&step, nullptr);
      waited += 2;
    }
    if (gDumpDone.load()) {
      text.append(gDumpBuffer, gDumpLength.load());
    } else {
      text += "Thread " + std::to_string(tid) + " \"" + ReadThreadName(tid) + "\"\n  (no answer)\n";
    }
    gDumpTarget.store(0);
  }
  // A late answer writes only while it is the target; wait until none is writing.
  return DemangleReportSymbols(text);
}

// A token runs from _Z to the next space, line end or plus sign, so " _Z3foov+0x10" becomes "
// foo()+0x10".
std::string DemangleReportSymbols(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t z = text.find("_Z", at);
    if (z == std::string::npos) {
      out.append(text, at, std::string::npos);
      break;
    }
    // A _Z in the middle of a word, as in a module called my_Zip.so, does not start a mangled name
    // and is copied unchanged.
    const bool wordStart = z == 0 || text[z - 1] == ' ' || text[z - 1] == '\t';
    size_t end = z;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\r' && text[end] != '+') ++end;
    out.append(text, at, z - at);
    const std::string token = text.substr(z, end - z);
    int status = -1;
    // The result comes from malloc and has to be freed. It is null for a token that is no valid
    // mangled name, which is then kept as it stands.
    char* demangled = wordStart ? abi::__cxa_demangle(token.c_str(), nullptr, nullptr, &status) : nullptr;
    if (demangled && status == 0) out += demangled;
    else out += token;
    std::free(demangled);
    at = end;
  }
  return out;
}
