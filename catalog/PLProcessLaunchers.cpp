/*
 * Holds launchable commands: their stored fields, their launching and state queries, and the
 * repeats that generate whole series of them. Fields arrive by name through SetFieldValue or as a
 * block from the cache stream, and raw texts are kept beside their expanded forms so that saving
 * writes the raw ones. Launch and GetState join the stored parameters with the caller's and pass
 * them to the server named in the command. Attached actions are told of changes through Changed
 * and are deleted with their launcher. The launch stack and the missing-server flag are shared by
 * nested launches.
 */
#include "catalog/PLProcessLaunchers.h"

#include <algorithm>
#include <limits>

#include "catalog/HotKeyStrings.h"
#include "catalog/ResourceCache.h"
#include "catalog/ServerRecords.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "base/RT_Exceptions.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/Rt_RuntimeUtils.h"
#include "catalog/SystemButtons.h"
#include "xp/XPServices.h"
#include "xp/forms/FormServices.h"

namespace {

// The defaults below and the list in GetFieldValues follow this order position by position, so a
// new field has to go into all three at the same place. Update_ChangeField also accepts only names
// from this table.
constexpr std::string_view kFieldNames[] = {"BasePL",      "Command",        "Params",         "Caption",
                                            "Image",       "Description",    "Shortcut1",      "Shortcut2",
                                            "EditorKind",  "DefaultEnabled", "DefaultVisible", "DefaultChecked",
                                            "EditorWidth", "Dynamic"};
// One default for each of the 14 names above: nine empty texts, then the three default states, the
// width and the dynamic flag.
constexpr std::string_view kFieldDefaults[] = {"", "", "", "", "", "", "", "", "", "True", "True", "False", "0", "False"};

// The repeat's own fields: the launcher's without "BasePL".
constexpr std::string_view kRepeatFieldNames[] = {"Command",        "Params",         "Caption",        "Image",
                                                  "Description",    "Shortcut1",      "Shortcut2",      "EditorKind",
                                                  "DefaultEnabled", "DefaultVisible", "DefaultChecked", "EditorWidth",
                                                  "Dynamic"};
// The same defaults with one empty text fewer, 13 for 13 names.
constexpr std::string_view kRepeatFieldDefaults[] = {"", "", "", "", "", "", "", "", "True", "True", "False", "0", "False"};

// Used for the caption buffer and also for the image name buffer of a state query.
constexpr int32_t kStateCaptionCapacity = 1024;
// Larger than the caption's, because the parameter buffer also carries the extra state back.
constexpr int32_t kStateParameterCapacity = 65536;
constexpr int kDescriptionPane = 4;

std::string BoolText(bool value) { return value ? "True" : "False"; }
// Case does not matter, but any other text, "1" or an empty one included, counts as false.
bool TextIsTrue(std::string_view text) { return SameText(text, "True"); }

// Every placeholder is written between percent signs: a text without one stays as it is.
std::string ExpandedText(const std::string& text) {
  return text.find('%') == std::string::npos ? text : ExpandProductNamePlaceholders(text);
}

// The image scale factor of the control library: 2 for double-size images, else 1.
int32_t ImageScale() { return GetImageScaleMode() == 1 ? 2 : 1; }

std::string JoinParameters(const std::string& parameters, const std::string& extra) {
  // The empty cases come first so that no separator stands at either end: "A" with "B" gives
  // "A|B", while "A" with nothing stays "A".
  if (extra.empty()) return parameters;
  if (parameters.empty()) return extra;
  return parameters + "|" + extra;
}

// The stack is made on first use and holds plain pointers, so a resource must stay alive while it
// is on it.
std::vector<TServerResource*>& LaunchStack() {
  static std::vector<TServerResource*> stack;
  return stack;
}

// A record name for a feature through the application object; empty when none implements it.
std::string FeatureServerName(const std::string& feature) {
  // Without an application object the answer is empty as well, and SetServerCommand then keeps the
  // feature name.
  ComPtr<IClient> client = GetClient();
  if (!client) return {};
  ComPtr<IServerRecord> record;
  OleCheck(client->GetServerRecordByFeature(feature, record.Put()));
  if (!record) return {};
  std::string name;
  OleCheck(record->GetName(name));
  return name;
}

template <size_t N>
void AppendTexts(std::vector<std::string>& list, const std::string_view (&texts)[N]) {
  for (std::string_view text : texts) list.emplace_back(text);
}

}  // namespace

// Connects the class names "PL" and "PLRepeat" with the factories that make their objects.
void RegisterProcessLauncherClasses() {
  SetServerResourceFactory("PL", NewServerResource<TProcessLauncher>);
  SetServerResourceFactory("PLRepeat", NewServerResource<TProcessLauncherRepeat>);
}

// ---- TPLShortCut ----------------------------------------------------------------------------------

