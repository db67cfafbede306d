// The tree of open documents of a document window, mirroring its split tree of tab groups: a leaf
// holds the documents of one tab group in tab order, an inner node splits into two sub-trees. Nodes
// own their sub-nodes and document entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/layout/LayoutTypes.h"

class TViewComponent;

class TOpenDocumentLayout {
 public:
  std::string DocPath;
  std::string ViewName;
  std::string ViewState;
  TViewComponent* PointerData = nullptr;  // the view showing the entry while a window is open; never saved
};

class TFractalOpenDocsLayout {
 public:
  TFractalOpenDocsLayout() = default;
  TFractalOpenDocsLayout(const TFractalOpenDocsLayout&) = delete;
  TFractalOpenDocsLayout& operator=(const TFractalOpenDocsLayout&) = delete;
  ~TFractalOpenDocsLayout();

  // Frees the children and every entry.
  void Clear();
  // Appends an entry for the path.
  TOpenDocumentLayout* AddDocument(const std::string& path, const std::string& view, const std::string& state);
  // Frees the first entry of that path (any case); nothing when there is none.
  void RemoveDocument(std::string_view path);
  // By index in tab order; EListError outside the list.
  const std::string& GetOpenDocument(int index) const;
  TOpenDocumentLayout* GetOpenDocumentLayout(int index) const;
  const std::string& GetOpenDocumentViewName(int index) const;
  const std::string& GetOpenDocumentViewState(int index) const;
  TViewComponent* GetOpenDocumentViewPtr(int index) const;
  void SetOpenDocumentViewPtr(int index, TViewComponent* view);
  int OpenDocumentCount() const { return static_cast<int>(FOpenDocuments.size()); }
  bool IsLeaf() const { return !SubNode1; }
  // A leaf without entries.
  bool IsEmpty() const { return IsLeaf() && FOpenDocuments.empty(); }
  // On a leaf only: two empty children with the position and type; the leaf's entries stay.
  void Split(int32_t position, TSplitType type);
  // Bottom-up: a node with an empty child becomes a leaf holding its own entries, then those of its
  // first child, then those of its second; a split child that is left takes the node's place.
  void RemoveEmptyLeafs();
  // Clears the target, then copies this tree into it.
  void CopyTo(TFractalOpenDocsLayout& target) const;

  std::unique_ptr<TFractalOpenDocsLayout> SubNode1;
  std::unique_ptr<TFractalOpenDocsLayout> SubNode2;
  int32_t SplitPosition = 0;
  TSplitType SplitType = eSTVertical;
  std::string ActiveDocument;

 private:
  std::vector<std::unique_ptr<TOpenDocumentLayout>> FOpenDocuments;
};
