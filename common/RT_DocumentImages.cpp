#include "common/RT_DocumentImages.h"

#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Util.h"
#include "common/rt_FileUtil.h"
#include "platform/gui/Graphics.h"

namespace {

// The image file of a document kind; empty when there is none.
std::string FindKindImageFile(IClient& client, const std::string& kind) {
  constexpr int32_t kFolders = kImageSearchDocumentImages | kImageSearchButtons;
  ComPtr<IServerWindowKind> windowKind;
  if (Succeeded(client.GetWindowKindByName(kind, windowKind.Put())) && windowKind) {
    std::string icon;
    if (Succeeded(windowKind->GetIconName(icon)) && !icon.empty()) {
      const std::string path = FindImageFile(icon, kFolders);
      if (FileExists(path)) return path;
    }
  }
  const std::string path = FindImageFile(kind, kFolders);
  return FileExists(path) ? path : std::string();
}

}  // namespace

void GetDocumentImageBitmap(const std::string& fileName, const std::string& kind, gui::TBitmap& bitmap) {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  std::string documentKind = kind;
  if (documentKind.empty() && Failed(client->GetDocumentKind(fileName, true, documentKind))) return;
  if (documentKind.empty()) return;
  const std::string path = FindKindImageFile(*client, documentKind);
  if (path.empty()) return;
  gui::TPicture picture;
  try {
    picture.LoadFromFile(path);
  } catch (const Exception&) {
    return;  // not a picture: the document has no image
  }
  gui::TGraphic* graphic = picture.Graphic();
  if (!graphic || graphic->Empty()) return;
  bitmap.SetSize(graphic->Width(), graphic->Height());
  gui::TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(gui::clFuchsia);
  canvas.FillRect(TRect{0, 0, graphic->Width(), graphic->Height()});
  canvas.Draw(0, 0, graphic);
  bitmap.SetTransparentColor(gui::clFuchsia);
}
