/*
 * Holds, searches, merges and prunes the layouts of the document windows, and keeps the current
 * workspace layout and the default instances for the process. Lookups walk the lists in order and
 * answer the first hit as a plain pointer, which stays owned by the list. UpdateFrom is the
 * central merge: it adds what a default layout has and this one lacks, and
 * ReplicateForServerDefaults builds on it by merging into an empty layout and then filtering.
 * Pruning comes last, once panels and kinds have been removed.
 */
#include "gui/layout/GUIToolsLayout.h"

#include <algorithm>

#include "catalog/ServerRecords.h"
#include "base/RT_Text.h"

// ---- TToolsLayout --------------------------------------------------------------------------------

TToolsLayout::~TToolsLayout() = default;

TBarLayout* TToolsLayout::AddBarLayout(std::unique_ptr<TBarLayout> bar) {
  FBars.push_back(std::move(bar));
  return FBars.back().get();
}

TPanelFrameLayout* TToolsLayout::AddPanelFrameLayout(std::unique_ptr<TPanelFrameLayout> frame) {
  // The back reference is set here because the frame may have been built for, or taken out of,
  // another layout.
  frame->FToolsLayout = this;
  FPanelFrames.push_back(std::move(frame));
  return FPanelFrames.back().get();
}

TBarLayout* TToolsLayout::GetBarLayout(int index) const { return LayoutListItem(FBars, index).get(); }

TPanelFrameLayout* TToolsLayout::GetPanelFrame(int index) const { return LayoutListItem(FPanelFrames, index).get(); }

void TToolsLayout::RemovePanelFrame(const TPanelFrameLayout* frame) {
  std::erase_if(FPanelFrames, [&](const auto& f) { return f.get() == frame; });
}

std::unique_ptr<TPanelFrameLayout> TToolsLayout::TakePanelFrame(const TPanelFrameLayout* frame) {
  auto it = std::find_if(FPanelFrames.begin(), FPanelFrames.end(), [&](const auto& f) { return f.get() == frame; });
  if (it == FPanelFrames.end()) return nullptr;
  // Ownership leaves the slot before the erase, which then destroys only an empty pointer. The
  // frame's FToolsLayout still names this layout until AddPanelFrameLayout sets it anew.
  std::unique_ptr<TPanelFrameLayout> taken = std::move(*it);
  FPanelFrames.erase(it);
  return taken;
}

void TToolsLayout::RemoveBarLayout(const TBarLayout* bar) {
  std::erase_if(FBars, [&](const auto& b) { return b.get() == bar; });
}

TBarLayout* TToolsLayout::GetBarLayoutByName(std::string_view bar, std::string_view kind) const {
  for (const auto& b : FBars)
    if (SameText(b->BarName, bar) && SameText(b->DocumentKind, kind)) return b.get();
  return nullptr;
}

TBarLayout* TToolsLayout::GetOrCreateBarLayoutByName(const std::string& bar, const std::string& kind) {
  if (TBarLayout* found = GetBarLayoutByName(bar, kind)) return found;
  auto created = std::make_unique<TBarLayout>();
  created->BarName = bar;
  created->DocumentKind = kind;
  return AddBarLayout(std::move(created));
}

TPanelFrameLayout* TToolsLayout::GetPanelFrameByViewName(std::string_view name) const {
  for (const auto& f : FPanelFrames)
    if (f->GetPanelLayoutByName(name)) return f.get();
  return nullptr;
}

TPanelLayout* TToolsLayout::GetPanelLayoutByViewName(std::string_view name) const {
  const TPanelFrameLayout* frame = GetPanelFrameByViewName(name);
  return frame ? frame->GetPanelLayoutByName(name) : nullptr;
}

void TToolsLayout::RemovePanelLayout(std::string_view name) {
  if (TPanelFrameLayout* frame = GetPanelFrameByViewName(name)) frame->RemovePanelLayout(name);
}

