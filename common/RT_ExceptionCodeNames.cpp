/*
 * Maps fault signals to system exception codes and codes to readable names. GetSignalName chains
 * the two: signal and detail code give an exception code, which the table turns into text. Codes
 * and signals without an entry fall back to a hexadecimal form, so the answer is not empty.
 */
#include "common/RT_ExceptionCodeNames.h"

#include <csignal>
#include <cstdio>

namespace {

struct TExceptionCodeName {
  uint32_t Code;
  const char* Name;
};

constexpr TExceptionCodeName kExceptionCodeNames[] = {
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000008, "Invalid Handle"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Float Divide By Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide By Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
};

std::string ErrorWithHexCode(uint32_t code) {
  char text[32];
  // C0000135, which the table lacks, gives "Error (C0000135)": 16 characters, well inside the
  // buffer.
  std::snprintf(text, sizeof text, "Error (%08X)", static_cast<unsigned>(code));
  return text;
}

uint32_t FloatingPointFaultCode(int sigCode) {
  switch (sigCode) {
    case FPE_INTDIV: return 0xC0000094;
    case FPE_INTOVF: return 0xC0000095;
    case FPE_FLTDIV: return 0xC000008E;
    case FPE_FLTOVF: return 0xC0000091;
    case FPE_FLTUND: return 0xC0000093;
    case FPE_FLTRES: return 0xC000008F;
    case FPE_FLTSUB: return 0xC000008C;
    // Takes in FPE_FLTINV and any detail code not listed, so a SIGFPE always gets a non-zero code.
    default: return 0xC0000090;
  }
}

}  // namespace

std::string GetExceptionCodeName(uint32_t Code) {
  for (const TExceptionCodeName& entry : kExceptionCodeNames)
    if (entry.Code == Code) return entry.Name;
  return ErrorWithHexCode(Code);
}

uint32_t GetSignalExceptionCode(int Signal, int SigCode) {
  switch (Signal) {
    case SIGSEGV: return 0xC0000005;
    case SIGBUS: return 0xC0000006;
    // Only a privileged opcode or register counts as a privileged instruction; other details of
    // SIGILL are an illegal one.
    case SIGILL: return (SigCode == ILL_PRVOPC || SigCode == ILL_PRVREG) ? 0xC0000096 : 0xC000001D;
    case SIGFPE: return FloatingPointFaultCode(SigCode);
    default: return 0;
  }
}

std::string GetSignalName(int Signal, int SigCode) {
  const uint32_t code = GetSignalExceptionCode(Signal, SigCode);
  // Zero means that the signal has no exception code, so the signal number is shown: 6 gives
  // "Error (00000006)".
  return code != 0 ? GetExceptionCodeName(code) : ErrorWithHexCode(static_cast<uint32_t>(Signal));
}
