// A server document that does nothing: every operation succeeds with nil, zero, false or empty
// results. Tests derive from it and override what they need. Host-owned, like TNullClient.
#pragma once

#include "common/RT_ClientServerInterface.h"

// Lets tests hand a document to code that expects an IServerDocument without any file, view or
// server module behind it. The class holds no data, so loading, saving, naming and ownership calls
// do not influence one another. A test usually overrides a group of related methods together, for
// instance SetModified with GetModified, and keeps the shared value in its own class. Methods left
// alone keep their fixed answers.
class TNullServerDocument : public IServerDocument {
 public:
  // Needed because the deleted copy constructor below suppresses the implicit default one.
  TNullServerDocument() = default;
  // Code under test may keep a pointer to the document, and a copy would be a second document at
  // another address. Derived classes become non-copyable as well.
  TNullServerDocument(const TNullServerDocument&) = delete;
  TNullServerDocument& operator=(const TNullServerDocument&) = delete;
  virtual ~TNullServerDocument() = default;

  // Answers IInterface and IServerDocument.
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  // Neither call affects lifetime, so the test must keep the document alive until the last user of
  // the pointer has finished.
  int32_t AddRef() override;
  int32_t Release() override;

  HRESULT AddView(IServerDocumentView* view) override;
  HRESULT SetModified(bool modified) override;
  HRESULT SetIsShown(bool shown) override;
  HRESULT SetBeingClosed(bool beingClosed) override;
  HRESULT Focus() override;
  // The HRESULT and the flag answer different questions. An override that simulates a failed load
  // can keep S_OK and leave the flag false.
  HRESULT DoFileLoad(bool& loaded) override;
  HRESULT DoFileSave(const std::string& kind, bool& saved) override;
  HRESULT SupportsReload(bool& supported) override;
  HRESULT GetCanClose(bool& canClose) override;
  HRESULT GetCount(int32_t& viewCount) override;
  HRESULT GetFileName(std::string& fileName) override;
  // Has an output besides the name: an override should fill answer as well, since a caller may
  // read it after the call.
  HRESULT SetFileName(const std::string& fileName, std::string& answer) override;
  HRESULT GetKind(std::string& kind) override;
  HRESULT GetModified(bool& modified) override;
  HRESULT GetIsShown(bool& shown) override;
  HRESULT GetBeingClosed(bool& beingClosed) override;
  HRESULT GetFileModifiedDate(TDateTime& date) override;
  HRESULT UpdateModifiedDate() override;
  HRESULT GetServerModule(IServerModule** module) override;
  // An override that supplies views should also override GetCount, or callers that loop up to the
  // count never ask for one.
  HRESULT GetView(int32_t index, IServerDocumentView** view) override;
  HRESULT GetViewByName(const std::string& name, IServerDocumentView** view) override;
  HRESULT NotifyViews(INotification* notification) override;
  HRESULT GetSupportsOwnSave(bool& supported) override;
  HRESULT GetContextHelpTopicName(std::string& topic) override;
  HRESULT SetFileModifiedDate(TDateTime date) override;
  HRESULT WarnIfOwnedByOther(int32_t mode, bool& owned) override;
  HRESULT AcquireFileOwnership() override;
  HRESULT ReleaseFileOwnership() override;
  HRESULT ReleaseDataFileHandle() override;
  HRESULT AcquireDataFileHandle() override;
  HRESULT OwnsFile(bool& owns) override;
  HRESULT DoSafeFileSave(const std::string& kind, bool& saved) override;
  HRESULT DoSafeChangeFileNameAndSave(const std::string& newFileName, const std::string& kind, bool& saved) override;
  // wholeDocument is an int32_t while contextSensitive is a bool, and an override has to keep that
  // difference to match.
  HRESULT CreateSnippetFile(IServerDocumentView* view, const std::string& fileName, int32_t wholeDocument,
                            bool contextSensitive, bool& created) override;
  HRESULT ZoomSnippetContents() override;
  HRESULT GetSnippetView(IServerDocumentView** view) override;
  HRESULT PlaceSnippet(const std::string& snippetFile, IServerDocumentView* target) override;
  HRESULT CanPlaceSnippet(const std::string& snippetDocument, bool& canPlace) override;
  HRESULT CanCreateSnippet(IServerDocumentView* view, int32_t wholeDocument, bool contextSensitive,
                           bool& canCreate) override;
  HRESULT DocumentDirectoryChanged() override;
  HRESULT GetDocumentModifiedDate(TDateTime& date) override;
};
