/*
 * Builds a grid with leading fixed rows and columns, switchable options and separate column and
 * row sizes on top of QTableWidget. Moves of the current cell go through the grid's own selection
 * model, which asks AllowSelect and through it OnSelectCell; a refusal sets vetoed_, which also
 * blocks the selection that follows in the same input event. Structural changes raise silent_ so
 * that their own moves run no event, then bring items, titles and current cell back in line. Row 0
 * doubles as the column titles, so a change of its text has to be followed by ApplyFixedLayout.
 */
#include "StringGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

namespace platform {

// Every change of the current cell passes here: mouse, keys, code and the view's own moves.
class TStringGrid::TSelectionModel : public QItemSelectionModel {
public:
    TSelectionModel(QAbstractItemModel* model, TStringGrid* grid)
        : QItemSelectionModel(model, grid), grid_(grid) {}

    // The table's own destructor still selects; by then the grid's rules are gone.
    void Detach() { grid_ = nullptr; }

    // On a refusal nothing moves and vetoed_ stays set, which makes select() drop the rest of the
    // move and lets SelectCell report the failure. The comparison with currentIndex() tells
    // AllowSelect that the current cell is being chosen again.
    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        if (!grid_) {
            QItemSelectionModel::setCurrentIndex(index, command);
            return;
        }
        if (!grid_->AllowSelect(index, index == currentIndex())) {
            grid_->vetoed_ = true;
            return;
        }
        // The selection event may have switched whole-row selection; the new cell is shown the new way.
        if (command & (Select | Deselect | Toggle)) {
            // The flags were worked out before OnSelectCell ran, so the row and column bits are
            // dropped and Rows is set again from the option as it stands now. A NoUpdate command
            // has none of the three tested bits and passes unchanged.
            command &= ~(Rows | Columns);
            if (grid_->RowSelect())
                command |= Rows;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override {
        // A refused move must not leave the refused cell selected by the rest of the same input event.
        if (!grid_ || !grid_->vetoed_)
            QItemSelectionModel::select(selection, command);
    }

private:
    // Null after Detach; both overrides then behave as the plain Qt model does.
    TStringGrid* grid_;
};

// A line editor whose every keystroke is written to its cell at once, so the cell holds what the user
// sees while the editor is still open (the selection rules read the cell the selection leaves).
class TStringGrid::TCellDelegate : public QStyledItemDelegate {
public:
    explicit TCellDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // A persistent index follows its cell when rows or columns are inserted or removed and
        // turns invalid when the cell goes, so late typing cannot land in another cell.
        const QPersistentModelIndex cell(index);
        // textEdited is emitted for the user's typing but not for setText, so the refresh in
        // setEditorData does not write back to the cell again.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [cell](const QString& text) {
            if (cell.isValid())
                const_cast<QAbstractItemModel*>(cell.model())->setData(cell, text, Qt::EditRole);
        });
        // Remembered for CloseEditor, for Editor and for the key handling, which must tell the
        // editor's keys from the grid's own.
        grid_->editor_ = editor;
        return editor;
    }

    // Writing through calls back here; leaving equal text alone keeps the cursor where the user has it.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The cast relies on createEditor, which makes nothing but a QLineEdit.
        auto* line = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (line->text() != text)
            line->setText(text);
    }

private:
    TStringGrid* grid_;
};

