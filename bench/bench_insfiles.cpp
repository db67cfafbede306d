// Reading an installation: 1,000 generated installation files, each with about twenty commands, two
// window kinds with bars and filters, two panels and (new format) an options-page tree, read and
// added to a fresh registry. One case per format; the "file" counter is the time per file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/InsFiles.h"
#include "catalog/ServerRecords.h"
#include "catalog/GUIIconLibrary.h"

namespace {

constexpr int kFiles = 1000;
constexpr int kCommands = 20;

// Pads with zeros to four digits, so 7 gives "0007". The number must lie in 0 to 9999: with five
// digits the unsigned subtraction would wrap to a huge length.
std::string Number(int i) {
  std::string text = std::to_string(i);
  return std::string(4 - text.size(), '0') + text;
}

// Builds the line-oriented format: CRLF line ends, a keyword followed by its values in order, and
// quotes around values that contain spaces. Only commands and the options set are closed with a
// word of their own.
std::string OldFormatFile(const std::string& name) {
  std::string text = "ClientInsFile 0.0\r\n";
  text += "EditorName " + name + "\r\nEditorExePath '" + name + ".dll'\r\nEditorDescription 'Server " + name + "'\r\n";
  text += "Version 'Version 1.2' Date 'March 3,2004' SupportsDDB True StartupMode OnCall\r\n";
  for (int c = 0; c < kCommands; ++c) {
    text += "EditorCommand Command" + std::to_string(c) + "\r\n  LongSummary 'Does thing " + std::to_string(c) +
            "'\r\n  SimpleParameter Mode\r\n  MultiChoiceParameter Kind 'a' 'b' EndChoices\r\nEnd\r\n";
  }
  for (int k = 0; k < 2; ++k) {
    // The bar, filter and class lines below repeat this name to say which window kind they belong
    // to, and the options set at the end names the first kind again. A change to its form must be
    // made there too.
    const std::string kind = name + "_K" + std::to_string(k);
    text += "EditorWindowKind " + kind + " 'New document' EXT" + std::to_string(k) + " 'A document' Icon" +
            std::to_string(k) + "\r\n";
    text += "EditorBar " + kind + " MainMenu Menu\r\nEditorBar " + kind + " Tools Toolbar\r\nEditorBar " + kind +
            " Keys HotkeyTable\r\n";
    text += "EditorFileLoadKind " + kind + " 'Documents (*.d" + std::to_string(k) + ")'\r\n";
    text += "EditorFileSaveKind " + kind + " 'Documents (*.d" + std::to_string(k) + ")'\r\n";
    text += "EditorWindowKindClass " + kind + " Sheets\r\n";
  }
  for (int p = 0; p < 2; ++p)
    text += "PanelInfo " + name + "_Panel" + std::to_string(p) + " Navigation panel.bmp F" + std::to_string(p + 2) +
            " True False True 'SCH, PCB' ''\r\n";
  text += "OptionsSet " + name + "_Set Sort " + name + "_K0 AllProjectKinds End\r\n";
  return text;
}

// Builds the block format: LF line ends, "Key = value" pairs and an End for each block. It carries
// the same counts of commands, window kinds and panels as the old format, and adds import and
// export filters and options pages.
std::string NewFormatFile(const std::string& name) {
  std::string text = "NewInsFile 1.0\n";
  text += "Server\n  EditorName = " + name + "\n  EditorExePath = '" + name + ".dll'\n  EditorDescription = 'Server " +
          name + "'\n  Version = 'Version 1.2'\n  SupportsDDB = True\n  Implements = 'F" + name + "'\nEnd\n";
  for (int c = 0; c < kCommands; ++c) {
    // The Parameters key is given twice, once for each parameter, rather than once with a list.
    text += "Command\n  Name = Command" + std::to_string(c) + "\n  LongSummary = 'Does thing " + std::to_string(c) +
            "'\n  Parameters = Mode\n  Parameters = Kind\nEnd\n";
  }
  for (int k = 0; k < 2; ++k) {
    text += "EditorWindowKind\n  Name = " + name + "_K" + std::to_string(k) +
            "\n  NewWindowCaption = 'New document'\n  NewWindowExtention = EXT" + std::to_string(k) +
            "\n  IconName = Icon" + std::to_string(k) + "\n";
    text += "  EditorBar Name = MainMenu BarType = Menu End\n  EditorBar Name = Tools BarType = Toolbar End\n"
            "  EditorBar Name = Keys BarType = HotkeyTable End\n";
    text += "  EditorClasses Sheets End\n  LoadFilters 'Documents (*.d)' End\n  SaveFilters 'Documents (*.d)' End\n"
            "  FileExtensions '*.d' End\n";
    text += "  ImportFilters\n    Filter Name = Foreign FileExtensions = '*.f' Group = Imports End\n"
            "    Filter Name = Other FileExtensions = '*.o' Group = Imports End\n  End\n";
    // Three blocks close here in turn: the Filter, then ExportFilters, then the EditorWindowKind
    // opened at the top of the loop body.
    text += "  ExportFilters\n    Filter Name = Pdf FileExtensions = '*.pdf' Server = Printer End\n  End\nEnd\n";
  }
  for (int p = 0; p < 2; ++p)
    text += "PanelInfo\n  Name = " + name + "_Panel" + std::to_string(p) +
            "\n  Category = Navigation\n  ButtonVisible = True\n  CanDockVertical = False\n"
            "  DocumentKinds SCH 'PCB' End\nEnd\n";
  // The two inner pages are each written on one line with their own End, and the last End closes
  // the outer page. This gives a tree of one parent with two children.
  text += "OptionsPage\n  ServerName = " + name + "\n  Caption = General\n  FormName = GeneralForm\n"
          "  OrderIndex = 1\n  CanSaveToCloud = True\n"
          "  OptionsPage Caption = One FormName = OneForm End\n"
          "  OptionsPage Caption = Two FormName = TwoForm ImportImplemented = False End\n"
          "End\n";
  return text;
}

// The generated installation files in a temporary folder, with a placeholder library beside each.
class TGeneratedInstallation {
 public:
  explicit TGeneratedInstallation(std::string (*generate)(const std::string& name)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeb-bench-insXXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's writable buffer,
    // and the string holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    FFolder = pattern;
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "Srv" + Number(i);
      const std::string path = FFolder + "/" + name + ".INS";
      // The temporary stream is closed at the end of the statement, so the file is complete before
      // anything reads it. Binary mode keeps the generated line ends as they are.
      std::ofstream(path, std::ios::binary) << generate(name);
      // Opening the stream is enough to create an empty file. For server 7 it is "Srv0007.so",
      // while the installation text names "Srv0007.dll".
      std::ofstream(FFolder + "/" + name + ".so", std::ios::binary);
      FPaths.push_back(path);
    }
  }
  ~TGeneratedInstallation() {
    std::error_code error;
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(FFolder, error);
  }
  const std::vector<std::string>& Paths() const { return FPaths; }

