/*
 * Keeps a form's server actions in step with their commands and links them to bar items. An action
 * attaches itself to its launcher with Refresh as the callback, for the caption, hint, image and
 * shortcut. Update asks the launcher for the state in the form's current context, hands the extra
 * state to the registered items and then sets the action's own properties. Launches go the other
 * way, from Execute, LaunchEditor and LaunchToSetValue through Launch. The actions share one
 * action list and one image list, which loads a picture when its name is first asked for.
 */
#include "gui/commands/PLControls.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "catalog/FormActions.h"
#include "catalog/PLProcessLaunchers.h"
#include "gui/GUIDocumentWindow.h"
#include "gui/ClientGUIManager.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "vfs/VFSClientFiles.h"
#include "xp/XPServices.h"

// The item is cast across to IInterface, so a null item or one without interfaces gives null.
// Nothing is released afterwards, because TPLBarItem does not count references.
IPLBarItem* PLBarItemOf(gui::TComponent* item) {
  auto* object = dynamic_cast<IInterface*>(item);
  void* found = nullptr;
  if (!object || Failed(object->QueryInterface(IPLBarItem::IID, &found))) return nullptr;
  return static_cast<IPLBarItem*>(found);
}

// ---- TClientImageList ----------------------------------------------------------------------------

TClientImageList::TClientImageList(gui::TComponent* owner) : gui::TCustomImageList(owner) {
  const int size = GetImageScaleMode() == 1 ? 32 : 18;
  SetSize(size, size);
}

void TClientImageList::BeginUpdate() {
  // Reset only at the outermost level, and before the base call, so a nested BeginUpdate does not
  // lose a change already noted.
  if (FUpdateCount == 0) FChanged = false;
  gui::TCustomImageList::BeginUpdate();
}

void TClientImageList::EndUpdate() { gui::TCustomImageList::EndUpdate(); }

int TClientImageList::GetImageIndex(const std::string& fileName) {
  if (fileName.empty()) return -1;
  const std::string path = ResolveImageFileName(fileName);
  // The key is the resolved path in folded case, so different names for the same file share one
  // image.
  const std::string key = FoldCase(path);
  if (auto found = FLoadedImages.find(key); found != FLoadedImages.end()) return found->second;
  std::error_code ec;
  // A missing file is not remembered, so it is looked for again at the next call and found once it
  // exists.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return -1;
  const int index = AddPicture(path);
  FLoadedImages.emplace(key, index);
  Change();
  return index;
}

namespace {

// Straight 0xAARRGGBB to premultiplied blue, green, red, alpha.
uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  // Adding 127 rounds to the nearest value: 255 at alpha 128 gives (32640 + 127) / 255 = 128, so
  // 0x80FF0000 becomes 0x80800000.
  auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) | channel(argb & 0xFF);
}

// A w x h 32-bit bitmap, every pixel fully transparent.
std::unique_ptr<gui::TBitmap> TransparentBitmap(int w, int h) {
  auto bitmap = std::make_unique<gui::TBitmap>(w, h, gui::TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y) std::memset(bitmap->ScanLine(y), 0, static_cast<size_t>(w) * 4);
  return bitmap;
}

}  // namespace

