/*
 * Runs the preset list: a grid with a title row 0 and one preset per row below, whose number in
 * column 0 equals its row index. Selecting a cell first tidies the tempo of the row being left,
 * then sends the new row's tempo and metre to the host. The context menu stores the row under the
 * mouse in popupRow_, and inserting and deleting work on that row. Files are loaded into a
 * separate TGridState that reaches the grid only after reading succeeded; a failed load at start
 * also blocks the save at close.
 */
#include "PresetList.h"

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "platform/canvas/Scale.h"
#include "presets/GridBinding.h"
#include "presets/GridFile.h"

namespace presets {

namespace {

constexpr int ColumnCount = 6;
constexpr const char* Titles[ColumnCount] = {"Nr", "BPM", "Titel", "Band / Musiker", "Takt", "Bemerkungen"};
// Column widths at 96 pixels per inch.
constexpr int BaseWidths[ColumnCount] = {40, 45, 140, 140, 40, 191};

constexpr const char* ExampleRows[5][ColumnCount] = {
    {"1", "224", "Fast as a snail", "Snailies", "4/4", ""},
    {"2", "120", "We are happy", "NoBrainBand", "4/4", ""},
    {"3", "90", "Slow motion", "Buggies", "6/8", "baby buggies"},
    {"4", "132", "Isn't it nice", "Flower Contest", "4/4", ""},
    {"5", "74", "The End", "The End Band", "3/4", "Am Ende langsamer werden"},
};

// Positions in Titles: column 1 is BPM and column 4 is Takt.
constexpr int TempoCol = 1;
constexpr int MetreCol = 4;
constexpr int SmallestFontSize = 9; // the size a smaller or default font counts as

// A whole decimal number with an optional sign, surrounding blanks allowed; nothing for anything else
// or a number beyond the integer range.
std::optional<int> ParseInteger(std::string_view text) {
    text = platform::TrimControls(text);
    // from_chars accepts a minus but no plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The metre group's entry for a metre cell; anything not offered counts as "4/4".
int MetreEntry(const std::string& cell) {
    if (cell == "3/4")
        return 0;
    if (cell == "5/4")
        return 2;
    if (cell == "6/8")
        return 3;
    if (cell == "7/8")
        return 4;
    return 1;
}

// numerator / 100 to the nearest integer, halves to even (numerator >= 0).
int PercentRounded(int numerator) {
    int quotient = numerator / 100;
    const int remainder = numerator % 100;
    // 250 gives 2 and 350 gives 4, as a remainder of exactly 50 rounds up only from an odd
    // quotient; 251 gives 3.
    if (remainder > 50 || (remainder == 50 && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

} // namespace

void SetGridHeaders(platform::TStringGrid& grid) {
    if (grid.RowCount() < 1)
        return;
    for (int c = 0; c < ColumnCount; ++c)
        grid.SetCell(c, 0, Titles[c]);
}

TPresetList::TPresetList(platform::TStringGrid& grid, TPresetHost& host) : grid_(grid), host_(host) {}

void TPresetList::SetSongGrid(platform::TStringGrid* grid, TSongSelectionSteps* steps) {
    songGrid_ = grid;
    songSteps_ = steps;
}

void TPresetList::StringGridMetronomeSelectCell(QObject* sender, int col, int row, bool&) {
    const bool songGrid = songGrid_ && sender == songGrid_;
    platform::TStringGrid& grid = songGrid ? *songGrid_ : grid_;
    // Each grid has its own last selection: slot 0 for the preset grid, slot 1 for the song grid.
    const int g = songGrid ? 1 : 0;
    if (row == 0)
        return;
    // Choosing the number column marks the whole row, any other column the single cell.
    if (!songGrid)
        grid.SetRowSelect(col == 0);

    // Read before the new selection overwrites it below; the tempo correction and the song
    // write-back both need the row being left.
    const int previous = lastSelRow_[g];
    const bool otherCell = row != previous || col != lastSelCol_[g];
    // Moving to the first row leaves the row before as it is.
    if (otherCell && row != 1 && previous >= 1 && previous < grid.RowCount())
        CorrectTempoCell(grid, previous);
    if (songGrid && songSteps_)
        songSteps_->WriteBackRow(previous, row);

    lastSelCol_[g] = col;
    lastSelRow_[g] = row;
    // Comes after the write-back, so the row left behind is dealt with before the host changes to
    // the new tempo and metre.
    ApplyRow(grid, row);

    if (!songGrid)
        host_.ClearSongFolderText();
    else if (songSteps_)
        songSteps_->OfferFilesOfRow(row);
}

void TPresetList::CorrectTempoCell(platform::TStringGrid& grid, int row) {
    const std::string text = grid.Cell(TempoCol, row);
    if (platform::TrimControls(text).empty())
        return;
    // Text that is no integer, or one too large for int, becomes 120; 400 becomes 300 and 12
    // becomes 30. A blank cell was left alone above.
    int tempo = ParseInteger(text).value_or(120);
    if (tempo > 300)
        tempo = 300;
    else if (tempo < 30)
        tempo = 30;
    grid.SetCell(TempoCol, row, std::to_string(tempo));
}

void TPresetList::ApplyRow(platform::TStringGrid& grid, int row) {
    const std::string tempo = grid.Cell(TempoCol, row);
    try {
        // An empty cell leaves the host's tempo as it is; other text that is no integer counts as
        // 100. The cell itself is not changed here.
        if (!tempo.empty())
            host_.SetTempoPosition(ParseInteger(tempo).value_or(100));
        host_.SelectMetreEntry(MetreEntry(grid.Cell(MetreCol, row)));
    } catch (const std::exception&) {
        platform::Dialogs().ShowMessage("ERROR:  " + tempo + " is not a valid integer value");
    }
}

void TPresetList::StringGridMetronomeContextPopup(QObject*, QPoint mousePos, bool&) {
    // Kept beyond this call, because NewRow and DeleteRow read it once a menu entry is chosen.
    popupRow_ = grid_.MouseToCell(mousePos).y();
    if (popupRow_ <= 0)
        return;
    // ClearRowClick works on the selected row, so selecting the clicked one makes all the menu
    // entries act on the same row.
    grid_.SetRow(popupRow_);
    const QPoint window = host_.WindowOrigin();
    host_.PopupPresetMenu(QPoint(window.x() + grid_.x() + mousePos.x(),
                                 window.y() + grid_.y() + host_.PageControlTop() + mousePos.y() + 50));
}

void TPresetList::StringGridMetronomeHeaderClick(QObject* sender, bool isColumn, int index) {
    if (isColumn)
        return;
    platform::TStringGrid& grid = songGrid_ && sender == songGrid_ ? *songGrid_ : grid_;
    grid.SetRow(index);
}

void TPresetList::StringGridMetronomeKeyDown(QObject*, int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        host_.FocusTempoTrackBar();
}

void TPresetList::PopupMenu1Popup(QObject*) {
    // More than two rows means at least two presets besides the title row.
    host_.EnableDeleteRowEntry(grid_.RowCount() > 2);
}

void TPresetList::NewRow(QObject*) {
    if (grid_.RowCount() >= MaxInsertRows)
        return;
    // The menu opens on data rows only; a row from anywhere else would move the title row.
    if (popupRow_ < 1 || popupRow_ > grid_.RowCount())
        return;
    grid_.SetRowCount(grid_.RowCount() + 1);
    // Carries the new last row up to popupRow_ by swaps. With 4 rows and popupRow_ 2 the count
    // becomes 5, rows 3 and 4 swap, then 2 and 3, and the new row stands at 2. If popupRow_ was
    // the old row count, the loop does nothing and the row stays at the end.
    for (int i = grid_.RowCount() - 1; i >= popupRow_ + 1; --i)
        grid_.ExchangeRows(i - 1, i);
    for (int c = 0; c < ColumnCount; ++c)
        grid_.SetCell(c, popupRow_, "");
    grid_.SetRow(popupRow_);
    Renumber(popupRow_);
}

void TPresetList::ClearRowClick(QObject*) {
    const int row = grid_.Row();
    if (row < 1)
        return;
    // Starts at 1 to keep the row's number.
    for (int c = 1; c < ColumnCount; ++c)
        grid_.SetCell(c, row, "");
}

void TPresetList::DeleteRow(QObject* sender) {
    const int rows = grid_.RowCount();
    // The only preset left is emptied instead of removed, so a data row remains under the titles.
    if (rows == 2) {
        ClearRowClick(sender);
        return;
    }
    if (rows < 2 || popupRow_ < 1 || popupRow_ >= rows)
        return;
    // Drawn once, when the rows have settled.
    grid_.setUpdatesEnabled(false);
    // Moving the row to the end lets the smaller row count cut it off while the rows after it
    // close up in order.
    grid_.MoveRow(popupRow_, rows - 1);
    grid_.SetRow(popupRow_);
    grid_.SetRowCount(rows - 1);
    // Deleting row 3 of 6 leaves 5 rows and selects row 3, the former row 4. Deleting row 5, the
    // last, leaves 5 rows as well, so row 5 is gone and row 4 is selected.
    grid_.SetRow(grid_.RowCount() == popupRow_ ? popupRow_ - 1 : popupRow_);
    Renumber(popupRow_);
    grid_.setUpdatesEnabled(true);
}

void TPresetList::Renumber(int fromRow) {
    for (int i = grid_.RowCount() - 1; i >= fromRow; --i)
        grid_.SetCell(0, i, std::to_string(i));
}

void TPresetList::ButtonPlusClick(QObject*) {
    ResizeGridFont(2);
}

void TPresetList::ButtonMinusClick(QObject*) {
    ResizeGridFont(-2);
}

void TPresetList::ButtonUpClick(QObject*) {
    StepRow(-1);
}

void TPresetList::ButtonDownClick(QObject*) {
    StepRow(1);
}

void TPresetList::StepRow(int delta) {
    grid_.SetRow(grid_.Row() + delta);
    // Set after the move, because the select-cell handler sets the same flag by column.
    grid_.SetRowSelect(true);
}

int TPresetList::Scaled(int value) const {
    return platform::MulDiv(value, host_.PixelsPerInch(), 96);
}

bool TPresetList::SetColumnWidths(platform::TStringGrid& grid, int percent) {
    // The loop below touches columns 0 to 5, so a grid with fewer than six is refused.
    if (grid.ColCount() <= 5)
        return false;
    for (int c = 0; c < ColumnCount; ++c)
        grid.SetColWidth(c, PercentRounded(Scaled(BaseWidths[c]) * percent));
    return true;
}

void TPresetList::ResizeGridFont(int delta) {
    // This also sets a lower end: from 9 the minus button gives 7, and the next press counts 7 as
    // 9 and gives 7 again.
    const int size = std::max(grid_.FontSize(), SmallestFontSize);
    const int newSize = std::abs(size + delta);
    grid_.SetFontSize(newSize);
    const int fontHeight = platform::MulDiv(newSize, host_.PixelsPerInch(), 72);
    // 1.8 times the font height, to the nearest pixel (18 h / 10 never lies halfway).
    grid_.SetDefaultRowHeight((fontHeight * 18 + 5) / 10);
    // At 96 pixels per inch, 15 points give a font height of 20, rows of 36 and widths of 142
    // percent.
    SetColumnWidths(grid_, 100 + 7 * std::abs(newSize - SmallestFontSize));
}

void TPresetList::FillDefaultPresets() {
    grid_.SetRowCount(6);
    grid_.SetColCount(ColumnCount);
    SetGridHeaders(grid_);
    // A step of 0 keeps a size of 9 or more and applies the matching row height and widths. It
    // follows SetColCount because the widths need all six columns.
    ResizeGridFont(0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < ColumnCount; ++c)
            grid_.SetCell(c, r + 1, ExampleRows[r][c]);
}

void TPresetList::LoadGrid1ButtonClick(QObject*) {
    const std::optional<std::string> fileName =
        platform::Dialogs().OpenFileName(QCoreApplication::applicationDirPath().toStdString(), LoadFilter);
    if (!fileName)
        return;
    // The whole file is read and checked before the grid changes: a file that fails half way leaves
    // the list as it was.
    TGridState state = GridStateOf(grid_);
    // Loading sets only the cells a file names, so without this the old list would show through
    // wherever the file has none.
    state.ClearCells();
    try {
        LoadGridFile(state, *fileName);
    } catch (const std::exception& error) {
        platform::Dialogs().ShowMessage(error.what());
        return;
    }
    SetGridState(grid_, state);
}

void TPresetList::SaveGrid1ButtonClick(QObject*) {
    const std::optional<std::string> fileName =
        platform::Dialogs().SaveFileName("", SaveFilter, SaveDefaultExt);
    if (!fileName)
        return;
    try {
        SaveGridFile(GridStateOf(grid_), *fileName);
    } catch (const std::exception& error) {
        platform::Dialogs().ShowMessage(error.what());
    }
}

TShowLoad TPresetList::LoadAtShow() {
    std::error_code error;
    // With an error_code, exists returns false on a failed query instead of throwing.
    if (!std::filesystem::exists(PresetFileName, error)) {
        FillDefaultPresets();
        return TShowLoad::ExampleRows;
    }
    TGridState state = GridStateOf(grid_);
    try {
        LoadGridFile(state, PresetFileName);
    } catch (const std::exception& failure) {
        // The user's file may hold presets a later version or a repair can bring back: it is never
        // written over in this run.
        keepUnreadableFile_ = true;
        const std::string where = std::filesystem::absolute(PresetFileName, error).string();
        platform::Dialogs().ShowMessage(
            std::string(failure.what()) + "\n\nDie Preset-Liste beginnt mit den Beispielzeilen. Die Datei " +
            where + " bleibt, wie sie ist, und wird beim Beenden nicht überschrieben.");
        FillDefaultPresets();
        return TShowLoad::Unreadable;
    }
    SetGridState(grid_, state);
    // Used for its effect on the selection: one row up, with the whole row marked.
    ButtonUpClick(nullptr);
    return TShowLoad::FromFile;
}

std::string TPresetList::SaveAtClose() {
    // The empty result means there is nothing to report, both after a successful save and when the
    // save is skipped here.
    if (keepUnreadableFile_)
        return {};
    try {
        SaveGridFile(GridStateOf(grid_), PresetFileName);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

} // namespace presets