void TPLShortCut::SetText(std::string_view text) {
  // The text is kept exactly as given even when it names no key; the key is -1 in that case.
  FText = std::string(text);
  int key = -1;
  int modifiers = 0;
  ShortcutTextToKey(FText, key, modifiers);
  FKey = key;
  FShift = static_cast<int16_t>(modifiers);
}

// ---- TProcessLauncher -----------------------------------------------------------------------------

void TPLShortCut::Assign(std::string text, int32_t key, int16_t shift) {
  // Takes the three values without parsing, for shortcuts already resolved when the cache was
  // written. The caller has to supply a key and modifiers that belong to the text.
  FText = std::move(text);
  FKey = key;
  FShift = shift;
}

// ---- The cache record -----------------------------------------------------------------------------

void TProcessLauncher::LoadFromResStream(TResStream& stream) {
  // The reads have to follow the writes of SaveToResStream one for one, the base class's part
  // first. A field added or moved on one side alone would shift everything read after it.
  TServerResource::LoadFromResStream(stream);
  std::string text;
  int32_t key = 0;
  int16_t shift = 0;
  stream.ReadShortcut(text, key, shift);
  FShortcut1.Assign(std::move(text), key, shift);
  stream.ReadShortcut(text, key, shift);
  FShortcut2.Assign(std::move(text), key, shift);
  stream.ReadString(FServer);
  stream.ReadString(FCommand);
  stream.ReadString(FBasePL);
  FIsDynamic = stream.ReadBoolean();
  stream.ReadString(FResCaption);
  // Only the raw text is in the stream, so the placeholders are expanded anew at each load.
  Caption = ExpandedText(FResCaption);
  stream.ReadString(Parameters);
  stream.ReadString(FResDescription);
  Description = ExpandedText(FResDescription);
  stream.ReadString(ImageFile);
  // The stream holds the unscaled width; the setter applies the image scale in force now.
  SetEditorWidthValue(stream.ReadInteger());
  stream.ReadString(EditorKind);
  DefaultEnabled = stream.ReadBoolean();
  DefaultVisible = stream.ReadBoolean();
  DefaultChecked = stream.ReadBoolean();
}

// Writes the raw caption, description and width and not the expanded or scaled ones, so the stored
// record does not depend on the product names or the image scale of this run.
void TProcessLauncher::SaveToResStream(TResStream& stream) const {
  TServerResource::SaveToResStream(stream);
  stream.WriteShortcut(FShortcut1.Text(), FShortcut1.Key(), FShortcut1.Shift());
  stream.WriteShortcut(FShortcut2.Text(), FShortcut2.Key(), FShortcut2.Shift());
  stream.WriteString(FServer);
  stream.WriteString(FCommand);
  stream.WriteString(FBasePL);
  stream.WriteBoolean(FIsDynamic);
  stream.WriteString(FResCaption);
  stream.WriteString(Parameters);
  stream.WriteString(FResDescription);
  stream.WriteString(ImageFile);
  stream.WriteInteger(FResEditorWidth);
  stream.WriteString(EditorKind);
  stream.WriteBoolean(DefaultEnabled);
  stream.WriteBoolean(DefaultVisible);
  stream.WriteBoolean(DefaultChecked);
}

TProcessLauncher::TProcessLauncher(std::string_view preferredID, bool isSystemResource)
    : TServerResource(preferredID, isSystemResource) {}

TProcessLauncher::~TProcessLauncher() {
  // Each action detaches itself when freed; one that does not still loses its reference here.
  while (!FActionReferences.empty()) {
    // The size tells whether deleting the action already removed its reference. If it did not, the
    // reference is popped by hand; otherwise the next round would delete the same action again.
    const size_t before = FActionReferences.size();
    IPLAction* action = FActionReferences.back()->Action;
    delete action;
    if (FActionReferences.size() == before) FActionReferences.pop_back();
  }
}

std::unique_ptr<TProcessLauncher> TProcessLauncher::CreateFromProcessString(const std::string& processString) {
  auto launcher = std::make_unique<TProcessLauncher>("", false);
  // The text has the form "server:command"; without a colon the launcher has neither part.
  launcher->SetServerCommand(processString);
  return launcher;
}

TServerResource* TProcessLauncher::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TProcessLauncher(preferredID, isSystemResource);
}

void TProcessLauncher::GetFieldNames(std::vector<std::string>& names) const {
  // The base class's fields come first here, in the defaults and in the values, which keeps the
  // three lists aligned.
  TServerResource::GetFieldNames(names);
  AppendTexts(names, kFieldNames);
}

void TProcessLauncher::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TServerResource::GetFieldDefaults(defaults);
  AppendTexts(defaults, kFieldDefaults);
}

