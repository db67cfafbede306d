// Text-file routines over a record's handlers, the file stream's open rules, and the code pages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/CodePages.h"
#include "platform/Streams.h"
#include "platform/TextFiles.h"

namespace {

// A record whose handlers keep the text in a string: input reads it in chunks of four bytes.
struct TStringFile {
  // The handlers receive nothing but the record, so the text, the read position and the buffer are
  // shared statics. The text therefore outlives closing and reassigning a record, but two records
  // cannot be in use at once.
  static std::string& Text() {
    static std::string text;
    return text;
  }
  static size_t& ReadAt() {
    static size_t at = 0;
    return at;
  }
  static char* Buffer() {
    static char buffer[4];
    return buffer;
  }
  // Runs with Mode already set to the wanted direction. Opening for output discards the old text,
  // opening for input keeps it, and both start reading at the beginning.
  static int32_t Open(TTextRec& t) {
    t.BufPtr = Buffer();
    t.BufSize = 4;
    if (t.Mode == fmOutput) Text().clear();
    ReadAt() = 0;
    // One handler slot serves both directions: it fills the buffer for input and drains it for
    // output. Input has nothing to flush, hence the null FlushFunc.
    t.InOutFunc = t.Mode == fmInput ? &Refill : &Empty;
    t.FlushFunc = t.Mode == fmInput ? nullptr : &Empty;
    return 0;
  }
  // At the end of the text n is 0, so BufPos equals BufEnd after the call, which is how the end of
  // the file shows.
  static int32_t Refill(TTextRec& t) {
    size_t n = std::min<size_t>(t.BufSize, Text().size() - ReadAt());
    std::memcpy(t.BufPtr, Text().data() + ReadAt(), n);
    ReadAt() += n;
    t.BufPos = 0;
    t.BufEnd = static_cast<uint32_t>(n);
    return 0;
  }
  // BufPos counts the bytes waiting in the buffer. It must go back to 0, or the next call would
  // append them again.
  static int32_t Empty(TTextRec& t) {
    Text().append(t.BufPtr, t.BufPos);
    t.BufPos = 0;
    return 0;
  }
  // Clears whatever an earlier use left in the record. OpenFunc is enough here, since Open fills
  // in the buffer and the other handlers.
  static void Assign(TTextRec& t, uint16_t flags) {
    std::memset(&t, 0, sizeof t);
    t.Mode = fmClosed;
    t.Flags = flags;
    t.OpenFunc = &Open;
  }
};

TEST(TextFiles, LinesThroughASmallBuffer) {
  TTextRec t;
  TStringFile::Assign(t, 0);
  ASSERT_EQ(TextRewrite(t), 0);
  EXPECT_EQ(TextWriteLn(t, "one"), 0);
  // Thirteen characters and the line end need several passes through the four-byte buffer.
  EXPECT_EQ(TextWriteLn(t, "a longer line"), 0);
  EXPECT_EQ(TextClose(t), 0);
  EXPECT_EQ(TStringFile::Text(), "one\na longer line\n");

  TStringFile::Assign(t, tfCRLF);
  ASSERT_EQ(TextRewrite(t), 0);
  EXPECT_EQ(TextWriteLn(t, "x"), 0);
  EXPECT_EQ(TStringFile::Text(), "x\r\n");  // flushed after the write
  TextClose(t);

  // The refills deliver "ab\r\n", "cdef", "gh\n\n" and "end": a line split over two chunks, both
  // kinds of line end, an empty line and a last line without an end.
  TStringFile::Text() = "ab\r\ncdefgh\n\nend";
  ASSERT_EQ(TextReset(t), 0);
  std::string line;
  std::vector<std::string> lines;
  while (!TextEOF(t)) {
    EXPECT_EQ(TextReadLn(t, line), 0);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cdefgh", "", "end"}));
  // Reading past the end is no error, but it must empty the line, which still holds "end".
  EXPECT_EQ(TextReadLn(t, line), 0);
  EXPECT_EQ(line, "");
}

TEST(TextFiles, WrongModesAreRefused) {
  TTextRec t;
  TStringFile::Assign(t, 0);
  std::string line;
  EXPECT_EQ(TextWrite(t, "x"), kTextFileNotOpen);
  EXPECT_EQ(TextReadLn(t, line), kTextFileNotOpen);
  EXPECT_EQ(TextClose(t), kTextFileNotOpen);
  ASSERT_EQ(TextRewrite(t), 0);
  EXPECT_EQ(TextReadLn(t, line), kTextFileNotOpenForInput);
  // A record open for output counts as being at its end, so a loop over TextEOF stops at once.
  EXPECT_TRUE(TextEOF(t));
  ASSERT_EQ(TextReset(t), 0);  // closes the output first
  EXPECT_EQ(TextWrite(t, "x"), kTextFileNotOpenForOutput);
  TTextRec garbage{};
  // A mode that is none of the known ones marks a record that was never assigned. It has to be
  // refused before OpenFunc is called, which is null here.
  garbage.Mode = 1;
  EXPECT_EQ(TextReset(garbage), kTextFileNotAssigned);
}

TEST(FileStreams, OpenRules) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "zeb-platform-filestream";
  // Removes what an interrupted run may have left, since the first case needs the file to be
  // missing.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string file = (folder / "a.bin").string();
  EXPECT_THROW(TFileStream(file, fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(folder.string(), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream((folder / "no" / "a.bin").string(), fmCreate), EFCreateError);
  {
    TFileStream out(file, fmCreate);
    out.WriteBuffer("abcdef", 6);
    // Cuts the six bytes written to "abcd". The block then ends the stream before the file is
    // loaded.
    out.SetSize(4);
    EXPECT_EQ(out.GetSize(), 4);
  }
  TMemoryStream memory;
  memory.LoadFromFile(file);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.Memory()), 4), "abcd");
  // Moves to the end so that the write appends a fifth byte instead of replacing one.
  memory.Seek(0, soEnd);
  memory.WriteBuffer("!", 1);
  memory.SaveToFile(file);
  TFileStream in(file, fmOpenRead | fmShareDenyWrite);
  char buffer[8] = {};
  // Read returns the shorter count where the file ends, and the zeroed buffer supplies the
  // terminator for the comparison below.
  EXPECT_EQ(in.Read(buffer, 8), 5);
  EXPECT_EQ(std::string(buffer), "abcd!");
  EXPECT_THROW(memory.SaveToFile((folder / "no" / "b.bin").string()), EFCreateError);
  fs::remove_all(folder);
}

