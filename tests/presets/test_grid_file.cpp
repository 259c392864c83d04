// The preset file: the grid's XML document, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "FileBytes.h"
#include "TempFolders.h"
#include "platform/Exceptions.h"
#include "presets/GridFile.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using namespace presets;
using namespace platform;

namespace {

// The preset grid as the window shows it with the example rows at 96 pixels per inch.
TGridState ExampleGrid() {
    // Builds by hand the state that the golden file holds. SetSize() comes first, because the
    // widths and cells below are addressed by column and row and need a 6 x 6 grid to land in. Row
    // 0 is the title row, hence FixedRows 1.
    TGridState grid;
    grid.SetSize(6, 6);
    grid.FixedCols = 0;
    grid.FixedRows = 1;
    grid.DefaultRowHeight = 22;
    grid.DefaultRowHeightSet = true;
    const int widths[] = {40, 45, 140, 140, 40, 191};
    for (int c = 0; c < 6; ++c)
        grid.ColWidths[c] = widths[c];
    // Options not named here stay at the state's own default; the round-trip test relies on
    // goRowSelect being off.
    for (TGridOption o :
         {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goEditing, goSmoothScroll})
        grid.Options[o] = true;
    const char* rows[6][6] = {
        {"Nr", "BPM", "Titel", "Band / Musiker", "Takt", "Bemerkungen"},
        {"1", "224", "Fast as a snail", "Snailies", "4/4", ""},
        {"2", "120", "We are happy", "NoBrainBand", "4/4", ""},
        {"3", "90", "Slow motion", "Buggies", "6/8", "baby buggies"},
        {"4", "132", "Isn't it nice", "Flower Contest", "4/4", ""},
        {"5", "74", "The End", "The End Band", "3/4", "Am Ende langsamer werden"},
    };
    // The table is written row by row, but SetCell() takes the column first.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            grid.SetCell(c, r, rows[r][c]);
    return grid;
}

class GridFile : public ::testing::Test {
protected:
    // A new folder for each test, so the tests that count or replace files see nothing left by
    // another one.
    void SetUp() override { dir_ = testsupport::NewTempFolder("grid"); }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts from a fresh default grid, so what a test finds in it comes from the text or from the
    // defaults. An exception of the loader passes through to the test.
    TGridState Loaded(const std::string& text) {
        TGridState grid;
        LoadGridText(grid, text);
        return grid;
    }

    fs::path dir_;
    const fs::path golden_ = fs::path(TEST_DATA_DIR) / "example-presets.tkd";
};

} // namespace

TEST_F(GridFile, TheExampleListIsWrittenByteForByte) {
    const std::string text = GridFileText(ExampleGrid());
    EXPECT_EQ(text, ReadFileBytes(golden_));
    EXPECT_NE(text.find("rowcount=\"6\""), std::string::npos);
    // Empty cells are not written: of the 36 cells, the remarks of rows 1, 2 and 4 are empty,
    // which leaves 33. The element names count from 1 while column and row count from 0, so the
    // first cell is cell1 at 0, 0.
    EXPECT_NE(text.find("<cells cellcount=\"33\">"), std::string::npos);
    EXPECT_NE(text.find("<cell1 column=\"0\" row=\"0\" text=\"Nr\"/>"), std::string::npos);
}

TEST_F(GridFile, LoadingAndSavingAgainGivesTheSameBytes) {
    TGridState grid;
    // The grid is empty before this call, so the layout, the options and the cells written back
    // below all have to come from the file.
    LoadGridFile(grid, golden_.string());
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.ColWidths.at(5), 191);
    EXPECT_TRUE(grid.Options[goEditing]);
    EXPECT_FALSE(grid.Options[goRowSelect]);
    EXPECT_EQ(grid.Cell(5, 5), "Am Ende langsamer werden");
    const fs::path copy = dir_ / "copy.tkd";
    SaveGridFile(grid, copy.string());
    EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(golden_));
}

