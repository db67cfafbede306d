// A panel section: header, caption, buttons, tab strip and the pages in the scroll box.
#include "gui/panels/GUIPanelSection.h"

#include <algorithm>

#include "gui/commands/GUIPanelHeaderImages.h"
#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "common/Rt_EDMS.h"
#include "gui/layout/LayoutViewQueries.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "xp/XPExtPanels.h"
#include "xp/XPUtils.h"
#include "xp/controls/XPButton.h"
#include "xp/controls/XPTabSet.h"
#include "xp/edits/XPFormScaling.h"
#include "xp/forms/FormServices.h"

using namespace gui;

namespace {

// Keeps one panel section in step with its layout: a list of views as pages, one of them shown in
// the scroll box, with a caption and a tab strip that mirror the list. Pages come from the
// layout's visible views for the current document, and the current page is held by view name, so
// it survives reordering. Changes to the list are bracketed by BeginPageUpdate and EndPageUpdate,
// and the strip is rebuilt when the outermost bracket closes. The shown page is remembered in the
// layout per document kind. A section left without pages through HideView or SynchronizeWithLayout
// reports itself to its parent node as closing.
TPanelDragStarter& DragStarter() {
  static TPanelDragStarter starter;
  return starter;
}

// Only counts up, so a section's name is not used again after the section is gone.
int gSectionNumber = 0;

constexpr int kHeaderHeight = 23;
constexpr int kTabsHeight = 20;

}  // namespace

// Hands back the starter that was installed, so a caller can put it back later.
TPanelDragStarter SetPanelDragStarter(TPanelDragStarter starter) {
  TPanelDragStarter previous = std::move(DragStarter());
  DragStarter() = std::move(starter);
  return previous;
}
const TPanelDragStarter& PanelDragStarter() { return DragStarter(); }

bool PanelLayoutLocked() {
  // Stays 0 when there is no client, which counts as not locked.
  int32_t loaded = 0;
  if (ComPtr<IClient> client = GetClient()) client->IsPreferenceSetLoaded("WorkspaceManager", "DesktopLayout", loaded);
  return loaded != 0;
}

IZebProject* PanelCurrentProject() {
  ComPtr<IZebWorkSpace> workspace;
  if (GetWorkspace(workspace.Put()) != S_OK || !workspace) return nullptr;
  ComPtr<IZebProject> project;
  workspace->GetFocusedProject(project.Put());
  return project.Get();  // the workspace keeps it
}

// ---- Creation -----------------------------------------------------------------------------------

