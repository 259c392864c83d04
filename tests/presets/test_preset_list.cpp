// The preset list on a real, shown grid: selection rules with tempo correction, row commands, font
// size, and the preset files through scripted dialogs and real files in a scratch folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "FileBytes.h"
#include "TempFolders.h"
#include "platform/Dialogs.h"
#include "platform/grid/StringGrid.h"
#include "presets/PresetList.h"

namespace fs = std::filesystem;
using platform::TStringGrid;
using presets::TPresetList;
using presets::TShowLoad;
using testsupport::ReadFileBytes;

namespace {

// The window's side: a trackbar that keeps 25..250, the metre group, the menu and the focus.
class TestHost : public presets::TPresetHost {
public:
    // Throws before anything is stored, so a failed call changes neither Position nor
    // TempoApplied. Otherwise the value is clamped like the trackbar's: 300 arrives as 250, and
    // the call is counted even if the position stays the same.
    void SetTempoPosition(int position) override {
        if (failTempo)
            throw std::runtime_error("trackbar failed");
        Position = std::clamp(position, 25, 250);
        ++TempoApplied;
    }
    // Keeps the index as given, unclamped, so a test can see exactly which entry the list chose.
    void SelectMetreEntry(int index) override {
        Metre = index;
        ++MetreApplied;
    }
    void ClearSongFolderText() override { ++FolderCleared; }
    void FocusTempoTrackBar() override { ++TrackBarFocused; }
    void EnableDeleteRowEntry(bool enabled) override { DeleteEnabled = enabled; }
    // Records the point and opens nothing; a real menu would wait for the user.
    void PopupPresetMenu(QPoint screenPos) override { Menus.push_back(screenPos); }
    // Together with PageControlTop() this is a fixed part of the point that the context menu test
    // adds up.
    QPoint WindowOrigin() const override { return {5, 5}; }
    int PageControlTop() const override { return 122; }
    int PixelsPerInch() const override { return Ppi; }

    int Position = 120;
    // Entry 1 is 4/4, as the metre cases further down show.
    int Metre = 1;
    int TempoApplied = 0;
    int MetreApplied = 0;
    int FolderCleared = 0;
    int TrackBarFocused = 0;
    // Starts as true, so the test with one data row can see the list switch it off.
    bool DeleteEnabled = true;
    std::vector<QPoint> Menus;
    // Tests change this before they call the list, to play a monitor with another resolution.
    int Ppi = 96;
    bool failTempo = false;
};

// Scripted dialogs that also keep what each file dialog was asked to show.
class Dialogs : public platform::TScriptedDialogs {
public:
    struct Request {
        std::string InitialDir, Filter, DefaultExt;
    };
    std::optional<std::string> OpenFileName(const std::string& initialDir,
                                            const std::string& filter) override {
        // Noted before the call is passed on, so a cancelled dialog is counted too. An open dialog
        // has no default extension, hence the empty third member.
        Opened.push_back({initialDir, filter, ""});
        return TScriptedDialogs::OpenFileName(initialDir, filter);
    }
    std::optional<std::string> SaveFileName(const std::string& initialDir, const std::string& filter,
                                            const std::string& defaultExt) override {
        Saved.push_back({initialDir, filter, defaultExt});
        return TScriptedDialogs::SaveFileName(initialDir, filter, defaultExt);
    }
    std::vector<Request> Opened, Saved;
};

// The preset grid as the form describes it, wired to the list as the window's handlers forward.
class PresetList : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::NewTempFolder("presets");
        // Read before the change below, because TearDown() has to go back there. The list finds
        // its preset file by a relative name, so the scratch folder must be the current one.
        previousDir_ = fs::current_path();
        fs::current_path(dir_);

