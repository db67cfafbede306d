// The one routine that opens any link or address, and the links of document views.
//
// OpenLink decides in a fixed order who opens a link: a link beginning with "/" is first made a
// native path; the navigation system maps it through the product's address mapping and splits it;
// then, with the mapped link:
//  1. the external web browser (OpenExternalLink): "Zeb://Documentation" while the product does not
//     switch on "DocumentationScene" opens the documentation root; otherwise, with the user's
//     external-browser preference on, the link itself; only web and file protocols go to the
//     desktop, and a "file" link only when it names no program (no execute bit, not ".desktop");
//  2. a PDF file with "#PAGE=" (any case) and a page number opens at that page (-1 for a page that is
//     not a number), the file looked for in the localised help folder, then the program's;
//  3. an open view whose document shows the link, or whose view link equals it (any case): its
//     document is shown and the view refreshed;
//  4. the current view's document, when it navigates and handles the link's protocol (false when it
//     already shows the link);
//  5. for other protocols than "file", a path that exists, or an address with a protocol, goes to
//     the navigation system (an address it does not handle goes on);
//  6. the start-page fallback (OpenInStartPage): the web-browser step again, else a "PICKATASK"
//     document opened with the link as its file name navigates to it.
// Failing statuses of the interfaces raise EOleError; nothing is opened without an application
// object. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "common/RT_ClientServerInterface.h"

// A document that can be moved to another link.
struct IDocumentNavigation : IInterface {
  static constexpr GUID IID = MakeGUID("{82D46D14-F808-45CC-AB41-B860278A1AAE}");
  virtual HRESULT NavigateToLink(const std::string& link, bool& success) = 0;  // 3

 protected:
  ~IDocumentNavigation() = default;
};

// A view that shows navigable content; only its refresh is used here.
struct INavigableView : IInterface {
  static constexpr GUID IID = MakeGUID("{B3D04C3E-CDA5-4C91-AEFA-965D08F47B2F}");
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  virtual HRESULT Reserved14() = 0;
  virtual HRESULT Refresh() = 0;  // 15

 protected:
  ~INavigableView() = default;
};

// True when some step opened the link.
bool OpenLink(const std::string& link);

// The link of a document view: the document's own link when it provides one (IDocumentLinkInfo),
// else its file name, then "?ViewName=" + the view's name when the document has more than one view,
// then, when the view state is not empty, "?" (";" after a view name) and the state with every "|"
// turned into ";". Empty for a nil view or a view without a document.
std::string GetDocumentViewLink(IServerDocumentView* view);
// The same with the view's favourites view state of that index in place of its view state, and
// without the document's own link.
std::string GetFavoriteViewLink(IServerDocumentView* view, int32_t index);
// Reopens a view link: a view that shows it, or a "PCB" document opened with the link's view state;
// else the start-page fallback. False on every path but the fallback's.
bool OpenDocumentViewLink(const std::string& link);
// Refreshes a view that is navigable; whether it is.
bool RefreshNavigableView(IServerDocumentView* view);
// The web-browser step alone: true when the desktop opened the link.
bool OpenExternalLink(const std::string& link);
// The start-page fallback alone.
bool OpenInStartPage(const std::string& link);
// The product descriptor's "URLs"/"Documentation", else the built-in documentation address.
std::string GetDocumentationRoot();
// "http", "ftp", "https" and "file", any case.
bool IsShellProtocol(const std::string& protocol);
