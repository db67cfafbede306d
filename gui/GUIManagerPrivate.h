// The GUI manager's private helpers: the view entries of one document, the command information a
// launcher hands to servers, the resources the manager made and the user process launchers servers
// add at run time. Included only by the GUI manager's own source files (and its tests); nothing
// here is part of its interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/RT_Exceptions.h"
#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"

class TProcessLauncher;
class TServerResource;
class TViewComponent;

// The view of the form wrapped in a new view component, with the suffix when one is given.
std::unique_ptr<TViewComponent> WrapView(IExternalForm* form, const std::string& suffix = {});
// Whether the server view is a panel.
bool IsPanelView(IServerView* view);

// The views of one document registered with the GUI: its panel views by name (sorted, case
// ignored) and its editor views in view order. Owns the components.
class TDocumentViewComponents {
 public:
  // Wraps every view of the document in a new view component.
  explicit TDocumentViewComponents(IServerDocument* document);
  ~TDocumentViewComponents();
  TDocumentViewComponents(const TDocumentViewComponents&) = delete;
  TDocumentViewComponents& operator=(const TDocumentViewComponents&) = delete;

  IServerDocument* Document() const { return FDocument; }
  // Nil when none has the name (any case).
  TViewComponent* FindPanelView(const std::string& name) const;
  void AddPanelView(const std::string& name, std::unique_ptr<TViewComponent> view);
  const std::vector<std::pair<std::string, std::unique_ptr<TViewComponent>>>& PanelViews() const { return FPanelViews; }
  const std::vector<std::pair<std::string, std::unique_ptr<TViewComponent>>>& EditorViews() const {
    return FEditorViews;
  }

 private:
  IServerDocument* FDocument;  // not counted
  std::vector<std::pair<std::string, std::unique_ptr<TViewComponent>>> FPanelViews;  // sorted by name
  std::vector<std::pair<std::string, std::unique_ptr<TViewComponent>>> FEditorViews;
};

// The command information of one launcher (not owned).
class TProcessLauncherInfo : public TDispatchObject, public IProcessLauncherInfo {
  ZEB_CLASS(TProcessLauncherInfo, TDispatchObject, IProcessLauncherInfo)

 public:
  explicit TProcessLauncherInfo(TProcessLauncher* launcher = nullptr) : FPL(launcher) {}
  HRESULT GetCaption(std::string& caption) override;
  HRESULT GetParameters(std::string& parameters) override;
  HRESULT GetDescription(std::string& description) override;
  HRESULT GetImageFile(std::string& imageFile) override;
  HRESULT GetKey(int32_t& key) override;
  HRESULT GetShift(uint16_t& shift) override;
  HRESULT GetKey2(int32_t& key) override;
  HRESULT GetShift2(uint16_t& shift) override;
  HRESULT GetServerCommand(std::string& command) override;
  HRESULT GetShortcutText(std::string& text) override;

 private:
  // The value read from the launcher; an error naming the loss when the launcher is gone.
  template <class T, class TRead>
  HRESULT Answer(T& value, TRead read) const {
    return SafeCall([&] {
      if (!FPL) throw Exception("The command is gone");
      value = read(*FPL);
    });
  }

  TProcessLauncher* FPL;
};

// A resource the GUI manager made, known by its identifier: the resource registry frees every
// resource when it is cleared (user resources also when the user's changes are undone), so the
// object is used and freed only while the registry still holds it under that identifier.
class TOwnedResource {
 public:
  TOwnedResource() = default;
  explicit TOwnedResource(TServerResource* resource);
  ~TOwnedResource();
  TOwnedResource(TOwnedResource&& other) noexcept;
  TOwnedResource& operator=(TOwnedResource&& other) noexcept;
  // Nil once the registry no longer holds it.
  TServerResource* Get() const;
  // Frees it (when still held) and forgets it.
  void Reset();

 private:
  TServerResource* FResource = nullptr;
  std::string FID;
};

// The user process launchers servers added at run time, in the order added; owns them.
class TUserProcessLauncherList {
 public:
  TUserProcessLauncherList() = default;
  ~TUserProcessLauncherList();
  TUserProcessLauncherList(const TUserProcessLauncherList&) = delete;
  TUserProcessLauncherList& operator=(const TUserProcessLauncherList&) = delete;
  // The first launcher whose first or second shortcut has exactly the key and mask; nil when none.
  TProcessLauncher* GetPLForKey(int32_t key, int16_t mask) const;
  void Add(TProcessLauncher* launcher);
  // Takes the launcher out and frees it; false when it is not in the list.
  bool Remove(TProcessLauncher* launcher);
  int Count() const { return static_cast<int>(FList.size()); }

 private:
  std::vector<TOwnedResource> FList;
};
