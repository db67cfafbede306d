// The GUI manager's side of the workspace layout: building the current layout at start from the
// user's "UserTools.TLT" and the maker's defaults, creating and placing the windows from it,
// applying another layout to open windows (documents follow their kinds' windows), saving it, and
// the "Documentation Mode" flag. The model and its file live in gui/layout/.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/RT_Text.h"
#include "catalog/ProductInfo.h"
#include "catalog/ServerRecords.h"
#include "platform/SafeCall.h"
#include "common/RT_ServerImplementation.h"
#include "common/Rt_Locations.h"
#include "gui/GUIManager.h"
#include "gui/GUIManagerPrivate.h"
#include "gui/GUIViewRegistry.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/layout/TLTFile.h"
#include "platform/FolderListing.h"
#include "platform/PathParts.h"
#include "platform/Screen.h"
#include "preferences/SystemPreferences.h"

namespace fs = std::filesystem;

namespace {

// The text without blanks, tabs and line-end characters at either end.
std::string TrimmedText(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The layouts list: the product descriptor's file; without a descriptor "Layouts.ini" in the
// desktop-layouts folder (never the current directory). Empty when the descriptor names none.
std::string LayoutsListFile() {
  if (const TProductInfo* product = GetProductInfo()) return product->LayoutsListFilePath();
  return SpecialFolder_DesktopLayouts() + "Layouts.ini";
}

// The monitor layout file for the attached monitors: keys M, M-1 ... 1 of the list, each value
// placed in the list's folder with the extension ".TLT"; the first that exists. Empty when none.
std::string FindMonitorLayoutFile() {
  const std::string listFile = LayoutsListFile();
  std::error_code error;
  if (listFile.empty() || !fs::is_regular_file(listFile, error)) return {};
  std::ifstream in(listFile, std::ios::binary);
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    entries.emplace_back(TrimmedText(line.substr(0, equals)), TrimmedText(line.substr(equals + 1)));
  }
  const fs::path folder = fs::path(listFile).parent_path();
  for (int count = static_cast<int>(GetScreenState().Monitors.size()); count >= 1; --count) {
    const std::string key = std::to_string(count);
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return SameText(e.first, key); });
    if (it == entries.end() || it->second.empty()) continue;
    fs::path candidate = folder / fs::path(it->second).filename();
    candidate.replace_extension(".TLT");
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

// The "*.TLT" files of the System folder, in byte order of their names.
std::vector<std::string> SystemDefaultLayoutFiles() {
  std::vector<std::string> files = platform_fs::ListedFilesWithExtension(SpecialFolder_KorvanSystem(), ".TLT");
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return platform_fs::PathFileName(a) < platform_fs::PathFileName(b);
  });
  return files;
}

void MergeDefaults(TWorkspaceLayout& layout) {
  const std::string monitorFile = FindMonitorLayoutFile();
  if (!monitorFile.empty()) MergeLayoutFile(monitorFile, layout);
  for (const std::string& file : SystemDefaultLayoutFiles()) MergeLayoutFile(file, layout);
}

}  // namespace

HRESULT TGUIManager::MergeDefaultLayouts(TWorkspaceLayout* layout) {
  return SafeCall([&] {
    if (!layout) throw Exception("No workspace layout was given to merge the defaults into");
    MergeDefaults(*layout);
  });
}

void TGUIManager::PlaceWindow(IDocumentWindow& window) {
  TToolsLayout* layout = window.ToolsLayout();
  if (!layout) return;
  const TFormLayout& form = layout->FormLayout;
  if (!form.Maximized) {
    window.SetBounds(form.NormalRect);
    return;
  }
  const TScreenState screen = GetScreenState();
  const int monitor = MonitorNearestPoint(screen, TPoint{form.NormalRect.Left, form.NormalRect.Top});
  if (monitor >= 0) window.SetBounds(screen.Monitors[static_cast<size_t>(monitor)].WorkareaRect);
}

void TGUIManager::SendHotkeysPanelRefresh() {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<IProcessLauncher> router = client.As<IProcessLauncher>();
  if (!router) return;
  TTextBuffer parameters(256, "");
  // Only a hot-key panel that exists rebuilds: an installation without its server answers a
  // failure, which must not stop the start.
  if (Failed(router->SendCommand("HelpAdvisor:UpdateHotkeysPanel", parameters, nullptr))) {
    std::string source, message;
    TakeThreadErrorInfo(source, message);
  }
}

