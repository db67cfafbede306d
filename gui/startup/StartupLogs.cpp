#include "gui/startup/StartupLogs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <utility>

#include "platform/RT_MemoryStream.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"

namespace {

// Runs a write of the log file of that name. A log that cannot be written is reported once on
// standard error (per file name) and stops nothing: the step that logs goes on.
std::set<std::string>& ReportedLogs() {
  static std::set<std::string> reported;
  return reported;
}

bool WriteLogQuietly(const std::string& fileName, const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const std::exception& error) {
    if (ReportedLogs().insert(fileName).second) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", error.what());
      std::fflush(stderr);
    }
    return false;
  }
}

// Opens the file at the path for appending and tells the observer (a test's seam); EFCreateError
// "Cannot write file" naming the path when it cannot.
void OpenForAppending(platform_files::TAppendFile& file, const std::string& path);

// Appends the line and a line break with one write; EFCreateError "Cannot write file" naming the
// path when that fails.
void AppendLine(platform_files::TAppendFile& file, const std::string& path, std::string& line) {
  line += '\n';
  // The failure is shown by the message naming the file; its text stays as the start-up screen
  // shows it.
  std::string error;
  if (!file.Append(line, error)) {
    file.Close();
    throw EFCreateError("Cannot write file \"" + path + "\"");
  }
}

// One timing log: its latest messages in memory, its clock and header once begun, and once created
// its file, kept open while its path names it. The lines of a log begun but not created yet wait
// for the file.
struct TTimingLog {
  TKeptLines Messages;
  std::string FileName;
  std::string Path;
  platform_files::TAppendFile File;
  TTimingLogClock Clock;
  std::string Header;
  std::vector<std::string> Waiting;
  std::string Line;

  void Begin(const std::string& title) {
    Header = FormatLogTimeLine(title);
    Waiting.clear();
    Clock.Reset(LogTickCount());
  }
  void Create(const char* fileName, const std::string& title) {
    if (Header.empty()) Begin(title);
    std::vector<std::string> lines = {std::exchange(Header, {}), LogSeparatorLine()};
    lines.insert(lines.end(), Waiting.begin(), Waiting.end());
    Waiting.clear();
    File.Close();
    FileName = fileName;
    Path = WriteLogFile(fileName, lines);
  }
  void Add(const std::string& text) {
    Messages.Add(text);
    if (!Header.empty()) {
      Waiting.push_back(Clock.Line(text, LogTickCount()));
    } else if (!Path.empty()) {
      // Built in the memory of the line before.
      Line.clear();
      Clock.AppendLine(Line, text, LogTickCount());
      WriteLogQuietly(FileName, [&] { Append(Line); });
    }
  }
  // The line goes to the file held open while the path still names it; otherwise the path is
  // opened anew, as every line used to open it. While the path is watched, that costs no system
  // call per line; without the watch (it could not be set) each line looks at the path.
  void Append(std::string& line) {
    if (File.IsOpen() && !File.StillNamedBy(Path)) File.Close();
    if (!File.IsOpen()) {
      OpenForAppending(File, Path);
      std::string unwatched;
      File.WatchPath(Path, unwatched);
    }
    AppendLine(File, Path, line);
  }
};

struct TStartupLogs {
  TTimingLog Startup;
  TTimingLog Shutdown;
  std::function<void(const std::string&)> OpenObserver;
};

TStartupLogs& Logs() {
  static TStartupLogs logs;
  return logs;
}

void OpenForAppending(platform_files::TAppendFile& file, const std::string& path) {
  if (Logs().OpenObserver) Logs().OpenObserver(path);
  // The message names the path once; the system's text would name it again.
  std::string error;
  if (!file.Open(path, error)) throw EFCreateError("Cannot write file \"" + path + "\"");
}

void AppendPaddedNumber(std::string& text, uint64_t value) {
  // The digits from the right end of a field of blanks; a number longer than the field widens it.
  char field[20 + kTimingColumnWidth];
  char* const end = field + 20;
  std::fill(end, end + kTimingColumnWidth, ' ');
  char* first = end;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const std::ptrdiff_t count = end - first;
  text.append(first, static_cast<std::size_t>(count < kTimingColumnWidth ? kTimingColumnWidth : count));
}

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

