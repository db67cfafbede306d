// What the workspace layout model asks of the GUI manager when it decides which panels are shown:
// whether a panel suits a document and project (a view of its name can be had for them), the views
// that suit them, the view of a name in any window, and the other open document windows. The GUI
// manager installs its answers; until then no panel suits anything, so none counts as shown. View
// components are opaque here.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TToolsLayout;
class TViewComponent;
struct IServerDocument;
struct IZebProject;

// An open document window as the layout model sees it.
struct TLayoutWindow {
  TToolsLayout* ToolsLayout = nullptr;
  IServerDocument* Document = nullptr;  // its current document; nil without one
  IZebProject* Project = nullptr;       // its current project; nil without one
};

class ILayoutViewQueries {
 public:
  virtual ~ILayoutViewQueries() = default;
  // The view of the panel of that name for the document and project, created on demand for a panel
  // of which each document gets its own; nil when the panel does not suit them.
  virtual TViewComponent* GetOrCreateView(IServerDocument* document, IZebProject* project,
                                          const std::string& viewName) = 0;
  // The views that suit the document and project, each with its view name.
  virtual std::vector<std::pair<std::string, TViewComponent*>> GetViews(IServerDocument* document,
                                                                        IZebProject* project) = 0;
  // The view of that name for the current document and project of the first window that has one.
  virtual TViewComponent* FindViewInAnyForm(const std::string& viewName) = 0;
  // The open document windows in creation order.
  virtual std::vector<TLayoutWindow> GetOpenWindows() = 0;
};

// Installs the answers (nil removes them) and answers the previous ones. Not owned.
ILayoutViewQueries* SetLayoutViewQueries(ILayoutViewQueries* queries);
ILayoutViewQueries* LayoutViewQueries();
