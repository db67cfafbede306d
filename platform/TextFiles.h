// The classic text-file routines over a text-file record whose input and output run through the
// record's own handlers: open (on reset, rewrite and append), transfer (refill the buffer when
// reading, empty it when writing), flush (after each write call) and close. Whoever assigns the
// record installs the handlers; these routines only move text through the buffer. Lines end with
// CR LF when flag bit 0 is set, else with LF; reading takes LF and CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint16_t fmClosed = 0xD7B0;
inline constexpr uint16_t fmInput = 0xD7B1;
inline constexpr uint16_t fmOutput = 0xD7B2;
inline constexpr uint16_t fmInOut = 0xD7B3;

inline constexpr uint16_t tfCRLF = 0x0001;

// Results of the routines besides a handler's own code.
inline constexpr int32_t kTextFileNotAssigned = 102;
inline constexpr int32_t kTextFileNotOpen = 103;
inline constexpr int32_t kTextFileNotOpenForInput = 104;
inline constexpr int32_t kTextFileNotOpenForOutput = 105;

struct TTextRec;
// A handler answers 0 or an error code.
using TTextIOFunc = int32_t (*)(TTextRec& file);

// The text-file record (native x86-64 layout). Names are zero-terminated UTF-8.
struct TTextRec {
  intptr_t Handle;
  uint16_t Mode;
  uint16_t Flags;
  uint32_t BufSize;
  uint32_t BufPos;
  uint32_t BufEnd;
  char* BufPtr;
  TTextIOFunc OpenFunc;
  TTextIOFunc InOutFunc;
  TTextIOFunc FlushFunc;
  TTextIOFunc CloseFunc;
  uint8_t UserData[32];
  char Name[260];
};

// Open for reading, writing (the handler decides what happens to existing content) or appending.
// A record that is open is closed first. 0 or the open handler's code (the record stays closed then).
int32_t TextReset(TTextRec& file);
int32_t TextRewrite(TTextRec& file);
int32_t TextAppend(TTextRec& file);

// Reads up to the next line end (not included) and consumes it; an empty line at the end of file.
int32_t TextReadLn(TTextRec& file, std::string& line);
// True at the end of an input file; true for a record that is not open for input.
bool TextEOF(TTextRec& file);

int32_t TextWrite(TTextRec& file, std::string_view text);
int32_t TextWriteLn(TTextRec& file, std::string_view text = {});

// Runs the close handler of an open record and marks it closed.
int32_t TextClose(TTextRec& file);
