// The tree list's text export: rows in tree order, the visible columns' texts separated by tabs,
// lines ended by CR LF.
#include "platform/AtomicFile.h"
#include "platform/RT_MemoryStream.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/treelist/TreeList.h"

namespace gui {

std::string TdxTreeList::ExportText(bool selectedOnly) {
  std::string out;
  const int count = VisibleColumnCount();
  for (TdxTreeListNode* n = TopNode(); n; n = n->GetNext()) {
    if (selectedOnly && !n->Selected()) continue;
    for (int p = 0; p < count; ++p) {
      if (p > 0) out += '\t';
      out += n->Strings(VisibleColumns(p)->Index());
    }
    out += "\r\n";
  }
  return out;
}

void TdxTreeList::SaveToTextFile(const std::string& path, bool selectedOnly) {
  std::string error;
  if (!ReplaceFileAtomically(path, ExportText(selectedOnly), 0644, error))
    throw EFCreateError("Cannot write the grid contents to \"" + path + "\": " + error);
}

void TdxTreeList::CopyAllToClipboard() { Clipboard().SetAsText(ExportText(false)); }

}  // namespace gui