int TClientImageList::AddPicture(const std::string& path) {
  gui::TPicture picture;
  picture.LoadFromFile(path);
  const int w = Width(), h = Height();
  Handle();
  if (auto* bitmap = dynamic_cast<gui::TBitmap*>(picture.Graphic())) {
    // A bitmap must cover the whole image, while other pictures may be smaller. At size 18 a 16 x
    // 16 bitmap throws, but a 16 x 16 PNG fills the top left and leaves two columns and two rows
    // transparent. The exception leaves GetImageIndex before the path is stored.
    if (bitmap->Width() < w || bitmap->Height() < h) throw gui::EInvalidOperation("Invalid image size");
    if (bitmap->PixelFormat() == gui::TPixelFormat::pf32bit) {
      // Cut to the image size, alpha kept.
      gui::TBitmap cut(w, h, gui::TPixelFormat::pf32bit);
      for (int y = 0; y < h; ++y) std::memcpy(cut.ScanLine(y), bitmap->ScanLine(y), static_cast<size_t>(w) * 4);
      return AddAlphaBitmapHandle(cut.Handle());
    }
    // The bitmap's transparent colour serves as both background and mask, so pixels of that colour
    // become see-through. Drawing at full size does not scale; what lies beyond w x h is cut off.
    const gui::TColor transparent = bitmap->TransparentColor();
    gui::TBitmap cut(w, h, gui::TPixelFormat::pf24bit);
    cut.Canvas().Brush().SetColor(transparent);
    cut.Canvas().FillRect(::Rect(0, 0, w, h));
    bitmap->Draw(cut.Canvas(), ::Rect(0, 0, bitmap->Width(), bitmap->Height()));
    return AddMasked(&cut, transparent);
  }
  std::unique_ptr<gui::TBitmap> alpha = TransparentBitmap(w, h);
  if (auto* png = dynamic_cast<gui::TPngImage*>(picture.Graphic())) {
    const int pw = std::min(w, png->Width()), ph = std::min(h, png->Height());
    for (int y = 0; y < ph; ++y) {
      auto* row = static_cast<uint32_t*>(alpha->ScanLine(y));
      // A PNG without alpha gets alpha 255, at which Premultiply leaves the colours unchanged.
      for (int x = 0; x < pw; ++x) row[x] = Premultiply(png->HasAlpha() ? png->Pixel(x, y) : png->Pixel(x, y) | 0xFF000000u);
    }
  } else if (gui::TGraphic* graphic = picture.Graphic()) {
    // Any other picture is drawn opaque where it covers the image.
    graphic->Draw(alpha->Canvas(), ::Rect(0, 0, graphic->Width(), graphic->Height()));
    const int pw = std::min(w, graphic->Width()), ph = std::min(h, graphic->Height());
    for (int y = 0; y < ph; ++y) {
      auto* row = static_cast<uint32_t*>(alpha->ScanLine(y));
      // TransparentBitmap left alpha at 0 and drawing need not set it, so it is forced on:
      // 0x00336699 becomes 0xFF336699. The whole covered rectangle turns opaque, even where the
      // graphic painted nothing.
      for (int x = 0; x < pw; ++x) row[x] |= 0xFF000000u;
    }
  }
  return AddAlphaBitmapHandle(alpha->Handle());
}

// The cast relies on ServerActionList having installed a TClientImageList; giving that list
// another kind of image list would break it.
TClientImageList& ClientImageList() {
  ServerActionList();
  return *static_cast<TClientImageList*>(ServerActionList().Images());
}

gui::TActionList& ServerActionList() {
  // Kept until the process ends: actions of forms still alive at exit may refer to it.
  static gui::TActionList* list = [] {
    auto* actions = new gui::TActionList(nullptr);
    actions->SetImages(new TClientImageList(actions));
    return actions;
  }();
  return *list;
}

// ---- Server actions -------------------------------------------------------------------------------

TCustomServerAction::TCustomServerAction(TProcessLauncher* launcher, gui::TComponent* owner)
    : gui::TCustomAction(owner), FProcessLauncher(launcher) {
  SetActionList(&ServerActionList());
  // The checked state comes from the command through Update, so a click must not toggle it.
  AutoCheck = false;
  OnUpdate = [this](::TObject*) { UpdateState(); };
  // The callback holds this action's pointer, which is why the destructor has to detach it from
  // the launcher.
  if (FProcessLauncher) FProcessLauncher->AttachAction(this, owner, [this](::TObject*) { Refresh(); });
  Refresh();
}

// Linked items are unbound first, so none keeps a pointer to the dead action. By default an item
// answers SetServerAction(nullptr) by calling UnregisterExtraStateHandler on this object, so the
// client list is dropped only after that.
TCustomServerAction::~TCustomServerAction() {
  for (gui::TBasicActionLink* link : Links())
    if (auto* itemLink = dynamic_cast<xpbars::TdxBarItemActionLink*>(link))
      if (IPLBarItem* item = PLBarItemOf(itemLink->Client())) item->SetServerAction(nullptr);
  if (FProcessLauncher) FProcessLauncher->DetachAction(this);
  FExtraStateClients.reset();
}

