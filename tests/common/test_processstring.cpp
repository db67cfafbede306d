/*
 * Runs SplitProcessString over a table: text before the first colon becomes the server and the
 * rest the process, while text without a colon is all process and takes the default server's name.
 */
#include "common/RT_ProcessString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProcessString, SplitsAtTheFirstColonElseTakesTheNamedServer) {
  const struct {
    const char* text;
    std::string_view defaultServer;
    const char* server;
    const char* process;
  } cases[] = {
      {"SCH:PlaceWire", kAllServerName, "SCH", "PlaceWire"},
      {"SCH:Run:Fast", kClientServerName, "SCH", "Run:Fast"},
      {"PlaceWire", kAllServerName, "All", "PlaceWire"},
      {"PlaceWire", kClientServerName, "Client", "PlaceWire"},
      {":Open", kClientServerName, "", "Open"},
      {"SCH:", kAllServerName, "SCH", ""},
      {"", kAllServerName, "All", ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so an output left unwritten fails the empty-string rows.
    std::string server = "old", process = "old";
    SplitProcessString(c.text, server, process, c.defaultServer);
    EXPECT_EQ(server, c.server) << c.text;
    EXPECT_EQ(process, c.process) << c.text;
  }
}

}  // namespace
