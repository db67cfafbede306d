// The two ways new links are made from a document view: adding the view to the favourites and
// creating a snippet from it. Both propose a name, a comment and a folder to the installed item
// editor (DocumentDataEditor.h); a cancelled proposal (also: no editor installed) answers false and
// leaves nothing on disk. On success the new link's file is written with its icon and thumbnail,
// its folder's order renumbered and written, and the collections manager's change notification
// broadcast once.
#pragma once

struct IServerDocumentView;
class TDocumentDataFolder;
class TDocumentView;

// Adds the view to the favourites in `folder` (nil: the favourites collection) and answers the new
// link. The name is the current entry's caption of a document with a back-forward history, else
// "View of " + the document's file name without extension (numbered "View (n) of ..." when that
// file exists); the address is that entry's, else the favourite view link while the features in
// development are switched on, else the document view link. An address that the collection holds
// already asks whether to add a duplicate (No answers false). While the features in development are
// on, a "ViewPropertiesFileName" parameter's file is taken beside the link as N.ViewProperties
// (moved out of the user's temporary folder, copied from anywhere else) and the parameter names the
// new file. False without a view or its document.
bool AddDocumentViewToFavorites(IServerDocumentView* view, TDocumentDataFolder* folder, TDocumentView*& link);

// Makes a snippet of the view in the snippets panel's current folder (false without one): the
// document writes the data file (folder + "/" + caption + the document's extension), which is then
// opened as a document of the same kind for its snippet view; the ".Snippet" descriptor is written
// with icon and thumbnail from that view, becomes the current snippet, and the opened data document
// is closed. False when the document refuses the snippet or the opened one has no snippet view; no
// descriptor is written then (a data file the document wrote stays). The flags go to the document's
// CreateSnippetFile (the first as a 32-bit Boolean).
bool CreateSnippetFromDocument(IServerDocumentView* view, bool wholeDocument, bool contextSensitive);
