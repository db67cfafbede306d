// Answers the layout model's view queries from tables the test fills, and installs itself while it
// lives: which view of a name suits a document and project, the views per document and project,
// the views found in any window, and the open windows.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/RT_Text.h"
#include "gui/layout/LayoutViewQueries.h"

class TFakeLayoutViewQueries : public ILayoutViewQueries {
 public:
  TFakeLayoutViewQueries() : FPrevious(SetLayoutViewQueries(this)) {}
  TFakeLayoutViewQueries(const TFakeLayoutViewQueries&) = delete;
  TFakeLayoutViewQueries& operator=(const TFakeLayoutViewQueries&) = delete;
  ~TFakeLayoutViewQueries() override { SetLayoutViewQueries(FPrevious); }

  // The view of that name suits the document and project.
  void Suit(IServerDocument* document, IZebProject* project, const std::string& name, TViewComponent* view) {
    FSuits.push_back({document, project, name, view});
  }

  TViewComponent* GetOrCreateView(IServerDocument* document, IZebProject* project, const std::string& name) override {
    ++Asked;
    for (const auto& s : FSuits)
      if (s.Document == document && s.Project == project && SameText(s.Name, name)) return s.View;
    return nullptr;
  }
  std::vector<std::pair<std::string, TViewComponent*>> GetViews(IServerDocument* document, IZebProject* project) override {
    std::vector<std::pair<std::string, TViewComponent*>> views;
    for (const auto& s : FSuits)
      if (s.Document == document && s.Project == project) views.emplace_back(s.Name, s.View);
    return views;
  }
  TViewComponent* FindViewInAnyForm(const std::string& name) override {
    for (const auto& [n, view] : ViewsInAnyForm)
      if (SameText(n, name)) return view;
    return nullptr;
  }
  std::vector<TLayoutWindow> GetOpenWindows() override { return Windows; }

  std::vector<std::pair<std::string, TViewComponent*>> ViewsInAnyForm;
  std::vector<TLayoutWindow> Windows;
  int Asked = 0;

 private:
  struct TSuit {
    IServerDocument* Document;
    IZebProject* Project;
    std::string Name;
    TViewComponent* View;
  };
  std::vector<TSuit> FSuits;
  ILayoutViewQueries* FPrevious;
};
