// The panel tabs of a panel frame and the split tree of sections that holds them. A section is a
// leaf holding panel layouts (tabs) in tab order, or an inner node split into two sub-sections; each
// section also keeps the active tab per document kind. Sections own their sub-sections and panel
// layouts; the frame and parent references are plain back references.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/layout/LayoutTypes.h"

class TPanelFrameLayout;
class TViewComponent;
struct IServerDocument;
struct IZebProject;

// One panel tab.
class TPanelLayout {
 public:
  std::string ViewName;
  int32_t FloatingWidth = 400;
  int32_t FloatingHeight = 400;
  bool Visible = true;
};

class TPanelFrameSectionLayout {
 public:
  // Takes ratio and split type from the parent, else 50 and eSTVertical.
  TPanelFrameSectionLayout(TPanelFrameLayout* frame, TPanelFrameSectionLayout* parent);
  TPanelFrameSectionLayout(const TPanelFrameSectionLayout&) = delete;
  TPanelFrameSectionLayout& operator=(const TPanelFrameSectionLayout&) = delete;
  ~TPanelFrameSectionLayout();

  // ---- Panel layouts
  // Inserts into the leftmost leaf before the panel of that name, or at the end when the leaf holds
  // none of that name; answers the layout.
  TPanelLayout* AddPanelLayout(std::unique_ptr<TPanelLayout> layout, std::string_view beforePanel = {});
  // Appends to this section's own list, leaf or not; answers the layout.
  TPanelLayout* InsertLocalPanelLayout(std::unique_ptr<TPanelLayout> layout);
  // Frees every panel layout of that name in the subtree except `layoutToLeave`.
  void RemovePanelLayout(std::string_view name, const TPanelLayout* layoutToLeave = nullptr);
  // Moves an entry of this section's own list before the panel of that name (to the end when the
  // name is absent), counting places after the entry was taken out. Nothing for a foreign layout.
  void MovePanelLayout(const TPanelLayout* layout, std::string_view beforePanel);
  // This section's own list; EListError outside it.
  TPanelLayout* GetPanelLayouts(int index) const;
  int NumLocalPanelLayouts() const { return static_cast<int>(FPanelLayouts.size()); }
  // The first of that name (any case) in the subtree; nil when none.
  TPanelLayout* GetPanelLayoutByName(std::string_view name) const;
  // Panel layouts of the whole subtree, leftmost first.
  int NumPanelLayouts() const;
  void GetAllPanelLayouts(std::vector<TPanelLayout*>& list) const;

  // ---- Visibility for a document and project (through the installed view queries)
  void GetAllVisiblePanelLayouts(IServerDocument* document, IZebProject* project,
                                 std::vector<TPanelLayout*>& list) const;
  int NumVisiblePanelLayouts(IServerDocument* document, IZebProject* project) const;
  void GetAllVisibleViews(IServerDocument* document, IZebProject* project, std::vector<TViewComponent*>& list) const;
  int NumVisibleViews(IServerDocument* document, IZebProject* project) const;
  // True when a panel layout of that name in the subtree is Visible.
  bool IsPanelLayoutVisible(std::string_view name) const;
  void HideAll(IServerDocument* document, IZebProject* project);
  // Which part of the tree is drawn: Parent set for a node shown split into First and Second, else
  // First alone.
  struct TDisplayNodes {
    TPanelFrameSectionLayout* Parent = nullptr;
    TPanelFrameSectionLayout* First = nullptr;
    TPanelFrameSectionLayout* Second = nullptr;
  };
  TDisplayNodes GetDisplayNodes(IServerDocument* document, IZebProject* project);
  int NumVisibleSections(IServerDocument* document, IZebProject* project) const;

  // ---- Active pages: by the document's kind, "DefaultEditor" without a document
  std::string GetActivePage(IServerDocument* document) const;
  void SetActivePage(IServerDocument* document, const std::string& name);
  std::string GetActivePageByKind(std::string_view kind) const;
  void SetActivePageByKind(const std::string& kind, const std::string& name);
  const std::string& GetKnownKinds(int index) const;
  const std::string& GetActivePageByIndex(int index) const;
  int NumKnownKinds() const { return static_cast<int>(FKinds.size()); }

