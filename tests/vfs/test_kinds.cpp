// Document kinds: the extension table with its three imports, detection by content and address,
// the kind cache, and the export that answers a file's kind.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/CompoundFile.h"
#include "tests/vfs/KindsTestSupport.h"
#include "vfs/VFSAPI.h"
#include "vfs/kinds/VFSDocumentKind.h"
#include "vfs/kinds/UQSStructuredStorage.h"
#include "vfs/kinds/VFSFileExtensions.h"

namespace {

using kinds_test::TKindsTest;

class ExtensionTable : public TKindsTest {
 protected:
  // The "<no table>" result keeps a missing manager apart from a real kind, so such a test fails
  // with a readable value and does not crash.
  std::string KindOf(const std::string& path, bool checkText = false) {
    TFileExtensionManager* manager = GetFileExtensionManager();
    return manager ? manager->GetDocumentKindFromDocumentPath(path, checkText) : "<no table>";
  }
  // The lines go below the section heading. The table is built from the file on loading, so a test
  // has to call ReloadKinds before they count.
  void WriteExtensions(const std::string& lines) {
    Write(SystemFolder() + "FileExtensions.Txt", "[FileExtensions]\n" + lines);
  }
};

// Without the file, both names fall to the default kind TEXT.
TEST_F(ExtensionTable, GeneratedExtensionsComeOnlyWithTheFile) {
  EXPECT_EQ("TEXT", KindOf("x.S07"));
  EXPECT_EQ("TEXT", KindOf("x.View42"));

  // The lines cover the edge cases of the parser: spaces around the equals sign are trimmed, an
  // extension with an empty kind stays at the default, and a line without an extension does not
  // give NOKIND to files that have none.
  WriteExtensions("S05=PCB\nDoc = WORD \nEmpty=\n=NOKIND\n");
  ReloadKinds();
  // The generated names have a fixed form: S takes two digits, so S07 matches and S7 does not,
  // while View takes a number without a leading zero, so View0 matches and View07 does not.
  for (const auto& [path, kind] : std::vector<std::pair<std::string, std::string>>{
           {"x.S07", "SCH"},
           {"x.s99", "SCH"},
           {"x.View42", "WebApp"},
           {"x.View0", "WebApp"},
           {"x.S7", "TEXT"},
           {"x.View07", "TEXT"},
           {"x.S05", "PCB"},  // a line of the file keeps its own kind
           {"/a/b.doc", "WORD"},
           {"x.Empty", "TEXT"},
           {"noextension", "TEXT"},
       })
    EXPECT_EQ(kind, KindOf(path)) << path;
}

// Both files define Abc, so the kind tells which one was read. The server's file is looked for
// beside its .INS file, and the descriptor's "prod" matches the server "Prod" without regard to
// case.
TEST_F(ExtensionTable, TheImplementingServersFileWinsOverTheSystemFolder) {
  Write(Root() + "prod/FileExtensions.Txt", "[FileExtensions]\nAbc=FROMSERVER\n");
  WriteExtensions("Abc=FROMSYSTEM\n");
  InstallServer("Prod", Root() + "prod/Prod.INS");
  WriteProductDescriptor("prod");
  ReloadKinds();
  EXPECT_EQ("FROMSERVER", KindOf("a.abc"));

  // With a descriptor that names no installed server, the search falls back to the file in the
  // system folder.
  WriteProductDescriptor("NotInstalled");
  ReloadKinds();
  EXPECT_EQ("FROMSYSTEM", KindOf("a.abc"));
}

TEST_F(ExtensionTable, ServerKindsComeFirstAndCaptionsFollow) {
  // BrdLib is listed under both window kinds to show which one wins: PCB sorts before PCBLIB,
  // although it is installed second here.
  InstallServer("Board", Root() + "Board.INS",
                {{"PCBLIB", "Footprint library", {"BrdLib", "Fp"}},
                 {"PCB", "Board document", {"BrdDoc=Printed board", "BrdLib"}}});
  // BrdDoc already has a kind from the server, so this line must not replace it, while SchSheet is
  // new and is added.
  WriteExtensions("BrdDoc=OTHER\nSchSheet=SCH\n");
  // One line can give a caption to several extensions separated by commas, and quotes keep the
  // space inside "A B". These captions replace the server's own, so BrdDoc shows "Design file" and
  // not "Printed board".
  Write(SystemFolder() + "FileCaptions.txt",
        "[FileCaptions]\nSchSheet, BrdDoc=Design file\nZed=Zed file\n\"A B\",Qq=Grouped\nFp=\n");
  ReloadKinds();

  EXPECT_EQ("PCB", KindOf("x.BrdDoc"));
  EXPECT_EQ("PCB", KindOf("x.brdlib"));  // the first window kind in registry (name) order that names it
  EXPECT_EQ("PCBLIB", KindOf("x.Fp"));
  EXPECT_EQ("SCH", KindOf("x.SchSheet"));
  EXPECT_EQ("Design file", GetDocumentCaptionFromPath("x.SchSheet"));
  EXPECT_EQ("Design file", GetDocumentCaptionFromPath("x.BrdDoc"));
  // BrdLib has no caption of its own, so it shows that of the window kind which won it.
  EXPECT_EQ("Board document", GetDocumentCaptionFromPath("x.BrdLib"));
  EXPECT_EQ("Footprint library", GetDocumentCaptionFromPath("x.Fp"));  // an empty caption changes nothing
  EXPECT_EQ("Grouped", GetDocumentCaptionFromPath("x.A B"));
  EXPECT_EQ("Grouped", GetDocumentCaptionFromPath("x.Qq"));

  // A caption-only entry: its caption shows, its kind stays the default.
  EXPECT_EQ("Zed file", GetDocumentCaptionFromPath("x.Zed"));
  EXPECT_EQ("TEXT", KindOf("x.Zed"));
  // With true the lookup leaves out entries that have a caption but no kind; with false it returns
  // them.
  EXPECT_EQ(nullptr, GetFileExtensionManager()->GetMappingByExtension("zed", true));
  EXPECT_NE(nullptr, GetFileExtensionManager()->GetMappingByExtension("zed", false));
  // An extension the table does not know serves as its own caption.
  EXPECT_EQ("unmapped", GetDocumentCaptionFromPath("x.unmapped"));

  // Kinds compare exactly for IsDocumentOfKind, without case in the lists.
  EXPECT_TRUE(IsDocumentOfKind("x.BrdDoc", "PCB"));
  EXPECT_FALSE(IsDocumentOfKind("x.BrdDoc", "pcb"));
  // The list lookup ignores case and returns the first extension mapped to the kind, in its
  // original spelling.
  EXPECT_EQ("BrdDoc", GetDefaultExtensionForKind("pcb"));
  EXPECT_EQ("", GetDefaultExtensionForKind("NOSUCHKIND"));
  EXPECT_EQ("Design file", GetDocumentCaptionFromKind("PCB"));  // the kind's first mapping took the caption
  // A kind without a mapping is returned unchanged as its caption.
  EXPECT_EQ("NOSUCHKIND", GetDocumentCaptionFromKind("NOSUCHKIND"));
}

// A default kind of UNKNOWN gets the file's extension added, as in "UNKNOWN.abc". The text test
// can turn that into TEXT, but only if the caller asks for it and the file can be read.
TEST_F(ExtensionTable, UnknownDefaultKindAndTheTextTest) {
  WriteExtensions("Default=UNKNOWN\n");
  ReloadKinds();
  // Line ends, tabs, a form feed and the byte 0x1A still count as text; the byte 0x01 in
  // binary.abc does not.
  Write(Dir() + "notes.abc", "plain words\r\n\tand a tab\f\x1a");
  Write(Dir() + "page.html", "plain words\r\n");
  Write(Dir() + "binary.abc", std::string("bytes\x01", 6));
  EXPECT_EQ("TEXT", KindOf(Dir() + "notes.abc", true));
  EXPECT_EQ("UNKNOWN.abc", KindOf(Dir() + "notes.abc", false));
  // The content is plain text, yet the kind stays UNKNOWN, so the text test does not apply to this
  // extension.
  EXPECT_EQ("UNKNOWN.html", KindOf(Dir() + "page.html", true));
  EXPECT_EQ("UNKNOWN.abc", KindOf(Dir() + "binary.abc", true));
  EXPECT_EQ("UNKNOWN.abc", KindOf(Dir() + "missing/notes.abc", true));
  // The dot stays even when there is no extension to follow it.
  EXPECT_EQ("UNKNOWN.", KindOf(Dir() + "noextension", false));
}

// ---- Detection and the exported kind query --------------------------------------------------------

class Detection : public TKindsTest {
 protected:
  std::string EditorName(const std::string& path) {
    char buffer[kVFSAPIBufferSize];
    // Filling the buffer first means a call that wrote nothing would show up as a run of x. The
    // export must write the closing zero, because the return value is read up to it.
    std::fill(buffer, buffer + sizeof buffer, 'x');
    VFSAPI_VFS_GetFileEditorName(path.c_str(), buffer);
    return buffer;
  }
  // The mixed case of "tRUE" shows that the switch is read without regard to case. Kinds already
  // in the cache do not follow a change of the switch, so a test that asks for the same path again
  // must clear the cache.
  void OldFormats(bool on) { Client.Product.Values[{"Features", "OldFormats"}] = on ? "tRUE" : "False"; }
};

TEST_F(Detection, PdfFilesAddressesAndDeviceNames) {
  Write(Dir() + "a.pdf", "hello");
  Write(Dir() + "b.PDF", "%PDF-1.7\n");
  // The extension alone is not enough: without "%PDF" at the start, the file is judged by the
  // table, which gives TEXT.
  EXPECT_EQ("TEXT", EditorName(Dir() + "a.pdf"));
  EXPECT_EQ("PDF", EditorName(Dir() + "b.PDF"));
  EXPECT_EQ("TEXT", EditorName(Dir() + "missing.pdf"));  // on to the table
  EXPECT_EQ("PICKATASK", EditorName("https://host/page"));
  // The scheme is compared without regard to case, and a scheme that is not recognised, such as
  // gopher, goes on to the extension table.
  EXPECT_EQ("PICKATASK", EditorName("FILE://host/page"));
  EXPECT_EQ("TEXT", EditorName("gopher://host/page"));  // the table's kind
  // Device names give a bare UNKNOWN without an extension, in upper or lower case.
  EXPECT_EQ("UNKNOWN", EditorName("CON"));
  EXPECT_EQ("UNKNOWN", EditorName("lpt0"));
  EXPECT_EQ("UNKNOWN", EditorName("nul"));
  // Even the question about a missing file must leave no error behind.
  EXPECT_EQ(0, VFSAPI_VFS_IOResult());
}

TEST_F(Detection, HtmlDocumentsArePickATask) {
  Write(SystemFolder() + "FileExtensions.Txt", "[FileExtensions]\nhtm=HTML\n");
  ReloadKinds();
  // The file does not exist, so this answer comes from the table's kind HTML, which detection then
  // turns into PICKATASK.
  EXPECT_EQ("PICKATASK", EditorName(Dir() + "missing.htm"));
}

// With the switch on, the header can override the table: it splits LIBRARY into PCBLIB and SCHLIB
// and marks foreign boards as UNKNOWN.PCB. A header that is not recognised leaves the table's
// kind. With the switch off, the table alone decides.
TEST_F(Detection, LegacyFormatsOnlyWithTheProductSwitch) {
  Write(SystemFolder() + "FileExtensions.Txt", "[FileExtensions]\nPCB=PCB\nLib=LIBRARY\nSCH=SCHEMATIC\n");
  ReloadKinds();
  struct TCase {
    const char* Name;
    std::string Header;
    const char* WithSwitch;
    const char* WithoutSwitch;
  };
  // Among the recognised headers is a first line holding just a number, decimal with spaces around
  // it or hexadecimal after a dollar sign. Words are matched without regard to case, as upper.PCB
  // shows.
  const std::vector<TCase> cases = {
      {"foreign.PCB", "V1.0 OBRIS_ASCII board\r\n", "UNKNOWN.PCB", "PCB"},
      {"number.PCB", " 1234 \r\nrest of it", "PCB", "PCB"},
      {"hex.pcb", "$1F\nrest", "PCB", "PCB"},
      {"binary.PCB", "PCB 5.0 Binary File", "PCB", "PCB"},
      {"upper.PCB", "header trevan_advanced_pcb|x", "PCB", "PCB"},
      {"board.PCB", "VERSION 2\r\nBOARD x", "UNKNOWN.PCB", "PCB"},
      {"section.PCB", "SECTION DesignData\r\nENDSECTION", "UNKNOWN.PCB", "PCB"},
      {"other.PCB", "nothing known", "PCB", "PCB"},
      {"pcblib.Lib", "PCB 4.0 Binary Library File", "PCBLIB", "LIBRARY"},
      {"schlib.LIB", "Trevan for Windows - Schematic Library Editor Ascii File Version 5.0", "SCHLIB", "LIBRARY"},
      {"sheet.Sch", "Trevan for Windows - Schematic Capture Binary File Version 1.2", "SCH", "SCHEMATIC"},
  };
  for (const TCase& c : cases) Write(Dir() + c.Name, c.Header);
  for (bool on : {true, false}) {
    OldFormats(on);
    // The second pass asks about the same paths, so without this it would get the first pass's
    // answers back from the cache.
    TDocumentKindCache::Current().Clear();
    for (const TCase& c : cases)
      EXPECT_EQ(on ? c.WithSwitch : c.WithoutSwitch, EditorName(Dir() + c.Name)) << c.Name << " switch " << on;
  }
}

TEST_F(Detection, TheHeaderOfACompoundFileComesFromItsHeaderStream) {
  OldFormats(true);
  const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // The text after the signature would pass as a board header in a plain file. Once the signature
  // marks a compound file, it must not be read that way.
  Write(Dir() + "stored.PCB", signature + "PCB 6.0 Binary File");
  EXPECT_EQ("TEXT", EditorName(Dir() + "stored.PCB"));  // a damaged compound file: no header, the table decides

  std::vector<std::string> asked;
  // The replacement reader records the paths it is given, so the test can check that it was asked
  // once and with the right file.
  SetCompoundFileHeaderReader([&](const std::string& path) {
    asked.push_back(path);
    return std::string("PCB 6.0 Binary File");
  });
  // The TEXT answer from above is cached under this path and would otherwise hide the new reader.
  TDocumentKindCache::Current().Clear();
  EXPECT_EQ("PCB", EditorName(Dir() + "stored.PCB"));
  EXPECT_EQ(std::vector<std::string>{Dir() + "stored.PCB"}, asked);
}

TEST_F(Detection, LegacyCompoundFilesAreKnownByTheirHeaderStream) {
  OldFormats(true);
  auto write = [&](const std::string& name, const std::string& header) {
    auto root = TCompoundStorage::CreateFile(Dir() + name, STGM_SHARE_EXCLUSIVE | STGM_READWRITE);
    auto stream = root->CreateStream("FileHeader", STGM_SHARE_EXCLUSIVE | STGM_READWRITE);
    // The header text sits between four leading bytes and a zero. The four bytes are the same for
    // headers of different lengths, so the text is ended by the zero, and the words after it must
    // not appear in the result.
    const std::string bytes = std::string("\x15\0\0\0", 4) + header + std::string(1, '\0') + "after the zero";
    stream->Write(bytes.data(), bytes.size());
  };
  write("new.PCB", "PCB 6.0 Binary File");
  write("foreign.PCB", "OBRIS_ASCII");
  write("ansi.PCB", "PCB 6.0 Binary File \xE9");
  EXPECT_EQ("PCB", EditorName(Dir() + "new.PCB"));
  EXPECT_EQ("UNKNOWN.PCB", EditorName(Dir() + "foreign.PCB"));
  // The byte 0xE9 comes back as the two bytes C3 A9: the stream holds ANSI text and the reader
  // returns UTF-8.
  EXPECT_EQ("PCB 6.0 Binary File \xC3\xA9", ReadCompoundFileHeaderText(Dir() + "ansi.PCB"));
  EXPECT_EQ("", ReadCompoundFileHeaderText(Dir() + "missing.PCB"));

  // A damaged compound file has no header text and gives no error.
  std::string bytes = ReadTestFile(Dir() + "new.PCB");
  // Cutting the file in half keeps its signature, so it is still taken for a compound file but can
  // no longer be read as one. No table line covers PCB in this test, hence TEXT below.
  bytes.resize(bytes.size() / 2);
  Write(Dir() + "damaged.PCB", bytes);
  EXPECT_EQ("", ReadCompoundFileHeaderText(Dir() + "damaged.PCB"));
  EXPECT_EQ("TEXT", EditorName(Dir() + "damaged.PCB"));
  EXPECT_EQ(0, VFSAPI_VFS_IOResult());
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(Detection, VirtualFilesAreReadThroughTheFileSystem) {
  OldFormats(true);
  const std::string drive = Map(Dir() + "storage");
  // No line for PCB is written to the table here, so the kind PCB must come from the number in the
  // file's first line, read through the mapped drive.
  WriteItem(drive + ":\\board.PCB", "42\r\n");
  WriteItem(drive + ":\\doc.pdf", "%PDF");
  std::string kind, subKind;
  DetectDocumentKind(drive + ":\\board.PCB", true, false, kind, subKind);
  EXPECT_EQ("PCB", kind);
  DetectDocumentKind(drive + ":\\doc.pdf", true, false, kind, subKind);
  EXPECT_EQ("PDF", kind);
  EXPECT_EQ(0, VFS_IOResult());
}

TEST_F(Detection, AResultThatDoesNotFitTheBufferLeavesItEmpty) {
  // A path of 5000 bytes with no extension the table knows: its kind holds its extension.
  const std::string path = Dir() + "x." + std::string(5000, 'e');
  char buffer[kVFSAPIBufferSize];
  std::fill(buffer, buffer + sizeof buffer, 'x');
  Write(SystemFolder() + "FileExtensions.Txt", "[FileExtensions]\nDefault=UNKNOWN\n");
  ReloadKinds();
  VFSAPI_VFS_GetFileEditorName(path.c_str(), buffer);
  // The result is not cut short: the export writes just the closing zero, which is why the second
  // byte still holds the x from the fill, and reports the failure as result 2.
  EXPECT_EQ('\0', buffer[0]);
  EXPECT_EQ('x', buffer[1]);
  EXPECT_EQ(2, VFSAPI_VFS_IOResult());
  VFSAPI_VFS_SetFileEditorName(path.c_str(), "SCH");  // accepted, nothing done
  // The result describes the latest call, so the earlier 2 is gone.
  EXPECT_EQ(0, VFSAPI_VFS_IOResult());
}

// ---- The cache ------------------------------------------------------------------------------------

class KindCache : public TKindsTest {};

// The text check is not part of the cache key. The first question, asked without it, stores
// UNKNOWN.abc, and the second gets that back although it asks for the check. A path in another
// case is a separate entry and is detected for itself.
TEST_F(KindCache, TheFirstQuestionDecidesAndCaseMakesTwoEntries) {
  Write(SystemFolder() + "FileExtensions.Txt", "[FileExtensions]\nDefault=UNKNOWN\n");
  ReloadKinds();
  Write(Dir() + "notes.abc", "text");
  Write(Dir() + "NOTES.abc", "text");
  EXPECT_EQ("UNKNOWN.abc", GetDocumentKindFromPath(Dir() + "notes.abc", false));
  EXPECT_EQ("UNKNOWN.abc", GetDocumentKindFromPath(Dir() + "notes.abc", true));
  EXPECT_EQ("TEXT", GetDocumentKindFromPath(Dir() + "NOTES.abc", true));  // another entry, detected anew
  EXPECT_EQ(2u, TDocumentKindCache::Current().Count());
}

TEST_F(KindCache, TheOldestEntryGoesWhenTheCacheIsFull) {
  TDocumentKindCache& cache = TDocumentKindCache::Current();
  std::vector<std::string> paths;
  // One path more than the cache holds, so storing the last one pushes out paths[0].
  for (int i = 0; i < 501; ++i) {
    paths.push_back(Dir() + "f" + std::to_string(i) + ".pdf");
    Write(paths.back(), "%PDF");
    EXPECT_EQ("PDF", GetDocumentKindFromPath(paths.back(), true));
  }
  EXPECT_EQ(500u, cache.Count());
  std::string kind, subKind;
  EXPECT_FALSE(cache.TryGetDocumentKind(paths[0], kind, subKind));
  // This lookup finds paths[1] but does not renew it: the entry is still the next to go when
  // paths[0] is stored again. Age counts from storing, not from last use.
  EXPECT_TRUE(cache.TryGetDocumentKind(paths[1], kind, subKind));

  // The first path is detected again (its content now says TEXT) and pushes out the second.
  Write(paths[0], "plain");
  EXPECT_EQ("TEXT", GetDocumentKindFromPath(paths[0], true));
  EXPECT_FALSE(cache.TryGetDocumentKind(paths[1], kind, subKind));
  int cached = 0;
  // Indexes 2 to 500 make 499 entries, which together with paths[0] fill the cache to 500. So
  // storing paths[0] again pushed out exactly one entry.
  for (size_t i = 2; i < paths.size(); ++i) cached += cache.TryGetDocumentKind(paths[i], kind, subKind) ? 1 : 0;
  EXPECT_EQ(499, cached);
  EXPECT_EQ(500u, cache.Count());
}

TEST_F(KindCache, ThreadsShareTheCache) {
  // More paths than the cache holds, asked from several threads at once with and without the CAM
  // check: every answer is the file's kind and the cache never grows past its capacity.
  std::vector<std::string> paths;
  for (int i = 0; i < 600; ++i) {
    paths.push_back(Dir() + "t" + std::to_string(i) + (i % 2 ? ".pdf" : ".gbr"));
    Write(paths.back(), i % 2 ? "%PDF" : "G04*D01*M02*");
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2; ++round)
        for (size_t i = static_cast<size_t>(t); i < paths.size(); i += 2) {
          std::string kind, subKind;
          if (t % 2) {
            GetDocumentKindAndSubKind(paths[i], true, kind, subKind);
          } else {
            kind = GetDocumentKindFromPath(paths[i], true);
          }
          const bool pdf = i % 2 == 1;
          if (pdf ? kind != "PDF" : (kind != "TEXT" && kind != "FABRIMO")) ++wrong;
          // The size is checked while other threads are storing, so a moment above the capacity
          // would be counted too.
          if (TDocumentKindCache::Current().Count() > TDocumentKindCache::kCapacity) ++wrong;
        }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, wrong.load());
  // The threads ask for 600 different paths between them, more than the capacity, so the cache
  // must end up exactly full.
  EXPECT_EQ(TDocumentKindCache::kCapacity, TDocumentKindCache::Current().Count());
}

TEST_F(KindCache, TheCamCheckReplacesAnEntryMadeWithoutIt) {
  const std::string gerber = "G04 layer*\nD01*\nM02*\n";
  Write(Dir() + "first.gbr", gerber);
  Write(Dir() + "second.gbr", gerber);
  std::string kind, subKind;

  // Asking with the CAM check first stores FABRIMO, and the plain question below then gets that
  // kind from the cache.
  GetDocumentKindAndSubKind(Dir() + "first.gbr", true, kind, subKind);
  EXPECT_EQ("FABRIMO", kind);
  EXPECT_EQ("CAM_FABRIMO", subKind);
  EXPECT_EQ("FABRIMO", GetDocumentKindFromPath(Dir() + "first.gbr", true));

  // In the other order the plain question stores TEXT, and asking it again changes nothing. The
  // question with the CAM check must not accept that entry: it detects again and replaces it, so
  // the plain question then answers FABRIMO.
  EXPECT_EQ("TEXT", GetDocumentKindFromPath(Dir() + "second.gbr", true));
  EXPECT_EQ("TEXT", GetDocumentKindFromPath(Dir() + "second.gbr", true));
  GetDocumentKindAndSubKind(Dir() + "second.gbr", true, kind, subKind);
  EXPECT_EQ("FABRIMO", kind);
  EXPECT_EQ("FABRIMO", GetDocumentKindFromPath(Dir() + "second.gbr", true));

  // Unknown content keeps the sub-kind "UNDEF_DOCSUBKIND", which is cached too.
  Write(Dir() + "plain.txt", "words");
  GetDocumentKindAndSubKind(Dir() + "plain.txt", true, kind, subKind);
  EXPECT_EQ("TEXT", kind);
  EXPECT_EQ("UNDEF_DOCSUBKIND", subKind);
}

// Both files hold the same Gerber text, so the extension alone makes the difference. It is
// compared as a whole and without regard to case: TMP is left out of the check, tmp2 is not.
TEST_F(KindCache, ATemporaryFileIsNeverCamChecked) {
  Write(Dir() + "plot.TMP", "G04 layer*\nD01*\nM02*\n");
  Write(Dir() + "plot.tmp2", "G04 layer*\nD01*\nM02*\n");
  std::string kind, subKind;
  GetDocumentKindAndSubKind(Dir() + "plot.TMP", true, kind, subKind);
  EXPECT_EQ("UNDEF_DOCSUBKIND", subKind);
  GetDocumentKindAndSubKind(Dir() + "plot.tmp2", true, kind, subKind);
  EXPECT_EQ("CAM_FABRIMO", subKind);
}

}  // namespace
