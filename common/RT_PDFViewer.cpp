#include "common/RT_PDFViewer.h"

#include <mutex>

#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "platform/ChildProcess.h"

namespace {

std::mutex gLock;
TOpenPDFAtPageRoutine gRoutine;

bool OpenWithDesktopViewer(const std::string& fileName, int32_t /*page*/) {
  std::string file = fileName;
  if (!FileExists(file)) {
    file = SpecialFolder_KorvanHelp() + ExtractFileName(fileName);
    if (!FileExists(file)) return false;
  }
  // A name that begins like an option is passed as a path.
  if (file.front() == '-') file = "./" + file;
  TChildProcessOptions options;
  options.Program = "xdg-open";
  options.Arguments = {"xdg-open", file};
  TChildProcess child;
  std::string error;
  if (!child.Start(options, error)) return false;
  child.Detach();
  return true;
}

}  // namespace

bool OpenPDFAtPage(const std::string& fileName, int32_t page) {
  TOpenPDFAtPageRoutine routine;
  {
    std::lock_guard<std::mutex> guard(gLock);
    routine = gRoutine;
  }
  return routine ? routine(fileName, page) : OpenWithDesktopViewer(fileName, page);
}

void SetOpenPDFAtPageRoutine(TOpenPDFAtPageRoutine routine) {
  std::lock_guard<std::mutex> guard(gLock);
  gRoutine = std::move(routine);
}