void TProcessLauncher::GetFieldValues(std::vector<std::string>& values) const {
  TServerResource::GetFieldValues(values);
  // Gives the raw caption, description and width, in the order of kFieldNames. BasePL stands first
  // because applying it overwrites the other launcher fields.
  values.insert(values.end(), {FBasePL, ServerCommand(), Parameters, FResCaption, RemoveSystemButtonsPath(ImageFile),
                               FResDescription, FShortcut1.Text(), FShortcut2.Text(), EditorKind,
                               BoolText(DefaultEnabled), BoolText(DefaultVisible), BoolText(DefaultChecked),
                               std::to_string(FResEditorWidth), BoolText(FIsDynamic)});
}

bool TProcessLauncher::ApplyField(std::string_view field, std::string_view value) {
  const std::string text(value);
  if (SameText(field, "BasePL")) {
    // The ID is stored even when no launcher has it. When one is found, its fields are copied at
    // once, so values set earlier are lost and values set later override the copy.
    FBasePL = text;
    TProcessLauncher* base = ProcessLauncherFromID(text);
    if (base && base != this) CopyFromBase(*base);
  } else if (SameText(field, "Command")) {
    // May store a different server than the text names, since feature names are resolved there.
    SetServerCommand(text);
  } else if (SameText(field, "Params")) {
    Parameters = text;
  } else if (SameText(field, "Caption")) {
    SetCaptionText(text);
  } else if (SameText(field, "Image")) {
    ImageFile = text;
  } else if (SameText(field, "Description")) {
    SetDescriptionText(text);
  } else if (SameText(field, "Shortcut1")) {
    FShortcut1.SetText(text);
  } else if (SameText(field, "Shortcut2")) {
    FShortcut2.SetText(text);
  } else if (SameText(field, "EditorKind")) {
    EditorKind = text;
  } else if (SameText(field, "DefaultEnabled")) {
    DefaultEnabled = TextIsTrue(text);
  } else if (SameText(field, "DefaultVisible")) {
    DefaultVisible = TextIsTrue(text);
  } else if (SameText(field, "DefaultChecked")) {
    DefaultChecked = TextIsTrue(text);
  } else if (SameText(field, "EditorWidth")) {
    // Text that is not a number gives width 0.
    SetEditorWidthValue(StrToIntDef(text, 0));
  } else if (SameText(field, "Dynamic")) {
    FIsDynamic = TextIsTrue(text);
  } else {
    return false;
  }
  return true;
}

bool TProcessLauncher::SetFieldValue(std::string_view field, std::string_view value) {
  // The base class has the first say on a name. Changed runs only for fields the launcher itself
  // took, and an unknown name gives false without telling the actions.
  if (TServerResource::SetFieldValue(field, value)) return true;
  if (!ApplyField(field, value)) return false;
  Changed();
  return true;
}

// The ID and the launcher's own BasePL are not touched, so it still knows which launcher it was
// based on.
void TProcessLauncher::CopyFromBase(const TProcessLauncher& base) {
  SetServerCommand(base.ServerCommand());
  Parameters = base.Parameters;
  Caption = base.Caption;
  FResCaption = base.FResCaption;
  ImageFile = base.ImageFile;
  Description = base.Description;
  FResDescription = base.FResDescription;
  FShortcut1.SetText(base.FShortcut1.Text());
  FShortcut2.SetText(base.FShortcut2.Text());
  EditorKind = base.EditorKind;
  DefaultEnabled = base.DefaultEnabled;
  DefaultVisible = base.DefaultVisible;
  DefaultChecked = base.DefaultChecked;
  // Both widths are copied as they are. Passing the scaled one through SetEditorWidthValue would
  // apply the image scale a second time.
  FResEditorWidth = base.FResEditorWidth;
  EditorWidth = base.EditorWidth;
  FIsDynamic = base.FIsDynamic;
}

void TProcessLauncher::SetCaptionText(std::string caption) {
  // The raw text is kept for saving and for comparing; Caption is the form with placeholders
  // filled in.
  FResCaption = std::move(caption);
  Caption = ExpandedText(FResCaption);
}

void TProcessLauncher::SetDescriptionText(std::string description) {
  FResDescription = std::move(description);
  Description = ExpandedText(FResDescription);
}

void TProcessLauncher::SetEditorWidthValue(int32_t width) {
  FResEditorWidth = width;
  // A width of 100 stays 100 at normal image size and becomes 200 with double-size images.
  EditorWidth = width * ImageScale();
}

std::string TProcessLauncher::ServerCommand() const {
  // Both parts are needed; with either one missing the command reads as empty.
  if (FServer.empty() || FCommand.empty()) return {};
  return FServer + ":" + FCommand;
}

