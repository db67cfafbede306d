// The panel of the demonstration server, "Text Files": a panel form of the shared windowing layer
// whose list shows the server's open text documents, one row per document (its file name, the
// folder left out), in the order they were opened. The server keeps the list current whenever it
// makes, renames or lets go of a document.
#pragma once

#include <string>
#include <vector>

#include "xp/forms/ServerViews.h"

namespace gui {
class TCustomListBox;
}

// The panel's view name, as the server's installation file declares the panel.
constexpr const char* kDemoTextPanelName = "Text Files";

class TDemoTextPanel : public TServerPanelView {
  ZEB_CLASS_DESCRIPTOR(TDemoTextPanel, TServerPanelView)

 public:
  TDemoTextPanel();

  // The rows become the file names of these paths, in this order; the selected row stays on the
  // same document when it is still listed.
  void ShowDocuments(const std::vector<std::string>& paths);
  gui::TCustomListBox* List() const { return FList; }

 private:
  gui::TCustomListBox* FList = nullptr;
  std::vector<std::string> FPaths;
};