 private:
  std::string FFolder;
  std::vector<std::string> FPaths;
};

void ReadInstallation(benchmark::State& state, std::string (*generate)(const std::string& name)) {
  const TGeneratedInstallation installation(generate);
  for (auto _ : state) {
    // Emptying the registry and the icon library is kept out of the measured time. It has to
    // happen in each iteration, or the same thousand servers would be added again to a registry
    // that already holds them.
    state.PauseTiming();
    ResetInstalledServers();
    IconLibrary().Clear();
    state.ResumeTiming();
    // Fetched anew after each reset, so no reference is carried over from before it.
    TInstalledServers& servers = InstalledServers();
    for (const std::string& path : installation.Paths()) {
      std::unique_ptr<TServerRecord> record = ReadServerInsFile(path, path);
      if (!record) {
        state.SkipWithError("a generated installation file gave no record");
        return;
      }
      // The registry takes over the record, and the local pointer is empty afterwards.
      servers.AddServer(std::move(record));
    }
    benchmark::DoNotOptimize(servers.NumServers());
  }
  // The registry is emptied before each iteration, so the count left after the loop is that of the
  // last one: 1000, however many iterations ran.
  if (InstalledServers().NumServers() != kFiles) state.SkipWithError("not every server was installed");
  state.SetItemsProcessed(state.iterations() * kFiles);
  // The rate counter multiplies the files by the iterations and divides by the elapsed time, and
  // the inversion turns files per second into seconds per file. An iteration of 500 ms thus shows
  // as 0.5 ms.
  state.counters["file"] =
      benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // Both registries are global, so they are emptied here to keep this format's records from
  // staying behind for the next benchmark.
  ResetInstalledServers();
  IconLibrary().Clear();
}

void BM_ReadInstallation_OldFormat(benchmark::State& state) { ReadInstallation(state, OldFormatFile); }
void BM_ReadInstallation_NewFormat(benchmark::State& state) { ReadInstallation(state, NewFormatFile); }

BENCHMARK(BM_ReadInstallation_OldFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadInstallation_NewFormat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
