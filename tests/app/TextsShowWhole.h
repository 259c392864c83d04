#pragma once

// Whether a text on a page shows whole: not cut off by its control, a group around it or the page's
// edge, and not under a neighbour. Each check gives a description of the problem, empty when none.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QStyle>
#include <QWidget>

namespace apptest {

// What hides part of a text that stands at `text` (in widget's coordinates) on a page: the widget or a
// group around it cutting it off, the page's edge (two pixels of room), or a shown control beside it
// lying over it. Empty when the text shows whole.
inline QString HiddenPart(const QWidget& widget, const QRect& text, const QWidget& page) {
    for (const QWidget* w = &widget; w != &page; w = w->parentWidget()) {
        if (!w->rect().contains(QRect(widget.mapTo(w, text.topLeft()), text.size())))
            return QString("cut off by %1").arg(w->objectName());
    }
    const QRect onPage(widget.mapTo(&page, text.topLeft()), text.size());
    if (!page.rect().adjusted(2, 2, -2, -2).contains(onPage))
        return QString("at the page's edge (%1, %2 on the page)").arg(onPage.x()).arg(onPage.y());
    const QRect inParent(widget.mapToParent(text.topLeft()), text.size());
    for (const QObject* child : widget.parentWidget()->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling != nullptr && sibling != &widget && !sibling->isHidden() &&
            sibling->geometry().intersects(inParent))
            return QString("under %1").arg(sibling->objectName());
    }
    return {};
}

inline QString Measured(const char* what, int needed, int has) {
    return QString("%1 needs %2, has %3").arg(what).arg(needed).arg(has);
}

// Every entry at full length, without a horizontal scroll bar, and the list itself whole.
inline QString ListCut(const QListWidget& list, const QWidget& page) {
    if (list.sizeHintForColumn(0) > list.viewport()->width())
        return Measured("the widest entry", list.sizeHintForColumn(0), list.viewport()->width());
    if (list.horizontalScrollBar()->isVisible())
        return "a horizontal scroll bar";
    return HiddenPart(list, list.rect(), page);
}

// Every line in view without scrolling, and where text can stand not cut off.
inline QString MemoCut(const QPlainTextEdit& memo, const QWidget& page) {
    if (memo.verticalScrollBar()->maximum() != 0)
        return QString("%1 lines out of view").arg(memo.verticalScrollBar()->maximum());
    const int margin = static_cast<int>(memo.document()->documentMargin());
    return HiddenPart(memo, memo.viewport()->geometry().adjusted(margin, margin, -margin, -margin), page);
}

inline QString LabelCut(const QLabel& label, const QWidget& page) {
    const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    const QRect text = label.fontMetrics().boundingRect(label.rect(), flags, label.text());
    return HiddenPart(label, text, page);
}

inline QString LineEditCut(const QLineEdit& edit, const QWidget& page) {
    const int needed = edit.fontMetrics().horizontalAdvance(edit.text());
    const int has = edit.width() - 2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4;
    if (needed > has)
        return Measured("the text", needed, has);
    return HiddenPart(edit, edit.rect(), page);
}

inline QString ButtonCut(const QAbstractButton& button, const QWidget& page) {
    if (button.sizeHint().width() > button.width())
        return Measured(qPrintable(button.text()), button.sizeHint().width(), button.width());
    return HiddenPart(button, button.rect(), page);
}

// The widest entry or value (with its suffix) fits the box.
inline QString BoxCut(const QWidget& box, const QWidget& page) {
    if (box.sizeHint().width() > box.width())
        return Measured("the widest entry", box.sizeHint().width(), box.width());
    return HiddenPart(box, box.rect(), page);
}

} // namespace apptest