namespace {

// Structural changes move the current cell themselves; no selection event is due for that.
class TSilent {
public:
    // A counter rather than a flag, so that scopes can nest: SetColCount raises it to 1,
    // ApplySizes inside it to 2 and back to 1, and the rest of SetColCount is still silent.
    explicit TSilent(int& counter) : counter_(counter) { ++counter_; }
    ~TSilent() { --counter_; }
    // A copy would lower the counter a second time when it is destroyed.
    TSilent(const TSilent&) = delete;
    TSilent& operator=(const TSilent&) = delete;

private:
    int& counter_;
};

constexpr Qt::ItemFlags DataCellFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
// Fixed cells stay enabled but can be neither selected nor edited.
constexpr Qt::ItemFlags FixedCellFlags = Qt::ItemIsEnabled;

} // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
    // setSelectionModel does not delete the model it replaces, so the old one is deleted here,
    // after the view has let go of it.
    QItemSelectionModel* original = selectionModel();
    selection_ = new TSelectionModel(model(), this);
    setSelectionModel(selection_);
    delete original;
    delegate_ = new TCellDelegate(this);
    setItemDelegate(delegate_);

    setSelectionMode(SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    // With a minimum of 0 the style's own lower limit does not apply, so rows and columns can be
    // made as small as the caller asks.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* titles = horizontalHeader();
    titles->setMinimumSectionSize(0);
    titles->setSectionResizeMode(QHeaderView::Fixed);
    titles->setHighlightSections(false);
    // Not clickable: a clickable header selects whole columns; its clicks are read in eventFilter.
    titles->setSectionsClickable(false);
    // Mouse and context menu events of a header arrive at its viewport, not at the header itself.
    titles->viewport()->installEventFilter(this);
    // The signal also comes when code resizes a section. ApplySizes is silent, so only other
    // resizes are stored here; without that test each column would get a width of its own and stop
    // following the default.
    connect(titles, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!silent_ && Option(goColSizing))
            colWidths_[col] = size;
    });

    // The toolkit's defaults for a new grid.
    for (TGridOption option :
         {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goSmoothScroll})
        options_[option] = true;
    // The counts come first, so that there are items and a current cell when ApplyEditing selects
    // it. The options above were set directly and reach the view through that call.
    SetColCount(5);
    SetRowCount(5);
    ApplyEditing();
}

TStringGrid::~TStringGrid() {
    selection_->Detach();
}

// The editor is closed while its cell still exists, so its text is committed. Own widths beyond
// the new end are forgotten: going from 5 columns to 3 drops those of columns 3 and 4, and columns
// added later start at the default width. A negative count is taken as 0.
void TStringGrid::SetColCount(int count) {
    TSilent silent(silent_);
    CloseEditor();
    QTableWidget::setColumnCount(std::max(0, count));
    colWidths_.erase(colWidths_.lower_bound(columnCount()), colWidths_.end());
    FillItems();
    ApplyFixedLayout();
    ApplySizes();
    EnsureCurrent();
}

// Works as SetColCount does, with rowHeights_ in place of colWidths_.
void TStringGrid::SetRowCount(int count) {
    TSilent silent(silent_);
    CloseEditor();
    QTableWidget::setRowCount(std::max(0, count));
    rowHeights_.erase(rowHeights_.lower_bound(rowCount()), rowHeights_.end());
    FillItems();
    ApplyFixedLayout();
    ApplySizes();
    EnsureCurrent();
}

void TStringGrid::SetFixedRows(int count) {
    if (std::max(0, count) == fixedRows_)
        return;
    TSilent silent(silent_);
    fixedRows_ = std::max(0, count);
    // A change of the fixed area is a design setting: the current cell starts over at its corner.
    selection_->clearCurrentIndex();
    // The item flags depend on the fixed area and are renewed for the whole grid before
    // EnsureCurrent picks a cell. With one fixed row and one fixed column that is column 1, row 1.
    FillItems();
    ApplyFixedLayout();
    ApplySizes();
    EnsureCurrent();
}

void TStringGrid::SetFixedCols(int count) {
    if (std::max(0, count) == fixedCols_)
        return;
    TSilent silent(silent_);
    fixedCols_ = std::max(0, count);
    // A change of the fixed area is a design setting: the current cell starts over at its corner.
    selection_->clearCurrentIndex();
    FillItems();
    ApplyFixedLayout();
    EnsureCurrent();
}

// Positions go column first here, while Qt's item and index take the row first. A position outside
// the grid reads as an empty string, just like an empty cell.
std::string TStringGrid::Cell(int col, int row) const {
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text().toStdString() : std::string();
}

