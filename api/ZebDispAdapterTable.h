// The late-bound contract of plug-ins, as one table: every adapter class with its interface and
// parent adapter, and every operation with its DispID and the kinds of its arguments and result
// (api/DispAdapterCall.h). ZebDispAdapters.h makes the 31 adapter classes from it, the
// registration registers them in its order, and the tests check it.
//
// ZEB_DISP_ADAPTER_TABLE(ADAPTER) lists the adapters in registration order as
//   ADAPTER(class, interface, parent adapter, convention, own operations, inherited operations)
// where convention is Status (results through out-parameters, failures as E_UNEXPECTED) or Plain
// (results returned, failures raised), and each operation list is a macro taking three row
// macros:
//   OP(name, DispID, argument kinds...)                  no result
//   OPR(name, DispID, result kind, argument kinds...)    with a result
//   HAND(name, DispID, return type, (parameters))        written by hand in ZebDispAdapters.cpp
// A hand-written operation that sends nothing has the DispID ZEB_NO_DISPID. The inherited list
// names the operations of the parent interfaces: the class serves them with the parent adapter's
// methods, so they keep their DispIDs.
#pragma once

// Describes the adapters as data for the preprocessor: nothing here makes code until a user of the
// table supplies the row macros. The user expands ZEB_DISP_ADAPTER_TABLE with its own ADAPTER,
// which receives the names of two operation lists and calls each with OP, OPR and HAND macros of
// its choice. Classes, id checks and registration can thus come from the same rows. The header
// includes nothing, so the argument kinds and interface types must be declared where the rows are
// expanded, if the row macros use them.
#define ZEB_NO_DISPID (-1)
// Expands to nothing but takes the same three parameters as the other lists, so a user can call it
// in the same way. TNotification_Adapter passes it for both lists and yields no rows at all, so
// code built from the rows, such as an array, has to cope with a count of zero.
#define ZEB_NO_OPS(OP, OPR, HAND)

// The DispID stands in the row and does not follow from its position: late-bound callers know an
// operation by this number, so changing one breaks them, and a new row needs a number of its own.
// Here each setter happens to be its getter plus 4 (GetCursor 2, SetCursor 6), which does not hold
// in the other lists. Do not put a // comment inside a list: the backslash joins the lines first,
// and the comment would swallow the rows after it.
#define ZEB_OPS_IDragDropObject(OP, OPR, HAND) \
  OPR(GetCancelDragDrop, 1, RBool<>)           \
  OPR(GetCursor, 2, RHandle<HANDLE>)           \
  OPR(GetDragImage, 3, RHandle<HANDLE>)        \
  OPR(GetSourceWindow, 4, RHandle<HWND>)       \
  OP(SetCancelDragDrop, 5, Bool<>)             \
  OP(SetCursor, 6, Handle<HANDLE>)             \
  OP(SetDragImage, 7, Handle<HANDLE>)          \
  OP(SetSourceWindow, 8, Handle<HWND>)

// These rows reach five adapters: the form's own, and those of the server view, document view,
// categorised view and options view through their inherited lists. A row added here therefore adds
// an operation to all five. GetBounds is an OP although it answers something, because its four
// numbers go back through variable arguments and OPR has room for one result; SetBounds takes the
// same four as plain integers.
#define ZEB_OPS_IExternalForm(OP, OPR, HAND)                  \
  OP(SetParentWindow, 49, Iface<IExternalFormHolder>)         \
  OP(ParentWindowCreated, 50)                                 \
  OP(ParentWindowDestroyed, 51)                               \
  OP(GetBounds, 52, VarInt<>, VarInt<>, VarInt<>, VarInt<>)   \
  OPR(GetCaption, 53, RText)                                  \
  OPR(GetHandle, 54, RHandle<HWND>)                           \
  OP(Hide, 55)                                                \
  OP(SetBounds, 56, Int<>, Int<>, Int<>, Int<>)               \
  OP(SetFocus, 57)                                            \
  OP(Show, 58)                                                \
  OP(FocusFirstTabStop, 59)

// GetFavoritesViewState takes an index early-bound and sends it as a Boolean (index <> 0).
#define ZEB_OPS_IServerView(OP, OPR, HAND)                    \
  OPR(GetIsPanel, 60, RBool<int32_t>)                         \
  OPR(GetViewName, 61, RText)                                 \
  OPR(GetViewState, 62, RText)                                \
  OP(SetViewState, 63, Text)                                  \
  OP(ReceiveNotification, 64, Notif)                          \
  OPR(GetFavoritesViewState, 65, RText, Bool<int32_t>)        \
  OP(SetFavoritesViewState, 66, Text)

