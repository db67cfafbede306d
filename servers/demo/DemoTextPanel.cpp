/*
 * Fills a list box with the documents' bare file names, while FPaths keeps the full paths at the
 * same indexes, so a row number leads back to its document.
 */
#include "servers/demo/DemoTextPanel.h"

#include <algorithm>

#include "common/rt_FileUtil.h"
#include "platform/gui/ListBox.h"

TDemoTextPanel::TDemoTextPanel() : TServerPanelView(kDemoTextPanelName, new TServerPanelForm(nullptr)) {
  TServerPanelForm* form = PanelForm();
  form->SetCaption(kDemoTextPanelName);
  FList = new gui::TCustomListBox(form);
  FList->SetAlign(gui::TAlign::alClient);
  FList->SetParent(form);
}

void TDemoTextPanel::ShowDocuments(const std::vector<std::string>& paths) {
  const int selected = FList->ItemIndex();
  const std::string selectedPath = selected >= 0 && selected < static_cast<int>(FPaths.size())
                                       ? FPaths[static_cast<size_t>(selected)]
                                       : std::string();
  FPaths = paths;
  gui::TStrings& items = FList->Items();
  items.BeginUpdate();
  items.Clear();
  for (const std::string& path : FPaths) items.Add(ExtractFileName(path));
  items.EndUpdate();
  const auto kept = std::find(FPaths.begin(), FPaths.end(), selectedPath);
  // The selection follows the path, not the row: a document moving from row 0 to row 1 stays
  // selected, and -1 selects nothing.
  FList->SetItemIndex(selectedPath.empty() || kept == FPaths.end() ? -1 : static_cast<int>(kept - FPaths.begin()));
}
