// The images the environment shows for documents, addresses and files, for the host and its
// servers alike: the process-wide main image list, wrapped around the list the product descriptor
// hands out (IProductInfo::MainImageListHandle; a list of the host's own, 16 x 16 and 32-bit, when
// the product hands out none), and a cache from image names (document kinds, navigation images)
// to their indexes in it. Images added stay for the life of the process. Every lookup answers -1
// instead of raising. Main thread only.
#pragma once

#include <string>

namespace gui {
class TBitmap;
class TCustomImageList;
}

// The main image list: the product's (its descriptor's MainImageListHandle), or the host's own
// 16 x 16 list when the product hands out none; nil without an application object.
gui::TCustomImageList* GetMainImageList();
// Copies the image into the bitmap over fuchsia, which becomes the bitmap's transparent colour;
// nothing without a main image list or for an index outside it.
void GetMainImageListBitmap(int index, gui::TBitmap& bitmap);
// The index of the image of that name (see the .cpp): cached names answer at once; a window
// kind's icon or an image file of that name is added once. -1 when there is none.
int GetImageIndexByName(const std::string& name);
// The index of the image of a document or navigation address of that kind (the kind of the path
// when empty): -1 without a design workspace or a kind. Addresses ("PICKATASK") get the image of
// their protocol or file type: "home", "html", "pdf", "htmlhelp", "XML", or their own scene image.
int GetDocumentImageIndex(const std::string& pathOrAddress, const std::string& kind);
// The document's image from the main image list (GetDocumentImageIndex, GetMainImageListBitmap);
// without a design workspace the image of the document's kind (read from the file when not
// given); nothing happens when there is none.
void GetDocumentImageBitmap(const std::string& fileName, const std::string& kind, gui::TBitmap& bitmap);
// The image of the document kind the application object reports for the file (content sniffed
// unless told otherwise).
int GetFileImageIndex(const std::string& path, bool sniff = true);
// Forgets the cache and the main image list (module finalisation; tests).
void FreeMainImageList();