  // ---- The split tree
  bool IsLeaf() const { return !SubNode1; }
  TPanelFrameSectionLayout* GetFirstLeafNode();
  // A new child takes this node's kinds, active pages, panel layouts and children; the other child
  // is `other` (re-parented) or a new empty section. With moveToFirst the former content becomes
  // SubNode1, else SubNode2. Answers the other child.
  TPanelFrameSectionLayout* Split(bool moveToFirst, std::unique_ptr<TPanelFrameSectionLayout> other = nullptr);
  // Splits the leftmost leaf with its content first, horizontally at 50, and copies the other tree
  // into the second child.
  void CombineWith(const TPanelFrameSectionLayout& other);
  // Called on the parent of `leaf` (one of its children), which goes away; see the model's notes.
  void MergeLeafNode(TPanelFrameSectionLayout* leaf);
  // Copies ratio, split type and active pages; unless kindsOnly, copies of the panel layouts the
  // target lacks; children are created or freed in the target to match, and copied with panels.
  void CopyTo(TPanelFrameSectionLayout& target, bool kindsOnly) const;
  // A deep copy of the node structure with ratio, split type and active pages, no panel layouts.
  std::unique_ptr<TPanelFrameSectionLayout> Replicate(TPanelFrameLayout* frame,
                                                      TPanelFrameSectionLayout* parent = nullptr) const;
  // In this tree, the section at the place of `section` in its own tree: followed down while both
  // nodes are split with equal ratio and split type, then the first leaf of the subtree reached.
  TPanelFrameSectionLayout* FindCorrespondingSection(const TPanelFrameSectionLayout& section);

  // ---- Pruning
  // A leaf without panel layouts (and, when kinds count, without kinds), or an inner node whose two
  // children are empty.
  bool IsEmptySection(bool kindsCount) const;
  // Collapses empty sub-sections bottom-up, then drops kinds with empty pages in leaves and all
  // kinds of inner nodes.
  void RemoveEmptySubSections(bool kindsCount);
  // Deletes the kinds (with their pages) for which keep answers false, in the whole subtree.
  template <class Keep>
  void FilterKinds(const Keep& keep);
  // Frees the panel layouts of the subtree for which keep answers false.
  template <class Keep>
  void FilterPanelLayouts(const Keep& keep);

  TPanelFrameLayout* FFrameLayout;
  TPanelFrameSectionLayout* ParentNode;
  TSplitType FSplitType = eSTVertical;
  int32_t SplitRatio = 50;
  std::unique_ptr<TPanelFrameSectionLayout> SubNode1;
  std::unique_ptr<TPanelFrameSectionLayout> SubNode2;

 private:
  void TakeContentOf(TPanelFrameSectionLayout& other);
  void SetFrame(TPanelFrameLayout* frame);
  bool SuitsOrShownElsewhere(const TPanelLayout& layout, IServerDocument* document, IZebProject* project) const;

  std::vector<std::unique_ptr<TPanelLayout>> FPanelLayouts;
  std::vector<std::string> FKinds;
  std::vector<std::string> FActivePages;  // parallel to FKinds
};

template <class Keep>
void TPanelFrameSectionLayout::FilterKinds(const Keep& keep) {
  for (size_t i = FKinds.size(); i-- > 0;)
    if (!keep(FKinds[i])) {
      FKinds.erase(FKinds.begin() + static_cast<std::ptrdiff_t>(i));
      FActivePages.erase(FActivePages.begin() + static_cast<std::ptrdiff_t>(i));
    }
  if (SubNode1) SubNode1->FilterKinds(keep);
  if (SubNode2) SubNode2->FilterKinds(keep);
}

template <class Keep>
void TPanelFrameSectionLayout::FilterPanelLayouts(const Keep& keep) {
  std::erase_if(FPanelLayouts, [&](const std::unique_ptr<TPanelLayout>& p) { return !keep(*p); });
  if (SubNode1) SubNode1->FilterPanelLayouts(keep);
  if (SubNode2) SubNode2->FilterPanelLayouts(keep);
}
