// The parts of the tree list (platform/gui/treelist/TreeList.h): its option sets, columns and nodes,
// the hit-test kinds, and the view data with which a cell is painted. A node holds one text and one
// value per column, a typed data reference, its image indexes, its children and its expanded and
// selected states; the tree list owns every node and column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Variant.h"
#include "platform/gui/Graphics.h"

namespace gui {

class TdxTreeList;
class TdxTreeListNode;

// A set of enumeration values (at most 64).
template <typename E>
class TdxOptionSet {
 public:
  TdxOptionSet() = default;
  TdxOptionSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }
  bool Contains(E v) const { return (FBits >> static_cast<unsigned>(v)) & 1u; }
  TdxOptionSet& Include(E v) { FBits |= uint64_t{1} << static_cast<unsigned>(v); return *this; }
  TdxOptionSet& Exclude(E v) { FBits &= ~(uint64_t{1} << static_cast<unsigned>(v)); return *this; }
  bool operator==(const TdxOptionSet&) const = default;

 private:
  uint64_t FBits = 0;
};

// Options. aoColumnMoving, aoTabThrough and aoExtMultiSelect are accepted and do nothing.
enum TdxTreeListOption {
  aoColumnSizing, aoColumnMoving, aoEditing, aoMultiSelect, aoImmediateEditor, aoAutoWidth, aoAutoSort,
  aoRowSelect, aoHideFocusRect, aoCaseInsensitive, aoTabThrough, aoExtMultiSelect
};
// Extended options. Of these the tree list acts on aoMultiSort, aoAutoSortRefresh, aoAutoSearch,
// aoRowAutoHeight, aoHotTrack and aoAnsiSort; the band, preview, bitmap and drag options are
// accepted and do nothing (the list has one header row and no preview lines).
enum TdxTreeListOptionEx {
  aoUseBitmap, aoBandHeaderWidth, aoAutoCalcPreviewLines, aoBandSizing, aoBandMoving, aoDragScroll,
  aoDragExpand, aoShowHourGlass, aoMultiSort, aoAutoSortRefresh, aoAutoSearch, aoRowAutoHeight, aoHotTrack,
  aoAnsiSort
};
using TdxTreeListOptions = TdxOptionSet<TdxTreeListOption>;
using TdxTreeListOptionsEx = TdxOptionSet<TdxTreeListOptionEx>;

enum class TdxLookAndFeel { lfStandard, lfFlat, lfUltraFlat };
enum class TdxBorderStyle { bsNone, bsSingle };
enum class TdxSortOrder { soNone, soAscending, soDescending };
enum class TdxAlignment { taLeftJustify, taRightJustify, taCenter };
// The editor a column opens: a text edit, a drop-down list, a pick list.
enum class TdxEditorKind { ekText, ekDropDown, ekPick };

// Where a point lies (GetHitInfo). The cell-area kinds are label, icon, state icon, preview,
// new-item row and node footer.
enum class TdxTreeListHitTest {
  htNone, htButton, htIndent, htIcon, htStateIcon, htLabel, htPreview, htNewItemRow, htNodeFooter, htHeader
};
inline bool IsCellAreaHit(TdxTreeListHitTest h) {
  using enum TdxTreeListHitTest;
  return h == htLabel || h == htIcon || h == htStateIcon || h == htPreview || h == htNewItemRow || h == htNodeFooter;
}

class TdxTreeListColumn {
 public:
  TdxTreeListColumn(TdxTreeList* owner, int index) : FOwner(owner), FIndex(index) {}
  TdxTreeList* Owner() const { return FOwner; }
  // The absolute index among all columns (the node's text index).
  int Index() const { return FIndex; }
  // The position among the visible columns; -1 for a hidden column.
  int VisibleIndex() const;
  std::string Caption;
  int Width = 100;
  // The width it is drawn with (equal to Width unless aoAutoWidth stretches the columns).
  int DisplayWidth() const;
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  TdxAlignment Alignment = TdxAlignment::taLeftJustify;
  bool ReadOnly = false;
  TdxSortOrder SortOrder = TdxSortOrder::soNone;
  TdxEditorKind EditorKind = TdxEditorKind::ekText;
  // A pick column's items, whether they are sorted and matched with case; a text column's limits.
  std::vector<std::string> PickItems;
  bool PickSorted = false;
  bool PickCaseSensitive = true;
  int MaxLength = 0;