void TStringGrid::SetCell(int col, int row, const std::string& text) {
    QTableWidgetItem* cell = item(row, col);
    if (!cell)
        return;
    cell->setText(QString::fromStdString(text));
    // The titles hold copies of row 0's text, so they have to be copied again.
    if (row == 0)
        ApplyFixedLayout();
}

// Empties the fixed cells and the titles too. The unchecked item pointers here, in MoveRow and in
// ExchangeRows rely on FillItems having put an item in each cell.
void TStringGrid::ClearCells() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            item(r, c)->setText(QString());
    ApplyFixedLayout();
}

int TStringGrid::Col() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

int TStringGrid::Row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Moves to the nearest cell outside the fixed area: in a 5 by 5 grid with one fixed row and
// column, SelectCell(9, 0) goes to column 4, row 1. Returns false when there is no such cell or
// OnSelectCell refuses.
bool TStringGrid::SelectCell(int col, int row) {
    // Has to come before the clamps, which need a lower bound that is not above the upper one.
    if (fixedRows_ >= rowCount() || fixedCols_ >= columnCount())
        return false;
    row = std::clamp(row, fixedRows_, rowCount() - 1);
    col = std::clamp(col, fixedCols_, columnCount() - 1);
    const QModelIndex cell = model()->index(row, col);
    // Makes AllowSelect ask OnSelectCell even for the cell that is already current. The old value
    // is put back because a handler may call SelectCell itself.
    const bool wasByCode = byCode_;
    byCode_ = true;
    vetoed_ = false;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect;
    if (RowSelect())
        command |= QItemSelectionModel::Rows;
    selection_->setCurrentIndex(cell, command);
    byCode_ = wasByCode;
    const bool selected = !vetoed_;
    // Left set, the flag would make the selection model ignore later selections.
    vetoed_ = false;
    if (selected)
        scrollTo(cell);
    return selected;
}

void TStringGrid::SetOptions(const TGridOptions& options) {
    options_ = options;
    ApplyEditing();
}

// The names come out in the order of TGridOption, whatever order they were set in.
QString TStringGrid::OptionNames() const {
    QStringList names;
    for (int o = 0; o < GridOptionCount; ++o)
        if (options_[o])
            names << GridOptionName(static_cast<TGridOption>(o));
    return names.join(' ');
}

// Replaces the whole set: "goTabs goEditing" turns these two on and all others off. Names that
// match no option are ignored, and case counts.
void TStringGrid::SetOptionNames(const QString& names) {
    TGridOptions options;
    const QStringList wanted = names.split(' ', Qt::SkipEmptyParts);
    for (int o = 0; o < GridOptionCount; ++o)
        options[o] = wanted.contains(GridOptionName(static_cast<TGridOption>(o)));
    SetOptions(options);
}

void TStringGrid::SetOption(TGridOption option, bool on) {
    options_[option] = on;
    ApplyEditing();
}

// In whole-row selection the current cell sits in the first column, so a click on another column of the
// current row is a new selection (which may switch back to cells).
void TStringGrid::MoveCurrentToFirstColumn() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.column() == fixedCols_ || fixedCols_ >= columnCount())
        return;
    TSilent silent(silent_);
    // NoUpdate leaves the selection as it is; ApplyEditing selects the row afterwards through
    // ShowCurrentSelected.
    selection_->setCurrentIndex(model()->index(current.row(), fixedCols_), QItemSelectionModel::NoUpdate);
}

// Moves the texts alone: row heights and the current cell stay at their positions. The editor is
// closed first so that its text is in the cell before the texts are read. Rows out of range change
// nothing.
void TStringGrid::MoveRow(int from, int to) {
    const int rows = rowCount();
    if (from < 0 || from >= rows || to < 0 || to >= rows || from == to)
        return;
    TSilent silent(silent_);
    CloseEditor();
    for (int c = 0; c < columnCount(); ++c) {
        std::vector<QString> texts;
        for (int r = 0; r < rows; ++r)
            texts.push_back(item(r, c)->text());
        // The rows between the two places shift by one. With texts A B C D, moving 0 to 2 gives B
        // C A D and moving 2 to 0 gives C A B D.
        if (from < to)
            std::rotate(texts.begin() + from, texts.begin() + from + 1, texts.begin() + to + 1);
        else
            std::rotate(texts.begin() + to, texts.begin() + from, texts.begin() + from + 1);
        for (int r = std::min(from, to); r <= std::max(from, to); ++r)
            item(r, c)->setText(texts[r]);
    }
    // Row 0 may be among the moved rows, and then the titles change.
    ApplyFixedLayout();
}