TPanelFrameSection::TPanelFrameSection(TComponent* owner, ISectionTreeOwner* treeOwner, TSectionNode* parentNode)
    : TFrame(owner), FParentNode(parentNode), FParentFrame(treeOwner) {
  SetName("PanelFrameSection" + std::to_string(++gSectionNumber));
  SetBounds(0, 0, 369, 364);
  SetColor(clWindow);

  pnlHeader = new TXPExtPanel(this);
  pnlHeader->SetParent(this);
  pnlHeader->SetAlign(TAlign::alTop);
  pnlHeader->SetHeight(kHeaderHeight);
  pnlHeader->SetKind(epkGradient);
  pnlHeader->SetGradientStyle(gsTopToBottom);
  pnlHeader->OnMouseDown = [this](::TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    TabsMouseDown(s, b, sh, x, y);
  };
  pnlHeader->OnResize = [this](::TObject*) { ArrangeButtons(); };

  pnlCaption = new TXPPanel(this);
  pnlCaption->SetParent(pnlHeader);
  pnlCaption->SetBevelOuter(TPanelBevel::bvNone);
  pnlCaption->SetAlignment(TAlignment::taLeftJustify);
  pnlCaption->Font().SetName("Segoe UI");
  pnlCaption->Font().SetHeight(-12);
  pnlCaption->Font().SetStyle(fsBold);
  pnlCaption->Font().SetColor(clCaptionText);
  pnlCaption->SetTransparent(true);
  pnlCaption->SetShowTab(false);
  pnlCaption->SetDrawLines(false);
  pnlCaption->DoubleBuffered = true;
  // A copy of the header's handler, so it has to be taken after that one is set. The tab strip
  // takes the same copy, and a press on any of the three ends in TabsMouseDown.
  pnlCaption->OnMouseDown = pnlHeader->OnMouseDown;

  auto makeButton = [this](bool pinKind) {
    auto* button = new TXPButtonEx(this);
    button->SetParent(pnlHeader);
    button->SetBounds(0, 2, kButtonWidth, kButtonHeight);
    button->SetTransparent(true);
    button->TabStop = false;
    button->SetFrameColor(clBtnFace);
    button->SetHotFrameColor(clActiveCaption);
    if (pinKind) {
      button->SetPressedColor(static_cast<TColor>(0xD8D5D4));
      button->Hide();
    }
    return button;
  };
  CloseButton = makeButton(false);
  UnpinButton = makeButton(true);
  PinButton = makeButton(true);
  PaneListButton = makeButton(false);
  CloseButton->OnClick = [this](::TObject* s) { CloseButtonClick(s); };
  UnpinButton->OnClick = [this](::TObject* s) { UnpinButtonClick(s); };
  PinButton->OnClick = [this](::TObject* s) { PinButtonClick(s); };
  PaneListButton->OnMouseDown = [this](::TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    PaneListButtonMouseDown(s, b, sh, x, y);
  };
  // The panels' header images, made with the first section.
  SetHeaderImages(CreatePanelHeaderImageList());

  PageTabs = new TXpNiceTabSet(this);
  PageTabs->SetParent(this);
  PageTabs->SetAlign(TAlign::alBottom);
  PageTabs->SetHeight(kTabsHeight);
  PageTabs->Hide();
  PageTabs->Font().SetName("Segoe UI");
  PageTabs->Font().SetHeight(-11);
  PageTabs->Colors().SetColor(static_cast<TColor>(0xF0F0F0));
  PageTabs->Colors().SetFrameColor(static_cast<TColor>(0xD0D0D0));
  PageTabs->Colors().SetActiveTextColor(clBlack);
  PageTabs->Colors().SetInactiveTextColor(static_cast<TColor>(0x585858));
  PageTabs->OnChange = [this](::TObject* s) { PageTabsChange(s); };
  PageTabs->OnMouseDown = pnlHeader->OnMouseDown;

  ScrollBox = new TXPExtPanel(this);
  ScrollBox->SetParent(this);
  ScrollBox->SetAlign(TAlign::alClient);
  ScrollBox->SetKind(epkSimple);
  ScrollBox->SetBorderColor(clWindowFrame);

  ArrangeButtons();
  UpdateLook();
}

TPanelFrameSection::~TPanelFrameSection() {
  // Set first, so that removing the pages below no longer rebuilds the tab strip. The views are
  // only detached from the section here, not freed.
  FDestroying = true;
  RemoveAllPages();
}

void TPanelFrameSection::SetHeaderImages(TCustomImageList* images) {
  // Only the two pin buttons have a pressed image; the other two pass -1 for it.
  const struct {
    TXPButtonEx* Button;
    int Normal, Down, Hot;
  } table[] = {{CloseButton, phiClose, -1, phiHotClose},
               {PaneListButton, phiPaneList, -1, phiHotPaneList},
               {PinButton, phiPin, phiPinPressed, phiHotPin},
               {UnpinButton, phiUnpin, phiUnpinPressed, phiHotUnpin}};
  for (const auto& entry : table) {
    entry.Button->SetImages(images);
    entry.Button->SetBitmapIndex(entry.Normal);
    entry.Button->SetDownBitmapIndex(entry.Down);
    entry.Button->SetHotBitmapIndex(entry.Hot);
  }
}