        page_.resize(690, 373);
        // Owned by page_ through Qt's parent link, so nothing here deletes it.
        grid_ = new TStringGrid(&page_);
        // The left and top offsets, 3 and 2, come back in the expected point of the context menu
        // test.
        grid_->setGeometry(3, 2, 685, 339);
        grid_->SetColCount(6);
        grid_->SetFixedCols(0);
        // The title row and one empty data row, as before any list is loaded.
        grid_->SetRowCount(2);
        grid_->SetOptionNames("goFixedVertLine goFixedHorzLine goVertLine goHorzLine goRangeSelect goEditing "
                              "goSmoothScroll");
        presets::SetGridHeaders(*grid_);
        list_ = std::make_unique<TPresetList>(*grid_, host_);
        // The handlers are set after list_ exists, because they use it without a check; a
        // selection change during the set-up above would otherwise reach a null pointer.
        grid_->OnSelectCell = [this](QObject* s, int c, int r, bool& can) {
            list_->StringGridMetronomeSelectCell(s, c, r, can);
        };
        grid_->OnContextPopup = [this](QObject* s, QPoint p, bool& h) {
            list_->StringGridMetronomeContextPopup(s, p, h);
        };
        grid_->OnHeaderClick = [this](QObject* s, bool c, int i) {
            list_->StringGridMetronomeHeaderClick(s, c, i);
        };
        grid_->OnKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
            list_->StringGridMetronomeKeyDown(s, k, m);
        };
        page_.show();
        page_.activateWindow();
        // Key presses and focus need an active window. If it does not become active, this fatal
        // failure in SetUp() keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page_));
    }

    void TearDown() override {
        // Leaves the scratch folder before it is removed, so that the process does not stay in a
        // deleted directory.
        fs::current_path(previousDir_);
        fs::remove_all(dir_);
    }

    // Includes the title row, so the index in the result is the grid row.
    std::vector<std::string> Column(int col) const {
        std::vector<std::string> cells;
        for (int r = 0; r < grid_->RowCount(); ++r)
            cells.push_back(grid_->Cell(col, r));
        return cells;
    }
    // Column first, then row: the result's [2][1] is the title in the first data row.
    std::vector<std::vector<std::string>> Cells() const {
        std::vector<std::vector<std::string>> cells;
        for (int c = 0; c < grid_->ColCount(); ++c)
            cells.push_back(Column(c));
        return cells;
    }
    QPoint CellCentre(int col, int row) const {
        // visualRect() answers in viewport coordinates; the mapping to the grid's own adds the
        // space taken by the headers and the frame.
        return grid_->viewport()->mapTo(grid_, grid_->visualRect(grid_->model()->index(row, col)).center());
    }
    void Click(int col, int row) {
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {},
                          grid_->visualRect(grid_->model()->index(row, col)).center());
    }
    // Takes a point in grid coordinates, which may also lie on a header. The event goes to the
    // viewport, so the viewport's offset is subtracted again, while the global position is worked
    // out from the grid. sendEvent() returns after the handlers have run, so callers can check the
    // result at once.
    void RightClick(QPoint gridPos) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, gridPos - grid_->viewport()->pos(),
                                  grid_->mapToGlobal(gridPos));
        QApplication::sendEvent(grid_->viewport(), &request);
    }
    // Types into the tempo cell of a row the way a user does: select it, type, the editor opens.
    void TypeTempo(int row, const char* text) {
        // The click puts the selection on the tempo column, the first key opens the editor and the
        // rest is typed into it. The text therefore needs at least one character. The editor stays
        // open, so the next click in a test is what leaves the cell.
        Click(1, row);
        QTest::keyClick(grid_, text[0]);
        ASSERT_NE(grid_->Editor(), nullptr);
        QTest::keyClicks(grid_->Editor(), text + 1);
    }
    // The host merely records the menu's point, so the menu's own popup handler is called by hand.
    // The right click must come first, since it sets the row that the menu commands work on.
    void Popup(int row) {
        RightClick(CellCentre(2, row));
        list_->PopupMenu1Popup(nullptr);
    }

    fs::path dir_, previousDir_;
    // A QWidget, so a QApplication must exist before the fixture is constructed.
    QWidget page_;
    TStringGrid* grid_ = nullptr;
    TestHost host_;
    Dialogs dialogs_;
    // Declared after dialogs_ and so destroyed before it.
    platform::TDialogsGuard guard_{dialogs_};
    // Last, so it is destroyed first, while the grid and the host it was built with still exist.
    std::unique_ptr<TPresetList> list_;
};

// The title comes first here and in ExampleTempi, so an index is the grid row, and ExampleTempi[4]
// is "132".
const std::vector<std::string> ExampleNumbers = {"Nr", "1", "2", "3", "4", "5"};
const std::vector<std::string> ExampleTempi = {"BPM", "224", "120", "90", "132", "74"};

TEST_F(PresetList, ExampleRowsAndTheirLayout) {
    // Must give the same rows and layout as the golden file; the save tests below compare the
    // bytes.
    list_->FillDefaultPresets();
    EXPECT_EQ(grid_->RowCount(), 6);
    EXPECT_EQ(Column(0), ExampleNumbers);
    EXPECT_EQ(Column(1), ExampleTempi);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Titel", "Fast as a snail", "We are happy", "Slow motion",
                                                   "Isn't it nice", "The End"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"Band / Musiker", "Snailies", "NoBrainBand", "Buggies",
                                                   "Flower Contest", "The End Band"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"Takt", "4/4", "4/4", "6/8", "4/4", "3/4"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"Bemerkungen", "", "", "baby buggies", "",
                                                   "Am Ende langsamer werden"}));
    EXPECT_EQ(grid_->FontSize(), 9);
    EXPECT_EQ(grid_->DefaultRowHeight(), 22);
    EXPECT_EQ(host_.TempoApplied, 0) << "no row is applied";
}

