/*
 * Checks the texts for exception codes and for POSIX signals. Both tests walk a table: known
 * values get a name, and others get "Error (...)" with the number as eight upper-case hex digits.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "common/RT_ExceptionCodeNames.h"

TEST(ExceptionCodeNames, TableCodesAndOthers) {
  // 0xC00000FE directly follows the stack overflow code, so it shows that codes must match
  // exactly; 0x0000000A shows the zero padding.
  const struct {
    uint32_t Code;
    const char* Name;
  } cases[] = {
      {0xC0000005, "Access Violation"},   {0xC00000FD, "Stack Overflow"},
      {0xC0000094, "Integer Divide By Zero"}, {0xC0000006, "In Page Error"},
      {0xC0000096, "Privileged Instruction"}, {0x12345678, "Error (12345678)"},
      {0x0000000A, "Error (0000000A)"},   {0xC00000FE, "Error (C00000FE)"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetExceptionCodeName(c.Code), c.Name) << std::hex << c.Code;
}

TEST(ExceptionCodeNames, FaultSignalsTakeTheNamesOfTheirCodes) {
  const struct {
    int Signal, SigCode;
    const char* Name;
  } cases[] = {
      {SIGSEGV, SEGV_MAPERR, "Access Violation"},   {SIGBUS, BUS_ADRERR, "In Page Error"},
      {SIGILL, ILL_ILLOPC, "Illegal Instruction"},  {SIGILL, ILL_PRVOPC, "Privileged Instruction"},
      {SIGFPE, FPE_INTDIV, "Integer Divide By Zero"}, {SIGFPE, FPE_FLTDIV, "Float Divide By Zero"},
      {SIGFPE, FPE_FLTINV, "Float Invalid Operation"}, {SIGABRT, 0, "Error (00000006)"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetSignalName(c.Signal, c.SigCode), c.Name) << c.Signal << "/" << c.SigCode;
  // SIGABRT has no exception code of its own, so the name above shows the signal number 6 instead.
  EXPECT_EQ(GetSignalExceptionCode(SIGABRT, 0), 0u);
}