// Written by hand because two forms and a flag can go back through the parameters, more than the
// single result of OPR. The parentheses around the parameter list keep its commas from splitting
// it, so HAND receives the whole list as one argument and can paste it behind the operation's
// name. A change to the list also has to be made in the hand-written body.
#define ZEB_OPS_INavigationProvider(OP, OPR, HAND)                                                      \
  HAND(NavigateTo, 67, HRESULT,                                                                         \
       (const std::string& protocol, const std::string& path, const std::string& parameters,            \
        IInterface* context, IExternalForm** form, IExternalForm** secondForm, bool& handled))

// The other side of IExternalForm: SetParentWindow (49) hands a form one of these holders. No row
// of the table has the number 68, so the ids have gaps even between neighbouring lists, and code
// must look an id up rather than index an array with it.
#define ZEB_OPS_IExternalFormHolder(OP, OPR, HAND) \
  OPR(GetParentWindow, 69, RHandle<HWND>)          \
  OP(SetDialogHandle, 70, Handle<HWND>)            \
  OP(UpdateCaption, 71)

// Several names here do not show the shape of the call. SetFileName is an OPR that takes a text
// and gives one back, unlike SetModified, which has no result. The Boolean of operations such as
// DoFileSave is separate from the call's status: a call may succeed and still answer false. The
// file date has its getter at 88 and its setter at 96, so a pair need not have neighbouring
// numbers. GetView finds a view by number and GetViewByName by text; both give the same interface.
#define ZEB_OPS_IServerDocument(OP, OPR, HAND)                                                 \
  OP(AddView, 72, Iface<IServerDocumentView>)                                                  \
  OP(SetModified, 73, Bool<>)                                                                  \
  OP(SetIsShown, 74, Bool<>)                                                                   \
  OP(SetBeingClosed, 75, Bool<>)                                                               \
  OP(Focus, 76)                                                                                \
  OPR(DoFileLoad, 77, RBool<>)                                                                 \
  OPR(DoFileSave, 78, RBool<>, Text)                                                           \
  OPR(SupportsReload, 79, RBool<>)                                                             \
  OPR(GetCanClose, 80, RBool<>)                                                                \
  OPR(GetCount, 81, RInt<>)                                                                    \
  OPR(GetFileName, 82, RText)                                                                  \
  OPR(SetFileName, 83, RText, Text)                                                            \
  OPR(GetKind, 84, RText)                                                                      \
  OPR(GetModified, 85, RBool<>)                                                                \
  OPR(GetIsShown, 86, RBool<>)                                                                 \
  OPR(GetBeingClosed, 87, RBool<>)                                                             \
  OPR(GetFileModifiedDate, 88, RFloat<>)                                                       \
  OP(UpdateModifiedDate, 89)                                                                   \
  OPR(GetServerModule, 90, RHard<IServerModule>)                                               \
  OPR(GetView, 91, RHard<IServerDocumentView>, Int<>)                                          \
  OPR(GetViewByName, 92, RHard<IServerDocumentView>, Text)                                     \
  OP(NotifyViews, 93, Notif)                                                                   \
  OPR(GetSupportsOwnSave, 94, RBool<>)                                                         \
  OPR(GetContextHelpTopicName, 95, RText)                                                      \
  OP(SetFileModifiedDate, 96, Float<>)                                                         \
  OPR(WarnIfOwnedByOther, 97, RBool<>, Int<>)                                                  \
  OP(AcquireFileOwnership, 98)                                                                 \
  OP(ReleaseFileOwnership, 99)                                                                 \
  OP(ReleaseDataFileHandle, 100)                                                               \
  OP(AcquireDataFileHandle, 101)                                                               \
  OPR(OwnsFile, 102, RBool<>)                                                                  \
  OPR(DoSafeFileSave, 103, RBool<>, Text)                                                      \
  OPR(DoSafeChangeFileNameAndSave, 104, RBool<>, Text, Text)                                   \
  OPR(CreateSnippetFile, 105, RBool<>, Iface<IServerDocumentView>, Text, Int<>, Bool<>)        \
  OP(ZoomSnippetContents, 106)                                                                 \
  OPR(GetSnippetView, 107, RHard<IServerDocumentView>)                                         \
  OP(PlaceSnippet, 108, Text, Iface<IServerDocumentView>)                                      \
  OPR(CanPlaceSnippet, 109, RBool<>, Text)                                                     \
  OPR(CanCreateSnippet, 110, RBool<>, Iface<IServerDocumentView>, Int<>, Bool<>)               \
  OP(DocumentDirectoryChanged, 111)                                                            \
  OPR(GetDocumentModifiedDate, 112, RFloat<>)