void TProcessLauncher::SetServerCommand(const std::string& processString) {
  // Setting the current command again returns here and so avoids another feature lookup.
  if (processString == ServerCommand()) return;
  // Only the first colon separates: "A:B:C" gives server "A" and command "B:C".
  const size_t colon = processString.find(':');
  if (colon == std::string::npos) {
    FServer.clear();
    FCommand.clear();
    return;
  }
  FServer = processString.substr(0, colon);
  FCommand = processString.substr(colon + 1);
  // A feature name is replaced by the server that implements it, so ServerCommand() can differ
  // from the text passed in. When no server implements it, the feature name stays in place.
  if (IsFeatureServerName(FServer)) {
    const std::string implementing = FeatureServerName(ExtractFeatureName(FServer));
    if (!implementing.empty()) FServer = implementing;
  }
}

namespace {

// Counts the scopes now open, so nested launches still count as under way after an inner one ends.
int gUserCommandDepth = 0;
bool gMissingServerReported = false;

}  // namespace

// Puts the outer scope's report aside and starts with a clear flag, so MissingServerReported
// answers only for what happens inside this scope.
TUserCommandScope::TUserCommandScope() : FOuterReported(gMissingServerReported) {
  ++gUserCommandDepth;
  gMissingServerReported = false;
}

TUserCommandScope::~TUserCommandScope() {
  --gUserCommandDepth;
  // The outer scope sees its own earlier report as well as one made inside this scope; a missing
  // server in a nested launch therefore reaches the outer launch too.
  gMissingServerReported = FOuterReported || gMissingServerReported;
}

bool TUserCommandScope::MissingServerReported() const { return gMissingServerReported; }

bool UserCommandUnderWay() { return gUserCommandDepth > 0; }

void ReportServerNotInstalled(const std::string& server) {
  // The flag set after the text keeps Launch from writing the saved pane text over this message.
  SetStatusBarText(kDescriptionPane, "The server " + server + " is not installed");
  gMissingServerReported = true;
}

void TProcessLauncher::Launch(IServerDocumentView* context, const std::string& extraParameters) {
  // The launcher's own parameters come first, the caller's after them.
  const std::string parameters = JoinParameters(Parameters, extraParameters);
  const int32_t capacity = CommandBufferCapacity(parameters, ServerCommand());
  // Read before the description replaces it, so it can be put back after the run.
  const std::string savedPane = GetStatusBarText(kDescriptionPane);
  SetStatusBarText(kDescriptionPane, Description);
  TTextBuffer buffer(capacity, parameters);
  // Opened before the process runs, so a missing server reported during the run is noted in this
  // scope, and still open when the pane is handled at the end.
  TUserCommandScope userCommand;
  // Each push needs exactly one pop. The catch block does it when the process throws, the line
  // after the block when it returns; without both, ExecutingResource would go on naming a finished
  // launcher.
  ResourceExecuting(this);
  try {
    RunServerProcess(ServerCommand(), buffer, context);
  } catch (...) {
    ResourceExecuted();
    throw;
  }
  ResourceExecuted();
  // A missing server's report stays in the pane.
  if (!userCommand.MissingServerReported()) SetStatusBarText(kDescriptionPane, savedPane);
}

void TProcessLauncher::GetState(IServerDocumentView* context, const std::string& extraParameters, bool& enabled,
                                bool& visible, bool& checked, std::string& caption, std::string& imageFile,
                                std::string& extraState) const {
  ComPtr<IClient> client = GetClient();
  ComPtr<IServerModule> module;
  // Only the server's module is asked for here, to find out whether anything can answer the query.
  if (client) OleCheck(client->GetServerModuleByName(FServer, module.Put()));
  // "Client" passes without a module because its commands are answered by the application object
  // itself. In the other cases the launcher's defaults are the answer, and extraState keeps the
  // caller's value.
  if (!client || (!module && !AsciiSameText(FServer, "Client"))) {
    enabled = DefaultEnabled;
    visible = DefaultVisible;
    checked = DefaultChecked;
    caption = Caption;
    imageFile = ImageFile;
    return;
  }
  // The query goes through the application object's command router and not straight to the module
  // found above.
  ComPtr<IProcessLauncher> router = client.As<IProcessLauncher>();
  if (!router) throw Exception("The application object has no command router");
  TTextBuffer parameters(kStateParameterCapacity, JoinParameters(Parameters, extraParameters));
  // Starts with the launcher's caption, so a query that writes none still yields it. The image
  // buffer starts empty, and an empty one leaves the caller's imageFile as it was.
  TTextBuffer captionBuffer(kStateCaptionCapacity, Caption);
  TTextBuffer imageBuffer(kStateCaptionCapacity);
  // These are the answers if the query writes nothing: enabled, visible and not checked. Every
  // nonzero value counts as true below.
  int32_t isEnabled = -1, isChecked = 0, isVisible = -1;
  OleCheck(router->QueryCommandState(ServerCommand(), parameters, context, isEnabled, isChecked, isVisible,
                                     captionBuffer, imageBuffer));
  enabled = isEnabled != 0;
  checked = isChecked != 0;
  visible = isVisible != 0;
  // The buffer that carried the parameters in now holds the extra state, or still the parameters
  // if nothing was written.
  extraState = parameters.Text();
  if (!captionBuffer.Empty()) caption = captionBuffer.Text();
  if (!imageBuffer.Empty()) imageFile = imageBuffer.Text();
}

