// The GUI manager's registry of views: the servers' panel views by name (sorted, case ignored) and
// the view entries of the documents registered with the GUI, each with its panel and editor views.
// It owns every view component it holds; deciding which views exist, which windows rebuild and
// which server module is told about a view that goes is the GUI manager's part.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TDocumentViewComponents;
class TViewComponent;
struct IServerDocument;

class TGUIViewRegistry {
 public:
  using TNamedView = std::pair<std::string, std::unique_ptr<TViewComponent>>;
  using TViewList = std::vector<std::pair<std::string, TViewComponent*>>;

  TGUIViewRegistry();
  ~TGUIViewRegistry();
  TGUIViewRegistry(const TGUIViewRegistry&) = delete;
  TGUIViewRegistry& operator=(const TGUIViewRegistry&) = delete;

  // ---- The servers' panel views ----
  // Sorted by name, case ignored.
  const std::vector<TNamedView>& ServerViews() const { return FServerViews; }
  // The component of that name (any case); nil when none.
  TViewComponent* FindServerView(const std::string& name) const;
  // Files the component under the name; false (the component freed) when the name is taken.
  bool AddServerView(const std::string& name, std::unique_ptr<TViewComponent> view);
  // Takes the component of that name (any case) out; nil when none.
  std::unique_ptr<TViewComponent> TakeServerView(const std::string& name);
  // The name the component is filed under; empty when it is not one of them.
  std::string NameOfServerView(const TViewComponent* view) const;
  void ClearServerViews();

  // ---- The documents' views ----
  // In registration order.
  const std::vector<std::unique_ptr<TDocumentViewComponents>>& Documents() const { return FDocumentViews; }
  // The document's entry; nil when it is not registered.
  TDocumentViewComponents* FindDocument(IServerDocument* document) const;
  // A new entry for the document that wraps every view it has.
  TDocumentViewComponents* AddDocument(IServerDocument* document);
  void RemoveDocument(IServerDocument* document);
  void ClearDocuments();

  // The views that suit the kinds, each with its view name: the server views that support both
  // kinds, then the panel views of the document's entry (nil document: none) that support the
  // project kind.
  TViewList ViewsFor(IServerDocument* document, const std::string& documentKind,
                     const std::string& projectKind) const;

 private:
  std::vector<TNamedView> FServerViews;
  std::vector<std::unique_ptr<TDocumentViewComponents>> FDocumentViews;
};
