#pragma once

#include "platform/widgets/Control.h"

#include <QGroupBox>
#include <QStringList>
#include <string>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace platform {

// A framed group of radio buttons, one item per line, the items sharing the height equally; the caption
// is the frame's title. ItemIndex is the checked item, -1 for none. OnClick fires whenever ItemIndex
// changes, by a click, by keys or by code; a set to the current index fires nothing. An index outside the
// items selects nothing. Designed as a QGroupBox (title = Caption) with the dynamic property "Items" (a
// string list, stdset="0" in the form description). uic sets string properties after all others, so the
// window selects the designed item in code.
class TRadioGroup : public TControl<QGroupBox> {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ QItems WRITE SetQItems)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    std::string Caption() const { return title().toStdString(); }
    void SetCaption(const std::string& caption) { setTitle(QString::fromStdString(caption)); }

    std::vector<std::string> Items() const;
    // Replaces the items; no item is checked afterwards.
    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);

    // The button of item i, for tests and focus handling; nullptr outside the items.
    QRadioButton* Button(int i) const;

    TNotifyEvent OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList QItems() const;
    void SetQItems(const QStringList& items);
    void LayoutButtons();
    void Select(int index);

    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    int itemIndex_ = -1;
};

} // namespace platform
