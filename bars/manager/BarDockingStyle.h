// The docking styles of bars and dock controls: the side of a window a bar is docked to, or none
// for a floating bar. Window layouts map their dock sites to these (gui/layout/LayoutTypes.h).
#pragma once

#include <cstdint>

enum TxpBarDockingStyle : int32_t { dsNone, dsLeft, dsTop, dsRight, dsBottom };
