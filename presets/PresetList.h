#pragma once

#include <QPoint>
#include <string>

#include "platform/grid/StringGrid.h"

class QObject;

namespace presets {

// The preset file, resolved against the current directory when it is read and when it is written.
inline constexpr const char* PresetFileName = "TaktolinoPresets.tkd";
// The insert command stops at this many rows (the title row and 99 presets); files may bring more.
inline constexpr int MaxInsertRows = 100;
// File dialogs of the two buttons.
inline constexpr const char* LoadFilter = "Taktolino BPM Liste|*.tkd|all Files|*.*";
inline constexpr const char* SaveFilter = "Taktolino BPM List|*.tkd";
inline constexpr const char* SaveDefaultExt = ".tkf";

// What the preset list needs from the window. Every call comes on the GUI thread.
class TPresetHost {
public:
    virtual ~TPresetHost() = default;

    // Sets the tempo trackbar's position (the trackbar keeps it within 25..250) and runs
    // BPMTrackBarChange, so the tempo and its labels follow.
    virtual void SetTempoPosition(int position) = 0;
    // Selects entry 0..4 ("3/4", "4/4", "5/4", "6/8", "7/8") of the metre group, which runs
    // RadioGroup2Click.
    virtual void SelectMetreEntry(int index) = 0;
    // Empties the text of the MP3 folder box on the song page.
    virtual void ClearSongFolderText() = 0;
    // Gives the keyboard focus to the tempo trackbar.
    virtual void FocusTempoTrackBar() = 0;
    // Enables or disables the context menu's entry "Zeile löschen".
    virtual void EnableDeleteRowEntry(bool enabled) = 0;
    // Opens the context menu at a point on the screen.
    virtual void PopupPresetMenu(QPoint screenPos) = 0;
    // The window's left and top on the screen, and the page control's top in the window.
    virtual QPoint WindowOrigin() const = 0;
    virtual int PageControlTop() const = 0;
    // Pixels per inch of the main window's monitor (96 unscaled); column widths and row heights follow it.
    virtual int PixelsPerInch() const = 0;
};

// The song page's own steps of the shared cell-selection handler, for its grid StringGrid2.
class TSongSelectionSteps {
public:
    virtual ~TSongSelectionSteps() = default;
    // Before the selection moves from row `previousRow` (0 when none) to `newRow` (>= 1): write the
    // values of the row left back to the song table where that applies.
    virtual void WriteBackRow(int previousRow, int newRow) = 0;
    // After the new row has been applied: offer that row's files in the MP3 folder box.
    virtual void OfferFilesOfRow(int row) = 0;
};

// How the preset file was taken at show.
enum class TShowLoad {
    FromFile,    // the file was read into the grid and its first row applied
    ExampleRows, // there was no file: the example rows were filled in
    Unreadable,  // the file could not be read: reported, example rows filled in, the file kept
};

// The column titles "Nr" … "Bemerkungen" into row 0, when the grid has a row.
void SetGridHeaders(platform::TStringGrid& grid);

// The preset list on the window's grid StringGridMetronome: selection with tempo correction, the row
// commands, font size, and the preset files. The window's handlers of the same names forward here.
class TPresetList {
public:
    TPresetList(platform::TStringGrid& grid, TPresetHost& host);

    // The song page's grid, which shares the selection handler; steps may be null until that page has
    // its song table.
    void SetSongGrid(platform::TStringGrid* grid, TSongSelectionSteps* steps);

    // The grid's events.
    void StringGridMetronomeSelectCell(QObject* sender, int col, int row, bool& canSelect);
    void StringGridMetronomeContextPopup(QObject* sender, QPoint mousePos, bool& handled);
    void StringGridMetronomeHeaderClick(QObject* sender, bool isColumn, int index);
    void StringGridMetronomeKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);

    // The context menu and the buttons of the preset page.
    void PopupMenu1Popup(QObject* sender);
    void NewRow(QObject* sender);
    void ClearRowClick(QObject* sender);
    void DeleteRow(QObject* sender);
    void ButtonPlusClick(QObject* sender);
    void ButtonMinusClick(QObject* sender);
    void ButtonUpClick(QObject* sender);
    void ButtonDownClick(QObject* sender);
    void LoadGrid1ButtonClick(QObject* sender);
    void SaveGrid1ButtonClick(QObject* sender);

    void FillDefaultPresets();
    void ResizeGridFont(int delta);
    // Widths of the six columns at `percent` of their base widths scaled to the monitor; false when the
    // grid has fewer than six columns.
    bool SetColumnWidths(platform::TStringGrid& grid, int percent);

    // At show: reads PresetFileName into the grid and applies its first row, or fills in the example
    // rows. A file that cannot be read is reported in a box that says it is kept; the list then starts
    // with the example rows and the file is not written at close.
    TShowLoad LoadAtShow();
    // At close: writes the grid to PresetFileName (replaced only once the new file is complete), unless
    // the file was unreadable at show. Returns "" or the reason it could not be written.
    std::string SaveAtClose();

    int PopupRow() const { return popupRow_; }
    // g = 1 for StringGridMetronome, 2 for the song grid.
    int LastSelCol(int g) const { return lastSelCol_[g - 1]; }
    int LastSelRow(int g) const { return lastSelRow_[g - 1]; }

private:
    void CorrectTempoCell(platform::TStringGrid& grid, int row);
    void ApplyRow(platform::TStringGrid& grid, int row);
    void StepRow(int delta);
    void Renumber(int fromRow);
    int Scaled(int value) const;

    platform::TStringGrid& grid_;
    TPresetHost& host_;
    platform::TStringGrid* songGrid_ = nullptr;
    TSongSelectionSteps* songSteps_ = nullptr;
    int popupRow_ = 0;
    int lastSelCol_[2] = {0, 0};
    int lastSelRow_[2] = {0, 0};
    bool keepUnreadableFile_ = false;
};

} // namespace presets