void TCustomServerAction::Refresh() {
  if (!FProcessLauncher) return;
  SetHint(FProcessLauncher->Hint());
  FCategory = FProcessLauncher->Server();
  SetCaption(FProcessLauncher->Caption);
  SetImageIndex(ClientImageList().GetImageIndex(FProcessLauncher->ImageFile));
  // Turns the shift bits 1, 2 and 4 into Shift, Alt and Ctrl: key 65 with bits 5 becomes
  // Shift+Ctrl+A. A negative key means no shortcut.
  auto shortcutOf = [](const TPLShortCut& s) -> gui::TShortCut {
    if (s.Key() < 0) return gui::scNone;
    gui::TShiftState shift;
    if (s.Shift() & 1) shift.Include(gui::ssShift);
    if (s.Shift() & 2) shift.Include(gui::ssAlt);
    if (s.Shift() & 4) shift.Include(gui::ssCtrl);
    return gui::ShortCut(static_cast<gui::WORD>(s.Key()), shift);
  };
  const TPLShortCut& first = FProcessLauncher->ShortCut1();
  const TPLShortCut& second = FProcessLauncher->ShortCut2();
  // The action's ShortCut takes one shortcut, and the second counts only when the first has no
  // text.
  if (!first.Text().empty()) SetShortCut(shortcutOf(first));
  else if (!second.Text().empty()) SetShortCut(shortcutOf(second));
  else SetShortCut(gui::scNone);
}

namespace {
IDocumentWindow* DocumentWindowOf(gui::TComponent* owner) { return dynamic_cast<IDocumentWindow*>(owner); }
}  // namespace

void TCustomServerAction::UpdateState() { Update(""); }

void TCustomServerAction::FullUpdate() { Update("_GetList_=True"); }

void TCustomServerAction::Update(const std::string& extraParameters) {
  IDocumentWindow* window = DocumentWindowOf(Owner());
  if (!window || !FProcessLauncher) return;
  xpbars::TxpBarManager* manager =
      xpbars::TxpBarManager::BarManagerByForm(dynamic_cast<gui::TCustomForm*>(Owner()));
  // While the bars are being customized the command is not asked, and the action shows enabled,
  // visible and unchecked whatever its real state.
  if (manager && manager->GetIsCustomizing()) {
    SetEnabled(true);
    SetVisible(true);
    SetChecked(false);
    return;
  }
  // The current values go in, so whatever GetState leaves alone stays as it is. Caption and image
  // file start empty, and empty afterwards means no change.
  bool enabled = Enabled(), visible = Visible(), checked = Checked();
  std::string caption, imageFile, extraState = FExtraState;
  FProcessLauncher->GetState(window->ContextView(), extraParameters, enabled, visible, checked, caption, imageFile,
                             extraState);
  FExtraState = extraState;
  if (FExtraStateClients) {
    const std::vector<gui::TComponent*> clients = *FExtraStateClients;  // a client may leave meanwhile
    for (gui::TComponent* client : clients) {
      // Each copied pointer is looked up in the live list before use, since an earlier client's
      // handler may have unregistered it, and the list itself is gone once its last client leaves.
      // An item registered during the loop is not visited; BindBarItemToServerAction hands it the
      // state itself.
      if (!FExtraStateClients || std::find(FExtraStateClients->begin(), FExtraStateClients->end(), client) ==
                                     FExtraStateClients->end())
        continue;
      if (IPLBarItem* item = PLBarItemOf(client)) item->ExtraStateChanged(FExtraState);
    }
  }
  SetEnabled(enabled);
  SetChecked(checked);
  SetVisible(visible);
  if (!caption.empty() && caption != Caption()) SetCaption(caption);
  if (!imageFile.empty()) SetImageFileName(imageFile);
}

bool TCustomServerAction::Execute() {
  Launch("");
  return true;
}

void TCustomServerAction::LaunchEditor() { Launch("_Edit_=True"); }

void TCustomServerAction::LaunchToSetValue(const std::string& value) {
  std::string escaped = value;
  // "|" separates parameters, so one inside the value would split it; "a|b" is sent as a, the
  // character with code 2, and b.
  std::replace(escaped.begin(), escaped.end(), '|', '\x02');
  Launch("_Value_=" + escaped);
}

void TCustomServerAction::Launch(const std::string& extraParameters) {
  if (FProcessLauncher) FProcessLauncher->Launch(Context(), extraParameters);
}

// Null when the owner is not a document window. Launch still runs the command with that null
// context, whereas Update gives up.
IServerDocumentView* TCustomServerAction::Context() const {
  IDocumentWindow* window = DocumentWindowOf(Owner());
  return window ? window->ContextView() : nullptr;
}

void TCustomServerAction::RegisterExtraStateHandler(gui::TComponent* item) {
  if (!item) return;
  if (!FExtraStateClients) FExtraStateClients = std::make_unique<std::vector<gui::TComponent*>>();
  // An item registered twice is still told of each state only once.
  if (std::find(FExtraStateClients->begin(), FExtraStateClients->end(), item) == FExtraStateClients->end())
    FExtraStateClients->push_back(item);
}

