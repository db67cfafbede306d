// Files dragged from other programs onto a document-bar button: held over it for 100 ms they click
// it once (its document comes to the front); dropped, they go to the bar's owner.
#include <memory>

#include "common/RT_AbstractObject.h"
#include "gui/documents/XPDocBar.h"
#include "platform/gui/ExtCtrls.h"

using namespace gui;

namespace {

constexpr UINT kHoverClickDelay = 100;

class TDocBarButtonDropTarget : public TReferencedObject, public IDropTarget {
  ZEB_CLASS(TDocBarButtonDropTarget, TReferencedObject, IDropTarget)

 public:
  explicit TDocBarButtonDropTarget(TXPDocBarButton* button) : FButton(button) {}
  // The button is going: nothing is answered for it any more.
  void Detach() {
    FButton = nullptr;
    FTimer.reset();
  }

  HRESULT DragEnter(IDataObject*, DWORD, TPoint, DWORD* effect) override { return Copy(effect); }
  HRESULT DragOver(DWORD, TPoint, DWORD* effect) override {
    if (FButton && !FTimer && !FClicked) {
      FTimer = std::make_unique<TTimer>(nullptr);
      FTimer->SetInterval(kHoverClickDelay);
      FTimer->SetOnTimer([this](::TObject*) {
        FTimer->SetEnabled(false);
        FClicked = true;
        if (FButton) FButton->ClickForDrop();
      });
      FTimer->SetEnabled(true);
    }
    return Copy(effect);
  }
  HRESULT DragLeave() override {
    Stop();
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD, TPoint, DWORD* effect) override {
    Stop();
    if (FButton && FButton->Bar() && FButton->Bar()->OnButtonOleDragDrop)
      FButton->Bar()->OnButtonOleDragDrop(FButton->Bar(), FButton, data);
    return Copy(effect);
  }

 private:
  static HRESULT Copy(DWORD* effect) {
    if (effect) *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  void Stop() {
    FTimer.reset();
    FClicked = false;
  }
  TXPDocBarButton* FButton;
  std::unique_ptr<TTimer> FTimer;
  bool FClicked = false;
};

}  // namespace

void TXPDocBarButton::CreateHandle() {
  TXPCustomDocBarButton::CreateHandle();
  if (!FOleDropTarget) FOleDropTarget = ComPtr<IDropTarget>(NewInstance<TDocBarButtonDropTarget>(this));
  RegisterDragDrop(Handle(), FOleDropTarget.Get());
}

IDropTarget* TXPDocBarButton::OleDropTarget() const { return FOleDropTarget.Get(); }

TXPDocBarButton::~TXPDocBarButton() {
  if (FOleDropTarget) {
    static_cast<TDocBarButtonDropTarget*>(FOleDropTarget.Get())->Detach();
    if (HandleAllocated()) RevokeDragDrop(Handle());
  }
}