void TToolsLayout::AddToDefaultFrame(const std::string& viewName, bool& newFrameCreated) {
  auto panel = std::make_unique<TPanelLayout>();
  panel->ViewName = viewName;
  panel->Visible = false;
  newFrameCreated = false;
  for (const auto& f : FPanelFrames)
    if (f->IsDefault()) {
      // The panel has been given away here, so the search must end at once: a second default frame
      // would receive a null pointer.
      f->TopSection->AddPanelLayout(std::move(panel));
      return;
    }
  auto frame = std::make_unique<TPanelFrameLayout>(this);
  frame->SetDefaults();
  frame->TopSection->AddPanelLayout(std::move(panel));
  AddPanelFrameLayout(std::move(frame));
  newFrameCreated = true;
}

namespace {

// An unpinned frame counts as not floating, so it matches a docked one at the same site. A
// floating and a non-floating frame never match, whatever their other values.
bool FramesMatch(const TPanelFrameLayout& a, const TPanelFrameLayout& b) {
  const bool floatingA = a.State == ePSFloating;
  const bool floatingB = b.State == ePSFloating;
  if (!floatingA && !floatingB) return a.DockSite == b.DockSite;
  return floatingA && floatingB && a.FloatLeft == b.FloatLeft && a.FloatTop == b.FloatTop &&
         a.FloatingWidth == b.FloatingWidth && a.FloatingHeight == b.FloatingHeight;
}

// Lists the leaves from first to second sub-node, depth first. A node that is not a leaf must have
// both sub-nodes, since both are followed unchecked.
void CollectLeaves(const TPanelFrameSectionLayout& node, std::vector<const TPanelFrameSectionLayout*>& leaves) {
  if (node.IsLeaf()) {
    leaves.push_back(&node);
    return;
  }
  CollectLeaves(*node.SubNode1, leaves);
  CollectLeaves(*node.SubNode2, leaves);
}

}  // namespace

TPanelFrameLayout* TToolsLayout::FindMatchingFrame(const TPanelFrameLayout& other) const {
  for (const auto& f : FPanelFrames)
    if (FramesMatch(*f, other)) return f.get();
  return nullptr;
}

void TToolsLayout::UpdateFrom(const TToolsLayout& defaults) {
  for (const auto& bar : defaults.FBars) {
    if (TBarLayout* mine = GetBarLayoutByName(bar->BarName, bar->DocumentKind)) {
      // For a bar held already only the hot key follows the default; its position, state and
      // visibility stay as they are.
      mine->Hotkey = bar->Hotkey;
    } else {
      AddBarLayout(std::make_unique<TBarLayout>(*bar));
    }
  }
  // Frames of the default match only the frames this layout had before, so that two default frames
  // never merge into one another's copy.
  const size_t ownFrames = FPanelFrames.size();
  for (const auto& frame : defaults.FPanelFrames) {
    TPanelFrameLayout* match = nullptr;
    for (size_t i = 0; i < ownFrames && !match; ++i)
      if (FramesMatch(*FPanelFrames[i], *frame)) match = FPanelFrames[i].get();
    std::vector<const TPanelFrameSectionLayout*> leaves;
    if (match) {
      CollectLeaves(*frame->TopSection, leaves);
      for (const TPanelFrameSectionLayout* leaf : leaves) {
        TPanelFrameSectionLayout* paired = match->TopSection->FindCorrespondingSection(*leaf);
        // A default page is taken only for a kind that has no active page here, so a page already
        // chosen is kept.
        for (int k = 0; k < leaf->NumKnownKinds(); ++k)
          if (paired->GetActivePageByKind(leaf->GetKnownKinds(k)).empty())
            paired->SetActivePageByKind(leaf->GetKnownKinds(k), leaf->GetActivePageByIndex(k));
        for (int p = 0; p < leaf->NumLocalPanelLayouts(); ++p) {
          const TPanelLayout* panel = leaf->GetPanelLayouts(p);
          // The search covers the whole layout and not just the matched frame, so a panel that
          // sits in another frame is not added a second time.
          if (!GetPanelLayoutByViewName(panel->ViewName)) paired->AddPanelLayout(std::make_unique<TPanelLayout>(*panel));
        }
      }
      continue;
    }
    TPanelFrameLayout* copy = AddPanelFrameLayout(frame->Replicate(this, true));
    // The panels of the sub-sections go to their places, the top section's to the leftmost leaf;
    // a panel this layout holds already is not copied a second time.
    struct TWalk {
      TToolsLayout* Owner;
      void Copy(const TPanelFrameSectionLayout& from, TPanelFrameSectionLayout& to, bool top) const {
        for (int p = 0; p < from.NumLocalPanelLayouts(); ++p) {
          const TPanelLayout* panel = from.GetPanelLayouts(p);
          // The test sees panels added earlier in this same walk too, so a name that occurs twice
          // in the default is copied once, at its first place.
          if (Owner->GetPanelLayoutByViewName(panel->ViewName)) continue;
          auto added = std::make_unique<TPanelLayout>(*panel);
          if (top) {
            to.AddPanelLayout(std::move(added));
          } else {
            to.InsertLocalPanelLayout(std::move(added));
          }
        }
        if (!from.IsLeaf()) {
          // Both trees are descended in step, which relies on the replicated frame having the same
          // splits as its source.
          Copy(*from.SubNode1, *to.SubNode1, false);
          Copy(*from.SubNode2, *to.SubNode2, false);
        }
      }
    };
    TWalk{this}.Copy(*frame->TopSection, *copy->TopSection, true);
  }
}