std::string TProcessLauncher::Hint() const {
  // The first text that is not empty wins: the launcher's description, then the long summary of
  // the installed process, then the caption.
  if (!Description.empty()) return Description;
  if (const TServerProcess* process = InstalledServers().GetState_Command(ServerCommand())) {
    if (!process->LongSummary.empty()) return process->LongSummary;
  }
  return Caption;
}

// Server "Docs", command "Open" and ID "X1" give "Docs.Cmd.Open.X1".
std::string TProcessLauncher::HelpKeyword() const { return FServer + ".Cmd." + FCommand + "." + FID; }

bool TProcessLauncher::GetHelpTopic(std::string& topic) const {
  // Emptied first, so an early false does not leave an older topic with the caller.
  topic.clear();
  if (SourceFile.empty()) return false;
  return CallClientAPI_GetHelpTopic(HelpKeyword(), topic);
}

bool ShowProcessLauncherHelp(TServerResource* resource) {
  // A null resource and one of another kind both become null here, and the answer is then false.
  auto* launcher = dynamic_cast<TProcessLauncher*>(resource);
  std::string topic;
  if (!launcher || !launcher->GetHelpTopic(topic)) return false;
  ShellOpenFile(topic);
  return true;
}

// Works in two ways. A user's launcher is changed in place and the list returned is empty; a
// system launcher is left alone, and the differing fields come back with their wanted values for
// the caller to handle. Many parameters in a row are strings, with shortcut2 before shortcut1, so
// a swapped argument would still compile.
TPLFieldChanges TProcessLauncher::Update_Change(const std::string& command, const std::string& caption,
                                                bool isDynamic, int32_t editorWidth, const std::string& editorKind,
                                                const std::string& shortcut2, const std::string& shortcut1,
                                                const std::string& description, const std::string& image,
                                                const std::string& parameters) {
  if (!IsSystemResource) {
    SetServerCommand(command);
    SetCaptionText(caption);
    SetDescriptionText(description);
    Parameters = parameters;
    ImageFile = image;
    FShortcut1.SetText(shortcut1);
    FShortcut2.SetText(shortcut2);
    EditorKind = editorKind;
    SetEditorWidthValue(editorWidth);
    FIsDynamic = isDynamic;
    // Called once after all fields are set, so the actions see the finished launcher and not a
    // half-changed one.
    Changed();
    return {};
  }
  TPLFieldChanges changes;
  // Compares exactly, case included, and records the wanted value, not the present one.
  auto differs = [&](const char* field, const std::string& now, const std::string& wanted) {
    if (now != wanted) changes.emplace_back(field, wanted);
  };
  differs("Command", ServerCommand(), command);
  // The raw caption is compared, since the expanded one would differ wherever a placeholder
  // stands.
  differs("Caption", FResCaption, caption);
  differs("Params", Parameters, parameters);
  differs("Image", ImageFile, image);
  differs("Description", FResDescription, description);
  differs("Shortcut1", FShortcut1.Text(), shortcut1);
  differs("Shortcut2", FShortcut2.Text(), shortcut2);
  differs("EditorKind", EditorKind, editorKind);
  if (editorWidth != EditorWidth) changes.emplace_back("EditorWidth", std::to_string(editorWidth));
  if (isDynamic != FIsDynamic) changes.emplace_back("Dynamic", BoolText(isDynamic));
  return changes;
}

TPLFieldChanges TProcessLauncher::Update_ChangeField(const std::string& field, const std::string& value) {
  // Only the launcher's own fields are accepted; a base class field raises the exception, before
  // anything has changed.
  const bool known = std::any_of(std::begin(kFieldNames), std::end(kFieldNames),
                                 [&](std::string_view name) { return SameText(name, field); });
  if (!known) throw Exception("A command has no field \"" + field + "\"");
  // The pair is returned without comparing it with the present value, unlike in Update_Change.
  if (IsSystemResource) return {{field, value}};
  SetFieldValue(field, value);
  return {};
}

TProcessLauncher* TProcessLauncher::CreateUserCopy() const {
  TProcessLauncher* copy = CreateUser<TProcessLauncher>();
  // Server and command are copied as already resolved parts, so no feature lookup takes place.
  copy->FServer = FServer;
  copy->FCommand = FCommand;
  copy->Caption = Caption;
  copy->FResCaption = FResCaption;
  copy->Parameters = Parameters;
  copy->Description = Description;
  copy->FResDescription = FResDescription;
  copy->ImageFile = ImageFile;
  copy->EditorKind = EditorKind;
  copy->EditorWidth = EditorWidth;
  copy->FResEditorWidth = FResEditorWidth;
  copy->FIsDynamic = FIsDynamic;
  // Only the ID is copied. The base launcher's fields are not applied, so they cannot replace the
  // values set above.
  copy->FBasePL = FBasePL;
  return copy;
}

