/*
 * Opens a PDF file at a page by choosing a program and starting it. OpenPDFAtPage uses the
 * installed routine when there is one; otherwise OpenWithViewer resolves the file, asks
 * FindPDFPageViewer for a viewer and starts it with the list from PDFViewerArguments, or falls
 * back to the desktop opener. Both replaceable routines are shared state under one mutex, copied
 * out under the lock and called after its release.
 */
#include "common/RT_PDFViewer.h"

#include <mutex>

#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/ChildProcess.h"
#include "platform/DesktopOpen.h"
#include "platform/Registry.h"

namespace {

std::mutex gLock;
TOpenPDFAtPageRoutine gRoutine;
TPDFPageWarningRoutine gWarning;

// The order is the order of preference in both searches of FindPDFPageViewer. A viewer added here
// also needs its page switch in PDFViewerArguments, which otherwise gives it "-i".
constexpr const char* kPageViewers[] = {"evince", "okular", "zathura"};
constexpr const char* kWarningValue = "EnableAcrobatVersionPopup";

// What "xdg-mime query default application/pdf" answers (the desktop file's name); empty when it
// cannot be asked.
std::string DefaultPDFApplication() {
  if (FindProgramOnPath("xdg-mime").empty()) return {};
  TChildProcessOptions options;
  options.Program = "xdg-mime";
  options.Arguments = {"xdg-mime", "query", "default", "application/pdf"};
  options.CaptureOutput = true;
  TChildProcess child;
  std::string error;
  // Not asked: no default application is known, and the viewers on the path are tried instead.
  if (!child.Start(options, error)) return {};
  std::string output;
  char buffer[512];
  // Ends on a timeout, a negative read or more than 4096 bytes, and what was read until then is
  // still returned; a read of 0 bytes just waits again.
  for (;;) {
    if (child.Wait(5000, true) == TChildProcess::TWaitResult::TimedOut) break;
    const long got = child.ReadAvailable(buffer, sizeof buffer);
    if (got < 0) break;
    if (got > 0) output.append(buffer, static_cast<size_t>(got));
    if (output.size() > 4096) break;
  }
  child.WaitOrEndGroup(2000);
  return output;
}

// Keeps a viewer from taking the name for a switch: "-a.pdf" becomes "./-a.pdf", the same file.
std::string AsArgument(const std::string& fileName) {
  return !fileName.empty() && fileName.front() == '-' ? "./" + fileName : fileName;
}

std::string WarningKey() { return SpecialKey_SoftwareKorvanAppZeb() + "\\Forms"; }

bool OpenWithViewer(const std::string& fileName, int32_t page) {
  std::string file = fileName;
  if (!FileExists(file)) {
    file = SpecialFolder_KorvanHelp() + ExtractFileName(fileName);
    // An empty name would leave the bare help folder as the path, so it is refused first.
    if (fileName.empty() || !FileExists(file)) return false;
  }
  const std::string viewer = FindPDFPageViewer();
  if (!viewer.empty()) return StartDetached(PDFViewerArguments(viewer, file, page));
  if (FindProgramOnPath("xdg-open").empty()) {
    ShowErrorBox("Acrobat Reader is not detected in the system.\r\nCannot open " + ExtractFileName(file) + " file.");
    return false;
  }
  // Page 1 loses nothing with the desktop opener; 0 and -1 do warn.
  if (page != 1) {
    TPDFPageWarningRoutine warning;
    {
      std::lock_guard<std::mutex> guard(gLock);
      warning = gWarning;
    }
    // Called without the lock, so the routine may itself call the setters; std::mutex is not
    // recursive.
    if (warning) warning();
  }
  return platform_desktop::OpenWithDesktop(file);
}

}  // namespace

std::string FindPDFPageViewer() {
  const std::string preferred = LowerCase(DefaultPDFApplication());
  // A substring test, because the answer names a desktop file: "org.gnome.Evince.desktop" in lower
  // case contains "evince".
  for (const char* viewer : kPageViewers)
    if (preferred.find(viewer) != std::string::npos && !FindProgramOnPath(viewer).empty()) return viewer;
  for (const char* viewer : kPageViewers)
    if (!FindProgramOnPath(viewer).empty()) return viewer;
  return {};
}

std::vector<std::string> PDFViewerArguments(const std::string& viewer, const std::string& fileName, int32_t page) {
  std::vector<std::string> arguments{viewer};
  if (page >= 1) {
    const char* pageSwitch = viewer == "okular" ? "-p" : viewer == "zathura" ? "-P" : "-i";
    arguments.push_back(pageSwitch);
    arguments.push_back(std::to_string(page));
  }
  arguments.push_back(AsArgument(fileName));
  return arguments;
}

bool OpenPDFAtPage(const std::string& fileName, int32_t page) {
  TOpenPDFAtPageRoutine routine;
  {
    std::lock_guard<std::mutex> guard(gLock);
    routine = gRoutine;
  }
  return routine ? routine(fileName, page) : OpenWithViewer(fileName, page);
}

void SetOpenPDFAtPageRoutine(TOpenPDFAtPageRoutine routine) {
  std::lock_guard<std::mutex> guard(gLock);
  gRoutine = std::move(routine);
}

void SetPDFPageWarningRoutine(TPDFPageWarningRoutine routine) {
  std::lock_guard<std::mutex> guard(gLock);
  gWarning = std::move(routine);
}

bool IsPDFPageWarningEnabled() {
  try {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(WarningKey()) || !registry.ValueExists(kWarningValue)) return true;
    return registry.ReadInteger(kWarningValue) != 0;
  } catch (...) {
    return true;
  }
}

void SetPDFPageWarningEnabled(bool enabled) {
  TRegistry registry(HKEY_CURRENT_USER);
  // Reading falls back to true, but a failed write throws, so the caller learns that the choice
  // was not kept.
  if (!registry.OpenKey(WarningKey(), true)) throw Exception("The key " + WarningKey() + " cannot be opened");
  registry.WriteInteger(kWarningValue, enabled ? 1 : 0);
}
