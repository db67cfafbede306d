// The page control's sheets: inserting, removing, moving and activating pages.
#include <algorithm>

#include "platform/gui/Forms.h"
#include "xp/forms/PageControl.h"

using namespace gui;

// ---- TWinXPPageControl ----

TWinXPPageControl::TWinXPPageControl(TComponent* owner) : TWinXPCustomTabControl(owner) {}

// Sheets are not owned and may outlive the control. Clearing their back pointer first means a
// sheet destroyed later finds FPageControl null and does not call RemovePage on a control that is
// gone.
TWinXPPageControl::~TWinXPPageControl() {
  for (TWinXPTabSheet* page : FPages) {
    page->FPageControl = nullptr;
    page->FTabShowing = false;
  }
  FPages.clear();
  FActivePage = nullptr;
}

std::unique_ptr<TStrings> TWinXPPageControl::CreateTabs() { return std::make_unique<TPageControlStrings>(this); }

bool TWinXPPageControl::CanShowTab(int index) { return index >= 0 && index < PageCount() && Pages(index)->Enabled(); }
bool TWinXPPageControl::IsTabVisible(int index) { return index >= 0 && index < PageCount() && Pages(index)->TabVisible(); }
// True without an image list and for an image index outside it: with 3 images, -1 and 3 both count
// as no image, so the tab is measured without room for one.
bool TWinXPPageControl::TabHasNoImage(int index) {
  if (index < 0 || index >= PageCount()) return true;
  const int image = Pages(index)->ImageIndex();
  return !FImages || image < 0 || image >= FImages->Count();
}
int TWinXPPageControl::TabImageIndex(int index) { return index >= 0 && index < PageCount() ? Pages(index)->ImageIndex() : -1; }
int TWinXPPageControl::CaptionWidth(int index) { return TWinXPCustomTabControl::CaptionWidth(index); }

int TWinXPPageControl::IndexOfPage(const TWinXPTabSheet* page) const {
  const auto it = std::find(FPages.begin(), FPages.end(), page);
  return it == FPages.end() ? -1 : static_cast<int>(it - FPages.begin());
}