TPLFieldChanges TProcessLauncher::LinkChanged(std::optional<int> userWidth) {
  // No width, or the one already in use, means there is nothing to record.
  if (!userWidth || *userWidth == EditorWidth) return {};
  // The current raw values are passed for everything but the width, so for a system launcher the
  // width is the only difference found.
  TPLFieldChanges changes = Update_Change(ServerCommand(), FResCaption, FIsDynamic, *userWidth, EditorKind,
                                          FShortcut2.Text(), FShortcut1.Text(), FResDescription, ImageFile,
                                          Parameters);
  // Update_Change leaves a system launcher untouched, so this is where its width changes.
  EditorWidth = *userWidth;
  return changes;
}

void TProcessLauncher::AttachAction(IPLAction* action, gui::TComponent* owner, gui::TNotifyEvent notifyEvent) {
  // From here on the launcher deletes the action when it is destroyed itself, unless the action is
  // detached before. An action attached twice gets two references.
  auto reference = std::make_unique<TActionReference>();
  reference->NotifyEvent = std::move(notifyEvent);
  reference->Action = action;
  reference->Owner = owner;
  FActionReferences.push_back(std::move(reference));
}

void TProcessLauncher::DetachAction(IPLAction* action) {
  // Removes the first reference to the action and does not delete the action; an action that is
  // not attached is ignored.
  auto found = std::find_if(FActionReferences.begin(), FActionReferences.end(),
                            [action](const std::unique_ptr<TActionReference>& r) { return r->Action == action; });
  if (found != FActionReferences.end()) FActionReferences.erase(found);
}

IPLAction* TProcessLauncher::MatchingAction(gui::TComponent* owner) const {
  // With several actions of one owner, the one attached first is returned.
  for (const auto& reference : FActionReferences)
    if (reference->Owner == owner) return reference->Action;
  return nullptr;
}

void TProcessLauncher::Changed() {
  // An event may detach its own action: walk by index.
  for (size_t i = 0; i < FActionReferences.size(); ++i) {
    // The event is copied before the call, because detaching during the call destroys the
    // reference that holds the original.
    gui::TNotifyEvent event = FActionReferences[i]->NotifyEvent;
    if (event) event(this);
  }
}

TProcessLauncher* TProcessLauncher::ProcessLauncherFromID(std::string_view id) {
  // A resource of another kind under that ID gives null too.
  return dynamic_cast<TProcessLauncher*>(ResourceFromID(id));
}

TProcessLauncher* TProcessLauncher::ProcessLauncherFromCommand(const std::string& command,
                                                               const std::string& parameters) {
  const TResourcesList& resources = ResourcesList();
  for (int i = 0; i < resources.GetCount(); ++i) {
    auto* launcher = dynamic_cast<TProcessLauncher*>(resources.GetItem(i));
    // Both texts must match exactly, case included. The first match in list order is returned.
    if (launcher && launcher->ServerCommand() == command && launcher->Parameters == parameters) return launcher;
  }
  return nullptr;
}

// ---- TReplaceItem ---------------------------------------------------------------------------------

std::string TReplaceItem::Apply(const std::string& text, int64_t index) const {
  // An empty symbol would match at every position without moving forward, and the loop below would
  // never end.
  if (Symbol.empty()) return text;
  const std::string number = std::to_string(index);
  // Counted in characters and not in bytes, since upper and lower case of a letter can differ in
  // byte length.
  const size_t symbolLength = Utf8Length(Symbol);
  std::string result;
  size_t pos = 0;
  while (pos < text.size()) {
    // The text's next symbolLength characters, compared as a whole.
    size_t end = pos;
    // Near the end of the text the piece is shorter than the symbol.
    for (size_t n = 0; n < symbolLength && end < text.size(); ++n) NextUtf8CodePoint(text, end);
    if (SameText(std::string_view(text).substr(pos, end - pos), Symbol)) {
      result += number;
      pos = end;
    } else {
      size_t next = pos;
      // Steps over one whole character, so a multibyte character is copied in one piece.
      NextUtf8CodePoint(text, next);
      result.append(text, pos, next - pos);
      pos = next;
    }
  }
  return result;
}

// ---- TProcessLauncherRepeat -----------------------------------------------------------------------

TServerResource* TProcessLauncherRepeat::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TProcessLauncherRepeat(preferredID, isSystemResource);
}

void AppendReplaceFieldNames(const TReplaceList& list, std::vector<std::string>& names) {
  // Numbers start at 1, so the first item's fields are "Symbol1", "BeginIndex1" and "EndIndex1".
  // Defaults and values are appended in the same groups of three.
  for (size_t n = 1; n <= list.size(); ++n) {
    const std::string number = std::to_string(n);
    names.insert(names.end(), {"Symbol" + number, "BeginIndex" + number, "EndIndex" + number});
  }
}

