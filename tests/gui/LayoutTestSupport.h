// Shared pieces of the workspace layout tests: a fake display, a scripted "Configuration Error"
// presenter, and a text dump of every field the layout file carries, so that a round trip is
// checked by comparing two texts.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "xp/forms/ClientMessageDialog.h"
#include "gui/layout/GUIToolsLayout.h"
#include "platform/Screen.h"

// Installs monitors for the scope: by default two 1920 x 1080 monitors side by side, the first one
// primary with a work area 40 pixels shorter.
class TFakeDisplay {
 public:
  explicit TFakeDisplay(std::vector<TMonitorRecord> monitors = TwoMonitors()) {
    SetScreenStateSource([monitors] {
      TScreenState state;
      state.Monitors = monitors;
      return state;
    });
  }
  ~TFakeDisplay() { SetScreenStateSource({}); }
  static std::vector<TMonitorRecord> TwoMonitors() {
    return {{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true},
            {Rect(1920, 0, 3840, 1080), Rect(1920, 0, 3840, 1040), false}};
  }
  static std::vector<TMonitorRecord> OneMonitor() { return {TwoMonitors()[0]}; }
};

// Answers the message dialogs from a script (No once it is used up) and keeps caption and text.
class TLayoutDialogs : public IClientMessageDialogPresenter {
 public:
  TLayoutDialogs() { SetClientMessageDialogPresenter(this); }
  ~TLayoutDialogs() { SetClientMessageDialogPresenter(nullptr); }
  TMessageDialogMetrics MeasureDialog(const std::string&) override { return {}; }
  int ShowModal(const TClientMessageForm& form) override {
    Shown.push_back(form.Caption + " | " + form.Message);
    const bool yes = !YesAt.empty() && YesAt.front() == static_cast<int>(Shown.size());
    if (yes) YesAt.erase(YesAt.begin());
    return MessageDialogButtonInfo(yes ? TMessageDialogButton::Yes : TMessageDialogButton::No).ModalResult;
  }
  std::vector<int> YesAt;  // the numbers (from 1) of the dialogs answered Yes
  std::vector<std::string> Shown;
};

inline void DescribeSection(std::ostringstream& out, const TPanelFrameSectionLayout& s, const std::string& indent) {
  out << indent << "section ratio=" << s.SplitRatio << " type=" << s.FSplitType << "\n";
  for (int i = 0; i < s.NumLocalPanelLayouts(); ++i) {
    const TPanelLayout& p = *s.GetPanelLayouts(i);
    out << indent << " panel " << p.ViewName << " visible=" << p.Visible << " " << p.FloatingWidth << "x"
        << p.FloatingHeight << "\n";
  }
  for (int i = 0; i < s.NumKnownKinds(); ++i)
    out << indent << " page " << s.GetKnownKinds(i) << "=" << s.GetActivePageByIndex(i) << "\n";
  if (!s.IsLeaf()) {
    DescribeSection(out, *s.SubNode1, indent + "  ");
    DescribeSection(out, *s.SubNode2, indent + "  ");
  }
}

inline void DescribeDocs(std::ostringstream& out, const TFractalOpenDocsLayout& n, const std::string& indent) {
  out << indent << "docs";
  if (!n.IsLeaf()) out << " split=" << n.SplitPosition << " type=" << n.SplitType;
  out << "\n";
  for (int i = 0; i < n.OpenDocumentCount(); ++i)
    out << indent << " doc " << n.GetOpenDocument(i) << " view=" << n.GetOpenDocumentViewName(i)
        << " state=" << n.GetOpenDocumentViewState(i) << "\n";
  if (!n.IsLeaf()) {
    DescribeDocs(out, *n.SubNode1, indent + "  ");
    DescribeDocs(out, *n.SubNode2, indent + "  ");
  }
}

inline std::string DescribeRect(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

// Every field the file carries: not Hotkey, PointerData or the offsets of left-aligned bars.
inline std::string DescribeLayout(const TWorkspaceLayout& w) {
  std::ostringstream out;
  for (int t = 0; t < w.ToolsLayoutCount(); ++t) {
    const TToolsLayout& l = *w.GetToolsLayout(t);
    out << "tools\n";
    for (const std::string& v : l.HandledServerViews().Names()) out << " view " << v << "\n";
    const TFormLayout& f = l.FormLayout;
    out << " form max=" << f.Maximized << " maxAt=" << f.MaxTopLeft.X << "," << f.MaxTopLeft.Y
        << " normal=" << DescribeRect(f.NormalRect) << " buttons=" << f.PanelButtonsVisible << " active=" << f.ActiveDocument
        << " open=" << f.IsOpen << " isActive=" << f.IsActive << " status=" << f.StatusPanelWidth1 << ","
        << f.StatusPanelWidth2 << " full=" << f.IsFullScreen << "\n";
    for (int k = 0; k < f.HandledKindCount(); ++k) out << " kind " << f.GetHandledKind(k) << "\n";
    DescribeDocs(out, *f.TopDocumentNode, " ");
    for (int b = 0; b < l.NumBars(); ++b) {
      const TBarLayout& bar = *l.GetBarLayout(b);
      out << " bar " << bar.BarName << " kind=" << bar.DocumentKind << " state=" << bar.State << " site=" << bar.DockSite
          << " row=" << bar.DockRow << " float=" << bar.FloatLeft << "," << bar.FloatTop << "," << bar.FloatWidth
          << " active=" << bar.Active;
      if (bar.DockOffset >= 9000) out << " right=" << bar.DockOffset;
      out << "\n";
    }
    for (int i = 0; i < l.NumPanelFrames(); ++i) {
      const TPanelFrameLayout& fr = *l.GetPanelFrame(i);
      out << " frame state=" << fr.State << " site=" << fr.DockSite << " docked=" << fr.DockedWidth << "x"
          << fr.DockedHeight << " float=" << fr.FloatLeft << "," << fr.FloatTop << "," << fr.FloatingWidth << "x"
          << fr.FloatingHeight << " normal=" << DescribeRect(fr.NormalPosition) << "\n";
      DescribeSection(out, *fr.TopSection, "  ");
    }
  }
  return out.str();
}
