// The ribbon's contract with plug-ins: a server describes its ribbons through a server ribbon
// manager that it registers with the host's ribbon manager; the host mirrors them into every main
// window's ribbon and tells context receivers when a window's ribbon context changes.
//
// Every operation answers a status (the rules of RT_ClientServerInterface.h). The description of a
// server ribbon's tabs, groups and items is reached from a doc-form state's ribbons; until the
// ribbon copier reads them they cross as plain interfaces.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ComBase.h"

// One server's ribbons for one main window.
struct IServerDocFormState : IInterface {
  static constexpr GUID IID = MakeGUID("{67BCE7BB-E240-4CD5-B655-C8AB72F78573}");
  virtual HRESULT GetRibbonCount(int32_t& count) = 0;                  // 3
  virtual HRESULT GetRibbon(int32_t index, IInterface** ribbon) = 0;   // 4

 protected:
  ~IServerDocFormState() = default;
};

struct IServerRibbonManager : IInterface {
  static constexpr GUID IID = MakeGUID("{A5B86C39-DE61-4E48-BFE7-F2A3DF780978}");
  // A new ribbon state of the server for one main window.
  virtual HRESULT CreateDocFormState(IServerDocFormState** state) = 0;  // 3

 protected:
  ~IServerRibbonManager() = default;
};

// Told after every context change of a main window's ribbon.
struct IRibbonContextEvents : IInterface {
  static constexpr GUID IID = MakeGUID("{7FE8C80D-A805-44E4-9EF1-4A83F1AED027}");
  virtual HRESULT ContextChanged() = 0;  // 3

 protected:
  ~IRibbonContextEvents() = default;
};

// The host's ribbon manager as the application object hands it to plug-ins.
struct IRibbonManager : IInterface {
  static constexpr GUID IID = MakeGUID("{AE1D39F3-BF13-45A4-B74D-6ED1236492A0}");
  // Fails with "Server ribbon factory already registered" for a manager registered before;
  // otherwise appends it and builds its ribbons into every initialised main ribbon.
  virtual HRESULT RegisterServerRibbonManager(IServerRibbonManager* manager) = 0;  // 3
  // Appended without a check for duplicates; receivers go only when the manager is finalised.
  virtual HRESULT AddContextEventsHandler(IRibbonContextEvents* receiver) = 0;     // 4
  // The caption of the first main ribbon's active tab; empty without a main ribbon.
  virtual HRESULT GetActiveTabCaption(std::string& caption) = 0;                  // 5
  // Activates the first main ribbon's first tab of that name (any case); no match changes nothing.
  virtual HRESULT SetActiveTab(const std::string& tabName) = 0;                   // 6

 protected:
  ~IRibbonManager() = default;
};