// Like MoveRow, this leaves row heights and the current cell where they are.
void TStringGrid::ExchangeRows(int a, int b) {
    const int rows = rowCount();
    if (a < 0 || a >= rows || b < 0 || b >= rows || a == b)
        return;
    TSilent silent(silent_);
    CloseEditor();
    for (int c = 0; c < columnCount(); ++c) {
        const QString text = item(a, c)->text();
        item(a, c)->setText(item(b, c)->text());
        item(b, c)->setText(text);
    }
    ApplyFixedLayout();
}

// Columns with a width of their own in colWidths_ keep it; the others take the new default.
void TStringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    defaultColWidthSet_ = true;
    ApplySizes();
}

// Unlike setting 64 by hand, this also marks the default as not set. Own column widths stay.
void TStringGrid::ResetDefaultColWidth() {
    defaultColWidth_ = 64;
    defaultColWidthSet_ = false;
    ApplySizes();
}

void TStringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    defaultRowHeightSet_ = true;
    ApplySizes();
}

void TStringGrid::ResetDefaultRowHeight() {
    defaultRowHeight_ = 24;
    defaultRowHeightSet_ = false;
    ApplySizes();
}

int TStringGrid::ColWidth(int col) const {
    const auto it = colWidths_.find(col);
    return it != colWidths_.end() ? it->second : defaultColWidth_;
}

void TStringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= columnCount())
        return;
    colWidths_[col] = width;
    ApplySizes();
}

int TStringGrid::RowHeight(int row) const {
    const auto it = rowHeights_.find(row);
    return it != rowHeights_.end() ? it->second : defaultRowHeight_;
}

void TStringGrid::SetRowHeight(int row, int height) {
    if (row < 0 || row >= rowCount())
        return;
    rowHeights_[row] = height;
    ApplySizes();
}

// Replaces all own widths: {1: 80} leaves column 1 at 80 and puts the others at the default.
// Columns outside the grid are dropped, so the counts have to be set before the sizes.
void TStringGrid::SetColWidths(const std::map<int, int>& widths) {
    colWidths_.clear();
    for (const auto& [col, width] : widths)
        if (col >= 0 && col < columnCount())
            colWidths_[col] = width;
    ApplySizes();
}

void TStringGrid::SetRowHeights(const std::map<int, int>& heights) {
    rowHeights_.clear();
    for (const auto& [row, height] : heights)
        if (row >= 0 && row < rowCount())
            rowHeights_[row] = height;
    ApplySizes();
}

void TStringGrid::SetFontSize(int points) {
    fontSize_ = points;
    QFont font = QApplication::font(this);
    // The size is applied to a fresh copy of the application's font, so 0 or less brings back the
    // normal size.
    if (points > 0)
        font.setPointSize(points);
    setFont(font);
}

// Takes a point in the grid's own coordinates and gives (column, row), or (-1, -1) where there is
// no cell. A point on the titles belongs to row 0, which they stand for.
QPoint TStringGrid::MouseToCell(QPoint gridPos) const {
    const QHeaderView* titles = horizontalHeader();
    if (!titles->isHidden() && titles->geometry().contains(gridPos)) {
        const int col = titles->logicalIndexAt(gridPos.x() - titles->geometry().x());
        return col >= 0 ? QPoint(col, 0) : QPoint(-1, -1);
    }
    // columnAt and rowAt expect viewport coordinates: if the viewport begins at (0, 24), the point
    // (10, 30) becomes (10, 6).
    const QPoint pos = gridPos - viewport()->geometry().topLeft();
    if (!viewport()->rect().contains(pos))
        return {-1, -1};
    const int col = columnAt(pos.x());
    const int row = rowAt(pos.y());
    if (col < 0 || row < 0)
        return {-1, -1};
    return {col, row};
}

