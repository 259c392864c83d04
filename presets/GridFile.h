#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/grid/GridOptions.h"

namespace presets {

// What a string grid keeps in its file: layout and cells. The window's grid copies itself into this
// and back (GridBinding.h); the file format lives here alone.
class TGridState {
public:
    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    // Keeps the text of the cells that remain.
    void SetSize(int colCount, int rowCount);

    const std::string& Cell(int col, int row) const { return cells_[col][row]; }
    void SetCell(int col, int row, std::string text) { cells_[col][row] = std::move(text); }
    void ClearCells();

    int FixedCols = 1;
    int FixedRows = 1;
    int DefaultColWidth = 64;
    bool DefaultColWidthSet = false; // set explicitly, rather than the toolkit's automatic value
    int DefaultRowHeight = 24;
    bool DefaultRowHeightSet = false;
    std::string ColorName = "clWindow"; // the toolkit's name of the background colour
    std::map<int, int> ColWidths;       // widths set explicitly, by column index
    std::map<int, int> RowHeights;      // heights set explicitly, by row index
    platform::TGridOptions Options;

private:
    int colCount_ = 5;
    int rowCount_ = 5;
    std::vector<std::vector<std::string>> cells_ =
        std::vector<std::vector<std::string>>(5, std::vector<std::string>(5));
};

// The grid as an XML document (grid file version 3) with layout and content, position left out.
std::string GridFileText(const TGridState& grid);

// Writes GridFileText to the file: to a temporary name beside it, renamed over it once complete, so a
// failed save leaves an existing file as it was. Raises platform::Exception with the reason.
void SaveGridFile(const TGridState& grid, const std::string& fileName);

// Reads a grid file into the grid: the layout when the file says it was saved, the named cells when it
// holds content; other cells keep their text. Raises platform::Exception: "Grid file doesn't exist"
// (also for a name that is no readable regular file, such as a FIFO, which is not opened), "Not a
// valid grid file", or the XML reader's message for a malformed document.
void LoadGridFile(TGridState& grid, const std::string& fileName);
void LoadGridText(TGridState& grid, const std::string& text);

} // namespace presets