void AppendReplaceFieldDefaults(const TReplaceList& list, std::vector<std::string>& defaults) {
  for (size_t n = 1; n <= list.size(); ++n) defaults.insert(defaults.end(), {"", "-1", "-1"});
}

void AppendReplaceFieldValues(const TReplaceList& list, std::vector<std::string>& values) {
  for (const auto& item : list)
    values.insert(values.end(), {item->Symbol, std::to_string(item->BeginIndex), std::to_string(item->EndIndex)});
}

bool SetReplaceField(TReplaceList& list, std::string_view field, std::string_view value) {
  const std::string text(value);
  // "Symbol", "BeginIndex" or "EndIndex" followed by the item number.
  enum { kSymbol, kBegin, kEnd } which;
  std::string_view number;
  auto startsWith = [&](std::string_view word) {
    if (field.size() < word.size() || !SameText(field.substr(0, word.size()), word)) return false;
    // What follows the word is the item number: "EndIndex12" leaves "12".
    number = field.substr(word.size());
    return true;
  };
  if (startsWith("Symbol")) {
    which = kSymbol;
  } else if (startsWith("BeginIndex")) {
    which = kBegin;
  } else if (startsWith("EndIndex")) {
    which = kEnd;
  } else {
    return false;
  }
  int32_t itemNumber = 0;
  // A missing, unreadable or non-positive number means the name is not a repeat field at all.
  if (!TryStrToInt(number, itemNumber) || itemNumber < 1) return false;
  int32_t index = 0;
  // Checked before the list can grow, so a bad index value does not leave a new, half-filled item
  // behind.
  if (which != kSymbol && !TryStrToInt(text, index)) return false;
  // Items have to arrive without gaps. With one item present, "Symbol2" adds the second, while
  // "Symbol3" is accepted but has no effect.
  if (static_cast<size_t>(itemNumber) > list.size() + 1) return true;
  // Whichever of the three fields comes first creates the item; the other two then find it.
  if (static_cast<size_t>(itemNumber) == list.size() + 1) list.push_back(std::make_unique<TReplaceItem>());
  TReplaceItem& item = *list[static_cast<size_t>(itemNumber) - 1];
  if (which == kSymbol) item.Symbol = text;
  if (which == kBegin) item.BeginIndex = index;
  if (which == kEnd) item.EndIndex = index;
  return true;
}

void TProcessLauncherRepeat::GetFieldNames(std::vector<std::string>& names) const {
  TServerResource::GetFieldNames(names);
  AppendTexts(names, kRepeatFieldNames);
  AppendReplaceFieldNames(ReplaceList, names);
}

void TProcessLauncherRepeat::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TServerResource::GetFieldDefaults(defaults);
  AppendTexts(defaults, kRepeatFieldDefaults);
  AppendReplaceFieldDefaults(ReplaceList, defaults);
}

void TProcessLauncherRepeat::GetFieldValues(std::vector<std::string>& values) const {
  TServerResource::GetFieldValues(values);
  // Follows the order of kRepeatFieldNames, with the fields of the replace items after it.
  values.insert(values.end(), {Command, Parameters, Caption, ImageFile, Description, Shortcut1, Shortcut2, EditorKind,
                               BoolText(DefaultEnabled), BoolText(DefaultVisible), BoolText(DefaultChecked),
                               std::to_string(EditorWidth), BoolText(FIsDynamic)});
  AppendReplaceFieldValues(ReplaceList, values);
}

bool TProcessLauncherRepeat::SetFieldValue(std::string_view field, std::string_view value) {
  // The values below are stored as plain text. Placeholders, shortcuts and feature names are
  // resolved only when Expand passes them to the launchers it makes.
  if (TServerResource::SetFieldValue(field, value)) return true;
  const std::string text(value);
  if (SameText(field, "Command")) {
    Command = text;
  } else if (SameText(field, "Params")) {
    Parameters = text;
  } else if (SameText(field, "Caption")) {
    Caption = text;
  } else if (SameText(field, "Image")) {
    ImageFile = text;
  } else if (SameText(field, "Description")) {
    Description = text;
  } else if (SameText(field, "Shortcut1")) {
    Shortcut1 = text;
  } else if (SameText(field, "Shortcut2")) {
    Shortcut2 = text;
  } else if (SameText(field, "EditorKind")) {
    EditorKind = text;
  } else if (SameText(field, "DefaultEnabled")) {
    DefaultEnabled = TextIsTrue(text);
  } else if (SameText(field, "DefaultVisible")) {
    DefaultVisible = TextIsTrue(text);
  } else if (SameText(field, "DefaultChecked")) {
    DefaultChecked = TextIsTrue(text);
  } else if (SameText(field, "EditorWidth")) {
    EditorWidth = StrToIntDef(text, 0);
  } else if (SameText(field, "Dynamic")) {
    FIsDynamic = TextIsTrue(text);
  } else {
    // Names not known above may still be numbered fields of a replace item.
    return SetReplaceField(ReplaceList, field, value);
  }
  return true;
}

