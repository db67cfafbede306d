// Files dropped on a document window open as documents of the demonstration server: only the
// existing files, each once, and a missing file or a folder in the list stops nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "gui/docform/GUIDocForm.h"
#include "tests/install/DemoServerTestSupport.h"

namespace {

class DemoDroppedFiles : public TDemoServerTest {
 protected:
  DemoDroppedFiles() : TDemoServerTest(true) {}
};

TEST_F(DemoDroppedFiles, OnlyExistingFilesOpenEachOnce) {
  const std::string first = WriteText("first.txt"), second = WriteText("second.txt");
  const std::string folder = SystemFolder() + "../dropped-folder.txt";
  std::filesystem::create_directories(folder);
  {
    TDocumentForm form(nullptr);
    form.OpenFilesFromList({});
    EXPECT_EQ(DocumentCount(), 0);
    form.OpenFilesFromList({first, SystemFolder() + "../missing.txt", folder, second});
    EXPECT_EQ(DocumentCount(), 2);
    ComPtr<IServerDocument> document;
    EXPECT_EQ(FClient->FindOpenDocument(second, document.Put()), S_OK);
    EXPECT_NE(document, nullptr);
    form.OpenFilesFromList({first});
    EXPECT_EQ(DocumentCount(), 2) << "an open file is not opened a second time";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