// Only what a document view adds to a server view. The adapter also serves the 11 form rows and 7
// server view rows through ZEB_INHERITS_IServerView, 21 operations in all, so its Hide is still 55
// and its GetViewName still 61. GetOwnerDocument names IServerDocument, whose rows name this
// interface in turn; both types must be declared before either list is expanded into code that
// uses them.
#define ZEB_OPS_IServerDocumentView(OP, OPR, HAND) \
  OPR(GetOwnerDocument, 113, RHard<IServerDocument>) \
  OP(PerformAutoZoom, 114)                           \
  OP(UpdateStatusBar, 115)

// GetClient sends nothing: the host answers its own client.
#define ZEB_OPS_IServerModule(OP, OPR, HAND)                                         \
  OP(ApplicationIdle, 116)                                                           \
  OP(ReceiveNotification, 117, Notif)                                                \
  OPR(CreateDocument, 118, RHard<IServerDocument>, Text, Text)                       \
  OP(DestroyDocument, 119, Iface<IServerDocument>)                                   \
  HAND(GetClient, ZEB_NO_DISPID, HRESULT, (IClient** client))                        \
  OPR(GetCommandLauncher, 121, RHard<ICommandLauncher>)                              \
  OPR(GetDocumentCount, 122, RInt<>)                                                 \
  OPR(GetDocuments, 123, RHard<IServerDocument>, Int<>)                              \
  OPR(GetHandle, 124, RHandle<HMODULE>)                                              \
  OPR(GetModuleName, 125, RText)                                                     \
  OPR(GetProcessControl, 126, RHard<IProcessControl>)                                \
  OPR(GetViewCount, 127, RInt<>)                                                     \
  OPR(GetViews, 128, RHard<IServerView>, Int<>)                                      \
  OPR(CreateOptionsView, 129, RHard<IDocumentOptionsView>, Text)                     \
  OPR(CreateServerView, 130, RHard<IServerView>, Text)                               \
  OPR(CreateServerDocView, 131, RHard<IServerDocumentView>, Text, Iface<IServerDocument>) \
  OP(RemoveServerView, 132, Iface<IServerView>)                                      \
  OP(AddServerView, 133, Iface<IServerView>)                                         \
  OPR(CreateDocumentShowOrHide, 134, RHard<IServerDocument>, Text, Text, Bool<>)

// Neither operation fits OP or OPR. The parameters buffer is a non-const reference, so text can
// come back in the same buffer that carried it in, and GetCommandState has three more numbers and
// two more buffers to fill. The context is a plain pointer in the signature, where generated rows
// would use the Iface kind. The commas stay inside the parentheses, so each row has four macro
// arguments however long its parameter list grows.
#define ZEB_OPS_ICommandLauncher(OP, OPR, HAND)                                                          \
  HAND(LaunchCommand, 135, HRESULT,                                                                      \
       (const std::string& commandId, TTextBuffer& parameters, IServerDocumentView* context))            \
  HAND(GetCommandState, 136, HRESULT,                                                                    \
       (const std::string& commandId, TTextBuffer& parameters, IServerDocumentView* context,             \
        int32_t& enabled, int32_t& checked, int32_t& visible, TTextBuffer& caption, TTextBuffer& imageFile))

// The numbers say nothing about the order of calls: PostProcess is 138 and PreProcess 139. Both
// take a view and a text, so exchanging the two ids would still compile and run, but would call
// the wrong operation. The depth is read with 137 and written with 140.
#define ZEB_OPS_IProcessControl(OP, OPR, HAND)           \
  OPR(GetProcessDepth, 137, RInt<>)                      \
  OP(PostProcess, 138, Iface<IServerDocumentView>, Text) \
  OP(PreProcess, 139, Iface<IServerDocumentView>, Text)  \
  OP(SetProcessDepth, 140, Int<>)

// GetHandle occurs in three lists: 54 for a form and 141 here, both giving an HWND, and 124 for a
// server module, giving an HMODULE. Operation names are unique just within an interface, so
// anything generated from a row's name has to be qualified by its class. GetVisible has no setter
// beside it.
#define ZEB_OPS_IFloatingWindow(OP, OPR, HAND) \
  OPR(GetHandle, 141, RHandle<HWND>)           \
  OP(InitTransparent, 142)                     \
  OP(DoneTransparent, 143)                     \
  OP(SetTransparencyLevel, 144, Int<>)         \
  OPR(GetVisible, 145, RBool<>)

