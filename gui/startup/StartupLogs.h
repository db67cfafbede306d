// The start-up and shut-down timing logs. Until CreateStartupLog (CreateShutdownLog) has made its
// file, that log's messages are only kept in memory (tests and the steps before the log exists);
// from then on every message is also written as one timed line to "ZEB_Startup.log"
// ("ZEB_Shutdown.log") in SpecialFolder_KorvanLocalApplicationData. The file is kept open for
// appending and each line is written with one write call, so a crash leaves every line written so
// far, as when the file was opened and closed for each line. Before each line the log makes sure
// that its path still names the file it holds open; when the file was removed, replaced or renamed,
// the log opens the path anew (creating a new file, as an append would), and when that fails the
// line fails. The path is watched from the thread that writes the lines (platform/FileNameWatch.h),
// so that a line costs no look at the path while nothing happened to the file or its folder; a
// removal or rename made by that thread, or made before that thread's last system call returned,
// is always seen by its next line; one made by another process while a line is under way may fall
// before or after that line, as it could when each line looked at the path. Where the watch cannot
// be used, each line looks at the path. A log that cannot be written is reported once on standard error and stops nothing: the
// step that logs goes on. The latest messages are also kept in memory, in the order they came
// (kKeptLogMessages of them). Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gui/startup/StartupScreen.h"

inline constexpr const char* kStartupLogFileName = "ZEB_Startup.log";
inline constexpr const char* kShutdownLogFileName = "ZEB_Shutdown.log";
inline constexpr int kTimingColumnWidth = 10;
// How many of the latest messages each log, and the start-up screen, keep in memory.
inline constexpr std::size_t kKeptLogMessages = 1000;

// "T+: " + sinceLastMs + " " + sinceStartMs + " " + message, each number in decimal padded with
// blanks on the right to 10 characters (a longer number is not cut).
std::string FormatTimingLogLine(uint64_t sinceLastMs, uint64_t sinceStartMs, const std::string& message);
// title + " At " + the local time + " on " + the local date, in the user's time and short date
// formats ("ZEB Startup Commenced At 09:12:01 on 12/16/26").
std::string FormatLogTimeLine(const std::string& title);
// The line of 55 "-" under a header.
const std::string& LogSeparatorLine();
// Milliseconds of the monotonic clock.
uint64_t LogTickCount();

// The path of a log file in SpecialFolder_KorvanLocalApplicationData (created when missing);
// EFCreateError when that folder is unknown.
std::string LogFilePath(const std::string& fileName);
// Writes the lines as the file's whole new content / appends one line to it (each followed by a
// line break), closing the file again; EFCreateError naming the file when that fails. The logs
// themselves keep their files open (above).
void WriteLogLines(const std::string& path, const std::vector<std::string>& lines);
void AppendLogLine(const std::string& path, const std::string& line);

// The two tick counts of a timing log: its creation and its last line. Line moves the last one.
struct TTimingLogClock {
  uint64_t StartTick = 0;
  uint64_t LastTick = 0;
  void Reset(uint64_t now);
  // The timed line of the message for `now`; both differences are absolute values. AppendLine
  // appends it to `out`.
  std::string Line(const std::string& message, uint64_t now);
  void AppendLine(std::string& out, const std::string& message, uint64_t now);
};

// The latest lines given to Add, at most `capacity` of them, oldest first: a full list drops its
// oldest line for each new one.
class TKeptLines {
 public:
  TKeptLines() = default;
  explicit TKeptLines(std::size_t capacity) : FCapacity(capacity) {}
  void Add(const std::string& line);
  // The kept lines, oldest first. The reference stays valid, and its content unchanged, until the
  // next Add or Clear.
  const std::vector<std::string>& Lines() const;
  std::size_t Count() const { return FLines.size(); }
  void Clear();

 private:
  std::size_t FCapacity = kKeptLogMessages;
  std::deque<std::string> FLines;
  mutable std::vector<std::string> FView;
  mutable bool FViewCurrent = true;
};

// Writes the lines as the whole new content of the log file of that name in
// SpecialFolder_KorvanLocalApplicationData and answers its path; a log that cannot be written is
// reported (once per file) on standard error and answers an empty path.
std::string WriteLogFile(const std::string& fileName, const std::vector<std::string>& lines);

// Starts the start-up log's clock and header now without touching its file: the lines logged from
// now on wait in memory until CreateStartupLog writes them (a start that only hands its argument
// over to a running instance never writes over that instance's log).
void BeginStartupLog();
// Creates the file anew with "ZEB Startup Commenced At ..." and the separator, and starts its clock;
// after BeginStartupLog the header's time is that of the begin and the lines since then follow it.
void CreateStartupLog();
// The start-up log ("Starting server ..." and the like).
void AddStartupLogMessage(const std::string& text);
// Creates the file anew with "ZEB Shutdown Commenced At ..." and the separator, and starts its clock.
void CreateShutdownLog();
// The shut-down log ("Unload Server: ..." and the like).
void AddShutdownLogMessage(const std::string& text);
// The files' paths; empty while the log has not been created.
std::string StartupLogPath();
std::string ShutdownLogPath();

// The latest messages kept (at most kKeptLogMessages), oldest first (the start-up screen's
// messages: StartupScreen.h). Valid until the next message or ClearStartupLogs.
const std::vector<std::string>& StartupLogMessages();
const std::vector<std::string>& ShutdownLogMessages();
// For tests: called with the path each time a log opens its file for appending (not for the
// creation of a log's file anew). ClearStartupLogs removes it.
void SetLogFileOpenObserver(std::function<void(const std::string& path)> observer);
// Forgets everything kept and stops writing the files, closing them (for tests, and once the logs
// are written); the start-up screen's kept messages, which logs were reported as not writable and
// the open observer too.
void ClearStartupLogs();
