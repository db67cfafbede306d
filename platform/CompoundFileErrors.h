// The failure codes and the one exception of the compound-file engine (platform/CompoundFile.h).
// Codes are the structured-storage STG_E_ values; every text names the element or file concerned.
// Depends on the standard library only, like the whole engine.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

inline constexpr uint32_t STG_E_INVALIDFUNCTION = 0x80030001u;
inline constexpr uint32_t STG_E_FILENOTFOUND = 0x80030002u;
inline constexpr uint32_t STG_E_PATHNOTFOUND = 0x80030003u;
inline constexpr uint32_t STG_E_TOOMANYOPENFILES = 0x80030004u;
inline constexpr uint32_t STG_E_ACCESSDENIED = 0x80030005u;
inline constexpr uint32_t STG_E_INSUFFICIENTMEMORY = 0x80030008u;
inline constexpr uint32_t STG_E_WRITEFAULT = 0x8003001Du;
inline constexpr uint32_t STG_E_READFAULT = 0x8003001Eu;
inline constexpr uint32_t STG_E_SHAREVIOLATION = 0x80030020u;
inline constexpr uint32_t STG_E_LOCKVIOLATION = 0x80030021u;
inline constexpr uint32_t STG_E_FILEALREADYEXISTS = 0x80030050u;
inline constexpr uint32_t STG_E_INVALIDPARAMETER = 0x80030057u;
inline constexpr uint32_t STG_E_MEDIUMFULL = 0x80030070u;
inline constexpr uint32_t STG_E_INVALIDHEADER = 0x800300FBu;
inline constexpr uint32_t STG_E_INVALIDNAME = 0x800300FCu;
inline constexpr uint32_t STG_E_INVALIDFLAG = 0x800300FFu;
inline constexpr uint32_t STG_E_REVERTED = 0x80030102u;
inline constexpr uint32_t STG_E_DOCFILECORRUPT = 0x80030109u;

// A failed compound-file operation: the STG_E_ code and a text whose first insert is the element or
// file name in double quotes.
class ECompoundFileError : public std::runtime_error {
 public:
  ECompoundFileError(uint32_t code, const std::string& message) : std::runtime_error(message), FCode(code) {}
  uint32_t Code() const noexcept { return FCode; }

 private:
  uint32_t FCode;
};

// The engine's own text for a code, with `insert` (a name, put in double quotes) as first insert:
// CompoundFileErrorText(STG_E_FILENOTFOUND, "Data") is "\"Data\" could not be found.".
std::string CompoundFileErrorText(uint32_t code, const std::string& insert);

// Raises ECompoundFileError with the code's text for the name.
[[noreturn]] void ThrowCompoundFileError(uint32_t code, const std::string& insert);
// Raises ECompoundFileError with a text of the caller's.
[[noreturn]] void ThrowCompoundFileErrorText(uint32_t code, const std::string& message);
