// What the control library installs into the platform tree list: the default sort order (sorted
// columns by value in the number-aware order, ties by the cell texts, then by node identity) and
// the host's Unicode editors and cell painter for text, drop-down and pick columns. Installed once
// by the first TXPTreeList; calling it again does nothing.
#pragma once

void InstallXPTreeListServices();