TEST(CodePages, OneCharacterThroughTheOemCodePageAndBack) {
  struct TCase {
    const char* Character;
    bool Kept;
  };
  const TCase cases[] = {
      {"\xC3\xA9", true},      // é: in code page 437
      {"\xCE\xA3", true},      // Σ: one of its Greek letters
      {"\xE2\x95\x94", true},  // ╔: one of its box-drawing characters
      {"\xE2\x82\xAC", false}, // €: not in it
      {"\xC3\xA3", false},     // ã: not in it either
      {"ab", false},           // two characters
      {"\xC3", false},         // a cut sequence
      {"", false},
  };
  for (const TCase& c : cases) {
    // A leftover value shows that a refused character also clears the output.
    std::string back = "stale";
    EXPECT_EQ(platform_text::OemCharacterRoundTrip(c.Character, back), c.Kept) << c.Character;
    EXPECT_EQ(back, c.Kept ? std::string(c.Character) : std::string()) << c.Character;
  }
}

TEST(CodePages, AnsiTextOfEveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string utf8 = AnsiToUtf8(all);
  EXPECT_EQ(Utf8ToAnsi(utf8), all);
  // 0x80 is the euro sign, while 0x81 has no character of its own and becomes U+0081. That keeps
  // the round trip of every byte above without loss.
  EXPECT_EQ(AnsiToUtf8("\x80\x81"), "\xE2\x82\xAC\xC2\x81");
  // The three bytes of the missing character give one question mark, and the stray 0xFF gives the
  // other.
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC\xE4\xB8\x80\xFF"), "\x80??") << "a missing character and an ill-formed byte";
}

}  // namespace