void TProcessLauncherRepeat::Expand(std::vector<TServerResource*>& resourceList) {
  // ExpandLevel reads the item of its level straight away, so it must not be called with an empty
  // list.
  if (ReplaceList.empty()) return;
  int64_t total = 1;
  for (const auto& item : ReplaceList) {
    // Computed in 64 bits, because the distance between two 32-bit indexes can exceed 32 bits. A
    // reversed range counts as 0 and makes the total 0.
    const int64_t count = item->EndIndex < item->BeginIndex ? 0 : int64_t{item->EndIndex} - item->BeginIndex + 1;
    // Ranges 1 to 3 and 0 to 1 give 3 * 2 = 6 launchers. Capping after each factor keeps the
    // product from overflowing and still shows that the limit was passed.
    total = std::min<int64_t>(total * count, kMaxRepeatLaunchers + 1);
  }
  // Tested before the first launcher is made, so the exception leaves resourceList unchanged.
  if (total > kMaxRepeatLaunchers)
    throw Exception("The command repeat " + FID + " would make more than " + std::to_string(kMaxRepeatLaunchers) +
                    " commands");
  ExpandLevel(0, FID, Parameters, Caption, Description, resourceList);
}

void TProcessLauncherRepeat::ExpandLevel(size_t level, const std::string& prefix, const std::string& parameters,
                                         const std::string& caption, const std::string& description,
                                         std::vector<TServerResource*>& resourceList) {
  // Each level handles one replace item and calls itself for the next; only the last level makes
  // launchers. The first item therefore varies slowest.
  TReplaceItem& item = *ReplaceList[level];
  const bool last = level + 1 == ReplaceList.size();
  // The 64-bit counter can pass an EndIndex that is the largest 32-bit value, where a 32-bit one
  // would overflow.
  for (int64_t i = item.BeginIndex; i <= item.EndIndex; ++i) {
    item.CurrIndex = static_cast<int32_t>(i);
    // Each level adds its index: repeat "R" with ranges 1 to 2 and 0 to 1 gives R_1_0, R_1_1,
    // R_2_0 and R_2_1.
    const std::string id = prefix + "_" + std::to_string(i);
    // Works on the text in which the outer levels have already replaced their symbols.
    const std::string levelParameters = item.Apply(parameters, i);
    const std::string levelCaption = item.Apply(caption, i);
    const std::string levelDescription = item.Apply(description, i);
    if (!last) {
      ExpandLevel(level + 1, id, levelParameters, levelCaption, levelDescription, resourceList);
      continue;
    }
    auto* launcher = new TProcessLauncher(id, IsSystemResource);
    // Added before the setters run, so the caller's list already has the launcher if the feature
    // lookup in SetServerCommand throws.
    resourceList.push_back(launcher);
    launcher->SetServerCommand(Command);
    launcher->ImageFile = ImageFile;
    launcher->EditorKind = EditorKind;
    launcher->SetEditorWidthValue(EditorWidth);
    launcher->DefaultEnabled = DefaultEnabled;
    launcher->DefaultVisible = DefaultVisible;
    launcher->DefaultChecked = DefaultChecked;
    launcher->SetIsDynamic(FIsDynamic);
    launcher->SourceFile = SourceFile;
    launcher->Parameters = levelParameters;
    // The setter keeps the text as the raw caption and expands the product placeholders after the
    // indexes are in.
    launcher->SetCaptionText(levelCaption);
    launcher->SetDescriptionText(levelDescription);
    // Uses the innermost index only: "Ctrl" with index 3 gives "Ctrl+3" here and "Ctrl+Num3" for
    // the second shortcut. From index 10 on the text names no key, and the key is -1.
    if (!Shortcut1.empty()) launcher->ShortCut1().SetText(Shortcut1 + "+" + std::to_string(i));
    if (!Shortcut2.empty()) launcher->ShortCut2().SetText(Shortcut2 + "+Num" + std::to_string(i));
  }
}

// ---- The launch stack -----------------------------------------------------------------------------

void ResourceExecuting(TServerResource* resource) { LaunchStack().push_back(resource); }

void ResourceExecuted() {
  // Taking from an empty vector is undefined, so a call without a matching push does nothing.
  if (!LaunchStack().empty()) LaunchStack().pop_back();
}

int ExecutingResourceCount() { return static_cast<int>(LaunchStack().size()); }

TServerResource* ExecutingResource(int index) {
  // Index 0 is the outermost resource and the highest index the one started last; anything outside
  // gives null.
  if (index < 0 || index >= ExecutingResourceCount()) return nullptr;
  return LaunchStack()[static_cast<size_t>(index)];
}