TEST_F(GridFile, SpecialCharactersEscapeOnlyQuoteAmpersandAndLessThan) {
    TGridState grid = ExampleGrid();
    // Holds the three characters that need escaping next to some that must stay raw: '>', tab, CR
    // LF and UTF-8 umlauts.
    const std::string text = "a \"b\" & c < d > e\tf\r\ng ÄÖÜß";
    grid.SetCell(2, 3, text);
    const std::string file = GridFileText(grid);
    EXPECT_NE(file.find("text=\"a &quot;b&quot; &amp; c &lt; d > e\tf\r\ng ÄÖÜß\"/>"), std::string::npos);
    // XML's attribute rules would turn a raw tab or line break into a space. This format writes
    // them raw, so the reader has to hand them back unchanged, or the text would differ after one
    // save and load.
    EXPECT_EQ(Loaded(file).Cell(2, 3), text);
    // A raw '<' written by another program is read, too.
    EXPECT_EQ(
        Loaded("<CONFIG><grid version=\"3\"><saveoptions content=\"TRUE\"/><content><cells cellcount=\"1\">"
               "<cell1 column=\"1\" row=\"1\" text=\"x<y\"/></cells></content></grid></CONFIG>")
            .Cell(1, 1),
        "x<y");
}

TEST_F(GridFile, ReadingFollowsWhatTheFileSaysItHolds) {
    const std::string head = "<?xml version=\"1.0\"?><CONFIG><grid version=\"3\">";
    const std::string tail = "</grid></CONFIG>";
    // More cells announced than present (by far), one outside the grid: both skipped.
    TGridState grid =
        Loaded(head +
               "<saveoptions create=\"True\" content=\"True\"/><design columncount=\"2\" rowcount=\"3\" "
               "color=\"clNoSuchColour\"><options><goEditing value=\"tRuE\"/><goTabs value=\"yes\"/>"
               "</options></design><content><cells cellcount=\"4000000000000\"><cell1 column=\"1\" row=\"2\" "
               "text=\"x\"/>"
               "<cell2 column=\"2\" row=\"0\" text=\"outside\"/></cells></content>" +
               tail);
    // The announced cell count of four million million must neither be allocated nor counted
    // through. With 2 columns the valid ones are 0 and 1, so cell2 at column 2 is dropped without
    // an error, and cell1 before it is still read.
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.FixedCols, 1) << "missing values take their defaults";
    EXPECT_EQ(grid.Cell(1, 2), "x");
    EXPECT_EQ(grid.ColorName, "clWindow") << "an unknown colour name leaves the colour as it was";
    // The value was written "tRuE": upper and lower case do not matter.
    EXPECT_TRUE(grid.Options[goEditing]);
    EXPECT_FALSE(grid.Options[goTabs]) << "any text but true counts as false";
    EXPECT_FALSE(grid.Options[goSmoothScroll]) << "options missing from the file are off";

    // Without "create" the layout stays; cells not named keep their text.
    TGridState example = ExampleGrid();
    // The design element asks for 2 columns, but create is "False", so it is ignored. If it were
    // obeyed, column 5 would lie outside the grid and the text "new" would be skipped.
    LoadGridText(example, head +
                              "<saveoptions create=\"False\" content=\"True\"/><design columncount=\"2\"/>"
                              "<content><cells cellcount=\"1\"><cell1 column=\"5\" row=\"1\" text=\"new\"/>"
                              "</cells></content>" +
                              tail);
    EXPECT_EQ(example.ColCount(), 6);
    EXPECT_EQ(example.Cell(5, 1), "new");
    EXPECT_EQ(example.Cell(2, 1), "Fast as a snail");
}

TEST_F(GridFile, BadFilesRaiseTheirErrors) {
    TGridState grid;
    // In turn: no version, a version that is no number, a wrong root element, and a layout of 6 x
    // 2000000000 cells, which must be refused before any memory is taken for it.
    const std::pair<std::string, std::string> cases[] = {
        {"<CONFIG><grid/></CONFIG>", "Not a valid grid file"},
        {"<CONFIG><grid version=\"three\"/></CONFIG>", "Not a valid grid file"},
        {"<other/>", "Not a valid grid file"},
        {"<CONFIG><grid version=\"3\"><saveoptions create=\"True\"/>"
         "<design columncount=\"6\" rowcount=\"2000000000\"/></grid></CONFIG>",
         "Not a valid grid file"},
    };
    // ADD_FAILURE() is reached when a load throws nothing; without it an accepted bad file would
    // pass unnoticed.
    for (const auto& [text, message] : cases) {
        try {
            LoadGridText(grid, text);
            ADD_FAILURE() << text;
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), message) << text;
        }
    }
    // Elements left open are an error of the XML reader, so the type is checked here and not the
    // wording.
    EXPECT_THROW(LoadGridText(grid, "<CONFIG><grid version=\"3\">"), platform::Exception);
    try {
        LoadGridFile(grid, (dir_ / "none.tkd").string());
        ADD_FAILURE();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), "Grid file doesn't exist");
    }
}

