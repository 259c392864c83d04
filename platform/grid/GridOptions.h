#pragma once

#include <bitset>

namespace platform {

// The options of a string grid, in the order its file stores them.
enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goAutoAddRows,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking,
    goColSpanning,
    goRelaxedRowSelect,
    goDblClickAutoSize,
    goSmoothScroll,
    goAutoAddRowsSkipContentCheck,
    goRowHighlight,
    goScrollToLastCol,
    goScrollToLastRow,
    GridOptionCount
};

using TGridOptions = std::bitset<GridOptionCount>;

// The option's name as the grid file writes it ("goEditing").
const char* GridOptionName(TGridOption option);

} // namespace platform
