#pragma once

#include <QPointer>
#include <QTableWidget>
#include <functional>
#include <map>
#include <string>

#include "platform/grid/GridOptions.h"

class QLineEdit;

namespace platform {

// A table of text cells with the behaviour the window's grids rely on: a selection event that runs
// before the selection moves (also when code selects the current cell again), whole-row selection that
// can be switched on and off, in-place editing whose typed text is in the cell at once, fixed title
// rows, moving rows, explicit column widths and a default row height, and events for the context menu,
// title clicks and keys.
//
// Cells are addressed (column, row) with row 0 at the top. With one fixed row, row 0 is shown as the
// column titles above the scrolling rows; fixed rows and columns are never selected or edited.
// Every call belongs to the GUI thread.
class TStringGrid : public QTableWidget {
    Q_OBJECT
    // For the form description: uic and setProperty reach the grid through its own rules.
    Q_PROPERTY(int rowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int columnCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int fixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int fixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(QString options READ OptionNames WRITE SetOptionNames)

public:
    // Before the current cell moves to (col, row); setting canSelect to false keeps the old cell.
    using TSelectCellEvent = std::function<void(QObject* sender, int col, int row, bool& canSelect)>;
    // A context-menu request; mousePos counts from the grid's top-left corner.
    using TContextPopupEvent = std::function<void(QObject* sender, QPoint mousePos, bool& handled)>;
    // A click on a fixed cell: a column title (isColumn, index = column) or a fixed column (index = row).
    using THeaderClickEvent = std::function<void(QObject* sender, bool isColumn, int index)>;
    // A key pressed while the grid or its cell editor has the focus, before the grid handles it; key is
    // a Qt::Key value, and setting it to 0 keeps the key from the grid.
    using TKeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;

    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    TSelectCellEvent OnSelectCell;
    TContextPopupEvent OnContextPopup;
    THeaderClickEvent OnHeaderClick;
    TKeyEvent OnKeyDown;

    // Size. New cells are empty; cells that remain keep their text.
    int ColCount() const { return columnCount(); }
    void SetColCount(int count);
    int RowCount() const { return rowCount(); }
    void SetRowCount(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);

    // Cells[col][row]: UTF-8 text. Reading outside the grid gives ""; writing there does nothing.
    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);
    // Empties every cell, the fixed ones included.
    void ClearCells();

    // The current cell; -1 when the grid has no selectable cell.
    int Col() const;
    int Row() const;
    // Selects a cell by code: the position is kept inside the selectable cells, and OnSelectCell runs
    // even when the cell is already the current one. Returns whether the cell was selected.
    bool SelectCell(int col, int row);
    bool SetRow(int row) { return SelectCell(Col(), row); }
    bool SetCol(int col) { return SelectCell(col, Row()); }

    // Qt's names of the size setters, hiding the table's own, so generated form code sizes the grid
    // through the grid's rules.
    void setRowCount(int count) { SetRowCount(count); }
    void setColumnCount(int count) { SetColCount(count); }

    TGridOptions Options() const { return options_; }
    // The options that are on, by name, separated by blanks ("goEditing goRowSelect"); unknown names
    // are ignored.
    QString OptionNames() const;
    void SetOptionNames(const QString& names);
    void SetOptions(const TGridOptions& options);
    bool Option(TGridOption option) const { return options_[option]; }
    void SetOption(TGridOption option, bool on);
    // Whole-row selection (goRowSelect): the current row is shown selected, cells are not edited, and
    // the current cell is in the first column.
    bool RowSelect() const { return Option(goRowSelect); }
    void SetRowSelect(bool on) { SetOption(goRowSelect, on); }

    // Moves row `from` to position `to`; the rows between shift by one toward `from`.
    void MoveRow(int from, int to);
    void ExchangeRows(int a, int b);

    // Sizes in pixels. A default that was never set is the toolkit's (64 wide, 24 high).
    int DefaultColWidth() const { return defaultColWidth_; }
    bool DefaultColWidthSet() const { return defaultColWidthSet_; }
    void SetDefaultColWidth(int width);
    void ResetDefaultColWidth();
    int DefaultRowHeight() const { return defaultRowHeight_; }
    bool DefaultRowHeightSet() const { return defaultRowHeightSet_; }
    void SetDefaultRowHeight(int height);
    void ResetDefaultRowHeight();
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    // The widths and heights set one by one, by index; the others follow the default.
    const std::map<int, int>& ColWidths() const { return colWidths_; }
    void SetColWidths(const std::map<int, int>& widths);
    const std::map<int, int>& RowHeights() const { return rowHeights_; }
    void SetRowHeights(const std::map<int, int>& heights);

    // Font size in points; 0 while the grid uses the default font.
    int FontSize() const { return fontSize_; }
    void SetFontSize(int points);

    // The background colour's name as the grid file stores it ("clWindow").
    const std::string& ColorName() const { return colorName_; }
    void SetColorName(const std::string& name) { colorName_ = name; }

    // The cell under a point counted from the grid's top-left corner, as (col, row); the title row is
    // row 0; (-1, -1) outside the cells.
    QPoint MouseToCell(QPoint gridPos) const;

    // Whether the grid or its cell editor has the keyboard focus (the window lets the space bar through
    // to them).
    bool HasFocusWithin() const;
    // The open cell editor, or nullptr.
    QLineEdit* Editor() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    class TSelectionModel;
    class TCellDelegate;
    friend class TSelectionModel;
    friend class TCellDelegate;

    bool IsFixed(int col, int row) const;
    bool AllowSelect(const QModelIndex& index, bool sameCell);
    void ContextPopup(QPoint gridPos);
    void ApplyFixedLayout();
    void ApplyEditing();
    void ApplySizes();
    void FillItems();
    void ShowCurrentSelected();
    void MoveCurrentToFirstColumn();
    void EnsureCurrent();
    void CloseEditor();

    TSelectionModel* selection_ = nullptr;
    TCellDelegate* delegate_ = nullptr;
    QPointer<QLineEdit> editor_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    TGridOptions options_;
    int defaultColWidth_ = 64;
    bool defaultColWidthSet_ = false;
    int defaultRowHeight_ = 24;
    bool defaultRowHeightSet_ = false;
    std::map<int, int> colWidths_;
    std::map<int, int> rowHeights_;
    int fontSize_ = 0;
    std::string colorName_ = "clWindow";
    int silent_ = 0;      // structural changes move the current cell without an event
    bool byCode_ = false; // SelectCell is selecting: the same cell counts as a new selection
    bool vetoed_ = false; // OnSelectCell refused: the rest of this input event selects nothing
};

} // namespace platform
