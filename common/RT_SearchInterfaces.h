// The interfaces of search: a provider finds items for a query and reports them into a result
// list by group name; later it turns an item into a caption and a picture and runs it.
//
// Item ids and image ids are texts only the provider that made them understands. Every operation
// answers a status (the rules of RT_ClientServerInterface.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ComBase.h"
#include "platform/Handles.h"

// Collects the hits of one query.
struct ISearchResults : IInterface {
  static constexpr GUID IID = MakeGUID("{37E12BF1-704B-41F3-9BDB-D7B53F3CA7B4}");
  virtual HRESULT Add(const std::string& groupName, const std::string& itemId) = 0;  // 3

 protected:
  ~ISearchResults() = default;
};

struct ISearchProvider : IInterface {
  static constexpr GUID IID = MakeGUID("{5A910C32-74D8-4E7C-B2FD-949266B45511}");
  // Before and after one query.
  virtual HRESULT Init() = 0;                                                                  // 3
  virtual HRESULT Done() = 0;                                                                  // 4
  virtual HRESULT Search(const std::string& query, ISearchResults* results) = 0;               // 5
  virtual HRESULT ExtractData(const std::string& itemId, std::string& caption, std::string& imageId) = 0;  // 6
  // Appends the picture of the image id to the image list; its index, -1 for none.
  virtual HRESULT AddImageTo(const std::string& imageId, HANDLE imageList, int32_t& index) = 0;  // 7
  virtual HRESULT JumpTo(const std::string& itemId) = 0;                                       // 8

 protected:
  ~ISearchProvider() = default;
};

// The process-wide search manager as plug-ins reach it: a registered provider takes part in every
// later query, after the providers registered before it.
struct ISearchManager : IInterface {
  static constexpr GUID IID = MakeGUID("{EE455A93-4BA1-46B7-9579-8AEF4312E0C2}");
  // Appended without a check: a provider registered twice is asked twice.
  virtual HRESULT RegisterProvider(ISearchProvider* provider) = 0;    // 3
  // Removes the first registration; nothing when the provider is not registered.
  virtual HRESULT UnregisterProvider(ISearchProvider* provider) = 0;  // 4

 protected:
  ~ISearchManager() = default;
};
