// The document window's caption: the rules as a function of their inputs, and the window reading
// those inputs.
#include "base/RT_Text.h"
#include "catalog/ProductInfo.h"
#include "catalog/ServerRecords.h"
#include "common/Rt_EDMS.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/NativeFiles.h"
#include "portal/PortalPreferences.h"
#include "preferences/RevisionInfo.h"
#include "preferences/SystemPreferences.h"
#include "vfs/VFSClientFiles.h"

namespace {

// A dot counts only after the last separator, so "C:\v1.2\Board" comes back whole, while
// "C:\v1.2\Board.txt" loses ".txt".
std::string WithoutExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// A path that ends in a separator gives an empty name.
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The size test comes first because the unsigned subtraction would wrap round for a text shorter
// than the tail.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The design workspace's workgroup name; empty without a workspace or a name.
std::string WorkspaceWorkgroupName() {
  std::string name;
  ComPtr<IZebWorkSpace> workspace;
  // A failed name query clears whatever the call may have left in the string.
  if (Succeeded(GetWorkspace(workspace.Put())) && workspace && Failed(workspace->GetWorkgroupName(name))) name.clear();
  return name;
}

}  // namespace

// Keeps the text before the second dot: "20.1.14" gives "20.1", while "20.1" and "20" come back
// unchanged.
std::string ShortVersionText(const std::string& version) {
  const size_t first = version.find('.');
  if (first == std::string::npos) return version;
  const size_t second = version.find('.', first + 1);
  return second == std::string::npos ? version : version.substr(0, second);
}

// Joins the parts in a fixed order: product and version, error or document, project, portal
// sign-in, vault sign-in. Version "20.1.14" with a modified, read-only "Board" gives "Name (20.1)
// - Board [Read-Only] *".
std::string BuildDocumentFormCaption(const TDocumentCaptionInputs& in) {
  if (!in.Override.empty()) return in.Override;
  std::string caption = RemoveReleaseSuffix(in.ProductName) + " (" + ShortVersionText(in.VersionText) + ")";
  // An error takes the place of the document part and also suppresses the portal text below; the
  // project and vault parts still follow.
  if (!in.TitleBarError.empty()) {
    caption += " - " + in.TitleBarError;
  } else if (in.HasDocument) {
    // The path preference gives way to the view's caption when the file has revision info. Without
    // a current view there is no such caption, so the file name is used whatever the preference.
    const bool fullName = (in.PathInTitleBar && !in.HasRevisionInfo) || !in.HasCurrentView;
    std::string name = fullName ? in.FileName : in.ViewCaption;
    if (in.WorkgroupKind) {
      if (fullName) name = WithoutExtension(name);
      caption += " - Workgroup [" + in.WorkgroupName + "] - " + name;
    } else {
      caption += " - " + name;
    }
    // The bracket holds one text only: the document's own text wins over the read-only mark.
    if (!in.OwnBracketText.empty())
      caption += " [" + FileNamePart(in.OwnBracketText) + "]";
    else if (in.ReadOnly)
      caption += " [Read-Only]";
    // A name that already ends in " *" with no bracket after it gets no second mark.
    if (in.Modified && !EndsWith(caption, " *")) caption += " *";
  }
  if (!in.ProjectName.empty()) caption += " - " + in.ProjectName;
  if (in.SupportsSignIn && in.TitleBarError.empty()) {
    if (in.ConnectWithKorvan)
      caption += in.PortalSignedIn ? ". " + in.PortalUserName + " signed in." : std::string(". Not signed in.");
    else
      caption += ". Disconnected.";
  }
  if (in.DesignDataSignedIn)
    caption += " " + in.DesignDataUserName + " is signed in " + in.VaultName + ".";
  return caption;
}

// Gathers the inputs afresh on each call and leaves the wording to BuildDocumentFormCaption. With
// an override set, none of the other sources is queried.
void TDocumentForm::UpdateCaption() {
  TDocumentCaptionInputs in;
  in.Override = GetSystemPreferences().ClientKey.TitleBarOverride;
  if (in.Override.empty()) {
    in.ProductName = GetProductName();
    in.VersionText = GetProductHRIDVersion();
    if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->GetTitleBarErrorMessage(in.TitleBarError);
    if (IServerDocument* document = CurrentDocument()) {
      in.HasDocument = true;
      // The name must be read before the revision and read-only checks, which both take it.
      document->GetFileName(in.FileName);
      in.PathInTitleBar = GetSystemPreferences().PathInTitleBar;
      in.HasRevisionInfo = FileHasRevisionInfo(in.FileName);
      if (TViewComponent* view = BinderView->CurrentDocumentView()) {
        in.HasCurrentView = true;
        in.ViewCaption = view->Text();
      }
      std::string kindName;
      document->GetKind(kindName);
      if (TServerWindowKind* kind = InstalledServers().GetState_WindowKind_ByName(kindName))
        in.WorkgroupKind = kind->IsOfWindowKindClass("ControlPanel") || kind->IsOfWindowKindClass("WebApp");
      if (in.WorkgroupKind) in.WorkgroupName = WorkspaceWorkgroupName();
      platform_files::TFileInfo file;
      // A name with no file behind it, or one that is a folder, does not count as read-only.
      in.ReadOnly = platform_files::GetFileInfo(in.FileName, file) && !file.IsFolder && !file.OwnerWritable;
      document->GetModified(in.Modified);
    }
    in.SupportsSignIn = ProductSupportsUIFeature("SupportsSignIn", false);
    in.ConnectWithKorvan = FConnectWithKorvan;
    // The portal is asked only when its answer can show. A missing client or session, or a failed
    // query, ends as "Not signed in."
    if (in.SupportsSignIn && FConnectWithKorvan)
      if (ComPtr<IClient> client = GetClient()) {
        ComPtr<IZebKorvanPortal> portal;
        if (Succeeded(client->GetPortalSession(portal.Put())) && portal) {
          bool signedIn = false;
          if (Succeeded(portal->IsSignedIn(signedIn)) && signedIn) {
            in.PortalSignedIn = true;
            portal->GetSignedInName(in.PortalUserName);
          }
        }
      }
    if (IZebProject* project = CurrentProject()) project->GetProjectName(in.ProjectName);
    in.DesignDataSignedIn = EDMSSignedInUser(in.DesignDataUserName);
    in.VaultName = GetProductVaultName();
  }
  SetCaption(BuildDocumentFormCaption(in));
}
