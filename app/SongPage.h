#pragma once

#include <functional>
#include <string>
#include <vector>

#include "presets/PresetList.h"
#include "songtable/DbaseSimpleAccess.h"

class QObject;
class QWidget;

namespace platform {
class TComboBoxEx;
class TStringGrid;
} // namespace platform

namespace app {

// The song table's file name; it lives in the data folder, beside the settings file.
inline constexpr const char* SongTableFileName = "TaktolinoSonglist.dbf";
// The box text of a song row without files.
inline constexpr const char* NoFileText = "Keine Datei gefunden";

// What the song page works on: controls and fields of the window.
struct TSongPageParts {
    platform::TStringGrid& Grid; // StringGrid2
    platform::TComboBoxEx& Box;  // PathComboBoxEx
    QWidget& PlayButton;         // MP3playButton
    std::string& DBFileName;     // full path of the song table
    std::string& MP3Path;        // the MP3 folder, kept in the settings file
    std::function<void()> MoveWindowToTopLeft;
};

// The page "mp3 Player": the folder search shown in StringGrid2 with tempo and metre from the song
// table, the table's upkeep when the selection leaves a row, the question at close and the player
// start. The window's handlers of the same names forward here. GUI thread.
class TSongPage : public presets::TSongSelectionSteps {
public:
    explicit TSongPage(TSongPageParts parts);

    // "Laden": builds the table from a chosen folder the first time, else shows the folder's songs that
    // have a record.
    void LoadGrid2ButtonClick(QObject* sender);
    // Rows 01 up to the highest song number, and a new table with a record for every song file.
    void FillGridFromScan(const std::vector<std::string>& list);
    // Opens the table file when it exists, else defines the four fields and writes the empty table.
    void CreateDBFile();
    // True when the table was written to DBFileName (its folder is made when missing).
    bool SaveDBFile();
    // "MP3 abspielen": starts the desktop's player for the file the box shows.
    void MP3playButtonClick(QObject* sender);
    // Asks whether a changed table is to be saved; false keeps the window open (Cancel, or a save that
    // failed, so the changes are not lost).
    bool FormCloseQuery();
    // A close from outside asks nothing: a changed table is saved as "Ja" would save it. Returns the
    // line that tells so, or why it failed; empty when the table was unchanged.
    std::string SaveUnasked();

    // The steps of the shared selection handler for StringGrid2.
    void WriteBackRow(int previousRow, int newRow) override;
    void OfferFilesOfRow(int row) override;

    songtable::TSimpleDBase dbase;
    // Full paths of the song files of the last search, in byte order of the path.
    std::vector<std::string> MP3List;
    // Full paths of the files of the selected row's song number.
    std::vector<std::string> RowFiles;

private:
    void ShowInformation(const std::string& text) const;
    void ShowTableRows();
    void ShrinkGrid();
    void AppendSongRecord(bool& sortDeclined);

    TSongPageParts parts_;
};

} // namespace app