void TGUIManager::StartGUICore() {
  TWorkspaceLayout& workspace = CurrentWorkspaceLayout();
  LoadWorkspaceLayoutFromFile(workspace, GetUserToolsLayoutFileName());
  MergeDefaults(workspace);

  for (int i = 0; i < workspace.ToolsLayoutCount(); ++i) {
    TToolsLayout* layout = workspace.GetToolsLayout(i);
    if (!layout->FormLayout.IsOpen) continue;
    if (IDocumentWindow* window = NewDocumentForm()) window->Initialize(layout, true);
  }
  if (FDocumentForms.empty()) {
    TToolsLayout* first = workspace.ToolsLayoutCount() > 0 ? workspace.GetToolsLayout(0)
                                                           : workspace.AddNewLayout(std::make_unique<TToolsLayout>());
    if (IDocumentWindow* window = NewDocumentForm()) window->Initialize(first, true);
  }
  const bool navigationBarAvailable = !GetSystemPreferences().BuiltInNavigationBar;
  TInstalledServers& servers = InstalledServers();
  for (int k = 0; k < servers.NumWindowKinds(); ++k)
    servers.GetWindowKind(k)->SetIsBarAvailable("TBNavigation", navigationBarAvailable);

  IDocumentWindow* focus = nullptr;
  ForEachWindow([&](IDocumentWindow& window) {
    PlaceWindow(window);
    window.RestoreDocumentsState();
    window.Show();
    if (window.ToolsLayout() && window.ToolsLayout()->FormLayout.IsActive) focus = &window;
  });
  if (focus) {
    OleCheck(UpdateNavigationFrame());
    BroadcastNavigatedEvent(focus->Handle(), 0);
    focus->SetFocus();
  }
  GetSystemPreferences().OpenDocumentsRestored();
  SendHotkeysPanelRefresh();
}

HRESULT TGUIManager::StartGUI() {
  return SafeCall([&] { StartGUICore(); });
}

void TGUIManager::RedistributeDocuments() {
  if (!GetSystemPreferences().RememberFormForDocKind || FViews->Documents().empty()) return;
  std::vector<IDocumentWindow*> candidates = FDocumentForms;
  std::vector<IDocumentWindow*> left;
  std::vector<IServerDocument*> documents;
  for (const auto& entry : FViews->Documents()) documents.push_back(entry->Document());
  for (IServerDocument* document : documents) {
    std::string kind;
    OleCheck(document->GetKind(kind));
    TToolsLayout* layout = CurrentWorkspaceLayout().LayoutWhichHandles(kind);
    if (!layout) continue;
    IDocumentWindow* holder = WindowHoldingDocument(document);
    IDocumentWindow* target = nullptr;
    for (IDocumentWindow* window : FDocumentForms)
      if (window->ToolsLayout() == layout) {
        target = window;
        break;
      }
    if (holder == target) continue;
    auto candidate = std::find(candidates.begin(), candidates.end(), holder);
    if (!target && candidate != candidates.end()) {
      candidates.erase(candidate);  // the first document of an unclaimed window keeps it
      continue;
    }
    if (!target) OleCheck(CreateDocumentFormForLayout(layout, 0, target));
    if (!target) continue;
    if (holder) {
      holder->RemoveDocument(document);
      if (std::find(left.begin(), left.end(), holder) == left.end()) left.push_back(holder);
    }
    OleCheck(document->SetIsShown(true));
    target->AddDocument(document);
    target->Show();
  }
  for (IDocumentWindow* window : left)
    if (std::find(FDocumentForms.begin(), FDocumentForms.end(), window) != FDocumentForms.end() &&
        window->DocumentCount() == 0)
      window->Close();
}