struct FontCase {
    int ppi;
    std::vector<int> steps; // +2 for "+", -2 for "-", 0 for the example rows' ResizeGridFont(0)
    int font;
    int rowHeight;
    std::vector<int> widths;
};
// googletest finds this by argument-dependent lookup, so it has to stand in the same namespace as
// the struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const FontCase& c, std::ostream* out) {
    *out << c.ppi << " ppi, " << c.steps.size() << " steps to " << c.font << " pt";
}

class PresetFont : public PresetList, public ::testing::WithParamInterface<FontCase> {};

TEST_P(PresetFont, FontSizeSetsRowHeightAndColumnWidths) {
    const FontCase& c = GetParam();
    // Set before the steps, since the resolution enters into the row height and the widths as they
    // are calculated.
    host_.Ppi = c.ppi;
    for (int step : c.steps) {
        if (step > 0)
            list_->ButtonPlusClick(nullptr);
        else if (step < 0)
            list_->ButtonMinusClick(nullptr);
        else
            list_->ResizeGridFont(0);
    }
    EXPECT_EQ(grid_->FontSize(), c.font);
    EXPECT_EQ(grid_->DefaultRowHeight(), c.rowHeight);
    std::vector<int> widths;
    for (int col = 0; col < 6; ++col)
        widths.push_back(grid_->ColWidth(col));
    EXPECT_EQ(widths, c.widths);
}

// The second "-" changes nothing: 7 points is the lower end. At 13 points the widths grow to 128
// %: 45 becomes 57.6 and so 58, 191 becomes 244.48 and so 244. At 144 pixels per inch the row
// height is 32, not one and a half times 22, so it is not simply scaled like the widths.
INSTANTIATE_TEST_SUITE_P(
    Steps, PresetFont,
    ::testing::Values(FontCase{96, {0}, 9, 22, {40, 45, 140, 140, 40, 191}},
                      // 45 and 191 scale to 67.5 and 286.5, which MulDiv rounds away from zero.
                      FontCase{144, {0}, 9, 32, {60, 68, 210, 210, 60, 287}},
                      FontCase{96, {-2}, 7, 16, {46, 51, 160, 160, 46, 218}},
                      FontCase{96, {-2, -2}, 7, 16, {46, 51, 160, 160, 46, 218}},
                      // 7 counts as 9, so "+" gives 11: 114 %, 45 x 1.14 = 51.3, 191 x 1.14 = 217.74
                      FontCase{96, {-2, 2}, 11, 27, {46, 51, 160, 160, 46, 218}},
                      FontCase{96, {2, 2}, 13, 31, {51, 58, 179, 179, 51, 244}}));

// The operation table: each row is a user's action on the example list and what it leaves.
TEST_F(PresetList, NewRowOnRow2InsertsAnEmptyRowAndRenumbers) {
    list_->FillDefaultPresets();
    Popup(2);
    // The empty row takes the place of row 2, the old row 2 moves to 3, and the numbers run on to
    // 6. The selection stays on the new row.
    list_->NewRow(nullptr);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Nr", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"BPM", "224", "", "120", "90", "132", "74"}));
    EXPECT_EQ(grid_->Cell(2, 3), "We are happy");
    EXPECT_EQ(grid_->Row(), 2);
}

TEST_F(PresetList, DeletingTheLastRowSelectsTheRowAbove) {
    list_->FillDefaultPresets();
    Popup(5);
    EXPECT_TRUE(host_.DeleteEnabled);
    // Row 5 no longer exists afterwards, so the selection has to move to row 4, whose tempo 132
    // then goes to the host.
    list_->DeleteRow(nullptr);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Nr", "1", "2", "3", "4"}));
    EXPECT_EQ(grid_->Row(), 4);
    EXPECT_EQ(host_.Position, 132) << "row 4 applied";
    // If updates were left switched off, the grid would stop repainting.
    EXPECT_TRUE(grid_->updatesEnabled());
}

TEST_F(PresetList, DeletingAMiddleRowMovesTheRestUpAndRenumbers) {
    list_->FillDefaultPresets();
    Popup(2);
    // The old row 3 with tempo 90 moves into row 2, and the selection stays on that number.
    list_->DeleteRow(nullptr);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Nr", "1", "2", "3", "4"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"BPM", "224", "90", "132", "74"}));
    EXPECT_EQ(grid_->Row(), 2);
}

TEST_F(PresetList, ClearEmptiesAllButTheNumber) {
    list_->FillDefaultPresets();
    // No popup this time: the clear command works on the selected row, not on the row of the last
    // context menu.
    grid_->SetRow(3);
    list_->ClearRowClick(nullptr);
    for (int c = 1; c < 6; ++c)
        EXPECT_EQ(grid_->Cell(c, 3), "") << c;
    EXPECT_EQ(grid_->Cell(0, 3), "3");
    EXPECT_EQ(grid_->Cell(1, 4), "132");
}

