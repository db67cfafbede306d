/*
 * Keeps a bookmark file up to date by loading it into an XML tree, changing one bookmark there and
 * writing the whole tree back. The tree lives for a single call, so the file is the only state
 * carried from one call to the next. Addresses are compared as exact text, so one file spelled in
 * two ways gets two entries; FilePathToUri escapes a path but does not resolve ".." or links.
 */
#include "platform/RecentlyUsed.h"

#include <pugixml.hpp>

#include <ctime>
#include <filesystem>

#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/SpecialFolders.h"

namespace {

constexpr const char* kBookmarkNamespace = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char* kMimeNamespace = "http://www.freedesktop.org/standards/shared-mime-info";

// UTC with six fraction digits: tv_nsec / 1000 turns 5000000 nanoseconds into ".005000Z". tm
// counts years from 1900 and months from 0, hence the two additions.
std::string NowIso8601() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm utc{};
  gmtime_r(&ts.tv_sec, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, ts.tv_nsec / 1000);
  return text;
}

// pugixml may hand over the document in several pieces, so each one is appended.
struct TXmlStringWriter : pugi::xml_writer {
  std::string Text;
  void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
};

}  // namespace

std::string RecentlyUsedFilePath() { return SpecialFolder_LocalApplicationData() + "/recently-used.xbel"; }

std::string FilePathToUri(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) absolute = std::string(cwd) + "/" + absolute;
  }
  std::string uri = "file://";
  static const char* hex = "0123456789ABCDEF";
  // Works on bytes, not characters: a space becomes "%20" and a UTF-8 "é" becomes "%C3%A9". The
  // unsigned type keeps c >> 4 within 0 to 15 for bytes above 127.
  for (const unsigned char c : absolute) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

bool AddRecentlyUsedEntry(const std::string& uri, const std::string& mimeType, const std::string& appName,
                          std::string& error) {
  const std::string file = RecentlyUsedFilePath();
  std::string bytes;
  bool missing = false;
  pugi::xml_document doc;
  // Only a missing file counts as an empty list. Any other read failure ends the call here, before
  // a nearly empty list could replace the existing one.
  if (!ReadWholeFile(file, bytes, error, &missing)) {
    if (!missing) return false;
    bytes.clear();
  }
  if (!bytes.empty()) {
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    // Well-formed XML without an "xbel" root is refused as well, since writing it back would alter
    // a file of some other kind.
    if (!parsed || !doc.child("xbel")) {
      error = "The list of recently used files \"" + file + "\" cannot be read: " +
              (parsed ? std::string("it holds no bookmark list") : std::string(parsed.description()));
      return false;
    }
  } else {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("xbel");
    root.append_attribute("version") = "1.0";
    root.append_attribute("xmlns:bookmark") = kBookmarkNamespace;
    root.append_attribute("xmlns:mime") = kMimeNamespace;
  }
  pugi::xml_node root = doc.child("xbel");
  const std::string now = NowIso8601();
  pugi::xml_node bookmark;
  // The loop runs to the end, so among several bookmarks with the same address the last one is
  // refreshed.
  for (pugi::xml_node b : root.children("bookmark"))
    if (uri == b.attribute("href").value()) bookmark = b;
  if (!bookmark) {
    bookmark = root.append_child("bookmark");
    bookmark.append_attribute("href") = uri.c_str();
    bookmark.append_attribute("added") = now.c_str();
    bookmark.append_attribute("modified") = now.c_str();
    bookmark.append_attribute("visited") = now.c_str();
  }
  // append_attribute does not look for an existing name, so calling it alone would leave two
  // attributes of that name on a refreshed entry.
  auto setAttribute = [](pugi::xml_node node, const char* name, const std::string& value) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) a = node.append_attribute(name);
    a.set_value(value.c_str());
  };
  setAttribute(bookmark, "modified", now);
  setAttribute(bookmark, "visited", now);
  pugi::xml_node info = bookmark.child("info");
  if (!info) info = bookmark.append_child("info");
  // Metadata blocks of other owners under the same "info" stay untouched.
  pugi::xml_node metadata = info.find_child_by_attribute("metadata", "owner", "http://freedesktop.org");
  if (!metadata) {
    metadata = info.append_child("metadata");
    metadata.append_attribute("owner") = "http://freedesktop.org";
  }
  // A type already stored wins over mimeType; an older entry without one receives it here.
  if (!metadata.child("mime:mime-type")) metadata.append_child("mime:mime-type").append_attribute("type") = mimeType.c_str();
  pugi::xml_node apps = metadata.child("bookmark:applications");
  if (!apps) apps = metadata.append_child("bookmark:applications");
  pugi::xml_node app = apps.find_child_by_attribute("bookmark:application", "name", appName.c_str());
  if (!app) {
    app = apps.append_child("bookmark:application");
    app.append_attribute("name") = appName.c_str();
    app.append_attribute("exec") = ("'" + appName + " %u'").c_str();
    // Starts at 0 because the shared step below raises it, so a first use is stored as 1 and a
    // stored 4 becomes 5.
    app.append_attribute("count") = 0;
  }
  setAttribute(app, "modified", now);
  setAttribute(app, "count", std::to_string(app.attribute("count").as_int() + 1));
  TXmlStringWriter writer;
  doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  if (!ReplaceFileAtomically(file, writer.Text, kPrivateFileMode, error)) {
    error = "The list of recently used files \"" + file + "\" cannot be written: " + error;
    return false;
  }
  return true;
}
