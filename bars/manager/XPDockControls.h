// Dock controls: strips along the sides of a form that arrange their bars in rows of columns, with
// the row bands that decide where a dropped bar goes, the row layout that squeezes bars into a row,
// and the placed dock controls of panel frames.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Controls.h"

namespace xpbars {

class TdxDockRow;

class TdxDockCol {
 public:
  TdxDockCol(TdxDockRow* row, TCustomdxBarControl* bar) : FDockRow(row), FBarControl(bar) {}
  TCustomdxBarControl* BarControl() const { return FBarControl; }
  TdxDockRow* DockRow() const { return FDockRow; }
  // The remembered position in the dock's client coordinates.
  gui::TPoint Pos;

 private:
  TdxDockRow* FDockRow;
  TCustomdxBarControl* FBarControl;
};

class TdxDockRow {
 public:
  explicit TdxDockRow(TdxDockControl* dock) : FDockControl(dock) {}
  int ColCount() const { return static_cast<int>(FColList.size()); }
  TdxDockCol* Col(int index) const { return FColList.at(static_cast<std::size_t>(index)).get(); }
  TdxDockCol* InsertCol(int index, TCustomdxBarControl* bar);
  void DeleteCol(int index);
  int IndexOfBar(const TCustomdxBarControl* bar) const;
  // The row's thickness after the last layout.
  int Size = 0;
  TdxDockControl* DockControl() const { return FDockControl; }

 private:
  TdxDockControl* FDockControl;
  std::vector<std::unique_ptr<TdxDockCol>> FColList;
};

using TDockControlSizeChangingEvent = std::function<void(::TObject* sender, int newSize)>;

class TdxDockControl : public gui::TCustomControl {
 public:
  // A form dock of a side, parented to the manager's form and bound to it.
  TdxDockControl(gui::TComponent* owner, TxpBarDockingStyle side, TxpBarManager* manager);
  explicit TdxDockControl(gui::TComponent* owner);
  // Fires OnDestroy, unbinds from the manager (its bars there lose it), frees the rows.
  ~TdxDockControl() override;
  std::string ClassName() const override { return "TdxDockControl"; }

  TxpBarManager* BarManager() const { return FBarManager; }
  void SetBarManager(TxpBarManager* manager);
  virtual TxpBarDockingStyle GetDockingStyle() const { return FDockingStyle; }
  bool Vertical() const { return IsVerticalStyle(GetDockingStyle()); }
  int GetRowCount() const { return static_cast<int>(FRowList.size()); }
  TdxDockRow* GetRow(int index) const { return FRowList.at(static_cast<std::size_t>(index)).get(); }
  bool FAllowDocking = true;
  virtual bool AllowDocking(TxpBar* bar) const;
  virtual void BarManagerChanged() {}
  virtual void UpdateColor();
  // The thickness the rows need.
  virtual int RowsSize() const;
  virtual void DoDestroy();
  bool IsFormDock() const { return FFormDock; }

  // Lays the rows out and sets the size (unless unbound, the form is going or drawing is locked).
  void Recalculate();
  void SetSize();
  // ---- Rows and columns ----
  // The row a screen point falls on; `newRow` tells that a new row starts there at that index.
  void RowAtPoint(gui::TPoint screenPoint, int& row, bool& newRow) const;
  int ColAtPoint(int row, gui::TPoint screenPoint, const TCustomdxBarControl* moving) const;
  // The extent across [lo, hi) of interval b (-1 .. row count) of the row bands, and its split.
  void BandInterval(int b, int& lo, int& hi) const;
  int BandSplit(int lo, int hi) const;
  gui::TRect RowRect(int row) const;
  void InsertBarControl(TCustomdxBarControl* bar, gui::TPoint screenPoint, bool relayout);
  void RemoveBarControl(TCustomdxBarControl* bar, bool relayout);
  void MoveBarControl(TCustomdxBarControl* bar, gui::TPoint screenPoint);
  // Every column's position becomes its bar window's current position.
  void StorePositions();
  TdxDockCol* FindCol(const TCustomdxBarControl* bar) const;
  // The length along and across of the client area.
  int ClientLength() const;
  int ClientAcross() const;

  // A change of the thickness from outside (a splitter dragged beside the dock) is told to
  // OnSizeChanging first: not while loading, while a bar moves, or from the dock's own sizing.
  void SetBounds(int left, int top, int width, int height) override;

  TDockControlSizeChangingEvent OnSizeChanging;
  gui::TNotifyEvent OnDestroy;

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  void Paint() override;
  void WndProc(gui::TMessage& msg) override;
  void DestroyWnd() override;
  void LayoutRows();
  void LayoutRow(int index, int across);
  TxpBarManager* FBarManager = nullptr;
  TxpBarDockingStyle FDockingStyle = dsNone;
  std::vector<std::unique_ptr<TdxDockRow>> FRowList;
  bool FFormDock = false;
  bool FSizing = false;
};

enum class TdxBarDockAlign { dalNone, dalTop, dalBottom, dalLeft, dalRight };

class TdxBarDockControl : public TdxDockControl {
 public:
  explicit TdxBarDockControl(gui::TComponent* owner);
  std::string ClassName() const override { return "TdxBarDockControl"; }
  TdxBarDockAlign DockAlign() const { return FDockAlign; }
  void SetDockAlign(TdxBarDockAlign align);
  TxpBarDockingStyle GetDockingStyle() const override;
  bool AllowDocking(TxpBar* bar) const override;
  void BarManagerChanged() override;
  int RowsSize() const override;
  bool UseOwnColor() const { return FUseOwnColor; }
  void SetUseOwnColor(bool value);

 private:
  TdxBarDockAlign FDockAlign = TdxBarDockAlign::dalTop;
  bool FUseOwnColor = false;
};

}  // namespace xpbars