TEST_F(PresetList, WithOneDataRowDeleteIsDisabledAndClearsInstead) {
    list_->FillDefaultPresets();
    // Cuts rows 2 to 5 off, which leaves the title and one data row.
    grid_->SetRowCount(2);
    Popup(1);
    EXPECT_FALSE(host_.DeleteEnabled);
    // Called although the entry is disabled, so the command itself has to keep the last data row:
    // its texts go, while the number 1 and the row stay.
    list_->DeleteRow(nullptr);
    EXPECT_EQ(grid_->RowCount(), 2);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Nr", "1"}));
    EXPECT_EQ(grid_->Cell(2, 1), "");
}

TEST_F(PresetList, RowUpOnTheFirstRowKeepsItAndAppliesItAgain) {
    list_->FillDefaultPresets();
    Click(2, 1);
    // Set by hand to a value that is not row 1's tempo, so the 224 below can only come from
    // applying the row again.
    host_.Position = 100;
    const int applied = host_.TempoApplied;
    list_->ButtonUpClick(nullptr);
    EXPECT_EQ(grid_->Row(), 1);
    EXPECT_EQ(host_.TempoApplied, applied + 1);
    EXPECT_EQ(host_.Position, 224);
    EXPECT_TRUE(grid_->RowSelect());
    // Two steps down lead from row 1 to row 3, whose metre 6/8 is entry 3.
    list_->ButtonDownClick(nullptr);
    list_->ButtonDownClick(nullptr);
    EXPECT_EQ(grid_->Row(), 3);
    EXPECT_EQ(host_.Metre, 3);
}

TEST_F(PresetList, InsertIsRefusedAt99DataRows) {
    list_->FillDefaultPresets();
    // 99 rows with the title are 98 data rows, one below the limit. The first insert makes it 99
    // data rows, the second must change nothing.
    grid_->SetRowCount(99);
    Popup(3);
    list_->NewRow(nullptr);
    EXPECT_EQ(grid_->RowCount(), 100) << "98 data rows take one more";
    list_->NewRow(nullptr);
    EXPECT_EQ(grid_->RowCount(), 100);
    // The renumbering reaches the last row, including the empty rows added above.
    EXPECT_EQ(grid_->Cell(0, 99), "99");
}

struct TempoCase {
    // Typed key by key through the editor, so it may hold any text a user could enter.
    const char* typed;
    int nextRow;
    const char* left; // what the row that was typed into shows afterwards
};
void PrintTo(const TempoCase& c, std::ostream* out) {
    *out << '"' << c.typed << "\" then row " << c.nextRow;
}

class PresetTempo : public PresetList, public ::testing::WithParamInterface<TempoCase> {};

TEST_P(PresetTempo, TheTempoOfTheRowLeftIsCorrected) {
    const TempoCase& c = GetParam();
    list_->FillDefaultPresets();
    TypeTempo(3, c.typed);
    // The editor is still open here, yet the cell already shows the raw text. The correction comes
    // with the change to another row, not while typing.
    EXPECT_EQ(grid_->Cell(1, 3), c.typed);
    Click(2, c.nextRow);
    EXPECT_EQ(grid_->Cell(1, 3), c.left);
    // The example tempi all lie within the host's 25 to 250, so the position equals the number in
    // the cell.
    EXPECT_EQ(host_.Position, std::stoi(ExampleTempi[c.nextRow])) << "the new row is applied";
}

// Numbers are held to 30..300: 20 and -5 become 30, 301 becomes 300. Accepted numbers are written
// back in plain form, so "0150" loses its zero and " 95 " its blanks. Text that is no number
// becomes 120, but stays as typed when the next row is row 1. 99999999999 is too big for a 32-bit
// integer and so counts as no number, which gives 120 and not 300.
INSTANTIATE_TEST_SUITE_P(Cases, PresetTempo,
                         ::testing::Values(TempoCase{"20", 4, "30"}, TempoCase{"abc", 4, "120"},
                                           TempoCase{"abc", 1, "abc"}, TempoCase{"301", 4, "300"},
                                           TempoCase{"-5", 2, "30"}, TempoCase{"0150", 4, "150"},
                                           TempoCase{" 95 ", 5, "95"}, TempoCase{"99999999999", 4, "120"}));

TEST_F(PresetList, ATempoAbove250SetsTheTrackbarTo250AndKeepsTheCell) {
    list_->FillDefaultPresets();
    // 300 is still within the cell's own range of 30..300, so the rule for the row left does not
    // touch it. The limit of 250 belongs to the host's trackbar and must not be written back.
    grid_->SetCell(1, 2, "300");
    Click(2, 2);
    EXPECT_EQ(host_.Position, 250);
    Click(2, 3);
    EXPECT_EQ(grid_->Cell(1, 2), "300");
}

