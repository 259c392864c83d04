// The string grid on a real, shown Qt table: the selection event's timing, whole-row selection, the cell
// editor, the title row, moving rows, sizes and the context-menu, title-click and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/grid/StringGrid.h"

using platform::TStringGrid;

namespace {

// One record for each OnSelectCell call. currentRowBefore is read from Row() inside the handler,
// so it tells whether the event ran before or after the current cell moved.
struct Selection {
    int col, row;
    int currentRowBefore; // the grid's current row while the event runs
};

class StringGrid : public ::testing::Test {
protected:
    // The cells are filled and the structure set before OnSelectCell is assigned, so selections_
    // starts empty whatever the preparation does to the current cell. A fatal failure here makes
    // GoogleTest skip the test body.
    void SetUp() override {
        grid_ = std::make_unique<TStringGrid>();
        grid_->resize(500, 300);
        grid_->SetColCount(6);
        grid_->SetRowCount(6);
        // Without fixed columns, column 0 can be selected like the others. A click in a fixed
        // column goes to OnHeaderClick instead.
        grid_->SetFixedCols(0);
        grid_->SetOption(platform::goEditing, true);
        // Row 0 gets the titles "T0" to "T5", and the other cells hold their own "col:row", such
        // as "2:3". After a move the text still tells where a cell came from.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                grid_->SetCell(
                    c, r, r == 0 ? "T" + std::to_string(c) : std::to_string(c) + ":" + std::to_string(r));
        // The handler reads allow_ at each call, so a test can start refusing selections halfway
        // through.
        grid_->OnSelectCell = [this](QObject* sender, int col, int row, bool& canSelect) {
            EXPECT_EQ(sender, grid_.get());
            selections_.push_back({col, row, grid_->Row()});
            canSelect = allow_;
        };
        grid_->show();
        grid_->activateWindow();
        // The key and focus checks depend on the grid being the active window, so no test may
        // start earlier.
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid_.get()));
    }

    // The model takes row before column, the reverse of the grid's own calls. The point is in
    // viewport coordinates, and a hidden row has no visible rectangle to click.
    QPoint CellCentre(int col, int row) const {
        return grid_->visualRect(grid_->model()->index(row, col)).center();
    }
    void Click(int col, int row) {
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, CellCentre(col, row));
    }

    std::unique_ptr<TStringGrid> grid_;
    std::vector<Selection> selections_;
    bool allow_ = true;
};

// The current row runs 1, 3, 4, 5. Each event must report the row it starts from, so the three
// records hold 1, 3 and 4 as the row before.
TEST_F(StringGrid, SelectionEventRunsBeforeTheCurrentCellMovesByMouseKeyAndCode) {
    ASSERT_EQ(grid_->Row(), 1); // a new grid has a current cell without any event
    ASSERT_TRUE(selections_.empty());

    Click(2, 3);
    QTest::keyClick(grid_.get(), Qt::Key_Down);
    grid_->SelectCell(4, 5);

    ASSERT_EQ(selections_.size(), 3u);
    EXPECT_EQ(selections_[0].col, 2);
    EXPECT_EQ(selections_[0].row, 3);
    EXPECT_EQ(selections_[0].currentRowBefore, 1);
    EXPECT_EQ(selections_[1].row, 4);
    EXPECT_EQ(selections_[1].currentRowBefore, 3);
    EXPECT_EQ(selections_[2].col, 4);
    EXPECT_EQ(selections_[2].row, 5);
    EXPECT_EQ(selections_[2].currentRowBefore, 4);
    EXPECT_EQ(grid_->Col(), 4);
    EXPECT_EQ(grid_->Row(), 5);
}

// The three events come from the two SelectCell calls and SetRow. The click lands on the cell that
// is already current and adds none.
TEST_F(StringGrid, CodeSelectingTheCurrentCellRunsTheEventAgainAClickDoesNot) {
    grid_->SelectCell(2, 3);
    grid_->SelectCell(2, 3);
    grid_->SetRow(3);
    Click(2, 3);
    EXPECT_EQ(selections_.size(), 3u);
}