std::unique_ptr<TToolsLayout> TToolsLayout::Replicate() const {
  auto copy = std::make_unique<TToolsLayout>();
  for (const auto& bar : FBars) copy->AddBarLayout(std::make_unique<TBarLayout>(*bar));
  for (const auto& frame : FPanelFrames) {
    TPanelFrameLayout* added = copy->AddPanelFrameLayout(frame->Replicate(copy.get(), true));
    frame->TopSection->CopyTo(*added->TopSection, false);
  }
  // Only the fields that TFormLayout::CopyTo covers arrive; FHandledServerViews also starts empty
  // in the copy.
  FormLayout.CopyTo(copy->FormLayout);
  return copy;
}

std::unique_ptr<TToolsLayout> TToolsLayout::ReplicateForServerDefaults(const TServerRecord& server) const {
  auto copy = std::make_unique<TToolsLayout>();
  // The copy has no frames yet, so none can match and each frame of this layout is appended.
  // UpdateFrom leaves FormLayout alone, so the copy's window placement keeps its default values.
  copy->UpdateFrom(*this);
  const auto isServerKind = [&](const std::string& kind) { return server.GetState_WindowKindByName(kind) != nullptr; };
  // The filters work on the copy, so this layout keeps the bars, kinds and panels that the server
  // does not know.
  std::erase_if(copy->FBars, [&](const auto& bar) { return !isServerKind(bar->DocumentKind); });
  for (const auto& frame : copy->FPanelFrames) {
    frame->TopSection->FilterKinds(isServerKind);
    frame->TopSection->FilterPanelLayouts(
        [&](const TPanelLayout& panel) { return server.GetState_PanelInfoByName(panel.ViewName) != nullptr; });
  }
  // With true, a section left without panels still survives if it lists a kind the server knows.
  copy->RemoveEmptyFrames(true);
  return copy;
}

