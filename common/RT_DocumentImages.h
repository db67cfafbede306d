// The images the environment shows for documents, for the host and its servers alike.
//
// Interim: the shared main image list of the product is not there yet, so a document's image is
// read straight from the image file that its document kind names. When the main image list comes,
// this module looks the image up there instead and keeps the same contract.
#pragma once

#include <string>

namespace gui {
class TBitmap;
}

// Draws the image of a document of that file and kind into the bitmap, which takes the image's
// size, over fuchsia (also its transparent colour). The kind is the given one, else the one the
// application object reports for the path (content sniffed). The image file is the icon of the
// window kind of that name (IServerWindowKind::GetIconName), else the kind's own name, found with
// FindImageFile in the System folder's "DocumentImages/" and "Buttons/". Nothing happens (the bitmap
// stays as it was) when there is no application object, no such file, or the file is no picture.
void GetDocumentImageBitmap(const std::string& fileName, const std::string& kind, gui::TBitmap& bitmap);
