/*
 * Keeps an error record for each thread and turns exceptions into statuses.
 * HandleSafeCallException stores the message with SetThreadErrorInfo, and the code that sees the
 * failed status collects it with TakeThreadErrorInfo. Both reach the record through Record, so
 * they must run on the same thread.
 */
#include "common/RT_ErrorInfo.h"

#include <filesystem>
#include <new>

#include "common/RT_ClientServerInterface.h"
#include "common/RT_Exceptions.h"
#include "platform/DynamicLibrary.h"
#include "platform/ExportBinding.h"

namespace {

// The process's record: the host's when the program exports it, else this copy's own.
TThreadErrorInfo& Record() {
  // The export is looked up once, and a failed lookup is remembered too.
  static const TGetThreadErrorInfo host = BindProgramExport<TGetThreadErrorInfo>(kThreadErrorInfoExport);
  if (host) {
    if (TThreadErrorInfo* record = host()) return *record;
  }
  return LocalThreadErrorInfo();
}

}  // namespace

TThreadErrorInfo& LocalThreadErrorInfo() {
  thread_local TThreadErrorInfo record;
  return record;
}

const std::string& ThisModuleFileName() {
  static const std::string name =
      std::filesystem::path(GetModuleFilePathOf(reinterpret_cast<const void*>(&ThisModuleFileName))).filename().string();
  return name;
}

void SetThreadErrorInfo(const std::string& description) {
  TThreadErrorInfo& record = Record();
  record.Source = ThisModuleFileName();
  record.Description = description;
  record.Set = true;
}

// Only the flag falls; the old texts remain but are not handed out, since TakeThreadErrorInfo
// tests the flag first.
void ClearThreadErrorInfo() { Record().Set = false; }

bool TakeThreadErrorInfo(std::string& source, std::string& description) {
  TThreadErrorInfo& record = Record();
  source.clear();
  description.clear();
  if (!record.Set) return false;
  record.Set = false;
  // Both outputs were just cleared, so swapping also empties the record.
  source.swap(record.Source);
  description.swap(record.Description);
  return true;
}

HRESULT HandleSafeCallException() noexcept {
  try {
    try {
      // Rethrows the exception being handled, so this function must be called from inside a catch
      // block; elsewhere the program terminates.
      throw;
    } catch (const EOleError& e) {
      SetThreadErrorInfo(e.Message());
      // An exception that carries a success code must not look like success to the caller, so S_OK
      // becomes E_UNEXPECTED.
      return Failed(e.ErrorCode()) ? e.ErrorCode() : E_UNEXPECTED;
    } catch (const EAbort& e) {
      SetThreadErrorInfo(e.Message());
      return E_ABORT;
    } catch (const EListError& e) {
      SetThreadErrorInfo(e.Message());
      return E_INVALIDARG;
    } catch (const std::bad_alloc&) {
      SetThreadErrorInfo("Out of memory");
      return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
      SetThreadErrorInfo(e.what());
      return E_UNEXPECTED;
    } catch (...) {
      SetThreadErrorInfo("Unknown exception");
      return E_UNEXPECTED;
    }
  } catch (...) {
    // Keeping the message failed (no memory): the status still tells the caller.
    return E_UNEXPECTED;
  }
}