// InsertPageAt refuses null, so FPages holds no null entry and the search gives -1 when no page is
// active.
int TWinXPPageControl::ActivePageIndex() const { return IndexOfPage(FActivePage); }
void TWinXPPageControl::SetActivePageIndexValue(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

// The selection step of SetCurrentTab for pages: an index outside 0..PageCount()-1 stands for no
// page, so -1 hides the active sheet.
void TWinXPPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

void TWinXPPageControl::Notification(TComponent* component, TOperation operation) {
  TWinXPCustomTabControl::Notification(component, operation);
}

void TWinXPPageControl::InsertPage(TWinXPTabSheet* page) { InsertPageAt(page, PageCount()); }

// A page already in this control stays where it is; one from another control leaves it first, so a
// sheet is in one list at a time.
void TWinXPPageControl::InsertPageAt(TWinXPTabSheet* page, int index) {
  if (!page || page->FPageControl == this) return;
  if (page->FPageControl) page->FPageControl->RemovePage(page);
  index = std::clamp(index, 0, PageCount());
  FPages.insert(FPages.begin() + index, page);
  page->FPageControl = this;
  // AttachParent goes straight to the base SetParent. The sheet's own override would end in
  // SetPageControl, which returns at once because FPageControl is already set, and the parent
  // would never change.
  page->AttachParent(this);
  page->SetAlign(TAlign::alClient);
  // The qualified call bypasses the sheet's SetVisible, so inserting a page does not raise OnHide.
  page->TControl::SetVisible(false);
  if (FComponentState & csLoading) page->HandleNeeded();
  page->UpdateTabShowing();
}

void TWinXPPageControl::RemovePage(TWinXPTabSheet* page) {
  const int index = IndexOfPage(page);
  if (index < 0) return;
  // The successor must be found before the erase, since the search starts from the page's own
  // position. It tries that page last, so getting it back means no other page qualifies, and next
  // becomes null.
  TWinXPTabSheet* next = FindNextPage(page, true, !IsDesigning());
  if (next == page) next = nullptr;
  FPages.erase(FPages.begin() + index);
  // Its tab stops showing.
  LockTabs();
  page->FTabShowing = false;
  InvalidateTabArea();
  if (page == FActivePage) {
    FActivePage = nullptr;
    // The index stays inside the shortened list: removing the active page 2 of 3 gives min(2, 1) =
    // 1, and removing the only page gives -1. In the branch below, a current tab behind the
    // removed one moves down by one to stay on the same page.
    FCurrentTabIndex = std::min(index, PageCount() - 1);
  } else if (FCurrentTabIndex > index) {
    --FCurrentTabIndex;
  }
  UpdateActivePage();
  UnlockTabs();
  page->FPageControl = nullptr;
  page->AttachParent(nullptr);
  SetActivePage(next);
}

// The index is the page's final position. Moving A to 2 in A B C D erases it, leaving B C D, then
// inserts to give B C A D. The clamp to the old count minus one equals the size after the erase,
// so inserting at the end stays valid.
void TWinXPPageControl::MovePage(TWinXPTabSheet* page, int index) {
  const int from = IndexOfPage(page);
  if (from < 0) return;
  index = std::clamp(index, 0, PageCount() - 1);
  FPages.erase(FPages.begin() + from);
  FPages.insert(FPages.begin() + index, page);
  if (FActivePage) FCurrentTabIndex = IndexOfPage(FActivePage);
}

// Steps at least once and tests the starting page last, so the result can be the page passed in.
// With 3 pages, going forward from 2 tries 0, 1, 2; going back from 0 gives (0 + 2) % 3 = 2. For
// an unlisted page the start is chosen so that the first step lands on the first page going
// forward, or the last going back.
TWinXPTabSheet* TWinXPPageControl::FindNextPage(TWinXPTabSheet* page, bool goForward, bool checkTabVisible) {
  const int count = PageCount();
  if (count == 0) return nullptr;
  int start = IndexOfPage(page);
  if (start < 0) start = goForward ? count - 1 : 0;
  int i = start;
  do {
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    TWinXPTabSheet* candidate = Pages(i);
    if (!checkTabVisible || candidate->TabVisible()) return candidate;
  } while (i != start);
  return nullptr;
}

void TWinXPPageControl::SelectNextPage(bool goForward) {
  TWinXPTabSheet* page = FindNextPage(FActivePage, goForward, true);
  if (page && page != FActivePage && CanChange()) SetCurrentTab(IndexOfPage(page));
}

// Works together with SetCurrentTab, which reaches this method through SetActivePageIndex; the
// call back at the end is then ignored because a selection is already running. For the page
// already active, only the tab index is brought into line.
void TWinXPPageControl::SetActivePage(TWinXPTabSheet* page) {
  if (page && page->FPageControl != this) return;
  if (page == FActivePage) {
    if (page) SetCurrentTab(IndexOfPage(page));
    return;
  }
  TCustomForm* form = GetParentForm(this);
  TWinXPTabSheet* old = FActivePage;
  const bool oldHeldFocus = form && old && form->ActiveControl && old->ContainsControl(form->ActiveControl);
  if (page) {
    page->BringToFront();
    page->SetVisible(true);
    // The focus has to leave the old sheet before that sheet is hidden below. The page control
    // itself takes it when the new sheet cannot.
    if (oldHeldFocus) form->ActiveControl = page->CanFocus() ? static_cast<TWinControl*>(page) : this;
  }
  if (old) old->SetVisible(false);
  FActivePage = page;
  // The sheet held the focus only as a stopover; it is passed on to a tab stop inside it.
  if (page && form && form->ActiveControl == page) page->SelectNext(nullptr, true, true);
  if (page) SetCurrentTab(IndexOfPage(page));
  else if (!(FComponentState & csLoading)) SetCurrentTab(-1);
}

// With PassFocusOnChange the focus goes to the first child able to take it, in the order of
// Controls and not tab order, then to the sheet, and last to the tab strip.
void TWinXPPageControl::FocusAfterClick() {
  if (PassFocusOnChange && FActivePage) {
    for (int i = 0; i < FActivePage->ControlCount(); ++i)
      if (auto* child = dynamic_cast<TWinControl*>(FActivePage->Controls(i)); child && child->CanFocus()) {
        child->SetFocus();
        return;
      }
    if (FActivePage->CanFocus()) {
      FActivePage->SetFocus();
      return;
    }
  }
  TWinXPCustomTabControl::FocusAfterClick();
}

void TWinXPPageControl::Dispatch(TMessage& msg) {
  // A negative GetKeyState means the key is down, so Ctrl+Tab goes forward and Ctrl+Shift+Tab
  // back. It acts only with the focus on or inside this control, and the key counts as handled
  // even when no other page can be selected.
  if (msg.Msg == CM_DIALOGKEY && msg.WParam == VK_TAB && gui::GetKeyState(VK_CONTROL) < 0) {
    TWinControl* focus = FindControl(GetFocus());
    if (Focused() || (focus && ContainsControl(focus))) {
      SelectNextPage(gui::GetKeyState(VK_SHIFT) >= 0);
      msg.Result = 1;
      return;
    }
  }
  TWinXPCustomTabControl::Dispatch(msg);
}

// ---- TWinXPTabSheet ----

TWinXPTabSheet::TWinXPTabSheet(TComponent* owner) : TXPCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  FAlign = TAlign::alClient;
  FVisible = false;
  TabStop = false;
  FColor = clWindow;
  SetParentColor(true);
}