void TPanelFrameSection::Initialize(TPanelFrameSectionLayout* layout, IServerDocument* document) {
  // The pages are added and the current one chosen inside one update, so the strip is filled once,
  // at the end.
  BeginPageUpdate();
  FFrameSectionLayout = layout;
  FCurrentDocument = document;
  FActiveDocumentKind = DocumentKindOf(document);
  std::vector<TViewComponent*> views;
  if (layout) layout->GetAllVisibleViews(document, PanelCurrentProject(), views);
  for (TViewComponent* view : views) AddPage(view);
  if (!FPages.empty()) SetCurrentPageName(layout->GetActivePageByKind(FActiveDocumentKind));
  EndPageUpdate();
  UpdateButtonsVisibility();
  TControl* const controls[] = {pnlHeader, pnlCaption, PageTabs};
  ScaleControlsToFormFont(Application->MainForm(), controls);
}

// The key under which a layout remembers its active page. No document counts as "DefaultEditor",
// while a document that reports no kind gives an empty string.
std::string DocumentKindOf(IServerDocument* document) {
  std::string kind;
  if (document) document->GetKind(kind);
  return document ? kind : "DefaultEditor";
}

// ---- Pages --------------------------------------------------------------------------------------

int TPanelFrameSection::IndexOfPage(const std::string& name) const {
  for (size_t i = 0; i < FPages.size(); ++i)
    if (SameText(FPages[i]->ViewName(), name)) return static_cast<int>(i);
  return -1;
}

// Null for an index outside the list, so the -1 of a failed IndexOfPage can be passed straight in.
TViewComponent* TPanelFrameSection::GetPages(int index) const {
  return index >= 0 && index < PageCount() ? FPages[static_cast<size_t>(index)] : nullptr;
}

TViewComponent* TPanelFrameSection::CurrentView() { return GetPages(IndexOfPage(FCurrentPageName)); }

int TPanelFrameSection::CurrentPageIndex() const { return FCurrentPageName.empty() ? -1 : IndexOfPage(FCurrentPageName); }

// Ignores null and a view that is already a page, so a view is in the list at most once. The new
// page stays hidden until SetCurrentPageName shows it.
void TPanelFrameSection::AddPage(TViewComponent* view, int position) {
  if (!view || std::find(FPages.begin(), FPages.end(), view) != FPages.end()) return;
  // A view shown by another section leaves it, with its panel layout.
  if (TWinControl* parent = view->Parent(); parent && parent != ScrollBox)
    if (auto* other = dynamic_cast<TPanelFrameSection*>(parent->Parent()); other && other->ScrollBox == parent) {
      // Done before HideView, which may report the other section as closing when this was its last
      // page; the other section is not touched after that.
      if (other->FFrameSectionLayout) other->FFrameSectionLayout->RemovePanelLayout(view->ViewName());
      other->HideView(view->ViewName());
    }
  view->SetAlign(TAlign::alClient);
  view->Hide();
  view->SetParent(ScrollBox);
  // Lets Notification drop the pointer if the view is destroyed while it is still a page here.
  view->FreeNotification(this);
  // A place outside the list means the end: with 3 pages, -1 and 5 both become 3.
  if (position < 0 || position > PageCount()) position = PageCount();
  FPages.insert(FPages.begin() + position, view);
  view->AddCaptionChangedHandler(this, [this](::TObject* sender) { PageCaptionChanged(sender); });
  RebuildTabs();
}

// Undoes what AddPage attached, without freeing the view. It leaves FCurrentPageName alone, so a
// caller that removes the current page has to clear the name or choose another page.
void TPanelFrameSection::RemovePage(int index) {
  TViewComponent* view = GetPages(index);
  if (!view) return;
  view->Hide();
  // A view that has already moved to another parent keeps it.
  if (view->Parent() == ScrollBox) view->SetParent(nullptr);
  view->RemoveCaptionChangedHandler(this);
  view->RemoveFreeNotification(this);
  FPages.erase(FPages.begin() + index);
  if (!FDestroying) RebuildTabs();
}

