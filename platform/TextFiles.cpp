#include "platform/TextFiles.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsKnownMode(uint16_t mode) { return mode >= fmClosed && mode <= fmInOut; }
bool IsOutput(uint16_t mode) { return mode == fmOutput || mode == fmInOut; }

int32_t Open(TTextRec& file, uint16_t mode) {
  if (!IsKnownMode(file.Mode)) return kTextFileNotAssigned;
  if (file.Mode != fmClosed) TextClose(file);
  file.Mode = mode;
  file.BufPos = 0;
  file.BufEnd = 0;
  int32_t result = file.OpenFunc ? file.OpenFunc(file) : kTextFileNotAssigned;
  if (result != 0) file.Mode = fmClosed;
  return result;
}

// Refills an exhausted input buffer; false at the end of the file or on an error (in `result`).
bool Refill(TTextRec& file, int32_t& result) {
  if (file.BufPos < file.BufEnd) return true;
  file.BufPos = 0;
  file.BufEnd = 0;
  result = file.InOutFunc ? file.InOutFunc(file) : kTextFileNotOpenForInput;
  return result == 0 && file.BufPos < file.BufEnd;
}

}  // namespace

int32_t TextReset(TTextRec& file) { return Open(file, fmInput); }
int32_t TextRewrite(TTextRec& file) { return Open(file, fmOutput); }
int32_t TextAppend(TTextRec& file) { return Open(file, fmInOut); }

int32_t TextReadLn(TTextRec& file, std::string& line) {
  line.clear();
  if (file.Mode != fmInput) return file.Mode == fmClosed ? kTextFileNotOpen : kTextFileNotOpenForInput;
  int32_t result = 0;
  while (Refill(file, result)) {
    const char* start = file.BufPtr + file.BufPos;
    const char* end = file.BufPtr + file.BufEnd;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
    if (lf) {
      line.append(start, lf);
      file.BufPos += static_cast<uint32_t>(lf - start) + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return 0;
    }
    line.append(start, end);
    file.BufPos = file.BufEnd;
  }
  return result;
}

bool TextEOF(TTextRec& file) {
  if (file.Mode != fmInput) return true;
  int32_t result = 0;
  return !Refill(file, result);
}

int32_t TextWrite(TTextRec& file, std::string_view text) {
  if (!IsOutput(file.Mode)) return file.Mode == fmClosed ? kTextFileNotOpen : kTextFileNotOpenForOutput;
  if (!file.BufPtr || file.BufSize == 0) return kTextFileNotOpenForOutput;
  while (!text.empty()) {
    if (file.BufPos >= file.BufSize) {
      int32_t result = file.InOutFunc ? file.InOutFunc(file) : kTextFileNotOpenForOutput;
      if (result != 0) return result;
      if (file.BufPos >= file.BufSize) return kTextFileNotOpenForOutput;
    }
    size_t n = std::min<size_t>(text.size(), file.BufSize - file.BufPos);
    std::memcpy(file.BufPtr + file.BufPos, text.data(), n);
    file.BufPos += static_cast<uint32_t>(n);
    text.remove_prefix(n);
  }
  return file.FlushFunc ? file.FlushFunc(file) : 0;
}

int32_t TextWriteLn(TTextRec& file, std::string_view text) {
  std::string line(text);
  line += (file.Flags & tfCRLF) ? "\r\n" : "\n";
  return TextWrite(file, line);
}

int32_t TextClose(TTextRec& file) {
  if (!IsKnownMode(file.Mode)) return kTextFileNotAssigned;
  if (file.Mode == fmClosed) return kTextFileNotOpen;
  int32_t result = file.CloseFunc ? file.CloseFunc(file) : 0;
  file.Mode = fmClosed;
  return result;
}