// A row out of range is moved to the nearest data row, not refused: 0 becomes 1, below the title
// row, and 9 becomes 5, the last of six. The event gets the corrected row, and it runs for row 1
// although that row is already current.
TEST_F(StringGrid, CodeSelectionStaysInsideTheDataRows) {
    EXPECT_TRUE(grid_->SetRow(0));
    EXPECT_EQ(grid_->Row(), 1);
    EXPECT_TRUE(grid_->SetRow(9));
    EXPECT_EQ(grid_->Row(), 5);
    ASSERT_EQ(selections_.size(), 2u);
    EXPECT_EQ(selections_[0].row, 1);
    EXPECT_EQ(selections_[1].row, 5);
}

// Of the four events, the first is accepted and three are refused. Qt keeps its selection apart
// from the current cell, so the test also checks that the highlighted cell stayed in row 2.
TEST_F(StringGrid, RefusedSelectionKeepsTheCurrentCellForEveryWayOfSelecting) {
    grid_->SelectCell(1, 2);
    allow_ = false;
    EXPECT_FALSE(grid_->SelectCell(3, 4));
    Click(3, 4);
    QTest::keyClick(grid_.get(), Qt::Key_Down);
    EXPECT_EQ(selections_.size(), 4u);
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_EQ(grid_->Row(), 2);
    const QModelIndexList selected = grid_->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 2);
}

TEST_F(StringGrid, StructuralChangesMoveTheCurrentCellWithoutAnEvent) {
    grid_->SetRow(5);
    // SetRow does run the event, so its record is dropped before the structural changes are
    // watched.
    selections_.clear();
    grid_->SetRowCount(5);
    // Five rows leave 0 to 4, so the current row 5 falls back to the last one left.
    EXPECT_EQ(grid_->Row(), 4);
    grid_->MoveRow(4, 1);
    grid_->ExchangeRows(1, 2);
    grid_->SetRowCount(8);
    EXPECT_TRUE(selections_.empty());
}

TEST_F(StringGrid, WholeRowSelectionSelectsTheRowAndStopsEditing) {
    grid_->SelectCell(2, 3);
    grid_->SetRowSelect(true);
    // One row of six columns makes six selected indexes. The typed "x" must then open no editor,
    // although the fixture turned goEditing on.
    EXPECT_EQ(grid_->selectionModel()->selectedIndexes().size(), 6);
    QTest::keyClicks(grid_.get(), "x");
    EXPECT_EQ(grid_->Editor(), nullptr);
    EXPECT_EQ(grid_->Cell(2, 3), "2:3");

    // The current cell of a selected row is its first cell: clicking another column is a new selection.
    EXPECT_EQ(grid_->Col(), 0);
    Click(2, 3);
    // The two events are the first SelectCell and this click. Switching to whole-row selection
    // moved the current column from 2 to 0 without one.
    ASSERT_EQ(selections_.size(), 2u);
    EXPECT_EQ(selections_[1].col, 2);

    // Going back to cell selection shrinks the selection to one index, and typing opens the editor
    // again without goEditing being set anew.
    grid_->SetRowSelect(false);
    EXPECT_EQ(grid_->selectionModel()->selectedIndexes().size(), 1);
    QTest::keyClicks(grid_.get(), "x");
    EXPECT_NE(grid_->Editor(), nullptr);
}

TEST_F(StringGrid, TypedTextIsInTheCellWhileTheEditorIsOpenAndTheEditorCountsAsTheGrid) {
    grid_->SelectCell(1, 3);
    QTest::keyClicks(grid_.get(), "a"); // opens the editor, which takes the focus and the next keys
    QLineEdit* editor = grid_->Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "bc d");
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_TRUE(grid_->HasFocusWithin());
    EXPECT_EQ(grid_->Cell(1, 3), "abc d");
    EXPECT_EQ(editor->text(), "abc d");

    // The selection event reads the cell the selection leaves while the editor is still open.
    std::string seen;
    // This replaces the fixture's handler, so selections_ records nothing from here on. Reading
    // the cell inside the event shows that the typed text is stored before the editor closes.
    grid_->OnSelectCell = [&](QObject*, int, int, bool&) { seen = grid_->Cell(1, 3); };
    Click(1, 4);
    EXPECT_EQ(seen, "abc d");
    EXPECT_EQ(grid_->Editor(), nullptr);
    EXPECT_EQ(grid_->Cell(1, 3), "abc d");

    // A second window takes the focus away. It has to be active first, because a widget has
    // keyboard focus only in the active window.
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    elsewhere.setFocus();
    EXPECT_FALSE(grid_->HasFocusWithin());
}

