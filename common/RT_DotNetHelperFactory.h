// The one process-wide factory that gives .NET plug-ins wrappers of two host services: interface
// lists (RT_InterfaceListAdapter.h) and the window framework's screen (RT_VclAdapters.h). Status 0
// for success, E_UNEXPECTED for any failure. The export GetDotNetHelperFactory answers it.
#pragma once

#include "common/RT_InterfaceListAdapter.h"
#include "common/RT_VclAdapters.h"

struct IDotNetHelperFactory : IInterface {
  static constexpr GUID IID = MakeGUID("{4498E5BF-CD4B-4533-BF26-750BDAFCB928}");
  // A new adapter over a new, empty interface list.
  virtual HRESULT CreateInterfaceList(IInterfaceListAdapter** adapter) = 0;
  // A new adapter over the given list (shared, not copied); a nil list fails.
  virtual HRESULT CreateInterfaceListAdapter(IInterfaceList* list, IInterfaceListAdapter** adapter) = 0;
  virtual HRESULT CreateScreenAdapter(IScreenAdapter** adapter) = 0;

 protected:
  ~IDotNetHelperFactory() = default;
};

class TDotNetHelperFactory : public TReferencedObject, public IDotNetHelperFactory {
  ZEB_CLASS(TDotNetHelperFactory, TReferencedObject, IDotNetHelperFactory)

 public:
  HRESULT CreateInterfaceList(IInterfaceListAdapter** adapter) override;
  HRESULT CreateInterfaceListAdapter(IInterfaceList* list, IInterfaceListAdapter** adapter) override;
  HRESULT CreateScreenAdapter(IScreenAdapter** adapter) override;
};

// The process-wide factory, made on first use; a counted reference for the caller.
extern "C" ZEB_EXPORT IDotNetHelperFactory* GetDotNetHelperFactory();
