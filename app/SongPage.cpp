/*
 * Keeps three things in step: the song files found in the MP3 folder, the rows of the grid and the
 * records of the song table. Loading either matches the found files against an existing table or
 * builds grid and table from a folder the user picks. Leaving a row writes its tempo and metre
 * into the table in memory, and entering one looks up its files in MP3List, so a load has to come
 * first. The table's Modified flag decides at close whether there is anything to save.
 */
#include "SongPage.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/ComboBoxEx.h"
#include "songtable/ProgramStart.h"
#include "songtable/SongFiles.h"

namespace app {

using platform::Dialogs;
using platform::TrimControls;
using songtable::FileNamePart;
using songtable::ParseMP3FileName;

namespace {

constexpr const char* SongExtension = ".mp3";
constexpr int LoadRowCount = 101; // the title row and songs 1 to 99
constexpr int TitledColumnWidth = 182;

// One column of the table with its width in characters. The columns are created with type 'C', so
// song number and tempo are stored as text too.
struct TFieldDefinition {
    const char* Name;
    uint8_t Length;
};
constexpr TFieldDefinition SongFields[] = {{"Nr", 2}, {"BPM", 3}, {"FileName", 254}, {"Takt", 3}};
// Numbered from 1 in the order of SongFields; both lists have to change together.
enum : uint32_t { NrField = 1, BpmField = 2, FileNameField = 3, TaktField = 4 };

// Accepts a number only when it fills the whole text: "07" gives 7, while "7a", " 7", an empty
// text and a value too large for int give nothing.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The overload with an error code does not throw, so a path that cannot be examined counts as
// missing.
bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool FolderExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// Keeps the closing slash: "/a/b.dbf" gives "/a/". A bare file name gives an empty text, which
// SaveDBFile takes to mean that there is no folder to make.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Holds for 0 to 99: 7 gives "07". From 100 on the first character would no longer be a digit, so
// callers have to keep within the range.
std::string TwoDigits(int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

} // namespace

TSongPage::TSongPage(TSongPageParts parts) : parts_(std::move(parts)) {}

void TSongPage::ShowInformation(const std::string& text) const {
    Dialogs().MessageDlg("", text, platform::TMsgDlgType::mtInformation, platform::mbOK);
}

void TSongPage::LoadGrid2ButtonClick(QObject*) {
    const std::string& dbFileName = parts_.DBFileName;
    if (dbFileName.empty()) {
        ShowInformation("Internal Error:  DBF FileName string is empty");
        return;
    }
    // This only informs. The load goes on, and without a table file the user can still pick
    // another folder below.
    if (!FolderExists(parts_.MP3Path))
        ShowInformation("LoadGrid2ButtonClick\r\rDBFileName = " + dbFileName + "\r\r" +
                        "MP3Path = " + parts_.MP3Path + "\r\r" + "Directory does not exist !");
    if (FileExists(dbFileName)) {
        // A table that cannot be read leaves an empty one: the folder's songs then get no rows.
        dbase.DBopenFile(dbFileName);
        songtable::FindFiles(MP3List, parts_.MP3Path, SongExtension);
        songtable::FilterMP3List(MP3List);
        ShowTableRows();
    } else if (const auto folder = Dialogs().SelectDirectory(parts_.MP3Path)) {
        // MP3Path is a reference to the window's string, so the choice takes effect there as well.
        parts_.MP3Path = *folder;
        songtable::FindFiles(MP3List, parts_.MP3Path, SongExtension);
        songtable::FilterMP3List(MP3List);
        FillGridFromScan(MP3List);
        parts_.PlayButton.setEnabled(true);
    }
    // Row 0 is the title row, so there is something to play only from two rows on.
    parts_.PlayButton.setEnabled(parts_.Grid.RowCount() > 1);
    parts_.Grid.setFocus();
}

// Rows already showing a song keep their cells; only empty rows are filled, from the records of the
// files found.
void TSongPage::ShowTableRows() {
    platform::TStringGrid& grid = parts_.Grid;
    grid.SetRowCount(LoadRowCount);
    for (const std::string& path : MP3List) {
        const std::string name = FileNamePart(path);
        const int64_t record = dbase.DBfindRecord(name, FileNameField);
        if (record < 1)
            continue;
        const auto r = static_cast<uint32_t>(record);
        const std::string number = dbase.DBreadInteger(NrField, r);
        const std::optional<int> row = WholeNumber(number);
        // The record's own number selects the row, and it is text from a file, so it is checked
        // before use. When two files lead to the same number, the first in MP3List keeps the row.
        if (!row || *row < 1 || *row >= grid.RowCount() || !grid.Cell(0, *row).empty())
            continue;
        const songtable::MP3FileName song = ParseMP3FileName(name);
        grid.SetCell(0, *row, number);
        grid.SetCell(1, *row, dbase.DBreadInteger(BpmField, r));
        grid.SetCell(2, *row, song.Title);
        grid.SetCell(3, *row, song.Artist);
        grid.SetCell(4, *row, dbase.DBreadData(TaktField, r));
    }
    if (!MP3List.empty())
        grid.SetColWidth(5, TitledColumnWidth);
    ShrinkGrid();
}

// Down to the last row that shows a song number; empty rows between songs stay.
void TSongPage::ShrinkGrid() {
    platform::TStringGrid& grid = parts_.Grid;
    int last = grid.RowCount() - 1;
    // Stops at the title row at the latest, so a grid without songs keeps one row. With songs in
    // rows 3 and 7, last ends at 7 and eight rows remain.
    while (last > 0 && TrimControls(grid.Cell(0, last)).empty())
        --last;
    grid.SetRowCount(last + 1);
}

// Sizes the grid by the highest song number, not by the number of files: songs 3 and 12 give rows
// 01 to 12, ten of them without a title. An empty list returns early, leaving the grid as it was
// and creating no table.
void TSongPage::FillGridFromScan(const std::vector<std::string>& list) {
    if (list.empty())
        return;
    int highest = 0;
    for (const std::string& path : list)
        highest = std::max(highest, songtable::SongNumber(path));
    // Song numbers have two digits, both in the grid and in the two characters of the field Nr.
    highest = std::min(highest, 99);

    platform::TStringGrid& grid = parts_.Grid;
    grid.hide();
    grid.SetRowCount(highest + 1);
    for (int row = highest; row >= 1; --row)
        grid.SetCell(0, row, TwoDigits(row));
    // Has to come before the loop, which writes into the temporary record and searches the table.
    CreateDBFile();

    bool sortDeclined = false;
    for (const std::string& path : list) {
        const std::string name = FileNamePart(path);
        const int n = songtable::SongNumber(path);
        // The first file with a number fills its row. Later files with that number, and files
        // whose number has no row, still go on to get a record below.
        if (n >= 1 && n < grid.RowCount() && grid.Cell(2, n).empty()) {
            const songtable::MP3FileName song = ParseMP3FileName(name);
            grid.SetCell(2, n, song.Title);
            grid.SetCell(3, n, song.Artist);
        }
        // The temporary record counts its fields from 0, the record functions from 1, hence the
        // subtraction. The first two characters of the file name serve as the song number.
        dbase.DBwriteTempField(name.substr(0, 2), NrField - 1);
        dbase.DBwriteTempField(name, FileNameField - 1);
        // A name already in the table is not added a second time, which matters when CreateDBFile
        // opened an existing file.
        if (dbase.DBfindRecord(name, FileNameField) < 1)
            AppendSongRecord(sortDeclined);
    }
    SaveDBFile();
    grid.show();
}

// Records go in by song number. The table asks once before it first orders its records; when the user
// declines, every record is still kept, appended in the order of the list, and the table does not ask
// again for this build.
void TSongPage::AppendSongRecord(bool& sortDeclined) {
    const int end = static_cast<int>(dbase.RecordCount());
    dbase.DBappendRecord(end, !sortDeclined);
    // With a single record there is nothing to order yet. From the second on, a sort field still
    // below 1 after an append that was allowed to sort means the user said no; the caller's flag
    // carries that to the next file.
    if (!sortDeclined && dbase.RecordCount() >= 2 && dbase.SortField < 1)
        sortDeclined = true;
}

void TSongPage::CreateDBFile() {
    if (FileExists(parts_.DBFileName)) {
        dbase.DBopenFile(parts_.DBFileName);
        return;
    }
    dbase.DBnewFile();
    for (const TFieldDefinition& field : SongFields) {
        dbase.DBsetNewFieldData(field.Name, 'C', field.Length);
        dbase.DBappendField(field.Name, 'C', field.Length);
    }
    // Comes after the loop, since the layout of a record is known only when the last field has
    // been appended.
    dbase.PrepareTempRecordBuffer();
    if (!SaveDBFile())
        ShowInformation("TForm1.CreateDBFile\r\rSaveDBFile error !");
}

bool TSongPage::SaveDBFile() {
    // An installed program keeps its data in the user's configuration folder, which may not exist yet.
    if (const std::string folder = FolderOf(parts_.DBFileName); !folder.empty())
        MakeFolder(folder);
    return dbase.DBsaveFile(parts_.DBFileName, true) == 0;
}

// Changes the table in memory only; the file is written when the window closes. The title row is
// left out, and so is a row that no longer exists because the grid has shrunk since it was
// selected.
void TSongPage::WriteBackRow(int previousRow, int newRow) {
    const platform::TStringGrid& grid = parts_.Grid;
    if (newRow == previousRow || previousRow < 1 || previousRow >= grid.RowCount())
        return;
    std::string nr(TrimControls(grid.Cell(0, previousRow)));
    // The table holds the number as two characters, so a cell showing "7" has to be looked up as
    // "07".
    if (nr.size() == 1)
        nr = "0" + nr;
    const int64_t record = dbase.DBfindRecord(nr, NrField);
    if (record < 1)
        return;
    // The table keeps three characters of each; writing marks it changed even for equal values.
    const auto r = static_cast<uint32_t>(record);
    dbase.DBwriteData(std::string(TrimControls(grid.Cell(1, previousRow)).substr(0, 3)), BpmField, r);
    dbase.DBwriteData(std::string(TrimControls(grid.Cell(4, previousRow)).substr(0, 3)), TaktField, r);
}

void TSongPage::OfferFilesOfRow(int row) {
    const std::string cell = parts_.Grid.Cell(0, row);
    const std::optional<int> number = WholeNumber(TrimControls(cell));
    if (number)
        songtable::FindFilesByNumber(MP3List, RowFiles, *number);
    else
        RowFiles.clear();
    platform::TComboBoxEx& box = parts_.Box;
    if (!RowFiles.empty()) {
        box.hide();
        box.SetItems(RowFiles);
        box.SetText(RowFiles.front());
        box.show();
    } else {
        box.SetText(NoFileText);
    }
}

void TSongPage::MP3playButtonClick(QObject*) {
    // A folder picked here is only remembered. RowFiles still comes from the last load and
    // selection, so nothing plays until the songs are loaded.
    if (parts_.MP3Path.empty())
        if (const auto folder = Dialogs().SelectDirectory(""))
            parts_.MP3Path = *folder;
    // For a row without files the box shows NoFileText, which must not reach the player as a path.
    if (RowFiles.empty())
        return;
    const std::string file = parts_.Box.Text();
    if (file.empty())
        return;
    const songtable::TProgramStart start = songtable::StartPlayer(file);
    if (start.Error != 0)
        ShowInformation(!start.Message.empty() ? start.Message
                                               : "Windows error code:  " + std::to_string(start.Error));
    if (parts_.MoveWindowToTopLeft)
        parts_.MoveWindowToTopLeft();
}

bool TSongPage::FormCloseQuery() {
    if (!dbase.Modified)
        return true;
    const std::string text = std::string("Datenbank-Inhalt wurde verändert. \r") +
                             "Möchten Sie die Datenbank \"" + SongTableFileName + "\" speichern ?";
    const platform::TModalResult answer =
        Dialogs().MessageDlg("MP3_DATABASE_FILENAME", text, platform::TMsgDlgType::mtCustom,
                             platform::mbYes | platform::mbNo | platform::mbCancel);
    if (answer == platform::TModalResult::mrNo)
        return true;
    // Cancel lands here, and so does any result other than Yes or No: in doubt the window stays
    // open and the changes are kept.
    if (answer != platform::TModalResult::mrYes)
        return false;
    if (!SaveDBFile()) {
        // The user asked to keep the changes: the window stays open, so saving can be tried again or
        // the changes dropped by answering No.
        ShowInformation("Error saving changes to\r" + parts_.DBFileName + " !");
        return false;
    }
    dbase.DBcloseFile();
    return true;
}

std::string TSongPage::SaveUnasked() {
    if (!dbase.Modified)
        return {};
    if (!SaveDBFile())
        return "Die geänderte Song-Tabelle konnte nicht gespeichert werden: " + parts_.DBFileName;
    // Reached only after a successful save; after a failed one the table stays open with its
    // changes.
    dbase.DBcloseFile();
    return "Die geänderte Song-Tabelle wurde ohne Nachfrage gespeichert: " + parts_.DBFileName;
}

} // namespace app