void TCustomServerAction::UnregisterExtraStateHandler(gui::TComponent* item) {
  if (!FExtraStateClients) return;
  std::erase(*FExtraStateClients, item);
  // An empty list is freed, so a null FExtraStateClients means no clients; the loop in Update
  // depends on that test.
  if (FExtraStateClients->empty()) FExtraStateClients.reset();
}

void TServerAction::SetImageFileName(const std::string& fileName) {
  // Update may bring the same image file each time; an unchanged name skips the lookup.
  if (IsSameFileName(fileName, FImageFileName, 0)) return;
  FImageFileName = fileName;
  SetImageIndex(ClientImageList().GetImageIndex(fileName));
}

// An action already matching this launcher and owner is reused; a new one belongs to the owner,
// which frees it.
TCustomServerAction* FindOrCreateServerAction(TProcessLauncher* launcher, gui::TComponent* owner) {
  if (!launcher) return nullptr;
  if (auto* existing = dynamic_cast<TCustomServerAction*>(launcher->MatchingAction(owner))) return existing;
  return new TServerAction(launcher, owner);
}

// ---- Bar item classes ------------------------------------------------------------------------------

namespace {
std::map<std::string, gui::TComponentClass>& BarItemClasses() {
  // A local static exists from the first call on, so registration works at any point of start-up.
  static std::map<std::string, gui::TComponentClass> classes;
  return classes;
}
}  // namespace

void RegisterPLBarItemClass(const std::string& editorKind, gui::TComponentClass itemClass,
                            xpbars::TdxBarItemControlClass controlClass) {
  // The first class registered for a kind stays; emplace ignores a later one, which makes repeated
  // registration harmless.
  BarItemClasses().emplace(FoldCase(editorKind), itemClass);
  if (itemClass && !xpbars::BarItemControlClassOf(itemClass)) xpbars::RegisterBarItemClass(itemClass, controlClass);
}

gui::TComponentClass PLBarItemClassOf(const std::string& editorKind) {
  auto found = BarItemClasses().find(FoldCase(editorKind));
  return found == BarItemClasses().end() ? nullptr : found->second;
}

// Null without a launcher, for an unknown editor kind or for a class without a Create function. An
// item that is not an IPLBarItem is still returned, only unbound.
gui::TComponent* CreatePLBarItem(TProcessLauncher* launcher, TCustomServerAction* action, gui::TComponent* owner) {
  if (!launcher) return nullptr;
  gui::TComponentClass cls = PLBarItemClassOf(launcher->EditorKind);
  if (!cls || !cls->Create) return nullptr;
  gui::TComponent* item = cls->Create(owner);
  if (IPLBarItem* bound = PLBarItemOf(item)) bound->SetServerAction(action);
  return item;
}

// ---- The current form's actions ---------------------------------------------------------------------

namespace {

class TServerFormActions final : public ICurrentFormActions {
 public:
  // Looks only in the current document window and creates nothing: a command with no action there
  // yet gives null.
  TFormAction FindAction(const TProcessLauncher& launcher) override {
    ComPtr<IClientGUIManager> manager = GetGUIManager();
    IDocumentWindow* window = nullptr;
    if (!manager || Failed(manager->GetCurrentDocumentForm(window)) || !window) return nullptr;
    auto* owner = dynamic_cast<gui::TComponent*>(window);
    if (!owner) return nullptr;
    return dynamic_cast<TCustomServerAction*>(launcher.MatchingAction(owner));
  }
  void UpdateAction(TFormAction action) override {
    if (action) Of(action)->UpdateState();
  }
  bool IsVisible(TFormAction action) override { return action && Of(action)->Visible(); }
  bool IsEnabled(TFormAction action) override { return action && Of(action)->Enabled(); }

 private:
  static TCustomServerAction* Of(TFormAction action) {
    // The cast checks nothing, so the handle has to be one FindAction returned, for an action that
    // still exists.
    return const_cast<TCustomServerAction*>(static_cast<const TCustomServerAction*>(action));
  }
};

}  // namespace

void InstallServerActionsAsFormActions() {
  // Static because SetCurrentFormActions is given its address; a repeated call installs the same
  // object again.
  static TServerFormActions actions;
  SetCurrentFormActions(&actions);
}