// The Notif kind is the same as in ReceiveNotification (64 and 117) and NotifyViews (93), so a
// change to how notifications are passed touches those rows too. INotification itself has an
// adapter without operations.
#define ZEB_OPS_INotificationHandler(OP, OPR, HAND) OP(HandleNotification, 266, Notif)

// Uses just OP, yet must accept OPR and HAND as well, since a user calls every list with three
// arguments. The event's one argument is an integer, and no result comes back beyond the call's
// status.
#define ZEB_OPS_ITimerHandler(OP, OPR, HAND) OP(HandleTimerEvent, 267, Int<>)

// DrawLargeImageProportional sends the rectangle as a rectangle object.
#define ZEB_OPS_IPreviewImage(OP, OPR, HAND)                                    \
  OPR(InitializeFullsizeDrawing, 315, RHandle<HANDLE>, Int<>, Int<>)            \
  OP(FinalizeFullsizeDrawing, 316)                                              \
  OP(BuildLargeImageFromFullsizePicture, 317)                                   \
  OP(BuildMediumImageFromFullsizePicture, 318)                                  \
  OP(BuildSmallImageFromFullsizePicture, 319)                                   \
  OP(BuildAllImagesFromFullsizePicture, 320)                                    \
  HAND(DrawLargeImageProportional, 321, HRESULT, (HANDLE dc, const TRect& rect))

// An object with this interface is the second argument of ISearchProvider's Search (348). Add is
// an OP with two texts here, while the Add of IStrings (663) and of IInterfaceList (1868) each
// give back an integer, so the three rows are not interchangeable.
#define ZEB_OPS_ISearchResults(OP, OPR, HAND) OP(Add, 345, Text, Text)

// Search has no result of its own; it is given an ISearchResults object to work with. ExtractData
// takes one text and hands two back through VarText arguments, which makes it an OP. AddImageTo
// combines a text with a handle and answers an integer. JumpTo takes a text, unlike the text
// document's JumpTo (997), which takes two integers and a Boolean.
#define ZEB_OPS_ISearchProvider(OP, OPR, HAND)    \
  OP(Init, 346)                                   \
  OP(Done, 347)                                   \
  OP(Search, 348, Text, Iface<ISearchResults>)    \
  OP(ExtractData, 349, Text, VarText, VarText)    \
  OPR(AddImageTo, 350, RInt<>, Text, Handle<HANDLE>) \
  OP(JumpTo, 351, Text)

// The ten rows serve IOptionsStorage and, through the inherited list, IToolChainOptionsStorage.
// Adding, modifying and reading a parameter each take three texts, and deleting takes two. As the
// kinds are all alike, the compiler cannot notice texts passed in the wrong order, so check the
// order against the interface when changing a row.
#define ZEB_OPS_IOptionsStorage(OP, OPR, HAND)               \
  OP(AddExternalParameter, 378, Text, Text, Text)            \
  OP(ClearExternalParameters, 379, Text)                     \
  OPR(GetExternalParameterValue, 380, RText, Text, Text, Text) \
  OP(DeleteExternalParameter, 381, Text, Text)               \
  OPR(GetSectionText, 382, RText, Text)                      \
  OPR(SectionExists, 383, RBool<>, Text)                     \
  OPR(GetFileName, 384, RText)                               \
  OP(BeginUpdate, 385)                                       \
  OP(EndUpdate, 386)                                         \
  OP(ModifyExternalParameter, 387, Text, Text, Text)

// Extends the external form directly, not the server view. Its adapter therefore answers 49 to 59
// besides its own 568 to 576, but none of the server view's 60 to 66. Objects with this interface
// come from the server module's CreateOptionsView (129). SetControlState takes two texts;
// GetControlState takes one and returns the other way round, as its result. The underscore in
// SetState_Default is part of the operation's name and must stay.
#define ZEB_OPS_IDocumentOptionsView(OP, OPR, HAND) \
  OP(Initialize, 568, Text)                         \
  OPR(CanClose, 569, RBool<>)                       \
  OP(Save, 570)                                     \
  OP(SetState_Default, 571)                         \
  OPR(SupportsDefaults, 572, RBool<>)               \
  OP(Enter, 573)                                    \
  OP(Leave, 574)                                    \
  OP(SetControlState, 575, Text, Text)              \
  OPR(GetControlState, 576, RText, Text)

// A second child of the server view, beside the document view. Its adapter has these 2 operations
// and the 18 inherited ones, 20 together, and does not include the document view's 113 to 115. A
// change to IServerView's rows reaches both children.
#define ZEB_OPS_ICategorizedServerView(OP, OPR, HAND) \
  OPR(GetCategory, 577, RText)                        \
  OPR(GetSubCategory, 578, RText)

