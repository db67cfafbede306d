/*
 * Installs crash capture into a per-user folder and, on a later run, turns what it left there into
 * one offer to the user. Taking a report empties the folder of pending ones and yields the newest
 * as a message line and a block of frames. The offer shows these in the error dialog.
 */
#include "client/PendingCrashReports.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "client/ExceptionHandler.h"
#include "gui/startup/StartupLogs.h"
#include "common/Rt_Locations.h"
#include "platform/AtomicFile.h"
#include "platform/CrashCapture.h"

std::string CrashReportFolder() { return SpecialFolder_KorvanApplicationData() + "/CrashReports/"; }

void InstallProgramCrashCapture() {
  std::string error;
  if (!InstallCrashCapture(CrashReportFolder(), error)) AddStartupLogMessage("No crash capture: " + error);
}

bool TakePendingCrashReport(std::string& firstLine, std::string& frames) {
  namespace fs = std::filesystem;
  firstLine.clear();
  frames.clear();
  struct TPending {
    fs::path Path;
    fs::file_time_type Time;
  };
  std::vector<TPending> pending;
  std::error_code ec;
  // A missing folder sets ec, so the loop does not run and the result is false.
  for (fs::directory_iterator it(CrashReportFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("crash-", 0) != 0 || it->path().extension() != ".txt" || !it->is_regular_file(ec)) continue;
    pending.push_back({it->path(), it->last_write_time(ec)});
  }
  if (pending.empty()) return false;
  std::sort(pending.begin(), pending.end(), [](const TPending& a, const TPending& b) {
    // Oldest first, with equal times ordered by file name, so back() is the newest.
    return a.Time != b.Time ? a.Time < b.Time : a.Path.filename() < b.Path.filename();
  });
  std::string bytes, error;
  const bool read = ReadWholeFile(pending.back().Path.string(), bytes, error, nullptr, 1 << 20);
  // Deleted before the read result is checked, so a report that cannot be read does not come back
  // at each start.
  for (const TPending& p : pending) fs::remove(p.Path, ec);
  if (!read || bytes.empty()) return false;
  const size_t end = bytes.find('\n');
  // "A\nB\nC\n" gives the first line "A" and, after the trimming and conversion below, the frames
  // "B\r\nC". Without a line break the whole text is the first line and the frames stay empty.
  firstLine = bytes.substr(0, end);
  if (end != std::string::npos) frames = DemangleReportSymbols(bytes.substr(end + 1));
  while (!frames.empty() && frames.back() == '\n') frames.pop_back();
  // Report lines end with CR LF as every other report text.
  std::string crlf;
  for (const char c : frames) {
    if (c == '\n') crlf += "\r\n";
    else crlf += c;
  }
  frames = crlf;
  return true;
}

void OfferPendingCrashReport() {
  std::string firstLine, frames;
  if (!TakePendingCrashReport(firstLine, frames)) return;
  TExceptionIgnore dialog;
  dialog.ExecuteWithReport(firstLine, frames);
}
