// The one routine that opens any link or address, and the links of document views.
//
// Opening: For now it hands every link to the navigation
// system: a link beginning with "/" is first made a native path, then the navigation system maps
// it through the product's address mapping, splits it and navigates to it (its protocol handler, or
// the document behind a file path). The web browser, PDF page, open-view, current-document and
// start-page steps come with the windows that serve them.
#pragma once

#include <cstdint>
#include <string>

struct IServerDocumentView;

// True when the navigation system handled the link; false without an application object or
// navigation system. A failing status of the navigation system raises EOleError.
bool OpenLink(const std::string& link);

// The link of a document view: the document's own link when it provides one (IDocumentLinkInfo),
// else its file name, then "?ViewName=" + the view's name when the document has more than one view,
// then, when the view state is not empty, "?" (";" after a view name) and the state with every "|"
// turned into ";". Empty for a nil view or a view without a document. A failing status raises
// EOleError.
std::string GetDocumentViewLink(IServerDocumentView* view);
// The same with the view's favourites view state of that index in place of its view state.
std::string GetFavoriteViewLink(IServerDocumentView* view, int32_t index);