// Two read-only values. GetWnd uses the handle kind with HWND named, because a window handle is a
// pointer type in C++ and not an integer like the result of GetCode.
#define ZEB_OPS_IEventNavigated(OP, OPR, HAND) \
  OPR(GetCode, 596, RInt<>)                    \
  OPR(GetWnd, 597, RHandle<HWND>)

// Gives reading by number, searching by text and adding, with no row for removing or replacing an
// item. Add is an OPR: it has an integer result, so a row macro that dropped results would lose
// it. GetItem and IndexOf mirror each other, one taking an integer and giving a text, the other
// the reverse.
#define ZEB_OPS_IStrings(OP, OPR, HAND) \
  OPR(GetCount, 660, RInt<>)            \
  OPR(GetItem, 661, RText, Int<>)       \
  OPR(IndexOf, 662, RInt<>, Text)       \
  OPR(Add, 663, RInt<>, Text)

// Saving and loading take a bare IInterface, so the declared type does not tell which interface
// the object must have, and the compiler cannot check it. The four rows have no result; in the
// Status convention the returned status is what tells a caller that one of them failed. An options
// page hands out this manager through OptionsFormDataManager (675).
#define ZEB_OPS_IOptionsFormDataManager(OP, OPR, HAND)   \
  OP(SaveSettingsToFiles, 664, Iface<IInterface>)        \
  OP(LoadSettingsFromFiles, 665, Iface<IInterface>, Text) \
  OP(LoadSettingsFromPreviousVersion, 666, Int<>)        \
  OP(LoadSettingsFromPreR10ZebPrefs, 667, Text, Text)

// Take the shape of a call from its row, not from its name. GetStateControls and SetStateControls
// have neither arguments nor a result, so the first returns nothing to the caller.
// OptionsFormDataManager has no Get in its name but does return an object. TryApplyFormOptions
// answers a Boolean, so a refusal can be told from a failed call, which shows in the status.
#define ZEB_OPS_IOptionsPage(OP, OPR, HAND)                          \
  OPR(GetModified, 668, RBool<>)                                     \
  OP(SetModified, 669, Bool<>)                                       \
  OP(GetStateControls, 670)                                          \
  OP(SetStateControls, 671)                                          \
  OPR(GetNotificationCode, 672, RInt<>)                              \
  OP(SetDefaultState, 673)                                           \
  OP(PostEditControls, 674)                                          \
  OPR(OptionsFormDataManager, 675, RHard<IOptionsFormDataManager>)   \
  OPR(TryApplyFormOptions, 676, RBool<>)

// The start of a chain of objects: CreateOptionsPageByName gives an options page, whose
// OptionsFormDataManager (675) gives the data manager. Each link has an adapter of its own in the
// table. FlushOptions and ReloadOptions carry no data in either direction.
#define ZEB_OPS_IServerOptions(OP, OPR, HAND)                 \
  OPR(CreateOptionsPageByName, 677, RHard<IOptionsPage>, Text) \
  OP(FlushOptions, 678)                                       \
  OP(ReloadOptions, 679)

// The thread id names uint32_t because Windows thread ids are unsigned 32-bit values: one of
// 0x80000000 or more would turn negative in a signed 32-bit integer. The signal is a HANDLE and
// has the handle kind. RunSynchronized and AfterRunSynchronized take no arguments, so whatever
// they work on has to be held by the object itself.
#define ZEB_OPS_IThreadSynchronize(OP, OPR, HAND) \
  OP(RunSynchronized, 688)                        \
  OP(AfterRunSynchronized, 689)                   \
  OPR(GetSourceThreadID, 690, RInt<uint32_t>)     \
  OPR(GetSignalHandle, 691, RHandle<HANDLE>)