// An open cell editor is a descendant of the grid, so the grid still counts as focused while the
// user types in a cell.
bool TStringGrid::HasFocusWithin() const {
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == this || isAncestorOf(focused));
}

// A closed editor can live on until the event loop deletes it, so the pointer alone does not show
// that a cell is being edited.
QLineEdit* TStringGrid::Editor() const {
    return state() == EditingState ? editor_.data() : nullptr;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects; the right one asks for the context menu alone.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && IsFixed(index.column(), index.row())) {
        if (OnHeaderClick) {
            // The row is tested first, so a cell that lies in both fixed areas counts as a column
            // heading. The click stops here and does not reach the table's selection.
            const bool isColumn = index.row() < fixedRows_;
            OnHeaderClick(this, isColumn, isColumn ? index.column() : index.row());
        }
        event->accept();
        return;
    }
    // A refusal holds for one input event: the flag is cleared before the event, so no old refusal
    // blocks it, and after it, so that later selections by code get through.
    vetoed_ = false;
    QTableWidget::mousePressEvent(event);
    vetoed_ = false;
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    vetoed_ = false;
    QTableWidget::mouseMoveEvent(event);
    vetoed_ = false;
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    // A key the editor left unhandled comes on to the grid; the key event has run for it already.
    const bool fromEditor = editor_ && QApplication::focusWidget() == editor_;
    if (OnKeyDown && !fromEditor) {
        int key = event->key();
        OnKeyDown(this, key, event->modifiers());
        // A handler that sets the key to 0 has used it up, and the table neither moves nor starts
        // editing.
        if (key == 0) {
            event->accept();
            return;
        }
    }
    vetoed_ = false;
    QTableWidget::keyPressEvent(event);
    vetoed_ = false;
}

bool TStringGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        // The event's position is relative to the viewport; it is mapped so that OnContextPopup
        // gets grid coordinates here as it does for the titles.
        ContextPopup(viewport()->mapTo(this, static_cast<QContextMenuEvent*>(event)->pos()));
        event->accept();
        return true;
    }
    return QTableWidget::viewportEvent(event);
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    QWidget* titles = horizontalHeader()->viewport();
    if (watched == titles) {
        switch (event->type()) {
        case QEvent::ContextMenu:
            ContextPopup(titles->mapTo(this, static_cast<QContextMenuEvent*>(event)->pos()));
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int col = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && col >= 0 && OnHeaderClick)
                OnHeaderClick(this, true, col);
            // The release is reported but not consumed, so the header can finish its own work,
            // such as a column resize.
            break;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::KeyPress && OnKeyDown && watched == editor_) {
        // Keys typed into the cell editor reach the grid's key event first, as the grid's own keys do.
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        OnKeyDown(this, key, keyEvent->modifiers());
        if (key == 0)
            return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

// Refuses fixed cells before the delegate is asked for an editor. For other cells the base call
// creates it through createEditor, which sets editor_.
bool TStringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && IsFixed(index.column(), index.row()))
        return false;
    const bool editing = QTableWidget::edit(index, trigger, event);
    // Installed after the view's own filter, so this one sees the editor's keys first.
    if (editing && editor_)
        editor_->installEventFilter(this);
    return editing;
}

bool TStringGrid::IsFixed(int col, int row) const {
    return row < fixedRows_ || col < fixedCols_;
}

// The order of the tests matters. Silent moves and an invalid index pass without an event, fixed
// cells are refused without one, and input on the current cell passes without one unless
// SelectCell asked. Only then does OnSelectCell decide; with no handler the answer is yes.
bool TStringGrid::AllowSelect(const QModelIndex& index, bool sameCell) {
    if (silent_ || !index.isValid())
        return true;
    if (IsFixed(index.column(), index.row()))
        return false;
    if (sameCell && !byCode_)
        return true;
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, index.column(), index.row(), canSelect);
    return canSelect;
}