TEST_F(StringGrid, ACellChangedByCodeShowsInTheOpenEditor) {
    grid_->SelectCell(1, 3);
    QTest::keyClicks(grid_.get(), "abc");
    ASSERT_NE(grid_->Editor(), nullptr);
    // The new value replaces the typed "abc" in the open editor; the two are not merged.
    grid_->SetCell(1, 3, "120");
    EXPECT_EQ(grid_->Editor()->text(), "120");
}

// Row 0 remains an ordinary cell row in the data, but its table row is hidden and the header shows
// its text. SetCell on row 0 must therefore reach the header too. With no fixed rows, row 0 is
// visible and can be selected.
TEST_F(StringGrid, FixedRowIsTheTitleRowAndNeverSelected) {
    EXPECT_FALSE(grid_->horizontalHeader()->isHidden());
    EXPECT_TRUE(grid_->isRowHidden(0));
    EXPECT_EQ(grid_->horizontalHeaderItem(2)->text(), "T2");
    grid_->SetCell(2, 0, "Titel");
    EXPECT_EQ(grid_->horizontalHeaderItem(2)->text(), "Titel");
    QTest::keyClick(grid_.get(), Qt::Key_Up);
    EXPECT_EQ(grid_->Row(), 1);
    EXPECT_TRUE(selections_.empty());

    grid_->SetFixedRows(0);
    EXPECT_TRUE(grid_->horizontalHeader()->isHidden());
    EXPECT_FALSE(grid_->isRowHidden(0));
    grid_->SelectCell(0, 0);
    EXPECT_EQ(grid_->Row(), 0);
}

// The flag tells what the index means: true with column 3 for the title, false with row 4 for the
// fixed column. Neither click may count as a selection.
TEST_F(StringGrid, TitleClickAndFixedColumnClickReportTheirIndex) {
    std::vector<std::pair<bool, int>> clicks;
    grid_->OnHeaderClick = [&](QObject*, bool isColumn, int index) { clicks.emplace_back(isColumn, index); };
    QHeaderView* titles = grid_->horizontalHeader();
    // The section's left edge plus 5 pixels lies inside title 3. The header has its own viewport,
    // so the fixture's Click can't reach it.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(3) + 5, titles->height() / 2));
    grid_->SetFixedCols(1);
    Click(0, 4);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(true, 3));
    EXPECT_EQ(clicks[1], std::make_pair(false, 4));
    EXPECT_TRUE(selections_.empty());
}

TEST_F(StringGrid, MovingRowsShiftsTheRowsBetween) {
    // Row 2 is taken out and put in at 5, so rows 3 to 5 move up by one and the order becomes 1,
    // 3, 4, 5, 2. The reverse move must restore every row.
    grid_->MoveRow(2, 5);
    EXPECT_EQ(grid_->Cell(1, 2), "1:3");
    EXPECT_EQ(grid_->Cell(1, 4), "1:5");
    EXPECT_EQ(grid_->Cell(1, 5), "1:2");
    grid_->MoveRow(5, 2);
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(grid_->Cell(1, r), "1:" + std::to_string(r));
    grid_->ExchangeRows(1, 5);
    EXPECT_EQ(grid_->Cell(0, 1), "0:5");
    EXPECT_EQ(grid_->Cell(5, 5), "5:1");
}

