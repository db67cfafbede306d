// The link of a bar item on one bar, as far as the commands read it: when the user resizes a
// toolbar's edit item, the link carries the user-set width (the process launcher records it). The
// bar manager's own links take this place when it exists.
#pragma once

#include <cstdint>

class TBarItemLink {
 public:
  // The user has set the width of the item on this bar.
  bool UserDefinedWidth = false;
  // The width the user set, in pixels.
  int32_t UserWidth = 0;
};
