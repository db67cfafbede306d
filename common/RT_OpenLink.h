// The one routine that opens any link or address. For now it hands every link to the navigation
// system: a link beginning with "/" is first made a native path, then the navigation system maps
// it through the product's address mapping, splits it and navigates to it (its protocol handler, or
// the document behind a file path). The web browser, PDF page, open-view, current-document and
// start-page steps come with the windows that serve them.
#pragma once

#include <string>

// True when the navigation system handled the link; false without an application object or
// navigation system. A failing status of the navigation system raises EOleError.
bool OpenLink(const std::string& link);