// Plain. The stream operations and GetText are refused; GetLine, GetTextAtCursorEx by hand.
#define ZEB_OPS_ITextDocument(OP, OPR, HAND)                                       \
  OPR(LineCount, 989, RInt<>)                                                      \
  HAND(GetLine, 990, void, (int32_t index, std::string& text))                     \
  OP(SetLine, 991, Int<>, Text)                                                    \
  OP(SaveToFile, 992, Text)                                                        \
  HAND(SaveToStream, ZEB_NO_DISPID, void, (TStream* stream))                       \
  HAND(LoadFromStream, ZEB_NO_DISPID, void, (TStream* stream))                     \
  OPR(CurrentLineNumber, 993, RInt<>)                                              \
  OP(ReceivePreferencesChanged, 994)                                               \
  OP(SendPreferencesChanged, 995)                                                  \
  OP(SetFocus, 996)                                                                \
  OP(JumpTo, 997, Int<>, Int<>, Bool<>)                                            \
  OP(JumpToOffset, 998, Int<>)                                                     \
  OP(MarkWordRight, 999)                                                           \
  OP(MarkLine, 1000)                                                               \
  OP(MaskBlock, 1001, Int<>, Int<>, Int<>, Int<>)                                  \
  OP(SelectBlock, 1002, Int<>, Int<>, Int<>, Int<>)                                \
  OP(ClearMask, 1003)                                                              \
  OP(ClearSelection, 1004)                                                         \
  OP(ClearGraph, 1005)                                                             \
  OPR(GetModifiedSinceAction, 1006, RBool<>)                                       \
  OP(SetModifiedSinceAction, 1007, Bool<>)                                         \
  OPR(IsReadOnly, 1008, RBool<>)                                                   \
  OP(HighlightFoundRect, 1009, Int<>, Int<>, Int<>, Int<>)                         \
  OP(TempHighlightLine, 1010, Int<>, Text)                                         \
  OP(ReplaceText, 1011, Int<>, Int<>, Int<>, Text)                                 \
  OP(GetCursorPosition, 1012, VarInt<>, VarInt<>)                                  \
  OPR(GetTextAtCursor, 1856, RText)                                                \
  HAND(GetTextAtCursorEx, 1013, std::string, (const TTextCharSet& excluded))       \
  OP(ImportEditorSettingsFromQuillet, 1014, Bool<>)                                \
  OP(ImportEditorSettingsFromVisualStudio, 1015, Bool<>)                           \
  OPR(GetLineVisibility, 1016, RBool<>, Int<>)                                     \
  HAND(GetText, ZEB_NO_DISPID, std::string, ())                                    \
  OPR(GetWideText, 1017, RText)                                                    \
  OP(UpdateSyntax, 1018)                                                           \
  OPR(IsSelectedTextPresent, 1019, RBool<>)                                        \
  OPR(GetSelectedText, 1020, RText)                                                \
  OP(BeginUpdate, 1021)                                                            \
  OP(EndUpdate, 1022)

// Plain. Items come back as the plug-in's objects themselves.
#define ZEB_OPS_IInterfaceList(OP, OPR, HAND)      \
  OPR(Get, 1857, RAsIs, Int<>)                     \
  OPR(GetCapacity, 1858, RInt<>)                   \
  OPR(GetCount, 1859, RInt<>)                      \
  OP(Put, 1860, Int<>, Iface<IInterface>)          \
  OP(SetCapacity, 1861, Int<>)                     \
  OP(SetCount, 1862, Int<>)                        \
  OP(Clear, 1863)                                  \
  OP(Delete, 1864, Int<>)                          \
  OP(Exchange, 1865, Int<>, Int<>)                 \
  OPR(First, 1866, RAsIs)                          \
  OPR(IndexOf, 1867, RInt<>, Iface<IInterface>)    \
  OPR(Add, 1868, RInt<>, Iface<IInterface>)        \
  OP(Insert, 1869, Int<>, Iface<IInterface>)       \
  OPR(Last, 1870, RAsIs)                           \
  OPR(Remove, 1871, RInt<>, Iface<IInterface>)     \
  OP(Lock, 1872)                                   \
  OP(Unlock, 1873)

// Adds two operations to the ten of IOptionsStorage, which keep their numbers 378 to 387. A caller
// that knows just the parent interface can thus use an object of this kind unchanged, for example
// reading a value with 380. The own numbers, 2039 and 2040, lie far from the inherited ones, so
// the ids of one adapter need not form a single range.
#define ZEB_OPS_IToolChainOptionsStorage(OP, OPR, HAND) \
  OPR(GetDeviceName, 2039, RText)                       \
  OP(SetDeviceName, 2040, Text)

// The five rows that return objects use RQuery, where lists such as IServerDocument use RHard;
// keep the kind when copying a row. GetProject and GetSnapshotProject return the same interface
// type, so a mix-up of 3204 and 3205 would pass the compiler. The release flag and the parameters
// text can be written back; the mode, the stage and the output folder have getters alone.
#define ZEB_OPS_IDataForProjectReleaseNotification(OP, OPR, HAND) \
  OPR(GetProject, 3204, RQuery<IZebProject>)                      \
  OPR(GetSnapshotProject, 3205, RQuery<IZebProject>)              \
  OPR(GetMode, 3206, RInt<>)                                      \
  OPR(GetVault, 3207, RQuery<IEDMS_Vault>)                        \
  OPR(GetItem, 3208, RQuery<IULB_Item>)                           \
  OPR(GetItemRevision, 3209, RQuery<IULB_ItemRevision>)           \
  OPR(GetOutputFolder, 3210, RText)                               \
  OPR(GetAllowRelease, 3211, RBool<>)                             \
  OP(SetAllowRelease, 3212, Bool<>)                               \
  OPR(GetParameters, 3213, RText)                                 \
  OP(SetParameters, 3214, Text)                                   \
  OPR(GetStage, 3215, RInt<>)

