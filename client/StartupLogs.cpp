/*
 * Keeps start-up and shut-down messages in memory and writes each of the two logs to its own file
 * with elapsed times. A log moves through states told by its Header and Path: while both are
 * empty, messages are only remembered; once begun, timed lines also wait in a queue; once created,
 * header, separator and queue are written together and later lines are appended one by one. File
 * errors met on the way are caught and reported, so the logging step carries on. Both logs live in
 * one function-local static.
 */
#include "client/StartupLogs.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <utility>

#include "platform/RT_MemoryStream.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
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
    // insert answers true only for a name not seen before, which limits the report to one per
    // file. Flushing stdout first keeps the two streams' output in order.
    if (ReportedLogs().insert(fileName).second) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", error.what());
      std::fflush(stderr);
    }
    return false;
  }
}

// One timing log: its messages in memory, its clock and header once begun, and once created its
// file. The lines of a log begun but not created yet wait for the file.
struct TTimingLog {
  std::vector<std::string> Messages;
  std::string FileName;
  // Empty until the file has been written, and also when writing it failed; Add then sends nothing
  // to disk.
  std::string Path;
  TTimingLogClock Clock;
  // Filled only between Begin and Create, which makes it the sign that lines have to wait.
  std::string Header;
  std::vector<std::string> Waiting;

  void Begin(const std::string& title) {
    Header = FormatLogTimeLine(title);
    Waiting.clear();
    Clock.Reset(LogTickCount());
  }
  void Create(const char* fileName, const std::string& title) {
    // A log not begun separately, like the shut-down log, starts its clock here. For one already
    // begun the title is ignored and the earlier header and times are kept.
    if (Header.empty()) Begin(title);
    // Taking the header also empties it, which switches Add from queueing to appending.
    std::vector<std::string> lines = {std::exchange(Header, {}), LogSeparatorLine()};
    lines.insert(lines.end(), Waiting.begin(), Waiting.end());
    Waiting.clear();
    FileName = fileName;
    Path = WriteLogFile(fileName, lines);
  }
  void Add(const std::string& text) {
    Messages.push_back(text);
    if (!Header.empty()) {
      Waiting.push_back(Clock.Line(text, LogTickCount()));
    } else if (!Path.empty()) {
      const std::string line = Clock.Line(text, LogTickCount());
      WriteLogQuietly(FileName, [&] { AppendLogLine(Path, line); });
    }
  }
};

struct TStartupLogs {
  TTimingLog Startup;
  TTimingLog Shutdown;
};

TStartupLogs& Logs() {
  static TStartupLogs logs;
  return logs;
}

std::string PaddedNumber(uint64_t value) {
  std::string text = std::to_string(value);
  // Pads on the right only; a longer number is not cut but pushes the message further right.
  if (text.size() < static_cast<std::size_t>(kTimingColumnWidth)) text.resize(kTimingColumnWidth, ' ');
  return text;
}

// Avoids unsigned wrapping when the ticks come in reverse order: 5 and 8 give 3 either way.
uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::string FormatTimingLogLine(uint64_t sinceLastMs, uint64_t sinceStartMs, const std::string& message) {
  return "T+: " + PaddedNumber(sinceLastMs) + " " + PaddedNumber(sinceStartMs) + " " + message;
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
  // The steady clock is not moved by changes of the system time. Its values serve only for
  // differences, not as a time of day.
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TTimingLogClock::Reset(uint64_t now) { StartTick = LastTick = now; }

// The first column counts from the previous line, the second from Reset. After Reset(1000), a line
// at 1250 shows 250 and 250, and one at 1300 shows 50 and 300.
std::string TTimingLogClock::Line(const std::string& message, uint64_t now) {
  std::string line = FormatTimingLogLine(Distance(now, LastTick), Distance(now, StartTick), message);
  LastTick = now;
  return line;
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
  if (!ReplaceFileAtomically(path, bytes, 0644, error)) throw EFCreateError("Cannot create file \"" + path + "\". " + error);
}

void AppendLogLine(const std::string& path, const std::string& line) {
  std::ofstream file(path, std::ios::binary | std::ios::app);
  if (file) file << line << '\n';
  // Closed before the test because buffered text may fail to reach the disk only now. A file that
  // did not open fails here as well.
  file.close();
  if (file.fail()) throw EFCreateError("Cannot write file \"" + path + "\"");
}

std::string WriteLogFile(const std::string& fileName, const std::vector<std::string>& lines) {
  std::string path;
  const bool written = WriteLogQuietly(fileName, [&] {
    path = LogFilePath(fileName);
    WriteLogLines(path, lines);
  });
  // The path is set before the lines are written, so it alone does not prove success.
  return written ? path : std::string();
}

void BeginStartupLog() { Logs().Startup.Begin("ZEB Startup Commenced"); }
void CreateStartupLog() { Logs().Startup.Create(kStartupLogFileName, "ZEB Startup Commenced"); }
void AddStartupLogMessage(const std::string& text) { Logs().Startup.Add(text); }
void CreateShutdownLog() { Logs().Shutdown.Create(kShutdownLogFileName, "ZEB Shutdown Commenced"); }
void AddShutdownLogMessage(const std::string& text) { Logs().Shutdown.Add(text); }

std::string StartupLogPath() { return Logs().Startup.Path; }
std::string ShutdownLogPath() { return Logs().Shutdown.Path; }

const std::vector<std::string>& StartupLogMessages() { return Logs().Startup.Messages; }
const std::vector<std::string>& ShutdownLogMessages() { return Logs().Shutdown.Messages; }

void ClearStartupLogs() {
  // Also drops both paths, so later messages reach no file until a log is created again.
  Logs() = TStartupLogs{};
  ReportedLogs().clear();
  ClearStartupScreenMessages();
}
