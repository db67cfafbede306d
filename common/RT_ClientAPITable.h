// The client API in one table: every operation that plug-ins reach through the exported
// "ClientAPI_" functions, through the client-API object (IClientAPI_Interface, TClientAPI), or both.
// One row per operation:
//
//   X(Name, Slot, Flat, Shape, Params)
//
// - Name: the operation's name; the export is "ClientAPI_" + Name.
// - Slot: the operation's slot in IClientAPI_Interface (the interface's own operations follow the
//   three basic ones from slot 3, in row order). The exports without an object operation follow in
//   a list of their own, ZEB_CLIENT_API_EXPORTS_ONLY, as X(Name, Shape).
// - Flat: 0 for an operation without export; 1 when the program exports it; 2 when the export
//   behaves differently from the object operation (its implementation is "Flat" + Name); 3 for an
//   export that lives with its own module (GetTranslationManager and UpdateFont live with the
//   translation manager and the font replacement), not with the others.
// - Shape: how the operation's arguments travel (below); Custom rows are written by hand.
// - Params: the object operation's parameters, after which it answers a status.
//
// Shapes, with the export's form and the object operation's parameters. Texts into the exports are
// zero-terminated UTF-8 (null reads as empty); a text into a caller's buffer comes with the
// buffer's capacity in bytes (terminator included) and is cut, at a character's start, to fit:
//   PathVoid   void (const char* text)                        (const std::string& text)
//   PathText   void (const char* path, char* buf, int32_t cap)  (const std::string& path, std::string& result)
//   PathBool   bool (const char* path)                        (const std::string& path, bool& result)
//   PathInt    int32_t (const char* path)                     (const std::string& path, int32_t& result)
//   Void       void ()                                        ()
//   GetBool    bool ()                                        (bool& value)
//   SetBool    void (bool value)                              (bool value)
//   GetInt     int32_t ()                                     (int32_t& value)
//   SetInt     void (int32_t value)                           (int32_t value)
//   Text       void (std::string& text)                       (std::string& text)
//
// The object's late-bound names are the row names, with the DispIDs kClientAPIFirstDispId + slot.
#pragma once