void TGUIManager::ApplyWorkspaceLayoutCore(std::unique_ptr<TWorkspaceLayout> layout) {
  ++FFocusLockCount;
  try {
    // The windows beyond the new layout's open forms keep their own tools layouts. Those belong to
    // the layout being replaced, which is freed: each such window gets a copy in the new layout
    // (handling the kinds no tools layout of the new one handles) and follows that copy.
    int openForms = 0;
    for (int i = 0; i < layout->ToolsLayoutCount(); ++i) openForms += layout->GetToolsLayout(i)->FormLayout.IsOpen;
    for (size_t w = static_cast<size_t>(openForms); w < FDocumentForms.size(); ++w) {
      const TToolsLayout* own = FDocumentForms[w]->ToolsLayout();
      std::unique_ptr<TToolsLayout> copy = own ? own->Replicate() : std::make_unique<TToolsLayout>();
      if (own)
        for (int k = 0; k < own->FormLayout.HandledKindCount(); ++k)
          if (!layout->LayoutWhichHandles(own->FormLayout.GetHandledKind(k)))
            copy->FormLayout.DoHandleKind(own->FormLayout.GetHandledKind(k));
      copy->FormLayout.IsOpen = true;
      layout->AddNewLayout(std::move(copy));
    }
    SetCurrentWorkspaceLayout(std::move(layout));
    TWorkspaceLayout& workspace = CurrentWorkspaceLayout();
    size_t index = 0;
    for (int i = 0; i < workspace.ToolsLayoutCount(); ++i) {
      TToolsLayout* tools = workspace.GetToolsLayout(i);
      if (!tools->FormLayout.IsOpen) continue;
      if (index < FDocumentForms.size()) {
        FDocumentForms[index]->UpdateFromLayout(tools);
      } else if (IDocumentWindow* window = NewDocumentForm()) {
        window->Initialize(tools, true);
      }
      ++index;
    }
    RedistributeDocuments();
  } catch (...) {
    LastFocusedFrame = nullptr;
    if (FFocusLockCount > 0) --FFocusLockCount;
    throw;
  }
  LastFocusedFrame = nullptr;
  OleCheck(LockFocus(0));
}

HRESULT TGUIManager::ApplyWorkspaceLayout(TWorkspaceLayout* layout) {
  std::unique_ptr<TWorkspaceLayout> owned(layout);
  return SafeCall([&] {
    if (!owned) throw Exception("No workspace layout was given to apply");
    ApplyWorkspaceLayoutCore(std::move(owned));
  });
}

bool TGUIManager::SaveWorkspaceLayoutCore(const std::string& fileName, bool saveDocuments, bool removeUnneeded,
                                          bool saveFormInfo) {
  ForEachWindow([](IDocumentWindow& window) {
    window.UpdateLayout();
    if (TToolsLayout* layout = window.ToolsLayout()) layout->FormLayout.IsActive = false;
  });
  if (LastActivatedDocForm && LastActivatedDocForm->ToolsLayout())
    LastActivatedDocForm->ToolsLayout()->FormLayout.IsActive = true;
  if (removeUnneeded) CurrentWorkspaceLayout().RemoveUnneededInfo();
  // A file that cannot be written answers false (the old file stays as it was).
  return SaveWorkspaceLayoutToFile(CurrentWorkspaceLayout(), fileName, saveDocuments, saveFormInfo);
}

HRESULT TGUIManager::SaveWorkspaceLayout(const std::string& fileName, int32_t saveDocuments, int32_t removeUnneeded,
                                         int32_t saveFormInfo, int32_t& saved) {
  saved = 0;
  return SafeCall([&] {
    saved = Bool32(SaveWorkspaceLayoutCore(fileName, saveDocuments != 0, removeUnneeded != 0, saveFormInfo != 0));
  });
}

std::string GetUserToolsLayoutFileName() { return SpecialFolder_KorvanApplicationData() + "/UserTools.TLT"; }

void RestoreWorkspaceLayoutFromFile(const std::string& fileName) {
  auto layout = std::make_unique<TWorkspaceLayout>();
  LoadWorkspaceLayoutFromFile(*layout, fileName);
  MergeDefaults(*layout);
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  if (!manager) throw Exception("There is no GUI manager to apply the layout " + fileName);
  OleCheck(manager->ApplyWorkspaceLayout(layout.release()));
}

bool IsDocumentationMode() { return GetSystemPreferences().ClientKey.DocumentationMode; }

void ForgetDocumentationMode() { GetSystemPreferences().ClientKey = ReadClientKeyValues(); }