void TToolsLayout::RemoveEmptyFrames(bool kindsCount) {
  // Counting down lets the erase shift only frames already dealt with. With three frames i takes
  // 2, 1 and 0; the test comes before the decrement, so the unsigned index ends the loop without
  // wrapping into it.
  for (size_t i = FPanelFrames.size(); i-- > 0;) {
    TPanelFrameSectionLayout& top = *FPanelFrames[i]->TopSection;
    // Sub-sections are pruned first, because whether the top section is empty can only be judged
    // after they have been collapsed.
    top.RemoveEmptySubSections(kindsCount);
    if (top.IsEmptySection(kindsCount)) FPanelFrames.erase(FPanelFrames.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// ---- TWorkspaceLayout ----------------------------------------------------------------------------

TWorkspaceLayout::~TWorkspaceLayout() = default;

TToolsLayout* TWorkspaceLayout::AddNewLayout(std::unique_ptr<TToolsLayout> layout) {
  FToolsLayouts.push_back(std::move(layout));
  return FToolsLayouts.back().get();
}

TToolsLayout* TWorkspaceLayout::GetToolsLayout(int index) const { return LayoutListItem(FToolsLayouts, index).get(); }

void TWorkspaceLayout::DeleteToolsLayout(int index) {
  // Called for its range check alone: it raises before the erase below could use an iterator
  // outside the list.
  LayoutListItem(FToolsLayouts, index);
  FToolsLayouts.erase(FToolsLayouts.begin() + index);
}

TToolsLayout* TWorkspaceLayout::LayoutWhichHandles(std::string_view kind) const {
  for (const auto& layout : FToolsLayouts)
    if (layout->FormLayout.IsKindHandled(kind)) return layout.get();
  return nullptr;
}

void TWorkspaceLayout::MakeLayoutHandle(TToolsLayout* layout, std::string_view kind) {
  // The kind is removed everywhere first, the new home included, and then added once. With a null
  // layout it ends up without a home, and LayoutWhichHandles answers null for it.
  for (const auto& each : FToolsLayouts) each->FormLayout.DontHandleKind(kind);
  if (layout) layout->FormLayout.DoHandleKind(kind);
}

TPanelLayout* TWorkspaceLayout::FindPanelLayoutByViewName(std::string_view name) const {
  for (const auto& layout : FToolsLayouts)
    if (TPanelLayout* found = layout->GetPanelLayoutByViewName(name)) return found;
  return nullptr;
}

void TWorkspaceLayout::UpdateFromDefaultLayout(const TToolsLayout& defaults) {
  // Each layout looks for missing panels only within itself, so a panel absent from two windows'
  // layouts is added to both.
  for (const auto& layout : FToolsLayouts) layout->UpdateFrom(defaults);
}

void TWorkspaceLayout::RemoveUnneededInfo() {
  for (size_t i = FToolsLayouts.size(); i-- > 0;) {
    const TFormLayout& form = FToolsLayouts[i]->FormLayout;
    // Both conditions are needed: an open window's layout stays even with no kinds, and a closed
    // one stays while it is the home of a kind.
    if (form.HandledKindCount() == 0 && !form.IsOpen) FToolsLayouts.erase(FToolsLayouts.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // With false, kinds alone do not keep a section here, unlike in ReplicateForServerDefaults.
  for (const auto& layout : FToolsLayouts) layout->RemoveEmptyFrames(false);
}

// ---- Process-wide objects ------------------------------------------------------------------------

namespace {
// The slot is filled on first use and never holds null, because SetCurrentWorkspaceLayout puts an
// empty layout in place of a null one. CurrentWorkspaceLayout can therefore dereference it
// unchecked.
std::unique_ptr<TWorkspaceLayout>& CurrentSlot() {
  static std::unique_ptr<TWorkspaceLayout> current = std::make_unique<TWorkspaceLayout>();
  return current;
}
}  // namespace

TWorkspaceLayout& CurrentWorkspaceLayout() { return *CurrentSlot(); }

void SetCurrentWorkspaceLayout(std::unique_ptr<TWorkspaceLayout> layout) {
  // The former layout is destroyed here, so references from CurrentWorkspaceLayout and pointers
  // into its tree must not be used afterwards.
  CurrentSlot() = layout ? std::move(layout) : std::make_unique<TWorkspaceLayout>();
}

bool HasCurrentWorkspaceLayout() { return CurrentWorkspaceLayout().ToolsLayoutCount() > 0; }

const TFormLayout& DefaultFormLayout() {
  static const TFormLayout instance;
  return instance;
}

const TBarLayout& DefaultBarLayout() {
  static const TBarLayout instance;
  return instance;
}

const TPanelFrameLayout& DefaultPanelFrameLayout() {
  // The null argument means that this instance belongs to no tools layout.
  static const TPanelFrameLayout instance(nullptr);
  return instance;
}

const TPanelLayout& DefaultPanelLayout() {
  static const TPanelLayout instance;
  return instance;
}

const TPanelFrameSectionLayout& DefaultPanelFrameSectionLayout() {
  static const TPanelFrameSectionLayout instance(nullptr, nullptr);
  return instance;
}

const TFractalOpenDocsLayout& DefaultFractalOpenDocsLayout() {
  static const TFractalOpenDocsLayout instance;
  return instance;
}