TEST_F(StringGrid, SizesAndFont) {
    grid_->SetDefaultRowHeight(22);
    grid_->SetColWidth(2, 140);
    EXPECT_EQ(grid_->rowHeight(3), 22);
    EXPECT_EQ(grid_->horizontalHeader()->height(), 22);
    EXPECT_EQ(grid_->columnWidth(2), 140);
    // Column 3 keeps the default width of 64, and ColWidths counts just the one column that was
    // given a width.
    EXPECT_EQ(grid_->columnWidth(3), 64);
    EXPECT_EQ(grid_->ColWidths().size(), 1u);
    grid_->SetRowCount(9); // new rows take the default height
    EXPECT_EQ(grid_->rowHeight(8), 22);

    // A size of 0 means that no font size has been set on the grid yet.
    EXPECT_EQ(grid_->FontSize(), 0);
    grid_->SetFontSize(11);
    EXPECT_EQ(grid_->font().pointSize(), 11);
    EXPECT_EQ(grid_->FontSize(), 11);
}

TEST_F(StringGrid, ContextRequestGivesTheMousePositionOnTheGridAndItsCell) {
    std::vector<QPoint> positions;
    grid_->OnContextPopup = [&](QObject*, QPoint pos, bool&) { positions.push_back(pos); };
    const QPoint inViewport = CellCentre(2, 3);
    QContextMenuEvent onCell(QContextMenuEvent::Mouse, inViewport,
                             grid_->viewport()->mapToGlobal(inViewport));
    QApplication::sendEvent(grid_->viewport(), &onCell);
    QContextMenuEvent onTitles(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(grid_->horizontalHeader()->viewport(), &onTitles);

    ASSERT_EQ(positions.size(), 2u);
    // The event arrives in viewport coordinates but the handler gets grid coordinates, which
    // MouseToCell expects. The two differ by the space the header takes.
    EXPECT_EQ(positions[0], grid_->viewport()->mapTo(grid_.get(), inViewport));
    EXPECT_EQ(grid_->MouseToCell(positions[0]), QPoint(2, 3));
    // A point on the titles belongs to row 0, although that table row is hidden. A point outside
    // the grid gives -1 for both.
    EXPECT_EQ(grid_->MouseToCell(positions[1]).y(), 0);
    EXPECT_EQ(grid_->MouseToCell(QPoint(-5, -5)), QPoint(-1, -1));
    EXPECT_TRUE(selections_.empty()); // the request itself selects nothing
}

TEST_F(StringGrid, KeyEventSeesGridAndEditorKeysAndCanConsumeThem) {
    std::vector<int> keys;
    // The key is passed by reference, and setting it to 0 consumes it. It is recorded first, so
    // consumed keys show up in the list as well.
    grid_->OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        if (key == Qt::Key_Down)
            key = 0;
    };
    grid_->SelectCell(2, 1);
    keys.clear();
    QTest::keyClick(grid_.get(), Qt::Key_Down); // consumed: the grid does not move
    EXPECT_EQ(grid_->Row(), 1);
    QTest::keyClicks(grid_.get(), "7");
    ASSERT_NE(grid_->Editor(), nullptr);
    QTest::keyClick(grid_->Editor(), Qt::Key_Return);
    // The 7 that opens the editor is reported once, not again by the editor, while Return comes
    // from the editor itself.
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_7, Qt::Key_Return}));
    EXPECT_EQ(grid_->Cell(2, 1), "7");
}

} // namespace

namespace {

// What a form description sets: through uic's calls on the grid's type and through setProperty.
TEST(StringGridDesign, PropertiesOfTheFormDescriptionGoThroughTheGridsRules) {
    TStringGrid grid;
    grid.setColumnCount(6);
    grid.setProperty("rowCount", 2);
    grid.setProperty("fixedCols", 0);
    // The string is the whole set of options: goRangeSelect is off because it isn't named. The
    // unknown name is dropped without disturbing the ones after it, and the rest read back in the
    // same order.
    grid.setProperty("options", "goVertLine goEditing goNoSuchOption goSmoothScroll");
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.RowCount(), 2);
    grid.SetCell(5, 1, "x"); // the new cells exist
    EXPECT_EQ(grid.Cell(5, 1), "x");
    EXPECT_TRUE(grid.isRowHidden(0));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_TRUE(grid.Option(platform::goEditing));
    EXPECT_FALSE(grid.Option(platform::goRangeSelect));
    EXPECT_EQ(grid.property("options").toString(), "goVertLine goEditing goSmoothScroll");
}

} // namespace