// Each of these macros spells out one shape's parameter list for the Params column. The rows wrap
// it in parentheses, so an expansion can write Name followed by Params: EraseFile becomes
// EraseFile (const std::string& text), and a Void row, whose macro is empty, gets (). There is no
// such macro for Custom, so those rows write their list out. The text of this shape need not be a
// path: AddStartupMessage uses it too, so code written for the shape must not treat its argument
// as a file name.
#define ZEB_CAPI_PARAMS_PathVoid const std::string& text
// The comma in this list is why the parentheses around Params are needed: without them, an
// expansion that passes the list on to another macro would split it into two arguments. The object
// operation returns the whole result, and only the export has a capacity to respect.
// GetContractedEnvironmentPath and GetExpandedEnvironmentPath have this shape but Flat 0, so code
// that generates exports must test Flat as well as Shape. ForceFileNameExtension takes a second
// input text and is therefore Custom.
#define ZEB_CAPI_PARAMS_PathText const std::string& path, std::string& result
// The object operation's return value is its status, so the answer has to leave through the
// reference, while the export returns the bool itself. An export body built on the object
// operation therefore needs a local bool to pass here, set beforehand if the operation can fail
// without storing an answer. IsFileReadOnly and ExistSpecific use this shape; questions with more
// arguments, such as SameFileName, or with a second result, such as GetHelpTopic, are Custom.
#define ZEB_CAPI_PARAMS_PathBool const std::string& path, bool& result
// Kept apart from PathBool because a non-const reference binds only to a variable of its own type:
// a bool variable cannot be passed for int32_t&, so one generated body could not serve both
// shapes. GetFileSize and RemoveModuleFromMemory use this one. The result is a signed 32-bit
// number in the export as well as in the object operation, so its largest value is 2147483647.
#define ZEB_CAPI_PARAMS_PathInt const std::string& path, int32_t& result
#define ZEB_CAPI_PARAMS_Void
// The four Get and Set shapes all call their parameter value, so a body generated from Params can
// rely on that name; renaming it here means changing those bodies too. The shape does not promise
// a matching setter: IsKorvanViewer has none. It does not promise a plain forwarding export
// either, since GetUseExternalWebBrowser has Flat 2 and its export needs an implementation of its
// own.
#define ZEB_CAPI_PARAMS_GetBool bool& value
// A setter's slot cannot be worked out from its getter's. Slots 20 to 27 hold getters and 28 to 35
// their setters; in the later pairs up to slot 91 the getter comes first, and from 92 to 119 the
// setter does. SetPrefEnableDocumentInsight is slot 92, DispID 20092, and its getter follows at
// 20093. Tidying the rows into one order would therefore change the interface.
// SetPrefPathInTitleBar, SetPrefUseShadow and SetPrefHideBinderViewTabs have Flat 2, so their
// exports differ from the object operations.
#define ZEB_CAPI_PARAMS_SetBool bool value
// Two of these rows are counts that belong to an indexed Custom row: GetPrefNoRestoreKindCount
// goes with GetPrefNoRestoreKind, and GetRecentLayoutCount with GetRecentLayout. The indexed rows
// cannot use this shape because they take an index and hand back a text. Neither count has a
// setter, while every other GetInt row has a SetInt partner.
#define ZEB_CAPI_PARAMS_GetInt int32_t& value
// Travels by value, so the object operation can report a refused number only through its status,
// and the void export has no way to report it at all. BeginCursor borrows this shape although it
// is no preference setter: it has no getter, and EndCursor, a Void row, is its counterpart.
// SetFavoritesThumbnailSize takes two numbers and is therefore Custom.
#define ZEB_CAPI_PARAMS_SetInt int32_t value
// The only shape here whose export takes the same parameter as the object operation: a
// std::string& instead of a buffer with a capacity, so nothing is cut. The string object itself
// crosses the module border, so both sides must be built with the same string layout and memory
// manager. Of the 28 Text rows only slots 141 to 144 are exported; the others have Flat 0 and are
// reached through the object alone.
#define ZEB_CAPI_PARAMS_Text std::string& text

// The number of the object operation in the first slot (3) is kClientAPIFirstDispId + 3.
inline constexpr int kClientAPIFirstDispId = 20000;
// Slots run from 3 to 181 without a gap: 181 - 3 + 1 = 179, and the last DispID is 20181. The
// number is written by hand, so it must change together with the table. A new operation belongs at
// the end, as slot 182; inserting it earlier would shift every later slot and DispID, and callers
// built against the old numbers would reach the wrong operation. A zero-based row index is the
// slot minus 3: GetFileSize, slot 7, is row 4.
inline constexpr int kClientAPIOperationCount = 179;
// Of the 179 operations 30 have Flat 0, which leaves 149 with an export: 143 with Flat 1, four
// with Flat 2 and two with Flat 3. The 12 names of the exports-only list bring the total to 161.
// This number is kept by hand too. A new row with a Flat other than 0 raises both counts, a row
// with Flat 0 raises only the operation count, and a new exports-only name raises only this one.
inline constexpr int kClientAPIExportCount = 161;