void TKeptLines::Add(const std::string& line) {
  FViewCurrent = false;
  if (FCapacity == 0) return;
  if (FLines.size() < FCapacity) {
    FLines.push_back(line);
    return;
  }
  // The oldest line's memory takes the new one.
  std::string kept = std::move(FLines.front());
  FLines.pop_front();
  kept.assign(line);
  FLines.push_back(std::move(kept));
}

const std::vector<std::string>& TKeptLines::Lines() const {
  if (!FViewCurrent) {
    FView.assign(FLines.begin(), FLines.end());
    FViewCurrent = true;
  }
  return FView;
}

void TKeptLines::Clear() {
  FLines.clear();
  FView.clear();
  FViewCurrent = true;
}

namespace {

void AppendTimingLogLine(std::string& line, uint64_t sinceLastMs, uint64_t sinceStartMs, const std::string& message) {
  // Room for the line break a log appends.
  line.reserve(line.size() + 4 + 2 * (kTimingColumnWidth + 1) + message.size() + 1);
  line += "T+: ";
  AppendPaddedNumber(line, sinceLastMs);
  line += ' ';
  AppendPaddedNumber(line, sinceStartMs);
  line += ' ';
  line += message;
}

}  // namespace

std::string FormatTimingLogLine(uint64_t sinceLastMs, uint64_t sinceStartMs, const std::string& message) {
  std::string line;
  AppendTimingLogLine(line, sinceLastMs, sinceStartMs, message);
  return line;
}

std::string FormatLogTimeLine(const std::string& title) {
  return title + " At " + GetCurrentTimeText() + " on " + GetCurrentDateText();
}

const std::string& LogSeparatorLine() {
  static const std::string line(55, '-');
  return line;
}

uint64_t LogTickCount() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TTimingLogClock::Reset(uint64_t now) { StartTick = LastTick = now; }

std::string TTimingLogClock::Line(const std::string& message, uint64_t now) {
  std::string line;
  AppendLine(line, message, now);
  return line;
}

void TTimingLogClock::AppendLine(std::string& out, const std::string& message, uint64_t now) {
  AppendTimingLogLine(out, Distance(now, LastTick), Distance(now, StartTick), message);
  LastTick = now;
}

std::string LogFilePath(const std::string& fileName) {
  const std::string folder = SpecialFolder_KorvanLocalApplicationData();
  if (folder.empty()) throw EFCreateError("Cannot create file \"" + fileName + "\": the local application data folder is unknown");
  return folder + "/" + fileName;
}

void WriteLogLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  std::string error;
  // A log's lines reach its file by plain writes, never flushed to disk; its first ones neither.
  if (!ReplaceFileAtomicallyUnflushed(path, bytes, 0644, error))
    throw EFCreateError("Cannot create file \"" + path + "\". " + error);
}

void AppendLogLine(const std::string& path, const std::string& line) {
  platform_files::TAppendFile file;
  OpenForAppending(file, path);
  std::string bytes = line;
  AppendLine(file, path, bytes);
}

std::string WriteLogFile(const std::string& fileName, const std::vector<std::string>& lines) {
  std::string path;
  const bool written = WriteLogQuietly(fileName, [&] {
    path = LogFilePath(fileName);
    WriteLogLines(path, lines);
  });
  return written ? path : std::string();
}

void BeginStartupLog() { Logs().Startup.Begin("ZEB Startup Commenced"); }
void CreateStartupLog() { Logs().Startup.Create(kStartupLogFileName, "ZEB Startup Commenced"); }
void AddStartupLogMessage(const std::string& text) { Logs().Startup.Add(text); }
void CreateShutdownLog() { Logs().Shutdown.Create(kShutdownLogFileName, "ZEB Shutdown Commenced"); }
void AddShutdownLogMessage(const std::string& text) { Logs().Shutdown.Add(text); }

std::string StartupLogPath() { return Logs().Startup.Path; }
std::string ShutdownLogPath() { return Logs().Shutdown.Path; }

const std::vector<std::string>& StartupLogMessages() { return Logs().Startup.Messages.Lines(); }
const std::vector<std::string>& ShutdownLogMessages() { return Logs().Shutdown.Messages.Lines(); }

void SetLogFileOpenObserver(std::function<void(const std::string& path)> observer) {
  Logs().OpenObserver = std::move(observer);
}

void ClearStartupLogs() {
  Logs() = TStartupLogs{};
  ReportedLogs().clear();
  ClearStartupScreenMessages();
}