TEST_F(PresetList, ATempoThatIsNoNumberCountsAs100WhenApplied) {
    list_->FillDefaultPresets();
    // The value used for applying is 100, unlike the 120 written into a cell when its row is left.
    grid_->SetCell(1, 2, "fast");
    Click(2, 2);
    EXPECT_EQ(host_.Position, 100);
    grid_->SetCell(1, 3, "");
    // A value that no example row has, so it shows that nothing was sent to the host.
    host_.Position = 77;
    Click(2, 3);
    EXPECT_EQ(host_.Position, 77) << "an empty tempo leaves the tempo";
}

struct MetreCase {
    const char* cell;
    int entry;
};
void PrintTo(const MetreCase& c, std::ostream* out) {
    *out << '"' << c.cell << '"';
}

class PresetMetre : public PresetList, public ::testing::WithParamInterface<MetreCase> {};

TEST_P(PresetMetre, MetreCellSelectsItsEntryOtherwise44) {
    list_->FillDefaultPresets();
    grid_->SetCell(4, 2, GetParam().cell);
    // No valid entry, so the expected 1 for an unknown metre has to come from a call and not from
    // the host's starting value.
    host_.Metre = -1;
    Click(3, 2);
    EXPECT_EQ(host_.Metre, GetParam().entry);
}

// The text has to match exactly: "3/4 " with a trailing blank selects 4/4, although a tempo with
// blanks around it is accepted.
INSTANTIATE_TEST_SUITE_P(Cells, PresetMetre,
                         ::testing::Values(MetreCase{"3/4", 0}, MetreCase{"4/4", 1}, MetreCase{"5/4", 2},
                                           MetreCase{"6/8", 3}, MetreCase{"7/8", 4}, MetreCase{"", 1},
                                           MetreCase{"2/4", 1}, MetreCase{"3/4 ", 1}));

// Before any selection the remembered row is 0, the title row. Correcting the tempo of "the row
// left" without a check would turn "BPM", which is no number, into 120.
TEST_F(PresetList, TheFirstSelectionLeavesTheTitleAlone) {
    list_->FillDefaultPresets();
    grid_->SetCell(1, 0, "BPM");
    Click(2, 3);
    EXPECT_EQ(grid_->Cell(1, 0), "BPM");
    // The argument picks the grid: 1 is the preset grid, 2 the song grid.
    EXPECT_EQ(list_->LastSelRow(1), 3);
    EXPECT_EQ(list_->LastSelCol(1), 2);
    EXPECT_EQ(host_.FolderCleared, 1);
}

TEST_F(PresetList, TheNumberColumnSelectsWholeRowsOtherColumnsEditCells) {
    list_->FillDefaultPresets();
    Click(0, 2);
    EXPECT_TRUE(grid_->RowSelect());
    // Same row, other column: the switch depends on the column clicked, and leaving the number
    // column must make typing in cells possible again.
    Click(3, 2);
    EXPECT_FALSE(grid_->RowSelect());
    QTest::keyClick(grid_, Qt::Key_X);
    EXPECT_NE(grid_->Editor(), nullptr);
}

TEST_F(PresetList, ContextMenuOpensOnDataRowsOnlyAtTheWindowsPoint) {
    list_->FillDefaultPresets();
    RightClick(QPoint(20, grid_->horizontalHeader()->height() / 2)); // the title row
    EXPECT_TRUE(host_.Menus.empty());
    EXPECT_EQ(list_->PopupRow(), 0);
    // Six rows of 22 pixels end far above this point near the bottom of the 339 pixel high grid.
    RightClick(QPoint(20, grid_->height() - 10)); // below the last row
    EXPECT_TRUE(host_.Menus.empty());

    const QPoint mouse = CellCentre(2, 3);
    // The right click also selects and applies the row, so tempo 90 and metre 6/8 reach the host
    // before a menu command is chosen.
    RightClick(mouse);
    EXPECT_EQ(list_->PopupRow(), 3);
    EXPECT_EQ(grid_->Row(), 3);
    EXPECT_EQ(host_.Position, 90);
    EXPECT_EQ(host_.Metre, 3);
    ASSERT_EQ(host_.Menus.size(), 1u);
    // Across: window origin 5, grid left 3, mouse. Down: window origin 5, grid top 2, page control
    // top 122, mouse, and a fixed 50 more.
    EXPECT_EQ(host_.Menus[0], QPoint(5 + 3 + mouse.x(), 5 + 2 + 122 + mouse.y() + 50));
}