// RQueryId is given an interface identifier constant instead of a C++ type, so both constants have
// to be visible where the row is expanded into code. The two numbers, 3377 and 3501, are not
// adjacent although they belong to one interface. The second row is continued on the next line,
// which changes nothing: the preprocessor joins the lines into one OPR call.
#define ZEB_OPS_IExternalRevisionDetailsFrame(OP, OPR, HAND)                                         \
  OPR(GetRevisionDetailsFrame, 3377, RQueryId<kRevisionDetailsFrameIID>)                             \
  OPR(GetReleasedItemForm_ModalAction_FactoriesAccessible, 3501,                                     \
      RQueryId<kReleasedItemFormModalActionFactoriesIID>)

// The operations a descendant inherits, parent interfaces first.
#define ZEB_INHERITS_IExternalForm(OP, OPR, HAND) ZEB_OPS_IExternalForm(OP, OPR, HAND)
// Puts the 11 form rows (49 to 59) before the 7 server view rows (60 to 66). Nothing stands
// between the two lists or between their rows, so a row macro has to bring its own separator, such
// as a closing comma or semicolon. A descendant that adds a level to the hierarchy needs a list
// like this one, with the rows of all its ancestors.
#define ZEB_INHERITS_IServerView(OP, OPR, HAND) \
  ZEB_OPS_IExternalForm(OP, OPR, HAND) ZEB_OPS_IServerView(OP, OPR, HAND)
// The same rows as the parent's own list, as IOptionsStorage has no parent with operations. Were
// it given one, that parent's rows would go in front here, and IToolChainOptionsStorage would
// receive them without a change to its table entry.
#define ZEB_INHERITS_IOptionsStorage(OP, OPR, HAND) ZEB_OPS_IOptionsStorage(OP, OPR, HAND)

