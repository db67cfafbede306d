// Opening a PDF document at a page: the replaceable routine and the default's file lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/RT_PDFViewer.h"
#include "tests/common/LocationsTestSupport.h"

namespace {

class OpenPdf : public TInstallationTest {
 protected:
  ~OpenPdf() override { SetOpenPDFAtPageRoutine(nullptr); }
};

TEST_F(OpenPdf, AnInstalledRoutineTakesTheRequest) {
  std::vector<std::string> requests;
  SetOpenPDFAtPageRoutine([&](const std::string& file, int32_t page) {
    requests.push_back(file + "#" + std::to_string(page));
    return page == 3;
  });
  EXPECT_TRUE(OpenPDFAtPage("manual.pdf", 3));
  EXPECT_FALSE(OpenPDFAtPage("manual.pdf", 1));
  EXPECT_EQ((std::vector<std::string>{"manual.pdf#3", "manual.pdf#1"}), requests);
}

TEST_F(OpenPdf, TheDefaultStartsNothingForAFileThatIsNowhere) {
  // Neither as given nor in the help folder: no viewer is started.
  EXPECT_FALSE(OpenPDFAtPage(Path("nowhere/manual.pdf"), 1));
  EXPECT_FALSE(OpenPDFAtPage("", 1));
}

}  // namespace
