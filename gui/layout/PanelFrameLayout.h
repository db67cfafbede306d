// The layout of one panel frame of a document window: docked, floating or unpinned, its sizes and
// positions, and the split tree of sections holding its panel tabs. The frame owns its top section;
// the tools layout is a back reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "gui/layout/LayoutTypes.h"
#include "gui/layout/PanelSectionLayout.h"
#include "platform/Geometry.h"

class TToolsLayout;

class TPanelFrameLayout {
 public:
  explicit TPanelFrameLayout(TToolsLayout* toolsLayout);
  TPanelFrameLayout(const TPanelFrameLayout&) = delete;
  TPanelFrameLayout& operator=(const TPanelFrameLayout&) = delete;
  ~TPanelFrameLayout();

  // These forward to the top section.
  int NumPanelLayouts() const { return TopSection->NumPanelLayouts(); }
  int NumVisiblePanelLayouts(IServerDocument* document, IZebProject* project) const {
    return TopSection->NumVisiblePanelLayouts(document, project);
  }
  TPanelLayout* GetPanelLayoutByName(std::string_view name) const { return TopSection->GetPanelLayoutByName(name); }
  void RemovePanelLayout(std::string_view name) { TopSection->RemovePanelLayout(name); }
  bool IsPanelLayoutVisible(std::string_view name) const { return TopSection->IsPanelLayoutVisible(name); }
  void HideAll(IServerDocument* document, IZebProject* project) { TopSection->HideAll(document, project); }
  // Combines the other frame's tree into this one (TPanelFrameSectionLayout::CombineWith).
  void CombineWith(const TPanelFrameLayout& other) { TopSection->CombineWith(*other.TopSection); }

  // The settings of a frame made for a panel that has no place yet: floating at eDSNone, floating
  // at (100, 200) with 600 x 600, docked 200 x 200.
  void SetDefaults();
  // Exactly those eight values.
  bool IsDefault() const;
  // The settings and the state copied into a new frame of `toolsLayout`; with copyNodeStructure the
  // section tree too (ratios, split types and active pages, no panel layouts).
  std::unique_ptr<TPanelFrameLayout> Replicate(TToolsLayout* toolsLayout, bool copyNodeStructure) const;
  // The settings (all but the tree) of the other frame.
  void CopySettingsFrom(const TPanelFrameLayout& other);

  TToolsLayout* FToolsLayout;
  TPanelState State = ePSDocked;
  TDockSite DockSite = eDSLeft;
  int32_t DockedWidth = 200;
  int32_t DockedHeight = 200;
  int32_t FloatLeft = 100;
  int32_t FloatTop = 200;
  int32_t FloatingWidth = 400;
  int32_t FloatingHeight = 400;
  TRect NormalPosition;  // restored bounds of a maximised floating frame; empty when none
  std::unique_ptr<TPanelFrameSectionLayout> TopSection;
};