// A parent adapter stands before its children, such as TExternalForm_Adapter, then
// TServerView_Adapter, then TServerDocumentView_Adapter; classes generated in this order find
// their base already defined. The parent and the inherited list are separate arguments that
// nothing here ties together, so change them together. The list names are passed without
// parentheses, which keeps them unexpanded until the user's ADAPTER calls them. The convention is
// a bare word for ADAPTER to interpret: 29 entries say Status, while the text document and the
// interface list say Plain.
#define ZEB_DISP_ADAPTER_TABLE(ADAPTER)                                                                          \
  ADAPTER(TDragDropObject_Adapter, IDragDropObject, TAbstractAdapter, Status, ZEB_OPS_IDragDropObject, ZEB_NO_OPS) \
  ADAPTER(TExternalForm_Adapter, IExternalForm, TAbstractAdapter, Status, ZEB_OPS_IExternalForm, ZEB_NO_OPS)     \
  ADAPTER(TServerView_Adapter, IServerView, TExternalForm_Adapter, Status, ZEB_OPS_IServerView,                  \
          ZEB_INHERITS_IExternalForm)                                                                            \
  ADAPTER(TNavigationProvider_Adapter, INavigationProvider, TAbstractAdapter, Status, ZEB_OPS_INavigationProvider, \
          ZEB_NO_OPS)                                                                                            \
  ADAPTER(TNotification_Adapter, INotification, TAbstractAdapter, Status, ZEB_NO_OPS, ZEB_NO_OPS)                \
  ADAPTER(TExternalFormHolder_Adapter, IExternalFormHolder, TAbstractAdapter, Status, ZEB_OPS_IExternalFormHolder, \
          ZEB_NO_OPS)                                                                                            \
  ADAPTER(TServerDocument_Adapter, IServerDocument, TAbstractAdapter, Status, ZEB_OPS_IServerDocument, ZEB_NO_OPS) \
  ADAPTER(TServerDocumentView_Adapter, IServerDocumentView, TServerView_Adapter, Status,                         \
          ZEB_OPS_IServerDocumentView, ZEB_INHERITS_IServerView)                                                 \
  ADAPTER(TServerModule_Adapter, IServerModule, TAbstractAdapter, Status, ZEB_OPS_IServerModule, ZEB_NO_OPS)     \
  ADAPTER(TCommandLauncher_Adapter, ICommandLauncher, TAbstractAdapter, Status, ZEB_OPS_ICommandLauncher,        \
          ZEB_NO_OPS)                                                                                            \
  ADAPTER(TProcessControl_Adapter, IProcessControl, TAbstractAdapter, Status, ZEB_OPS_IProcessControl, ZEB_NO_OPS) \
  ADAPTER(TFloatingWindow_Adapter, IFloatingWindow, TAbstractAdapter, Status, ZEB_OPS_IFloatingWindow, ZEB_NO_OPS) \
  ADAPTER(TNotificationHandler_Adapter, INotificationHandler, TAbstractAdapter, Status,                          \
          ZEB_OPS_INotificationHandler, ZEB_NO_OPS)                                                              \
  ADAPTER(TTimerHandler_Adapter, ITimerHandler, TAbstractAdapter, Status, ZEB_OPS_ITimerHandler, ZEB_NO_OPS)     \
  ADAPTER(TPreviewImage_Adapter, IPreviewImage, TAbstractAdapter, Status, ZEB_OPS_IPreviewImage, ZEB_NO_OPS)     \
  ADAPTER(TSearchResults_Adapter, ISearchResults, TAbstractAdapter, Status, ZEB_OPS_ISearchResults, ZEB_NO_OPS)  \
  ADAPTER(TSearchProvider_Adapter, ISearchProvider, TAbstractAdapter, Status, ZEB_OPS_ISearchProvider, ZEB_NO_OPS) \
  ADAPTER(TOptionsStorage_Adapter, IOptionsStorage, TAbstractAdapter, Status, ZEB_OPS_IOptionsStorage, ZEB_NO_OPS) \
  ADAPTER(TDocumentOptionsView_Adapter, IDocumentOptionsView, TExternalForm_Adapter, Status,                     \
          ZEB_OPS_IDocumentOptionsView, ZEB_INHERITS_IExternalForm)                                              \
  ADAPTER(TCategorizedServerView_Adapter, ICategorizedServerView, TServerView_Adapter, Status,                   \
          ZEB_OPS_ICategorizedServerView, ZEB_INHERITS_IServerView)                                              \
  ADAPTER(TEventNavigated_Adapter, IEventNavigated, TAbstractAdapter, Status, ZEB_OPS_IEventNavigated, ZEB_NO_OPS) \
  ADAPTER(TStrings_Adapter, IStrings, TAbstractAdapter, Status, ZEB_OPS_IStrings, ZEB_NO_OPS)                    \
  ADAPTER(TOptionsFormDataManager_Adapter, IOptionsFormDataManager, TAbstractAdapter, Status,                    \
          ZEB_OPS_IOptionsFormDataManager, ZEB_NO_OPS)                                                           \
  ADAPTER(TOptionsPage_Adapter, IOptionsPage, TAbstractAdapter, Status, ZEB_OPS_IOptionsPage, ZEB_NO_OPS)        \
  ADAPTER(TServerOptions_Adapter, IServerOptions, TAbstractAdapter, Status, ZEB_OPS_IServerOptions, ZEB_NO_OPS)  \
  ADAPTER(TThreadSynchronize_Adapter, IThreadSynchronize, TAbstractAdapter, Status, ZEB_OPS_IThreadSynchronize,  \
          ZEB_NO_OPS)                                                                                            \
  ADAPTER(TTextDocument_Adapter, ITextDocument, TAbstractAdapter, Plain, ZEB_OPS_ITextDocument, ZEB_NO_OPS)      \
  ADAPTER(TInterfaceList_Adapter, IInterfaceList, TAbstractAdapter, Plain, ZEB_OPS_IInterfaceList, ZEB_NO_OPS)   \
  ADAPTER(TToolChainOptionsStorage_Adapter, IToolChainOptionsStorage, TOptionsStorage_Adapter, Status,           \
          ZEB_OPS_IToolChainOptionsStorage, ZEB_INHERITS_IOptionsStorage)                                        \
  ADAPTER(TDataForProjectReleaseNotification_Adapter, IDataForProjectReleaseNotification, TAbstractAdapter,      \
          Status, ZEB_OPS_IDataForProjectReleaseNotification, ZEB_NO_OPS)                                        \
  ADAPTER(TExternalRevisionDetailsFrame_Adapter, IExternalRevisionDetailsFrame, TAbstractAdapter, Status,        \
          ZEB_OPS_IExternalRevisionDetailsFrame, ZEB_NO_OPS)