void TPanelFrameSection::Notification(TComponent* component, TOperation operation) {
  TFrame::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  for (size_t i = 0; i < FPages.size(); ++i)
    if (FPages[i] == component) {
      // The view is being destroyed, so only the pointer is dropped and nothing is called on the
      // view.
      FPages.erase(FPages.begin() + static_cast<std::ptrdiff_t>(i));
      if (!FDestroying) RebuildTabs();
      return;
    }
}

void TPanelFrameSection::RemoveAllPages() {
  BeginPageUpdate();
  while (!FPages.empty()) RemovePage(PageCount() - 1);
  FCurrentPageName.clear();
  // While destroying, the count is balanced by hand, without asking for a rebuild.
  if (FDestroying) --FPageUpdateCount;
  else EndPageUpdate();
}

// Brackets may nest, and only the outermost one rebuilds. In SynchronizeWithLayout, for example,
// the rebuilds asked for by each AddPage and RemovePage do nothing, and this call does the work
// once.
void TPanelFrameSection::EndPageUpdate() {
  if (--FPageUpdateCount == 0) RebuildTabs();
}

void TPanelFrameSection::RebuildTabs() {
  if (FPageUpdateCount > 0 || FDestroying) return;
  // The handler is taken off while the strip is cleared and filled; otherwise the passing tab
  // indexes could reach PageTabsChange and switch the page.
  const TNotifyEvent change = std::move(PageTabs->OnChange);
  PageTabs->OnChange = nullptr;
  PageTabs->Tabs().Clear();
  for (TViewComponent* page : FPages) PageTabs->Tabs().Add(page->Text());
  // An index noted by SetCurrentPageName wins over the current page's index. It is used once and
  // then reset to -1.
  const int index = FPageUpdateTabIndex >= 0 ? FPageUpdateTabIndex : CurrentPageIndex();
  PageTabs->SetTabIndex(index);
  FPageUpdateTabIndex = -1;
  PageTabs->OnChange = change;
  PageTabs->SetVisible(FTabsForDrop || PageCount() >= 2);
}

// Makes the named page current. An empty or unknown name keeps the current page, or takes the
// first one if there is none, so passing an empty name means "make sure a page is shown".
void TPanelFrameSection::SetCurrentPageName(const std::string& value) {
  int index = IndexOfPage(value);
  if (index < 0 || value.empty()) {
    index = CurrentPageIndex();
    if (index < 0 && !FPages.empty()) index = 0;
  }
  TViewComponent* chosen = GetPages(index);
  TViewComponent* previous = CurrentView();
  if (!chosen) {
    FCurrentPageName.clear();
    pnlCaption->SetCaption("");
    return;
  }
  // The new page is shown before the previous one is hidden, so the scroll box is not empty in
  // between.
  if (chosen->Parent() == ScrollBox) {
    chosen->SetBounds(0, 0, ScrollBox->ClientWidth(), chosen->Height());
    chosen->Show();
  }
  if (previous && previous != chosen) previous->Hide();
  FCurrentPageName = chosen->ViewName();
  pnlCaption->SetCaption(chosen->Text());
  UpdateButtonsVisibility();
  if (PageTabs->TabIndex() != index) {
    // Outside an update the rebuild selects this tab at once; inside one it returns early and the
    // index waits for EndPageUpdate.
    FPageUpdateTabIndex = index;
    RebuildTabs();
  }
  if (FFrameSectionLayout) FFrameSectionLayout->SetActivePageByKind(FActiveDocumentKind, FCurrentPageName);
}

void TPanelFrameSection::SetCurrentPageIndex(int value) {
  if (FPages.empty()) return;
  // The clamp lets HideView pass the index of the page it just removed. With 3 pages, removing the
  // last gives 2, clamped to 1, the new last page; removing the first gives 0, the page that
  // followed it.
  SetCurrentPageName(GetPages(std::clamp(value, 0, PageCount() - 1))->ViewName());
}