 private:
  friend class TdxTreeList;
  TdxTreeList* FOwner;
  int FIndex;
  bool FVisible = true;
  int FDisplayWidth = 100;
};

class TdxTreeListNode {
 public:
  explicit TdxTreeListNode(TdxTreeList* owner) : FOwner(owner) {}
  virtual ~TdxTreeListNode();
  TdxTreeListNode(const TdxTreeListNode&) = delete;
  TdxTreeListNode& operator=(const TdxTreeListNode&) = delete;

  TdxTreeList* Owner() const { return FOwner; }
  // The parent; nil for a top-level node.
  TdxTreeListNode* Parent() const;
  int Count() const { return static_cast<int>(FChildren.size()); }
  TdxTreeListNode* Items(int index) const;
  bool HasChildren() const { return !FChildren.empty(); }
  // Adds a child at the end (of the node class the tree list makes) / inserts one before `index`.
  TdxTreeListNode* AddChild();
  TdxTreeListNode* InsertChild(int index);
  // Deletes the node and its children (the tree list's deletion hook runs for each).
  void Delete();
  void DeleteChildren();
  // Level 0 for top-level nodes.
  int Level() const;
  // The position among its parent's children.
  int Index() const { return FIndex; }
  // The position in tree order over every node.
  int AbsoluteIndex() const;
  // Expanded and every parent expanded.
  bool IsVisible() const;
  TdxTreeListNode* GetNext() const;         // tree order
  TdxTreeListNode* GetNextSibling() const;
  TdxTreeListNode* GetPrevSibling() const;
  bool HasAsParent(const TdxTreeListNode* node) const;

  // The text of a column (absolute index); "" past the node's texts.
  virtual std::string Strings(int column) const;
  void SetStrings(int column, std::string_view text);
  // The value of a column: the one set with SetValues, else the text.
  Variant Values(int column) const;
  void SetValues(int column, const Variant& value);
  // The number of value indexes (the tree list's column count).
  int ValueCount() const;

  // The object the node shows; the tree list does not own it.
  ::TObject* Data = nullptr;
  int ImageIndex = -1;
  int SelectedIndex = -1;
  int StateIndex = -1;
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool v);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const { return FSelected; }
  void SetSelected(bool v);
  bool Focused() const;
  void SetFocused(bool v);

 protected:
  // Tells the tree list that what the node shows changed (its layout is recomputed).
  void Changed();

 private:
  friend class TdxTreeList;
  TdxTreeList* FOwner;
  TdxTreeListNode* FParent = nullptr;
  std::vector<std::unique_ptr<TdxTreeListNode>> FChildren;
  std::vector<std::string> FTexts;
  std::vector<Variant> FValues;
  std::vector<bool> FHasValue;
  int FIndex = 0;
  mutable int FAbsoluteIndex = -1;
  mutable int FVisibleIndex = -1;
  bool FExpanded = false;
  bool FSelected = false;
};

// What a cell is painted with: the base fills it and hands it to the column's painter.
struct TdxViewData {
  Variant Value;
  std::string Text;   // the value as text, filled by the painter
  int TextLength = -1;  // its length in characters once converted (cached)
  TFont* Font = nullptr;
  TColor Color = clWindow;
  TColor TextColor = clWindowText;
  TdxAlignment Alignment = TdxAlignment::taLeftJustify;
  // Vertical alignment: 0 top, 1 centre, 2 bottom.
  int VertAlignment = 1;
  bool WordWrap = false;
  bool EndEllipsis = true;
  int LeftIndent = 0, TopIndent = 0, RightIndent = 0;
  // The grid layout: the text keeps 2 pixels from every side (else 1 and the indents).
  bool GridLayout = false;
  // Asks for the text height and line count instead of only painting.
  bool CalcHeight = false;
  int TextHeight = 0;
  int LineCount = 0;
  // The cell is being edited (drawn by the editor itself).
  bool Editing = false;
};

}  // namespace gui
