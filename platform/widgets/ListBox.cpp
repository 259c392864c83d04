/*
 * Builds two single-selection lists on QListWidget, which share the helpers for reading texts,
 * checking an index and selecting a row. The plain list turns itemClicked, and key presses that
 * move the current row, into OnClick. The list with tick boxes turns itemChanged into
 * OnClickCheck, unless settingByCode_ marks the change as made by code.
 */
#include "platform/widgets/ListBox.h"
#include "platform/widgets/EventCall.h"

#include "platform/Exceptions.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace platform {

namespace {

// Gives every line of a list the same height.
class TFixedHeightDelegate : public QStyledItemDelegate {
public:
    TFixedHeightDelegate(QObject* parent, const int& height) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (height_ > 0)
            size.setHeight(height_);
        return size;
    }

private:
    // Refers to the list's own itemHeight_ instead of copying it, so a new height needs no call
    // into the delegate.
    const int& height_;
};

std::vector<std::string> TextsOf(const QListWidget& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text().toStdString());
    return texts;
}

QListWidgetItem& ItemAt(const QListWidget& list, int i) {
    QListWidgetItem* item = list.item(i);
    // item() gives null outside the items: in a list of 3, both -1 and 3 throw here. The returned
    // reference is good only while the item stays in the list.
    if (item == nullptr)
        throw EListError(i);
    return *item;
}

std::string TextOf(const QListWidget& list, int i) {
    return ItemAt(list, i).text().toStdString();
}

// Selects row index, or nothing when it lies outside the items.
void SelectRow(QListWidget& list, int index) {
    // With 3 items, 0 to 2 select a row, while -1 and 3 clear the current row and the selection,
    // which Qt tracks separately.
    if (index < 0 || index >= list.count()) {
        list.setCurrentRow(-1);
        list.clearSelection();
        return;
    }
    list.setCurrentRow(index);
}

} // namespace

TListBox::TListBox(QWidget* parent) : TControl<QListWidget>(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // setItemDelegate takes no ownership; the delegate is deleted through its parent, this list.
    setItemDelegate(new TFixedHeightDelegate(this, itemHeight_));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { CallEvent(OnClick, this); });
}

std::vector<std::string> TListBox::Items() const {
    return TextsOf(*this);
}

void TListBox::SetItems(const std::vector<std::string>& items) {
    clear();
    for (const std::string& item : items)
        addItem(QString::fromStdString(item));
}

std::string TListBox::Item(int i) const {
    return TextOf(*this, i);
}

void TListBox::SetItemIndex(int index) {
    SelectRow(*this, index);
}

void TListBox::SetItemHeight(int pixels) {
    itemHeight_ = pixels;
    // Lays the lines out again, so that the delegate is asked for their size with the new height.
    doItemsLayout();
}

void TListBox::keyPressEvent(QKeyEvent* event) {
    // The base class does the moving, so comparing the row before and after shows whether the key
    // had an effect: Up on row 0 stays at 0 and fires nothing.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before)
        CallEvent(OnClick, this);
}

TCheckListBox::TCheckListBox(QWidget* parent) : TControl<QListWidget>(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!settingByCode_)
            CallEvent(OnClickCheck, this);
    });
}

std::vector<std::string> TCheckListBox::Items() const {
    return TextsOf(*this);
}

void TCheckListBox::SetItems(const std::vector<std::string>& items) {
    clear();
    for (const std::string& item : items)
        AddItem(item);
}

void TCheckListBox::AddItem(const std::string& text) {
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt shows a tick box only for an item that has a check state, so even an unticked one needs
    // it set.
    item->setCheckState(Qt::Unchecked);
    settingByCode_ = true;
    // The list now owns the item and deletes it on clear().
    addItem(item);
    settingByCode_ = false;
}

std::string TCheckListBox::Item(int i) const {
    return TextOf(*this, i);
}

bool TCheckListBox::Checked(int i) const {
    return ItemAt(*this, i).checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int i, bool checked) {
    // Looked up before the flag is raised, so a bad index throws with settingByCode_ still false.
    QListWidgetItem& it = ItemAt(*this, i);
    settingByCode_ = true;
    // itemChanged is emitted inside this call, while the flag is still set.
    it.setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    settingByCode_ = false;
}

void TCheckListBox::SetItemIndex(int index) {
    SelectRow(*this, index);
}

} // namespace platform