// Fails without any change when there is no layout, no such view for the current document and
// project, or no panel layout of that name here.
bool TPanelFrameSection::ShowView(const std::string& viewName) {
  if (!FFrameSectionLayout) return false;
  TViewComponent* view = nullptr;
  if (ILayoutViewQueries* queries = LayoutViewQueries())
    for (const auto& [name, found] : queries->GetViews(FCurrentDocument, PanelCurrentProject()))
      if (SameText(name, viewName)) {
        view = found;
        break;
      }
  TPanelLayout* panel = FFrameSectionLayout->GetPanelLayoutByName(viewName);
  if (!view || !panel) return false;
  BeginPageUpdate();
  if (!panel->Visible || IndexOfPage(viewName) < 0) {
    // Set before the visible layouts are collected, so that the panel can be found among them and
    // the count below stops at it.
    panel->Visible = true;
    // The place that keeps the pages in the order of the visible panel layouts.
    std::vector<TPanelLayout*> visible;
    FFrameSectionLayout->GetAllVisiblePanelLayouts(FCurrentDocument, PanelCurrentProject(), visible);
    // Counts the pages that come before the panel, passing over visible layouts that have no page.
    // With layouts A, B, C, D and pages A, D, showing C counts A, skips B and stops at 1, giving
    // A, C, D.
    int position = 0;
    for (TPanelLayout* layout : visible) {
      if (layout == panel) break;
      if (position < PageCount() && SameText(FPages[static_cast<size_t>(position)]->ViewName(), layout->ViewName))
        ++position;
    }
    AddPage(view, position);
  }
  SetCurrentPageName(view->ViewName());
  EndPageUpdate();
  return true;
}

void TPanelFrameSection::HideView(const std::string& viewName) {
  const int index = IndexOfPage(viewName);
  if (index < 0) return;
  // Asked before the removal, after which the page can no longer be found by name.
  const bool wasCurrent = index == CurrentPageIndex();
  BeginPageUpdate();
  RemovePage(index);
  if (wasCurrent) {
    FCurrentPageName.clear();
    if (!FPages.empty()) SetCurrentPageIndex(index);
  }
  EndPageUpdate();
  if (FPages.empty()) {
    FCurrentPageName.clear();
    // Kept as the last step: the section is not used after its node has been told that it closes.
    FParentNode->SectionClosing(FParentNode);
  }
}

// Brings the pages in line with the layout's visible views: missing ones are added, a page is
// chosen, and only then are the surplus ones removed. The preferred page is taken if it exists,
// otherwise the fallback.
void TPanelFrameSection::SynchronizePages(const std::string& preferred, const std::string& fallback) {
  std::vector<TViewComponent*> views;
  if (FFrameSectionLayout) FFrameSectionLayout->GetAllVisibleViews(FCurrentDocument, PanelCurrentProject(), views);
  for (size_t i = 0; i < views.size(); ++i)
    if (std::find(FPages.begin(), FPages.end(), views[i]) == FPages.end())
      AddPage(views[i], std::min(static_cast<int>(i), PageCount()));
  if (IndexOfPage(preferred) >= 0) SetCurrentPageName(preferred);
  else if (!fallback.empty()) SetCurrentPageName(fallback);
  // Backwards, so that a removal does not shift the pages still to be checked.
  for (int i = PageCount() - 1; i >= 0; --i)
    if (std::find(views.begin(), views.end(), FPages[static_cast<size_t>(i)]) == views.end()) {
      const bool wasCurrent = i == CurrentPageIndex();
      RemovePage(i);
      if (wasCurrent) FCurrentPageName.clear();
    }
  // The pages in list order.
  std::stable_sort(FPages.begin(), FPages.end(), [&](TViewComponent* a, TViewComponent* b) {
    return std::find(views.begin(), views.end(), a) < std::find(views.begin(), views.end(), b);
  });
  // Reached when the chosen page was itself removed or none was chosen; the empty name then picks
  // the first page in the new order.
  if (CurrentPageIndex() < 0 && !FPages.empty()) SetCurrentPageName({});
  RebuildTabs();
}