TEST_F(PresetList, RowTitleClickSelectsTheRowColumnTitleClickDoesNothing) {
    list_->FillDefaultPresets();
    // Called directly, with false for a row title; the column title below is clicked with the
    // mouse and so passes through the wired handler.
    list_->StringGridMetronomeHeaderClick(grid_, false, 4);
    EXPECT_EQ(grid_->Row(), 4);
    EXPECT_EQ(host_.Position, 132);
    QHeaderView* titles = grid_->horizontalHeader();
    // Five pixels inside the title of column 2, counted in the header's own coordinates.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(2) + 5, titles->height() / 2));
    EXPECT_EQ(grid_->Row(), 4);
}

TEST_F(PresetList, EnterMovesTheFocusToTheTrackbarFromTheGridAndTheEditor) {
    list_->FillDefaultPresets();
    Click(2, 2);
    QTest::keyClick(grid_, Qt::Key_Return);
    EXPECT_EQ(host_.TrackBarFocused, 1);
    QTest::keyClick(grid_, Qt::Key_A);
    ASSERT_NE(grid_->Editor(), nullptr);
    // Return and the keypad's Enter are different keys in Qt; one is tried in the grid, the other
    // in the editor.
    QTest::keyClick(grid_->Editor(), Qt::Key_Enter);
    EXPECT_EQ(host_.TrackBarFocused, 2);
    QTest::keyClick(grid_, Qt::Key_Down);
    // An arrow key has to stay with the grid, so the count must not rise.
    EXPECT_EQ(host_.TrackBarFocused, 2);
}

TEST_F(PresetList, AFailureWhileApplyingARowIsReported) {
    list_->FillDefaultPresets();
    grid_->SetCell(1, 2, "abc");
    host_.failTempo = true;
    Click(2, 2);
    // The host threw "trackbar failed", but the message reports the cell's text instead, so the
    // handler does not pass on the exception's own words.
    EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"ERROR:  abc is not a valid integer value"});
    EXPECT_EQ(grid_->Row(), 2) << "the selection still happens";
}

// The song page's grid shares the handler: no whole-row switching, its own last cell, its own steps.
class SongSteps : public presets::TSongSelectionSteps {
public:
    void WriteBackRow(int previousRow, int newRow) override { Calls.push_back({previousRow, newRow}); }
    // The -1 marks this kind of call. Both kinds share one list, which thereby also keeps their
    // order.
    void OfferFilesOfRow(int row) override { Calls.push_back({-1, row}); }
    std::vector<std::pair<int, int>> Calls;
};

TEST_F(PresetList, TheSongGridRunsItsOwnSteps) {
    list_->FillDefaultPresets();
    TStringGrid songs(&page_);
    songs.SetColCount(6);
    songs.SetFixedCols(0);
    songs.SetRowCount(4);
    songs.SetCell(1, 2, "20");
    songs.SetCell(1, 3, "88");
    songs.SetCell(4, 3, "7/8");
    SongSteps steps;
    // From here on the shared handler tells the two grids apart by the sender it is given.
    list_->SetSongGrid(&songs, &steps);
    songs.OnSelectCell = [this](QObject* s, int c, int r, bool& can) {
        list_->StringGridMetronomeSelectCell(s, c, r, can);
    };
    // Selected by call, not by mouse, since this grid is never shown.
    songs.SelectCell(0, 2);
    songs.SelectCell(0, 3);
    // Column 0 was selected, which switches the preset grid to whole rows; the song grid must not
    // react like that.
    EXPECT_FALSE(songs.RowSelect());
    // The 20 was raised to 30 as the selection moved from row 2 to row 3.
    EXPECT_EQ(songs.Cell(1, 2), "30") << "the tempo rule holds for both grids";
    EXPECT_EQ(host_.Position, 88);
    EXPECT_EQ(host_.Metre, 4);
    EXPECT_EQ(host_.FolderCleared, 0);
    // For each selection the row left is written back before the files of the new row are offered.
    // The first has no earlier row, so it reports 0.
    EXPECT_EQ(steps.Calls, (std::vector<std::pair<int, int>>{{0, 2}, {-1, 2}, {2, 3}, {-1, 3}}));
    EXPECT_EQ(list_->LastSelRow(2), 3);
    // The preset grid's remembered row is untouched, because each grid has its own.
    EXPECT_EQ(list_->LastSelRow(1), 0);
}

// Files.