void TStringGrid::ContextPopup(QPoint gridPos) {
    bool handled = false;
    if (OnContextPopup)
        OnContextPopup(this, gridPos, handled);
}

// With one or more fixed rows, row 0 is shown as the column titles, which stay in place while the
// rows scroll.
void TStringGrid::ApplyFixedLayout() {
    const bool titleRow = fixedRows_ >= 1 && rowCount() > 0;
    horizontalHeader()->setVisible(titleRow);
    // Row 0 is hidden while the titles show it, so it does not appear twice. Its items still hold
    // the text that Cell and SetCell work on.
    if (rowCount() > 0)
        setRowHidden(0, titleRow);
    if (!titleRow)
        return;
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem* title = horizontalHeaderItem(c);
        if (!title) {
            title = new QTableWidgetItem;
            setHorizontalHeaderItem(c, title);
        }
        title->setText(item(0, c)->text());
    }
}

// Carries options_ over to the view and has to run after each change to them. Whole-row selection
// switches editing off even when goEditing is on. The selection comes last, because it depends on
// the behaviour and the current column set before it.
void TStringGrid::ApplyEditing() {
    const bool editable = options_[goEditing] && !options_[goRowSelect];
    setEditTriggers(editable ? EditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed)
                             : EditTriggers(NoEditTriggers));
    if (!editable)
        CloseEditor();
    setSelectionBehavior(options_[goRowSelect] ? SelectRows : SelectItems);
    if (options_[goRowSelect])
        MoveCurrentToFirstColumn();
    setTabKeyNavigation(options_[goTabs]);
    // The view has one switch for both directions, so either line option turns on all grid lines.
    setShowGrid(options_[goVertLine] || options_[goHorzLine]);
    horizontalHeader()->setSectionResizeMode(options_[goColSizing] ? QHeaderView::Interactive
                                                                   : QHeaderView::Fixed);
    ShowCurrentSelected();
}

void TStringGrid::ApplySizes() {
    TSilent silent(silent_);
    // The defaults go first, because setting one can resize sections that exist already; the loops
    // then give each column and row its own size.
    horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, ColWidth(c));
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, RowHeight(r));
    // The titles stand in for row 0 and take its height.
    horizontalHeader()->setFixedHeight(RowHeight(0));
}

// Creates items where they are missing and keeps the text of those already there. The flags are
// set on all of them, since a cell may have entered or left the fixed area.
void TStringGrid::FillItems() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* cell = item(r, c);
            if (!cell) {
                cell = new QTableWidgetItem;
                setItem(r, c, cell);
            }
            cell->setFlags(IsFixed(c, r) ? FixedCellFlags : DataCellFlags);
        }
}

void TStringGrid::ShowCurrentSelected() {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect;
    if (RowSelect())
        command |= QItemSelectionModel::Rows;
    // With a refusal still pending, the selection model would ignore the call below.
    vetoed_ = false;
    selection_->select(current, command);
}

// The grid always has a current cell while it has one to select, as the toolkit's grid does; moving it
// there is no selection by the user and runs no event.
void TStringGrid::EnsureCurrent() {
    TSilent silent(silent_);
    const QModelIndex current = currentIndex();
    if (current.isValid() && !IsFixed(current.column(), current.row()))
        return;
    if (fixedRows_ < rowCount() && fixedCols_ < columnCount()) {
        selection_->setCurrentIndex(model()->index(fixedRows_, fixedCols_), QItemSelectionModel::NoUpdate);
        ShowCurrentSelected();
    } else {
        // There is no cell outside the fixed area, so both the selection and the current cell are
        // removed.
        selection_->clear();
    }
}

// Commits before closing, since closing alone does not write the text to the cell. NoHint keeps
// the view from opening another cell's editor, and the pointer is cleared because the editor
// itself may be deleted later.
void TStringGrid::CloseEditor() {
    if (!editor_ || state() != EditingState)
        return;
    QLineEdit* editor = editor_;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    editor_.clear();
}

} // namespace platform
