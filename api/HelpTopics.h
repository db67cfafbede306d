// Context help: help-topic files map help aliases (dotted keywords such as a form or command name)
// to topics on the documentation web site, and "ServerDlls.txt" maps server library file names to
// server names. Both are read from the program's Help folder and from the Help folder of every
// active extension; the exports GetHelpTopic and GetServerName answer through the two process-wide
// objects made here on first use.
//
// Help-topic file (any "*.HelpID" in a Help folder, not its subfolders): a line beginning with "//"
// is a comment; every other line splits at its last "=" into a name and a value, both trimmed and
// both non-empty (else the line is ignored). "HelpRootURL" and "HelpSuffix" (any case) set the
// file's root address and suffix, wherever they stand; any other name is an alias whose value is its
// topic, the first line of an alias winning (aliases compare without regard to case). A topic found
// in a file is root + topic + suffix.
//
// "ServerDlls.txt": "//" comments; every other line splits at its first "=" into a server name
// (trimmed, non-empty) and a comma-separated list of library names (trimmed, empty items skipped); a
// server named again adds to its list. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/RT_Text.h"

namespace help_topics {

// Orders texts without regard to case.
struct TCaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

}  // namespace help_topics

class THelpTopicItem {
 public:
  explicit THelpTopicItem(std::string topic) : HelpTopic(std::move(topic)) {}
  std::string HelpTopic;
};

// One help-topic file.
class THelpTopic {
 public:
  // Reads the file's lines (a file that cannot be read gives no aliases).
  explicit THelpTopic(const std::string& fileName);
  // Builds the file from its text (for tests and for the file constructor).
  static std::unique_ptr<THelpTopic> FromText(const std::string& text);

  // Exact lookup without regard to case; the topic is root + topic + suffix.
  bool FindHelpTopic(const std::string& alias, std::string& topic) const;
  int AliasCount() const { return static_cast<int>(FIDsList.size()); }

 private:
  THelpTopic() = default;
  void ReadText(const std::string& text);

  std::map<std::string, std::unique_ptr<THelpTopicItem>, help_topics::TCaseInsensitiveLess> FIDsList;
  std::string FHelpRootURL;
  std::string FHelpSurfix;
};

// The loaded help-topic files in load order.
class THelpTopics {
 public:
  // The tick source (milliseconds) of the 500 ms guard; the system's steady clock by default.
  using TTickSource = std::function<uint64_t()>;

  THelpTopics();
  virtual ~THelpTopics();

  void Add(std::unique_ptr<THelpTopic> file);
  int Count() const { return static_cast<int>(FHelpTopicList.size()); }
  void SetTickSource(TTickSource source) { FTicks = std::move(source); }

  // False at once when the previous call came less than 500 ms earlier. Otherwise tries the alias
  // in every file in load order, then ever shorter aliases (the last "."-part dropped while a "."
  // stands after the first character); a found topic answers topic + "/?help-data=" + the alias as
  // asked, percent-encoded (letters, digits and "-._~" stay). With the client preference
  // "HelpTrace" on, the lookup is reported to the design workspace's message list.
  bool GetHelpTopic(const std::string& alias, std::string& topic);

 private:
  bool Lookup(const std::string& alias, std::string& topic) const;

  std::vector<std::unique_ptr<THelpTopic>> FHelpTopicList;
  TTickSource FTicks;
  bool FCalled = false;
  uint64_t FLastCall = 0;
};

// The program's help topics: the Help folder of the program, then that of every active extension
// whose folder exists, in registry order.
class TZebHelpTopics : public THelpTopics {
 public:
  TZebHelpTopics();
  // Loads every "*.HelpID" file of the folder (not its subfolders) in listing order.
  void LoadFolder(const std::string& helpFolder);
};

// The server-library list.
class TServerDlls {
 public:
  // Reads "ServerDlls.txt" from the program's Help folder, then from every active extension's.
  TServerDlls();
  // An empty list (for tests).
  struct TEmpty {};
  explicit TServerDlls(TEmpty) {}

  // Adds the lines of one list file's text.
  void AddText(const std::string& text);
  // The first server, in sorted name order, whose list holds the library name (any case).
  bool GetServerName(const std::string& dllName, std::string& serverName) const;
  // The libraries of a server (empty when it is not listed).
  std::vector<std::string> Libraries(const std::string& serverName) const;

 private:
  void AddFile(const std::string& fileName);

  std::map<std::string, std::set<std::string, help_topics::TCaseInsensitiveLess>, help_topics::TCaseInsensitiveLess>
      FServerDlls;
};

// The process-wide objects, made on first use.
THelpTopics& ZebHelpTopics();
TServerDlls& ZebServerDlls();
// Drops both (the next use reads the files again); for tests.
void ResetHelpTopics();
// Percent-encodes a help alias for an address (letters, digits and "-._~" stay).
std::string EncodeHelpAlias(const std::string& alias);
