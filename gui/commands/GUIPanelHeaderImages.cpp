/*
 * Builds the panel header image list from one picture strip and keeps it in a single process-wide
 * holder. The create call picks the source, checks the strip's size, fills a new list and stores
 * it last; the other two calls only read or empty the holder.
 */
#include "gui/commands/GUIPanelHeaderImages.h"

#include <memory>
#include <vector>

#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "gui/GUIManager.h"
#include "platform/ZlibCodec.h"
#include "platform/gui/Classes.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Winapi.h"

namespace {

constexpr int kImageSize = 11;
constexpr const char* kResourceName = "PANELHEADERIMAGES";
constexpr const char* kDocumentationFile = "PanelHeaderImages_black.png";

// Freed by FreePanelHeaderImageList; a list still held at process exit is left to the system,
// since the windowing layer its pictures belong to has ended by then.
std::unique_ptr<gui::TCustomImageList>& HeaderImages() {
  static auto* list = new std::unique_ptr<gui::TCustomImageList>();
  return *list;
}

// The strip of the program resource.
std::unique_ptr<gui::TBitmap> ResourceStrip() {
  gui::TResourceStream stream(gui::GetProgramInstance(), kResourceName, gui::RT_RCDATA);
  // The buffer takes the whole resource, because the data is inflated in one go.
  std::vector<uint8_t> packed(static_cast<std::size_t>(stream.GetSize()));
  stream.ReadBuffer(packed.data(), static_cast<int64_t>(packed.size()));
  std::vector<uint8_t> file;
  std::string error;
  if (!platform_zlib::Decompress(packed.data(), packed.size(), 0, file, error))
    throw gui::EInvalidGraphic(std::string("The panel header images ") + kResourceName + " cannot be inflated: " + error);
  auto bitmap = std::make_unique<gui::TBitmap>();
  bitmap->SetHandle(gui::ReadBitmapFile(file.data(), file.size()));
  // Tells the bitmap that its colours are already multiplied by alpha, so that they are not
  // multiplied again when drawn.
  bitmap->AlphaFormat = gui::TAlphaFormat::afPremultiplied;
  return bitmap;
}

// The strip of the Documentation Mode picture, drawn into a 32-bit bitmap of its size.
std::unique_ptr<gui::TBitmap> DocumentationStrip() {
  const std::string path = SpecialFolder_KorvanSystem() + "Buttons/" + kDocumentationFile;
  // Tested before loading so that the error names the full path.
  if (!FileExists(path)) throw gui::EInvalidGraphic("The panel header images " + path + " do not exist");
  gui::TPngImage png;
  png.LoadFromFile(path);
  auto bitmap = std::make_unique<gui::TBitmap>(png.Width(), png.Height(), gui::TPixelFormat::pf32bit);
  png.Draw(bitmap->Canvas(), gui::TRect{0, 0, png.Width(), png.Height()});
  bitmap->Canvas().Refresh();
  return bitmap;
}

}  // namespace

gui::TCustomImageList* CreatePanelHeaderImageList() {
  // The mode is looked at only when the list is made; a later change shows after
  // FreePanelHeaderImageList and a new call.
  if (HeaderImages()) return HeaderImages().get();
  std::unique_ptr<gui::TBitmap> strip = IsDocumentationMode() ? DocumentationStrip() : ResourceStrip();
  // A strip of 110 x 11 holds the ten images; one below 11 in either direction could not supply
  // even the first.
  if (strip->Width() < kImageSize || strip->Height() < kImageSize)
    throw gui::EInvalidGraphic("The panel header images are smaller than one 11 x 11 image");
  auto list = std::make_unique<gui::TCustomImageList>(nullptr);
  list->SetSize(kImageSize, kImageSize);
  list->Masked = false;
  list->AddAlphaBitmapHandle(strip->Handle());
  // Stored only when complete: an exception above leaves the holder empty, and the next call tries
  // again.
  HeaderImages() = std::move(list);
  return HeaderImages().get();
}

gui::TCustomImageList* PanelHeaderImageList() { return HeaderImages().get(); }

// Pointers answered earlier are invalid after this; the next create call builds a new list.
void FreePanelHeaderImageList() { HeaderImages().reset(); }
