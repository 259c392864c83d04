#pragma once

#include "platform/grid/StringGrid.h"
#include "presets/GridFile.h"

namespace presets {

// The grid's layout and cells as its file keeps them, and back. Setting a state replaces the grid's
// size, fixed rows and columns, default sizes, explicit widths and heights, options and every cell.
TGridState GridStateOf(const platform::TStringGrid& grid);
void SetGridState(platform::TStringGrid& grid, const TGridState& state);

} // namespace presets
