// Reading a collection from disk. Every entry of each folder is read (hidden ones included), in
// the order of their names: a file with the collection's link extension (any case) becomes a link
// named after the file without its extension, filled by its ReadFile; a sub-folder becomes a folder
// read the same way. Other files are ignored. Then each folder's order is applied (ReadIndexes,
// sorting by index and name, Reindex).
//
// A link file that cannot be read (unreadable, a folder of that name, bytes that are no text, or a
// read that fails) is skipped; after the load one warning box names every skipped file with its
// reason, and all other links are there. A sub-folder that leads back into a folder being read (a
// link) is skipped the same way.
#pragma once

#include <string>
#include <vector>

class TDocumentDataCollection;

struct TSkippedLinkFile {
  std::string Path;
  std::string Reason;
};

// Adds what is on disk to the collection (normally an empty one) and answers the skipped files.
std::vector<TSkippedLinkFile> ReadCollectionFromDisk(TDocumentDataCollection& collection);
// ReadCollectionFromDisk, then the warning when anything was skipped.
void LoadCollectionFromDisk(TDocumentDataCollection& collection);
// The warning's text: one line naming the collection, then one line per file ("path: reason").
std::string SkippedLinkFilesMessage(const TDocumentDataCollection& collection,
                                    const std::vector<TSkippedLinkFile>& skipped);