TEST_F(PresetList, SavingTheExampleListWritesTheKnownBytesThroughTheSaveDialog) {
    list_->FillDefaultPresets();
    const fs::path target = dir_ / "list.tkf";
    // The answer has to be queued before the click, because the handler asks the dialog at once.
    dialogs_.ChooseNext(target.string());
    list_->SaveGrid1ButtonClick(nullptr);
    ASSERT_EQ(dialogs_.Saved.size(), 1u);
    EXPECT_EQ(dialogs_.Saved[0].Filter, "Taktolino BPM List|*.tkd");
    EXPECT_EQ(dialogs_.Saved[0].DefaultExt, ".tkf");
    EXPECT_EQ(dialogs_.Saved[0].InitialDir, "");
    // Ties FillDefaultPresets() to the golden file: a changed example row or width needs a new
    // file and a change in the grid file test as well.
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(fs::path(TEST_DATA_DIR) / "example-presets.tkd"));
    EXPECT_TRUE(dialogs_.Texts().empty());
}

TEST_F(PresetList, SavedListLoadsBackWithCellsLayoutAndOptions) {
    list_->FillDefaultPresets();
    // Changes rows, texts, font size and an option first, so the saved list differs from the
    // example list in each part compared below.
    Popup(2);
    list_->NewRow(nullptr);
    grid_->SetCell(2, 2, "a \"quoted\" & <odd> title");
    list_->ButtonPlusClick(nullptr);
    Click(0, 4); // whole-row selection is stored with the list
    const auto cells = Cells();
    const auto widths = grid_->ColWidths();
    const auto options = grid_->Options();
    const fs::path file = dir_ / "round.tkd";
    dialogs_.ChooseNext(file.string());
    list_->SaveGrid1ButtonClick(nullptr);

    // Back to the six example rows and 9 points, so a load that did nothing would fail the
    // comparisons.
    list_->FillDefaultPresets();
    grid_->SetRowSelect(false);
    dialogs_.ChooseNext(file.string());
    const int applied = host_.TempoApplied;
    list_->LoadGrid1ButtonClick(nullptr);
    ASSERT_EQ(dialogs_.Opened.size(), 1u);
    EXPECT_EQ(dialogs_.Opened[0].Filter, "Taktolino BPM Liste|*.tkd|all Files|*.*");
    EXPECT_EQ(dialogs_.Opened[0].InitialDir, QCoreApplication::applicationDirPath().toStdString());
    EXPECT_EQ(Cells(), cells);
    EXPECT_EQ(grid_->ColWidths(), widths);
    EXPECT_EQ(grid_->Options(), options);
    // The row height for 11 points at 96 pixels per inch, reached by the one "+" above.
    EXPECT_EQ(grid_->DefaultRowHeight(), 27);
    EXPECT_EQ(host_.TempoApplied, applied) << "loading applies no row";
}

TEST_F(PresetList, LoadEmptiesCellsTheFileDoesNotName) {
    list_->FillDefaultPresets();
    const fs::path file = dir_ / "short.tkd";
    std::ofstream(file)
        << "<CONFIG><grid version=\"3\"><saveoptions create=\"False\" content=\"True\"/><content>"
           "<cells cellcount=\"1\"><cell1 column=\"2\" row=\"1\" text=\"only\"/></cells></content>"
           "</grid></CONFIG>";
    dialogs_.ChooseNext(file.string());
    list_->LoadGrid1ButtonClick(nullptr);
    EXPECT_EQ(grid_->RowCount(), 6) << "no layout in the file: the layout stays";
    // The loader by itself keeps cells that a file does not name, so the list has to empty the
    // grid before it reads. That includes the title row, as the next check shows.
    EXPECT_EQ(grid_->Cell(2, 1), "only");
    EXPECT_EQ(grid_->Cell(0, 0), "");
    EXPECT_EQ(grid_->Cell(1, 3), "");
}

TEST_F(PresetList, AFailedLoadLeavesTheGridAsItWasAndSaysWhy) {
    list_->FillDefaultPresets();
    // The inserted row makes the grid differ from the example list, so a failed load that fell
    // back to the examples would be noticed.
    Popup(2);
    list_->NewRow(nullptr);
    const auto before = Cells();
    const std::string good = ReadFileBytes(fs::path(TEST_DATA_DIR) / "example-presets.tkd");
    const std::pair<std::string, std::string> files[] = {
        {good.substr(0, good.size() / 2), "an Position"}, // cut off half way
        {"<CONFIG><grid/></CONFIG>", "Not a valid grid file"},
    };
    for (const auto& [text, reason] : files) {
        // Closed at the end of the statement, so the whole text is on disk before the load button
        // is clicked.
        std::ofstream(dir_ / "bad.tkd", std::ios::binary) << text;
        dialogs_.ChooseNext((dir_ / "bad.tkd").string());
        list_->LoadGrid1ButtonClick(nullptr);
        EXPECT_EQ(Cells(), before) << reason;
        ASSERT_FALSE(dialogs_.Texts().empty());
        EXPECT_NE(dialogs_.Texts().back().find(reason), std::string::npos) << dialogs_.Texts().back();
    }
    dialogs_.ChooseNext((dir_ / "missing.tkd").string());
    list_->LoadGrid1ButtonClick(nullptr);
    EXPECT_EQ(dialogs_.Texts().back(), "Grid file doesn't exist");
    EXPECT_EQ(Cells(), before);

    dialogs_.ChooseNext(std::nullopt); // cancelled
    list_->LoadGrid1ButtonClick(nullptr);
    // Two bad files and one missing file gave a message each; the cancelled dialog added none.
    EXPECT_EQ(dialogs_.Texts().size(), 3u);
}

