/*
 * Gives a panel frame its empty top section, sets and tests the default settings, and copies
 * frames. Replicate takes the settings through CopySettingsFrom, so a new setting must be added
 * there to reach the copies.
 */
#include "gui/layout/PanelFrameLayout.h"

TPanelFrameLayout::TPanelFrameLayout(TToolsLayout* toolsLayout)
    : FToolsLayout(toolsLayout), TopSection(std::make_unique<TPanelFrameSectionLayout>(this, nullptr)) {}

TPanelFrameLayout::~TPanelFrameLayout() = default;

void TPanelFrameLayout::SetDefaults() {
  State = ePSFloating;
  DockSite = eDSNone;
  FloatLeft = 100;
  FloatTop = 200;
  FloatingWidth = 600;
  FloatingHeight = 600;
  DockedWidth = 200;
  DockedHeight = 200;
}

// Must match SetDefaults value for value. A newly built frame answers false, as it starts docked
// at the left. NormalPosition is not looked at.
bool TPanelFrameLayout::IsDefault() const {
  return State == ePSFloating && DockSite == eDSNone && FloatLeft == 100 && FloatTop == 200 && FloatingWidth == 600 &&
         FloatingHeight == 600 && DockedWidth == 200 && DockedHeight == 200;
}

void TPanelFrameLayout::CopySettingsFrom(const TPanelFrameLayout& other) {
  State = other.State;
  DockSite = other.DockSite;
  DockedWidth = other.DockedWidth;
  DockedHeight = other.DockedHeight;
  FloatLeft = other.FloatLeft;
  FloatTop = other.FloatTop;
  FloatingWidth = other.FloatingWidth;
  FloatingHeight = other.FloatingHeight;
  NormalPosition = other.NormalPosition;
}

std::unique_ptr<TPanelFrameLayout> TPanelFrameLayout::Replicate(TToolsLayout* toolsLayout, bool copyNodeStructure) const {
  auto copy = std::make_unique<TPanelFrameLayout>(toolsLayout);
  copy->CopySettingsFrom(*this);
  // The sections get the copy as their frame, not this one.
  if (copyNodeStructure) copy->TopSection = TopSection->Replicate(copy.get());
  return copy;
}
