/*
 * Maps an option to its text through a table indexed by the option's value. TStringGrid uses it
 * both to write its options as names and to read them back, so both directions share the same
 * spellings.
 */
#include "GridOptions.h"

#include <array>

namespace platform {

namespace {

// Entries are found by position and must keep the order of TGridOption: goEditing has the value 10
// and its name is the eleventh entry. With too few names the array still compiles, and the entries
// left over at the end are null pointers.
constexpr std::array<const char*, GridOptionCount> OptionNames = {"goFixedVertLine",
                                                                  "goFixedHorzLine",
                                                                  "goVertLine",
                                                                  "goHorzLine",
                                                                  "goRangeSelect",
                                                                  "goDrawFocusSelected",
                                                                  "goRowSizing",
                                                                  "goColSizing",
                                                                  "goRowMoving",
                                                                  "goColMoving",
                                                                  "goEditing",
                                                                  "goAutoAddRows",
                                                                  "goTabs",
                                                                  "goRowSelect",
                                                                  "goAlwaysShowEditor",
                                                                  "goThumbTracking",
                                                                  "goColSpanning",
                                                                  "goRelaxedRowSelect",
                                                                  "goDblClickAutoSize",
                                                                  "goSmoothScroll",
                                                                  "goAutoAddRowsSkipContentCheck",
                                                                  "goRowHighlight",
                                                                  "goScrollToLastCol",
                                                                  "goScrollToLastRow"};

} // namespace

// The option must be below GridOptionCount, because the index is not checked. The result points to
// a string literal, so the caller does not free it.
const char* GridOptionName(TGridOption option) {
    return OptionNames[option];
}

} // namespace platform