TWinXPTabSheet::~TWinXPTabSheet() {
  // The page control keeps plain pointers to its sheets, so one that did not leave would stay in
  // FPages as a dangling pointer.
  if (FPageControl) FPageControl->RemovePage(this);
}

void TWinXPTabSheet::AttachParent(TWinControl* parent) { TXPCustomControl::SetParent(parent); }

// Keeps parent and page list in step: both directions go through RemovePage or InsertPage, which
// set the real parent with AttachParent.
void TWinXPTabSheet::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  if (!parent) {
    if (FPageControl) FPageControl->RemovePage(this);
    else AttachParent(nullptr);
    return;
  }
  auto* control = dynamic_cast<TWinXPPageControl*>(parent);
  if (!control) throw EInvalidOperation(ClassName() + " can be inserted only in TWinXPPageControl.");
  SetPageControl(control);
}

void TWinXPTabSheet::SetPageControl(TWinXPPageControl* control) {
  if (control == FPageControl) return;
  if (FPageControl) FPageControl->RemovePage(this);
  if (control) control->InsertPage(this);
}

void TWinXPTabSheet::UpdateTabShowing() {
  const bool showing = FPageControl && FTabVisible;
  if (showing == FTabShowing) return;
  FTabShowing = showing;
  if (FPageControl) {
    // The empty pair is what triggers the layout: ending the outermost lock runs TabsChanged,
    // while inside another lock the work waits for that one to end.
    FPageControl->LockTabs();
    FPageControl->UnlockTabs();
  }
}

void TWinXPTabSheet::SetTabVisible(bool value) {
  if (value == FTabVisible) return;
  FTabVisible = value;
  UpdateTabShowing();
}

int TWinXPTabSheet::PageIndex() const { return FPageControl ? FPageControl->IndexOfPage(this) : -1; }

void TWinXPTabSheet::SetPageIndex(int index) {
  if (!FPageControl) return;
  FPageControl->LockTabs();
  FPageControl->MovePage(this, index);
  FPageControl->UnlockTabs();
  // Repeats MovePage's clamp so that the moved sheet's own tab is selected: index 9 among 4 pages
  // moves to 3 and selects 3.
  FPageControl->SetCurrentTab(std::clamp(index, 0, FPageControl->PageCount() - 1));
}

// Counts the showing tabs before this one: with sheets shown, hidden, shown, the third has
// TabIndex 1 but PageIndex 2.
int TWinXPTabSheet::TabIndex() const {
  if (!FTabShowing || !FPageControl) return -1;
  int result = 0;
  for (int i = 0; i < FPageControl->PageCount(); ++i) {
    TWinXPTabSheet* page = FPageControl->Pages(i);
    if (page == this) return result;
    if (page->FTabShowing) ++result;
  }
  return -1;
}

void TWinXPTabSheet::SetImageIndex(int index) {
  if (index == FImageIndex) return;
  FImageIndex = index;
  if (FTabShowing && FPageControl) FPageControl->TabsChanged();
}

void TWinXPTabSheet::SetText(std::string_view text) {
  if (text == Caption()) return;
  // The caption must be stored before TabsChanged, which lays out the strip from the captions. A
  // sheet without a showing tab takes no room there and needs no new layout.
  TXPCustomControl::SetText(text);
  if (FTabShowing && FPageControl) FPageControl->TabsChanged();
}

void TWinXPTabSheet::SetVisible(bool value) {
  if (value == Visible()) return;
  TXPCustomControl::SetVisible(value);
  // SetActivePage shows the new sheet before it hides the old one; an exception leaving OnShow
  // would break off the switch with both visible.
  try {
    if (value && OnShow) OnShow(this);
    else if (!value && OnHide) OnHide(this);
  } catch (const std::exception&) {
    Application->HandleException(this);
  }
}

void TWinXPTabSheet::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
}