TEST_F(PresetList, AFailedSaveIsReportedAndLeavesTheOldFile) {
    list_->FillDefaultPresets();
    dialogs_.ChooseNext((dir_ / "no-such-folder" / "list.tkd").string());
    list_->SaveGrid1ButtonClick(nullptr);
    ASSERT_EQ(dialogs_.Texts().size(), 1u);
    // The path in the message tells the user which file could not be written.
    EXPECT_NE(dialogs_.Texts()[0].find("no-such-folder"), std::string::npos) << dialogs_.Texts()[0];

    // At close: a folder in the file's place cannot be replaced; it is left as it was.
    fs::create_directory(presets::PresetFileName);
    std::ofstream(fs::path(presets::PresetFileName) / "inside") << "kept";
    // Closing returns its error as text and does not show it; an empty result means there is
    // nothing to report.
    EXPECT_NE(list_->SaveAtClose(), "");
    EXPECT_EQ(ReadFileBytes(fs::path(presets::PresetFileName) / "inside"), "kept");
}

TEST_F(PresetList, ShowWithoutAFileFillsTheExampleRowsAndCloseWritesThem) {
    // The scratch folder is new and empty, so there is no preset file to find.
    EXPECT_EQ(list_->LoadAtShow(), TShowLoad::ExampleRows);
    EXPECT_EQ(Column(1), ExampleTempi);
    // Example rows are shown without applying one, unlike a list read from a file.
    EXPECT_EQ(host_.TempoApplied, 0);
    EXPECT_EQ(list_->SaveAtClose(), "");
    EXPECT_EQ(ReadFileBytes(presets::PresetFileName),
              ReadFileBytes(fs::path(TEST_DATA_DIR) / "example-presets.tkd"));
}

TEST_F(PresetList, ShowReadsTheFileAndAppliesItsFirstRow) {
    fs::copy_file(fs::path(TEST_DATA_DIR) / "example-presets.tkd", presets::PresetFileName);
    // Calculated for this resolution, column 5 would be 287 pixels wide; the 191 expected below is
    // the file's own number.
    host_.Ppi = 144; // the file's layout wins over the monitor's
    EXPECT_EQ(list_->LoadAtShow(), TShowLoad::FromFile);
    EXPECT_EQ(Column(1), ExampleTempi);
    EXPECT_EQ(grid_->ColWidth(5), 191);
    // Reading at start also selects and applies row 1, tempo 224 and metre 4/4, which the load
    // button does not do.
    EXPECT_EQ(grid_->Row(), 1);
    EXPECT_EQ(host_.Position, 224);
    EXPECT_EQ(host_.Metre, 1);
    EXPECT_TRUE(grid_->RowSelect());
    grid_->SetCell(2, 1, "changed");
    EXPECT_EQ(list_->SaveAtClose(), "");
    EXPECT_NE(ReadFileBytes(presets::PresetFileName).find("text=\"changed\""), std::string::npos);
}

TEST_F(PresetList, AnUnreadableFileAtShowIsReportedKeptAndNotOverwritten) {
    // Cut off inside a tag, so the XML reader must fail before it reaches any cell.
    const std::string broken = "<CONFIG><grid version=\"3\"><saveoptions";
    std::ofstream(presets::PresetFileName, std::ios::binary) << broken;
    EXPECT_EQ(list_->LoadAtShow(), TShowLoad::Unreadable);
    ASSERT_EQ(dialogs_.Texts().size(), 1u);
    const std::string message = dialogs_.Texts()[0];
    const std::size_t where = message.find((dir_ / presets::PresetFileName).string());
    EXPECT_NE(where, std::string::npos) << message;
    // find() returns the largest possible number when the text is missing, so this check also
    // fails if the reader's message is not there at all.
    EXPECT_LT(message.find(" an Position "), where) << "the reader's own message comes first: " << message;
    // The user still gets a usable list, filled with the example rows.
    EXPECT_EQ(Column(1), ExampleTempi);

    grid_->SetCell(2, 1, "edited");
    // Empty although nothing was written: after an unreadable start, closing skips the save, even
    // with edited cells, so that the user's file is not replaced by the example rows.
    EXPECT_EQ(list_->SaveAtClose(), "");
    EXPECT_EQ(ReadFileBytes(presets::PresetFileName), broken);
}

} // namespace
