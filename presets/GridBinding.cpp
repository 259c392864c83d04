/*
 * Copies a string grid into a plain TGridState and back, so the file code never touches the
 * widget. The two functions mirror each other: a property added to one belongs in the other too,
 * or it is lost on the way.
 */
#include "GridBinding.h"

namespace presets {

TGridState GridStateOf(const platform::TStringGrid& grid) {
    TGridState state;
    state.SetSize(grid.ColCount(), grid.RowCount());
    for (int c = 0; c < grid.ColCount(); ++c)
        for (int r = 0; r < grid.RowCount(); ++r)
            state.SetCell(c, r, grid.Cell(c, r));
    state.FixedCols = grid.FixedCols();
    state.FixedRows = grid.FixedRows();
    state.DefaultColWidth = grid.DefaultColWidth();
    state.DefaultColWidthSet = grid.DefaultColWidthSet();
    state.DefaultRowHeight = grid.DefaultRowHeight();
    state.DefaultRowHeightSet = grid.DefaultRowHeightSet();
    state.ColorName = grid.ColorName();
    state.ColWidths = grid.ColWidths();
    state.RowHeights = grid.RowHeights();
    state.Options = grid.Options();
    return state;
}

void SetGridState(platform::TStringGrid& grid, const TGridState& state) {
    // The size comes first, because the later settings and the cells refer to its columns and
    // rows.
    grid.SetColCount(state.ColCount());
    grid.SetRowCount(state.RowCount());
    grid.SetFixedCols(state.FixedCols);
    grid.SetFixedRows(state.FixedRows);
    // An automatic width is handed back to the grid to choose; only an explicit one is copied as a
    // number.
    if (state.DefaultColWidthSet)
        grid.SetDefaultColWidth(state.DefaultColWidth);
    else
        grid.ResetDefaultColWidth();
    if (state.DefaultRowHeightSet)
        grid.SetDefaultRowHeight(state.DefaultRowHeight);
    else
        grid.ResetDefaultRowHeight();
    grid.SetColorName(state.ColorName);
    grid.SetColWidths(state.ColWidths);
    grid.SetRowHeights(state.RowHeights);
    grid.SetOptions(state.Options);
    for (int c = 0; c < state.ColCount(); ++c)
        for (int r = 0; r < state.RowCount(); ++r)
            grid.SetCell(c, r, state.Cell(c, r));
}

} // namespace presets
