// The program's own icon resources ("MainIcon" among them), found through the layer's resource
// calls on the program's module under type RCDATA as ICO files.
#pragma once

// Registers the icons with the program's module; the first call does it, later ones do nothing.
void RegisterProgramIconResources();
