// Opening a PDF document at a page: the replaceable routine, the viewer found on the PATH (recording
// scripts stand in for the viewers), the desktop fallback with its warning, and the missing viewer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/RT_PDFViewer.h"
#include "platform/DesktopOpen.h"
#include "tests/common/LocationsTestSupport.h"

namespace pdfviewer_test {

class OpenPdf : public TInstallationTest {
 protected:
  // The PATH names the test's own bin folder, so just the programs a test puts there can be found,
  // whatever the machine has installed.
  OpenPdf() : FPath("PATH", Path("bin")) {
    std::filesystem::create_directories(Path("bin"));
    SetPDFPageWarningRoutine([this] { ++Warnings; });
    platform_desktop::SetDesktopOpenRoutine([this](const std::vector<std::string>& arguments) {
      Opened.push_back(arguments);
      return true;
    });
  }
  ~OpenPdf() override {
    SetOpenPDFAtPageRoutine(nullptr);
    SetPDFPageWarningRoutine(nullptr);
    platform_desktop::SetDesktopOpenRoutine(nullptr);
  }
  // A program on the test's PATH that writes its arguments, one a line, to bin/<name>.args.
  void RecordingProgram(const std::string& name, const std::string& answer = {}) {
    const std::string script = Path("bin/" + name);
    const std::string record = Path("bin/" + name + ".args");
    // The script writes to a .part file and renames it once complete, because Recorded reads as
    // soon as the final name exists. mv is called by its full path, since the PATH leads to
    // nothing but the test's folder. The answer goes to standard output for a caller that queries
    // the program.
    WriteTestFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                              ".part'\n/bin/mv '" + record + ".part' '" + record + "'\n" +
                              (answer.empty() ? "" : "printf '%s\\n' '" + answer + "'\n"));
    ::chmod(script.c_str(), 0755);
  }
  // The arguments the program recorded, waiting for the started program to write them.
  std::vector<std::string> Recorded(const std::string& name) {
    const std::string record = Path("bin/" + name + ".args");
    // The time limit keeps a program that was never started from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    std::vector<std::string> lines;
    std::string text = ReadTestFile(record), line;
    // An empty argument stays as an empty line, but one containing a newline would come back as
    // two.
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }
  std::string Pdf(const std::string& name) {
    WriteFile(name, "%PDF-1.4\n");
    return Path(name);
  }
  TScopedEnv FPath;
  int Warnings = 0;
  std::vector<std::vector<std::string>> Opened;
};

TEST_F(OpenPdf, AnInstalledRoutineTakesTheRequest) {
  std::vector<std::string> requests;
  // The routine gets name and page as they were passed, although no such file was created, and its
  // answer becomes the result of OpenPDFAtPage.
  SetOpenPDFAtPageRoutine([&](const std::string& file, int32_t page) {
    requests.push_back(file + "#" + std::to_string(page));
    return page == 3;
  });
  EXPECT_TRUE(OpenPDFAtPage("manual.pdf", 3));
  EXPECT_FALSE(OpenPDFAtPage("manual.pdf", 1));
  EXPECT_EQ((std::vector<std::string>{"manual.pdf#3", "manual.pdf#1"}), requests);
}

TEST_F(OpenPdf, APageViewerGetsThePageAndTheFileAsOneArgument) {
  RecordingProgram("okular");
  RecordingProgram("evince");
  // okular is installed as well; the answer of xdg-mime decides for evince.
  RecordingProgram("xdg-mime", "org.gnome.Evince.desktop");
  EXPECT_EQ(FindPDFPageViewer(), "evince") << "the user's default when it takes pages";
  const std::string file = Pdf("docs/a \"quoted\" name.pdf");
  EXPECT_TRUE(OpenPDFAtPage(file, 12));
  EXPECT_EQ(Recorded("evince"), (std::vector<std::string>{"-i", "12", file}));
  EXPECT_EQ(Warnings, 0);
  EXPECT_TRUE(Opened.empty());

  // The "./" keeps a name with a leading dash from being read as an option. Page 0 adds no page
  // arguments at all.
  EXPECT_EQ(PDFViewerArguments("okular", "-x.pdf", 3), (std::vector<std::string>{"okular", "-p", "3", "./-x.pdf"}));
  EXPECT_EQ(PDFViewerArguments("zathura", "a.pdf", 0), (std::vector<std::string>{"zathura", "a.pdf"}));
}

TEST_F(OpenPdf, AMissingFileIsFoundInTheHelpFolder) {
  RecordingProgram("zathura");
  const std::string help = Pdf("inst/Help/manual.pdf");
  // The given folder does not exist, so the bare file name is looked up in inst/Help. A name that
  // is missing there too, or an empty one, fails.
  EXPECT_TRUE(OpenPDFAtPage(Path("elsewhere/manual.pdf"), 2));
  EXPECT_EQ(Recorded("zathura"), (std::vector<std::string>{"-P", "2", help}));
  EXPECT_FALSE(OpenPDFAtPage(Path("nowhere/other.pdf"), 1));
  EXPECT_FALSE(OpenPDFAtPage("", 1));
}

TEST_F(OpenPdf, WithoutAPageViewerTheDesktopOpensItAfterTheWarning) {
  RecordingProgram("xdg-open");
  const std::string file = Pdf("-leading.pdf");
  // The fixture's routine receives the command, so Opened shows it. The full path does not start
  // with the dash of the file name and needs no "./".
  EXPECT_TRUE(OpenPDFAtPage(file, 3));
  EXPECT_EQ(Warnings, 1);
  EXPECT_TRUE(OpenPDFAtPage(file, 1));
  EXPECT_EQ(Warnings, 1) << "page 1 needs no warning";
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened[0], (std::vector<std::string>{"xdg-open", file}));
  EXPECT_EQ(platform_desktop::DesktopOpenArguments("-x.pdf"), (std::vector<std::string>{"xdg-open", "./-x.pdf"}));

  EXPECT_TRUE(IsPDFPageWarningEnabled());
  SetPDFPageWarningEnabled(false);
  EXPECT_FALSE(IsPDFPageWarningEnabled());
  // The setting is shared by the whole program, so it is put back for the tests that follow.
  SetPDFPageWarningEnabled(true);
}

TEST_F(OpenPdf, WithNoProgramAtAllTheErrorBoxNamesTheFile) {
  SetTestMode();
  const std::string file = Pdf("manual.pdf");
  // The call runs in a child whose output is compared. The message gives the file name without its
  // folder.
  const std::string output = ChildOutput([&] { OpenPDFAtPage(file, 4); }, 1);
  EXPECT_EQ(output,
            "ShowDialogWithCaption withError Acrobat Reader is not detected in the system.\r\nCannot open manual.pdf "
            "file.\n");
}

}  // namespace pdfviewer_test