TEST_F(GridFile, AFailedSaveLeavesTheOldFile) {
    const fs::path target = dir_ / "TaktolinoPresets.tkd";
    // The stream is a temporary and closes at the end of the statement, so "old" is on disk before
    // the save is tried.
    std::ofstream(target) << "old";
    EXPECT_THROW(SaveGridFile(ExampleGrid(), (dir_ / "missing" / "x.tkd").string()), platform::Exception);
    EXPECT_EQ(ReadFileBytes(target), "old");
    // The one entry is the old file itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary file left";
}

TEST_F(GridFile, AFifoIsNotOpenedAndCountsAsNoGridFile) {
    const fs::path fifo = dir_ / "TaktolinoPresets.tkd";
    // A named pipe exists as a path but is no regular file, so a mere test for existence would let
    // it through. It has to give the same message as a missing file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    TGridState grid = ExampleGrid();
    // Opening the FIFO would wait for a writer for ever.
    try {
        LoadGridFile(grid, fifo.string());
        ADD_FAILURE();
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), "Grid file doesn't exist");
    }
    EXPECT_EQ(grid.Cell(2, 1), "Fast as a snail") << "the grid is untouched";
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Layout numbers of any size: bounded before they are multiplied (the sanitizer run catches overflow).
struct TLayoutCase {
    // Kept as text because it goes into the XML as it stands: some values do not fit an int, and
    // one is written in hexadecimal with a leading '$'.
    const char* Columns;
    const char* Rows;
    int ExpectedColumns; // -1: the file is refused
    // Not looked at when the file is refused.
    int ExpectedRows;
};

class GridLayout : public GridFile, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(GridLayout, IsReadOrRefusedWithoutOverflow) {
    // create="True" is needed, since without it the design element is not read and no number would
    // be tested.
    const std::string text = std::string("<CONFIG><grid version=\"3\"><saveoptions create=\"True\"/>") +
                             "<design columncount=\"" + GetParam().Columns + "\" rowcount=\"" +
                             GetParam().Rows + "\"/></grid></CONFIG>";
    TGridState grid;
    // A refused layout leaves no size to compare, so the test ends here.
    if (GetParam().ExpectedColumns < 0) {
        EXPECT_THROW(LoadGridText(grid, text), platform::Exception);
        return;
    }
    LoadGridText(grid, text);
    EXPECT_EQ(grid.ColCount(), GetParam().ExpectedColumns);
    EXPECT_EQ(grid.RowCount(), GetParam().ExpectedRows);
}

// 1000 x 1000 and 1 x 1000000 both give a million cells and are accepted; 2 x 500001 gives 1000002
// and is refused, as are 1001 columns with a single row. Negative counts become 0. The product of
// -3037000500 with itself is just above the largest 64-bit signed number, so multiplying before
// bounding would overflow although both end as 0.
INSTANTIATE_TEST_SUITE_P(Numbers, GridLayout,
                         ::testing::Values(TLayoutCase{"6", "6", 6, 6},
                                           TLayoutCase{"1000", "1000", 1000, 1000},
                                           TLayoutCase{"1", "1000000", 1, 1000000},
                                           TLayoutCase{"1001", "1", -1, 0}, TLayoutCase{"2", "500001", -1, 0},
                                           TLayoutCase{"-9223372036854775808", "1000000", 0, 1000000},
                                           TLayoutCase{"-3037000500", "-3037000500", 0, 0},
                                           TLayoutCase{"1000", "-9223372036854775808", 1000, 0},
                                           TLayoutCase{"9223372036854775807", "9223372036854775807", -1, 0},
                                           TLayoutCase{"$7FFFFFFFFFFFFFFF", "2", -1, 0}));
