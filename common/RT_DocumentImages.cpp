#include "common/RT_DocumentImages.h"

#include <map>
#include <memory>

#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Util.h"
#include "common/rt_FileUtil.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"

namespace {

constexpr int32_t kAllImageFolders = kImageSearchProgramFolder | kImageSearchButtons | kImageSearchDocumentImages |
                                     kImageSearchExtensions | kImageSearchHelpImages;

struct TMainImages {
  std::unique_ptr<gui::TCustomImageList> List;
  std::map<std::string, int> Indexes;  // by FoldCase of the name
};
// Emptied by FreeMainImageList; what is still held at process exit is left to the system, since
// the windowing layer its pictures belong to has ended by then.
TMainImages& MainImages() {
  static auto* images = new TMainImages();
  return *images;
}

// Adds the picture of the image file (all five folders searched) at the list's size; -1 when the
// file is missing or no picture.
int AddImageFile(gui::TCustomImageList& list, const std::string& fileName) {
  const std::string path = FindImageFile(fileName, kAllImageFolders);
  if (path.empty() || !FileExists(path)) return -1;
  gui::TPicture picture;
  try {
    picture.LoadFromFile(path);
  } catch (const std::exception&) {
    return -1;
  }
  gui::TGraphic* graphic = picture.Graphic();
  if (!graphic || graphic->Empty()) return -1;
  gui::TBitmap bitmap(list.Width(), list.Height(), gui::TPixelFormat::pf32bit);
  gui::TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(gui::clFuchsia);
  canvas.FillRect(TRect{0, 0, list.Width(), list.Height()});
  canvas.Draw(0, 0, graphic);
  return list.AddMasked(&bitmap, gui::clFuchsia);
}

// Whether the text begins with the prefix, case ignored.
bool BeginsWith(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

// The extension (with its dot) of the file part of a path of either separator; empty when none.
std::string ExtensionOf(const std::string& path) {
  const std::size_t sep = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
  return path.substr(dot);
}

int Remember(const std::string& name, int index) {
  if (index >= 0) MainImages().Indexes[FoldCase(name)] = index;
  return index;
}

// The image name of a navigation address.
std::string AddressImageName(IClient& client, const std::string& address) {
  ComPtr<INavigationSystem> navigation;
  std::string protocol, path, parameters;
  if (Failed(client.GetNavigationSystem(navigation.Put())) || !navigation ||
      Failed(navigation->ParseAddress(address, protocol, path, parameters)))
    return "PICKATASK";
  const std::string extension = ExtensionOf(path);
  if (SameText(protocol, "zeb")) return "home";
  if (SameText(protocol, "http") || SameText(protocol, "https") || SameText(protocol, "ftp")) return "html";
  if (SameText(extension, ".pdf")) return "pdf";
  if (BeginsWith(path, "mk:")) return "htmlhelp";
  if (SameText(extension, ".htm") || SameText(extension, ".html")) return "html";
  if (SameText(extension, ".xml")) return "XML";
  return "NavScene_" + protocol + "_" + path;
}

}  // namespace

gui::TCustomImageList* GetMainImageList() {
  TMainImages& images = MainImages();
  if (images.List) return images.List.get();
  ComPtr<IClient> client = GetClient();
  if (!client) return nullptr;
  ComPtr<IProductInfo> info;
  HANDLE handle = 0;
  if (Succeeded(client->GetProductInfo(info.Put())) && info) info->MainImageListHandle(handle);
  auto list = std::make_unique<gui::TCustomImageList>(nullptr);
  if (handle)
    list->SetHandle(reinterpret_cast<gui::HIMAGELIST>(handle));
  else
    list->SetSize(16, 16);  // no product list handed out: the host keeps its own
  images.List = std::move(list);
  return images.List.get();
}

void GetMainImageListBitmap(int index, gui::TBitmap& bitmap) {
  gui::TCustomImageList* list = GetMainImageList();
  if (!list || index < 0 || index >= list->Count()) return;
  bitmap.SetPixelFormat(gui::TPixelFormat::pf24bit);
  bitmap.SetSize(list->Width(), list->Height());
  gui::TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(gui::clFuchsia);
  canvas.FillRect(TRect{0, 0, list->Width(), list->Height()});
  list->Draw(canvas, 0, 0, index);
  bitmap.SetTransparentColor(gui::clFuchsia);
}

int GetImageIndexByName(const std::string& name) {
  TMainImages& images = MainImages();
  if (auto it = images.Indexes.find(FoldCase(name)); it != images.Indexes.end()) return it->second;
  gui::TCustomImageList* list = GetMainImageList();
  ComPtr<IClient> client = GetClient();
  if (!list || !client || name.empty()) return -1;
  // The shell's icons of file types ("UNKNOWN" + extension) have no source on this system.
  if (BeginsWith(name, "UNKNOWN")) return -1;
  ComPtr<IServerWindowKind> kind;
  if (Succeeded(client->GetWindowKindByName(name, kind.Put())) && kind) {
    std::string icon;
    if (Succeeded(kind->GetIconName(icon)) && !icon.empty())
      if (const int index = AddImageFile(*list, icon); index >= 0) return Remember(name, index);
  }
  return Remember(name, AddImageFile(*list, name));
}

int GetDocumentImageIndex(const std::string& pathOrAddress, const std::string& kind) {
  ComPtr<IZebWorkSpace> workspace;
  if (Failed(GetWorkspace(workspace.Put())) || !workspace) return -1;
  ComPtr<IClient> client = GetClient();
  if (!client) return -1;
  std::string documentKind = kind;
  if (documentKind.empty()) client->GetDocumentKindOfPath(pathOrAddress, documentKind);
  if (documentKind.empty()) return -1;
  if (SameText(documentKind, "PICKATASK")) {
    const std::string imageName = AddressImageName(*client, pathOrAddress);
    if (BeginsWith(imageName, "NavScene_")) {
      const int scene = GetImageIndexByName(imageName);
      return scene >= 0 ? scene : GetImageIndexByName(documentKind);
    }
    return GetImageIndexByName(imageName);
  }
  return GetImageIndexByName(documentKind);
}

void GetDocumentImageBitmap(const std::string& fileName, const std::string& kind, gui::TBitmap& bitmap) {
  int index = GetDocumentImageIndex(fileName, kind);
  ComPtr<IZebWorkSpace> workspace;
  // Without a design workspace (the data links of tools without projects) the kind's own image
  // still serves; the kind of a file without one is read from its contents.
  if (index < 0 && (Failed(GetWorkspace(workspace.Put())) || !workspace)) {
    ComPtr<IClient> client = GetClient();
    std::string documentKind = kind;
    if (client && documentKind.empty()) client->GetDocumentKind(fileName, true, documentKind);
    if (!documentKind.empty()) index = GetImageIndexByName(documentKind);
  }
  if (index >= 0) GetMainImageListBitmap(index, bitmap);
}

int GetFileImageIndex(const std::string& path, bool sniff) {
  ComPtr<IClient> client = GetClient();
  std::string kind;
  if (!client || Failed(client->GetDocumentKind(path, sniff, kind)) || kind.empty()) return -1;
  return GetImageIndexByName(kind);
}

void FreeMainImageList() {
  MainImages().Indexes.clear();
  MainImages().List.reset();
}
