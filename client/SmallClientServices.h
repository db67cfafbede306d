// Four small services the application object owns and hands to servers: the labs switches for
// features still in development, the layout save and load manager, the dynamic help manager and
// the task table of the task-bar jump list. None keeps threads or timers; every interface operation
// answers a status and lets no exception out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"

// The labs switches, in slot order. States: 1 enabled, 2 disabled, 0 unknown.
struct ILabsManager : IInterface {
  static constexpr GUID IID = MakeGUID("{5B0E8C71-2F6A-4D39-9E41-7C3A9D18B2E6}");
  virtual HRESULT GetFeatureCount(int32_t& count) = 0;                                               // 3
  // 0 and empty texts outside the list.
  virtual HRESULT GetFeature(int32_t index, std::string& id, std::string& name, int32_t& state) = 0;  // 4
  // Ids compare without regard to case.
  virtual HRESULT GetFeatureState(const std::string& id, int32_t& state) = 0;                        // 5
  virtual HRESULT SetFeatureEnabled(const std::string& id, bool enabled) = 0;                        // 6

 protected:
  ~ILabsManager() = default;
};

struct TLabFeature {
  std::string FId;
  std::string FName;
  bool FEnabled = true;
};

// Owned by the application object (its counting is its owner's). Made with the five built-in
// features, all on. A change of state rewrites the client options' section "LabFeatures" (one
// Boolean per id) and broadcasts system notification 17; the destructor writes the section again.
class TLabsManager : public TDispatchObjectNoRef, public ILabsManager {
  ZEB_CLASS(TLabsManager, TDispatchObjectNoRef, ILabsManager)

 public:
  TLabsManager();
  ~TLabsManager() override;

  HRESULT GetFeatureCount(int32_t& count) override;
  HRESULT GetFeature(int32_t index, std::string& id, std::string& name, int32_t& state) override;
  HRESULT GetFeatureState(const std::string& id, int32_t& state) override;
  HRESULT SetFeatureEnabled(const std::string& id, bool enabled) override;

 private:
  TLabFeature* Find(const std::string& id);
  void WriteFeatures();

  std::vector<std::unique_ptr<TLabFeature>> FLabFeatures;
};

// The layout operations on ISaveLoadLayout, in slot order.
struct ISaveLoadLayoutOperations : ISaveLoadLayout {
  virtual HRESULT RestoreLayout_Default() = 0;                              // 3
  virtual HRESULT RestoreLayout_Startup() = 0;                              // 4
  virtual HRESULT RestoreLayout_RecentLayout(int32_t index) = 0;            // 5
  virtual HRESULT RestoreLayout_QueryFile() = 0;                            // 6
  virtual HRESULT RestoreLayout_FromFile(const std::string& path) = 0;      // 7
  virtual HRESULT RestoreLayout_FromPreviousVersion(int32_t index) = 0;     // 8
  virtual HRESULT SaveLayout_QueryFile() = 0;                               // 9
  virtual HRESULT SaveLayout_ToFileForExport(std::string& path) = 0;        // 10

 protected:
  ~ISaveLoadLayoutOperations() = default;
};

// Loads through RestoreWorkspaceLayoutFromFile and saves through the GUI manager's
// SaveWorkspaceLayout; the recent layouts are the system preferences'.
class TManageLayout_SaveLoad : public TReferencedObject, public ISaveLoadLayoutOperations {
  ZEB_CLASS(TManageLayout_SaveLoad, TReferencedObject, ISaveLoadLayout, ISaveLoadLayoutOperations)

 public:
  TManageLayout_SaveLoad() = default;
  HRESULT RestoreLayout_Default() override;
  HRESULT RestoreLayout_Startup() override;
  // Nothing outside 0 .. count - 1 of the recent layouts.
  HRESULT RestoreLayout_RecentLayout(int32_t index) override;
  // The open dialog "Restore Desktop Layout"; a chosen file is loaded and becomes the first recent.
  HRESULT RestoreLayout_QueryFile() override;
  HRESULT RestoreLayout_FromFile(const std::string& path) override;
  // The earlier installation's "UserTools.TLT": loaded when a workspace layout is current, else
  // copied over the user's own.
  HRESULT RestoreLayout_FromPreviousVersion(int32_t index) override;
  // The save dialog "Save Desktop Layout" (proposing "SavedLayout.TLT", asking before replacing; a
  // new name may be given): the layout without documents, with form information; the file becomes
  // the first recent.
  HRESULT SaveLayout_QueryFile() override;
  // Saves to "UserTools.TLT" in the export-preferences folder and answers that path.
  HRESULT SaveLayout_ToFileForExport(std::string& path) override;
};

// A new layout save and load manager, one counted reference for the caller.
ComPtr<ISaveLoadLayout> CreateLayoutSaveLoadManager();

// The dynamic help sections, in slot order.
struct IDynamicHelpManagerOperations : IDynamicHelpManager {
  virtual HRESULT AddSection(const std::string& name, const std::string& body, int32_t& section) = 0;  // 3
  virtual HRESULT RemoveSection(int32_t section) = 0;                                                   // 4
  virtual HRESULT GetSectionName(int32_t index, std::string& name) = 0;                                 // 5
  virtual HRESULT GetSectionBody(int32_t index, std::string& body) = 0;                                 // 6
  virtual HRESULT GetSectionCount(int32_t& count) = 0;                                                  // 7

 protected:
  ~IDynamicHelpManagerOperations() = default;
};

struct TCustomHelpSection {
  std::string SectionName;
  std::string SectionBody;
};

// Sections are known to callers by a number that stays theirs until removed. Each add and remove
// broadcasts system notification 11.
class TDynamicHelpManager : public TReferencedObject, public IDynamicHelpManagerOperations {
  ZEB_CLASS(TDynamicHelpManager, TReferencedObject, IDynamicHelpManager, IDynamicHelpManagerOperations)

 public:
  HRESULT AddSection(const std::string& name, const std::string& body, int32_t& section) override;
  // A number not in the list changes nothing (and sends nothing).
  HRESULT RemoveSection(int32_t section) override;
  HRESULT GetSectionName(int32_t index, std::string& name) override;
  HRESULT GetSectionBody(int32_t index, std::string& body) override;
  HRESULT GetSectionCount(int32_t& count) override;

 private:
  std::vector<std::pair<int32_t, std::unique_ptr<TCustomHelpSection>>> FSections;
  int32_t FNextNumber = 1;
};

// The jump list's two tasks, as the callbacks of the jump-list builder.
struct TWin7TaskbarTasks {
  static int32_t GetTaskCount();
  // "%ZEB%" (any case) in every text becomes the running executable's full path. False outside
  // the table.
  static bool GetTaskDetails(int32_t index, std::string& title, std::string& description, std::string& command,
                             std::string& arguments, std::string& iconLocation, int32_t& iconIndex);
};
