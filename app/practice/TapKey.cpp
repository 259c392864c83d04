/*
 * Decides from the focused widget whether a typed letter may serve as the tap key.
 */
#include "TapKey.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace app {

bool TapKeyFree(const QWidget* focus, const QWidget* presetGrid) {
    if (!focus)
        return true;
    // isAncestorOf is false for the widget itself, hence the separate comparison.
    if (presetGrid && (focus == presetGrid || presetGrid->isAncestorOf(focus)))
        return false;
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
        qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QTextEdit*>(focus))
        return false;
    // A combo box takes typed text only when editable.
    const auto* combo = qobject_cast<const QComboBox*>(focus);
    return !(combo && combo->isEditable());
}

} // namespace app