// Returns false when no page is left and the node has been told that the section closes. No member
// is touched after that call.
bool TPanelFrameSection::SynchronizeWithLayout() {
  BeginPageUpdate();
  SynchronizePages({}, {});
  EndPageUpdate();
  if (!FPages.empty()) return true;
  FCurrentPageName.clear();
  FParentNode->SectionClosing(FParentNode);
  return false;
}

void TPanelFrameSection::SetCurrentDocument(IServerDocument* value, IServerDocument* activeDocument,
                                            TViewComponent* view) {
  // The outgoing page is saved under the old document kind, so this has to happen before the kind
  // changes below.
  BeginPageUpdate();
  if (FFrameSectionLayout && !FCurrentPageName.empty())
    FFrameSectionLayout->SetActivePageByKind(FActiveDocumentKind, FCurrentPageName);
  FCurrentDocument = value;
  FActiveDocumentKind = DocumentKindOf(activeDocument);
  // Read before the pages are synchronized, because choosing a page there overwrites the
  // remembered one for the new kind.
  const std::string fallback = FFrameSectionLayout ? FFrameSectionLayout->GetActivePageByKind(FActiveDocumentKind) : "";
  SynchronizePages(view ? view->ViewName() : std::string(), fallback);
  EndPageUpdate();
  if (view && IndexOfPage(view->ViewName()) >= 0) {
    // Chosen again after the update: sorting may have moved the page since its tab index was
    // noted, and outside an update a differing index rebuilds the strip at once.
    SetCurrentPageName(view->ViewName());
    if (!FParentFrame->TreeUnpinned() && view->CanFocus()) view->SetFocus();
  } else if (!fallback.empty()) {
    SetCurrentPageName(fallback);
  }
}

void TPanelFrameSection::PageCaptionChanged(::TObject* sender) {
  auto* view = dynamic_cast<TViewComponent*>(sender);
  const int index = std::find(FPages.begin(), FPages.end(), view) - FPages.begin();
  // A sender that is not a page gives an index equal to PageCount and is skipped. The second test
  // covers the time inside an update, when the strip may hold fewer tabs than there are pages.
  if (index < PageCount() && index < PageTabs->Tabs().Count()) PageTabs->Tabs().SetStrings(index, view->Text());
  if (view && view == CurrentView()) pnlCaption->SetCaption(view->Text());
  FParentNode->CaptionChanged();
}

void TPanelFrameSection::PageTabsChange(::TObject*) {
  const int index = PageTabs->TabIndex();
  if (index < 0) {
    // With no tab selected the current page is kept, and the differing index makes the strip
    // select its tab again.
    SetCurrentPageName({});
    return;
  }
  // Asked before the switch, since hiding the old page can take the focus away from the section.
  const bool hadFocus = IsFocused();
  if (index != CurrentPageIndex()) SetCurrentPageIndex(index);
  if (hadFocus)
    if (TViewComponent* view = CurrentView(); view && view->CanFocus()) view->SetFocus();
}

// Shows the strip during a drop even with fewer than two pages; the flag keeps RebuildTabs from
// hiding it meanwhile.
void TPanelFrameSection::ShowTabsForDrop(bool show) {
  FTabsForDrop = show;
  if (show) {
    // Without alignment the strip lies over the page instead of taking room from it. At a section
    // height of 364 and a strip height of 20 its top is at 344.
    PageTabs->SetAlign(TAlign::alNone);
    PageTabs->SetBounds(0, Height() - PageTabs->Height(), Width(), PageTabs->Height());
    PageTabs->Show();
    PageTabs->BringToFront();
  } else {
    PageTabs->SetAlign(TAlign::alBottom);
    PageTabs->SetVisible(PageCount() >= 2);
  }
}

// Walks up from the focused control, and the first section met decides, so focus in a section
// nested inside this one does not count.
bool TPanelFrameSection::IsFocused() {
  for (TControl* control = FindControl(GetFocus()); control; control = control->Parent())
    if (auto* section = dynamic_cast<TPanelFrameSection*>(control)) return section == this;
  return false;
}
