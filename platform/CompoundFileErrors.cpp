/*
 * Turns failure codes into readable texts and raises them as exceptions. A code picks a template,
 * the quoted name replaces its placeholder, and the result travels with the code in the exception.
 * A caller with its own wording skips the template step.
 */
#include "platform/CompoundFileErrors.h"

#include <cstdio>

namespace {

// "%1" stands for the quoted insert.
const char* Template(uint32_t code) {
  switch (code) {
    case STG_E_INVALIDFUNCTION: return "The operation is not possible on %1.";
    case STG_E_FILENOTFOUND: return "%1 could not be found.";
    case STG_E_PATHNOTFOUND: return "The path %1 could not be found.";
    case STG_E_TOOMANYOPENFILES: return "Too many files are open to open %1.";
    case STG_E_ACCESSDENIED: return "Access to %1 is denied.";
    case STG_E_INSUFFICIENTMEMORY: return "There is not enough memory for %1.";
    case STG_E_WRITEFAULT: return "%1 could not be written.";
    case STG_E_READFAULT: return "%1 could not be read.";
    case STG_E_SHAREVIOLATION: return "%1 is in use by another program or user.";
    case STG_E_LOCKVIOLATION: return "%1 is locked by another program or user.";
    case STG_E_FILEALREADYEXISTS: return "%1 already exists.";
    case STG_E_INVALIDPARAMETER: return "A parameter given for %1 is not valid.";
    case STG_E_MEDIUMFULL: return "There is no room left for %1.";
    case STG_E_INVALIDHEADER: return "%1 is not a compound file.";
    case STG_E_INVALIDNAME: return "%1 is not a valid element name.";
    case STG_E_INVALIDFLAG: return "The access mode asked for %1 is not valid.";
    case STG_E_REVERTED: return "%1 was reverted and can no longer be used.";
    case STG_E_DOCFILECORRUPT: return "%1 is damaged.";
    // Null sends the caller to the generic text that shows the number in hexadecimal.
    default: return nullptr;
  }
}

}  // namespace

std::string CompoundFileErrorText(uint32_t code, const std::string& insert) {
  const std::string quoted = "\"" + insert + "\"";
  const char* text = Template(code);
  if (!text) {
    // The fixed text with its eight hex digits takes 34 characters, so it fits; the name, of any
    // length, is appended outside the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Compound-file error 0x%08X on ", static_cast<unsigned>(code));
    return buffer + quoted + ".";
  }
  std::string result(text);
  // Every template must hold the placeholder: without it, find gives npos and replace throws
  // std::out_of_range. One replacement is made, so a "%1" inside the name itself stays as it is.
  const size_t at = result.find("%1");
  result.replace(at, 2, quoted);
  return result;
}

void ThrowCompoundFileError(uint32_t code, const std::string& insert) {
  throw ECompoundFileError(code, CompoundFileErrorText(code, insert));
}

void ThrowCompoundFileErrorText(uint32_t code, const std::string& message) {
  // The message is used as given; no name is quoted or inserted.
  throw ECompoundFileError(code, message);
}