// clang-format off
#define ZEB_CLIENT_API_TABLE(X) \
  X(EraseFile, 3, 1, PathVoid, (ZEB_CAPI_PARAMS_PathVoid)) \
  X(GetStringFromFile, 4, 0, Custom, (const std::string& fileName, const std::string& unused, std::string& text)) \
  X(SetFileFromString, 5, 0, Custom, (const std::string& fileName, const std::string& unused, const std::string& text)) \
  X(SameFileName, 6, 1, Custom, (const std::string& name1, const std::string& name2, int32_t mode, bool& same)) \
  X(GetFileSize, 7, 1, PathInt, (ZEB_CAPI_PARAMS_PathInt)) \
  X(IsFileReadOnly, 8, 1, PathBool, (ZEB_CAPI_PARAMS_PathBool)) \
  X(ExistSpecific, 9, 1, PathBool, (ZEB_CAPI_PARAMS_PathBool)) \
  X(ConvertFileNameToWildCard, 10, 1, PathText, (ZEB_CAPI_PARAMS_PathText)) \
  X(ExtractFileDirFromPath, 11, 1, PathText, (ZEB_CAPI_PARAMS_PathText)) \
  X(ExtractFileExtFromPath, 12, 1, PathText, (ZEB_CAPI_PARAMS_PathText)) \
  X(ExtractFileNameFromPath, 13, 1, PathText, (ZEB_CAPI_PARAMS_PathText)) \
  X(ExtractWholeFileNameFromPath, 14, 1, PathText, (ZEB_CAPI_PARAMS_PathText)) \
  X(FilePathInShort, 15, 1, PathText, (ZEB_CAPI_PARAMS_PathText)) \
  X(ForceFileNameExtension, 16, 1, Custom, (const std::string& fileName, const std::string& extension, std::string& result)) \
  X(ConvertFileNameToExeFileName, 17, 1, PathText, (ZEB_CAPI_PARAMS_PathText)) \
  X(MakeNewBackUp, 18, 1, PathVoid, (ZEB_CAPI_PARAMS_PathVoid)) \
  X(RemoveModuleFromMemory, 19, 1, PathInt, (ZEB_CAPI_PARAMS_PathInt)) \
  X(GetPrefSaveToolsLayout, 20, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(GetPrefAutoTransparency, 21, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(GetPrefDynamicAutoTransparency, 22, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(GetPrefSuppressStartupScreen, 23, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(GetPrefTransparencyHighest, 24, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(GetPrefTransparencyLowest, 25, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(GetPrefTransparencyForce, 26, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(GetPrefAnimatedPanels, 27, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefSaveToolsLayout, 28, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(SetPrefAutoTransparency, 29, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(SetPrefDynamicAutoTransparency, 30, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(SetPrefSuppressStartupScreen, 31, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(SetPrefTransparencyHighest, 32, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(SetPrefTransparencyLowest, 33, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(SetPrefTransparencyForce, 34, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(SetPrefAnimatedPanels, 35, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefAnimationSpeed, 36, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(GetPrefPopupDelay, 37, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(SetPrefAnimationSpeed, 38, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(SetPrefPopupDelay, 39, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(GetPrefHideDelay, 40, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(SetPrefHideDelay, 41, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(GetPrefPathInTitleBar, 42, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefPathInTitleBar, 43, 2, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefUseShadow, 44, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefUseShadow, 45, 2, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefUseLuna, 46, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefUseLuna, 47, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefHideFloatingPanels, 48, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefHideFloatingPanels, 49, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefRestoreOpenDocuments, 50, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefRestoreOpenDocuments, 51, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefNoRestoreKindCount, 52, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(GetPrefNoRestoreKind, 53, 1, Custom, (int32_t index, std::string& kind)) \
  X(SetPrefNoRestoreKindClear, 54, 1, Void, (ZEB_CAPI_PARAMS_Void)) \
  X(SetPrefNoRestoreKindAdd, 55, 1, PathVoid, (ZEB_CAPI_PARAMS_PathVoid)) \
  X(GetPrefOpenTasksIfNothingOpen, 56, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefOpenTasksIfNothingOpen, 57, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefHideBinderViewTabs, 58, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefHideBinderViewTabs, 59, 2, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefRememberFormForDocKind, 60, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefRememberFormForDocKind, 61, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetAutoShowComponentSymbols, 62, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetAutoShowComponentSymbols, 63, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetUseExternalWebBrowser, 64, 2, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetUseExternalWebBrowser, 65, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetBuiltInNavigationBar, 66, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetBuiltInNavigationBar, 67, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetAlwaysShowNavBarInTasks, 68, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetAlwaysShowNavBarInTasks, 69, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetFavoritesThumbnailSize, 70, 1, Custom, (TSize& size)) \
  X(SetFavoritesThumbnailSize, 71, 1, Custom, (int32_t width, int32_t height)) \
  X(GetGroupingInDocumentsBar, 72, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(SetGroupingInDocumentsBar, 73, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(GetEqualButtonsInDocumentsBar, 74, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetEqualButtonsInDocumentsBar, 75, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetAutoHideDocumentsBar, 76, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetAutoHideDocumentsBar, 77, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetMultilineDocumentsBar, 78, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetMultilineDocumentsBar, 79, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetMiddleClickClosesDocumentTab, 80, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetMiddleClickClosesDocumentTab, 81, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetIntegratedHelpSystem, 82, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetIntegratedHelpSystem, 83, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetUseSystemLocaleLanguage, 84, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetUseSystemLocaleLanguage, 85, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetUseLocalizedDialogs, 86, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetUseLocalizedDialogs, 87, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetUseLocalizedResources, 88, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetUseLocalizedResources, 89, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetVSStyleCtrlTab, 90, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetVSStyleCtrlTab, 91, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(SetPrefEnableDocumentInsight, 92, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefEnableDocumentInsight, 93, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefEnableProjectInsight, 94, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefEnableProjectInsight, 95, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefEnableConnectivityInsight, 96, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefEnableConnectivityInsight, 97, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefEnableSupplyChainInsight, 98, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefEnableSupplyChainInsight, 99, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefEnableHyperlinkInsight, 100, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefEnableHyperlinkInsight, 101, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefConnectivityInsightHoverDelay, 102, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(GetPrefConnectivityInsightHoverDelay, 103, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(SetPrefConnectivityInsightHoverTree, 104, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefConnectivityInsightHoverTree, 105, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefConnectivityInsightHoverPreview, 106, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefConnectivityInsightHoverPreview, 107, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefConnectivityInsightHoverTextHint, 108, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefConnectivityInsightHoverTextHint, 109, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefConnectivityInsightClickTree, 110, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefConnectivityInsightClickTree, 111, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefConnectivityInsightClickPreview, 112, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefConnectivityInsightClickPreview, 113, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefConnectivityInsightClickTextHint, 114, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefConnectivityInsightClickTextHint, 115, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefHyperlinkInsightHoverEnabled, 116, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefHyperlinkInsightHoverEnabled, 117, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetPrefHyperlinkInsightClickEnabled, 118, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetPrefHyperlinkInsightClickEnabled, 119, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(GetActivateLastActiveOnClose, 120, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetActivateLastActiveOnClose, 121, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetReloadDocumentsModifiedOutside, 122, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(SetReloadDocumentsModifiedOutside, 123, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(GetWin7TaskbarProgress, 124, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetWin7TaskbarProgress, 125, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetWin7TaskbarJumpLists, 126, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetWin7TaskbarJumpLists, 127, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(GetWin7TaskbarThumbnails, 128, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(SetWin7TaskbarThumbnails, 129, 1, SetBool, (ZEB_CAPI_PARAMS_SetBool)) \
  X(ShowProductStartup, 130, 1, PathVoid, (ZEB_CAPI_PARAMS_PathVoid)) \
  X(HideProductStartup, 131, 1, Void, (ZEB_CAPI_PARAMS_Void)) \
  X(Synchronize, 132, 1, Custom, (IThreadSynchronize* item)) \
  X(CheckSynchronize, 133, 1, Custom, ()) \
  X(RemoveSynchronize, 134, 1, Custom, (IThreadSynchronize* item)) \
  X(AddStartupMessage, 135, 1, PathVoid, (ZEB_CAPI_PARAMS_PathVoid)) \
  X(AddShutdownMessage, 136, 1, PathVoid, (ZEB_CAPI_PARAMS_PathVoid)) \
  X(GetCurrentOutputGenerator, 137, 1, Custom, (IInterface** generator)) \
  X(SetCurrentOutputGenerator, 138, 1, Custom, (IInterface* generator)) \
  X(SpecialFolder_MyDesigns, 139, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_MyDocuments, 140, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanLocalApplicationData, 141, 1, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanAllUserApplicationData, 142, 1, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanApplicationData, 143, 1, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanLibrary, 144, 1, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanLocalHelp, 145, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanHelp, 146, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanSystemButtons, 147, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanSystemDocumentImages, 148, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanSystemLibrary, 149, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanAllUserDocuments, 150, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_AllUserDocuments, 151, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanQuilletApplicationData, 152, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_ExportPreferences, 153, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanLibraryEDIF, 154, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanSystemTemplates, 155, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_DesignTemplates, 156, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_TemplatesForAllUsers, 157, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_CommonDocumnetTemplates, 158, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanConstraintFiles, 159, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanEmbeddedConstraintFiles, 160, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanExtensions, 161, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(GetPrevSettings_SpecialKey_SoftwareKorvanAppZeb, 162, 0, Custom, (int32_t index, std::string& key)) \
  X(SpecialKey_SoftwareKorvanAppZeb, 163, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialKey_SoftwareKorvanApp, 164, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(BeginCursor, 165, 1, SetInt, (ZEB_CAPI_PARAMS_SetInt)) \
  X(EndCursor, 166, 1, Void, (ZEB_CAPI_PARAMS_Void)) \
  X(GetHelpTopic, 167, 1, Custom, (const std::string& alias, std::string& topic, bool& found)) \
  X(GetServerName, 168, 1, Custom, (const std::string& libraryName, std::string& serverName, bool& found)) \
  X(GetTranslationManager, 169, 3, Custom, (ITranslationManager** manager)) \
  X(GetOptionsManager, 170, 1, Custom, (IOptionsManager** manager)) \
  X(ShowHelpTopic, 171, 1, PathVoid, (ZEB_CAPI_PARAMS_PathVoid)) \
  X(UpdateFont, 172, 3, Custom, (void* logFont, int32_t& changed)) \
  X(GetRecentLayoutCount, 173, 1, GetInt, (ZEB_CAPI_PARAMS_GetInt)) \
  X(GetRecentLayout, 174, 1, Custom, (int32_t index, std::string& layout)) \
  X(IsKorvanViewer, 175, 1, GetBool, (ZEB_CAPI_PARAMS_GetBool)) \
  X(GetDialogsSizeRegKeyName, 176, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(GetContractedEnvironmentPath, 177, 0, PathText, (ZEB_CAPI_PARAMS_PathText)) \
  X(GetExpandedEnvironmentPath, 178, 0, PathText, (ZEB_CAPI_PARAMS_PathText)) \
  X(SpecialFolder_KorvanSystem, 179, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(SpecialFolder_KorvanSystemWizardImages, 180, 0, Text, (ZEB_CAPI_PARAMS_Text)) \
  X(GetAnalyticsMonitor, 181, 0, Custom, (IInterface** monitor))

// The exports without an object operation: X(Name, Shape).
#define ZEB_CLIENT_API_EXPORTS_ONLY(X) \
  X(GetClientInterface, Custom) \
  X(GetPCharFromFile, Custom) \
  X(SetFileFromPChar, Custom) \
  X(IsErrorInfoSet, Custom) \
  X(GetLastErrorInfo, Custom) \
  X(SetErrorInfo, Custom) \
  X(SetSoftErrorInfo, Custom) \
  X(ClearErrorInfo, Custom) \
  X(SetDisableClearFlag, Custom) \
  X(HandleException, Custom) \
  X(DisableMainThreadWakeup, Void) \
  X(EnableMainThreadWakeup, Void)
// clang-format on
