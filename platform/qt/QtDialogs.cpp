#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

namespace platform {

namespace {

// Runs fn on the GUI thread and returns its result; directly when already there.
template <typename Fn> auto OnGuiThread(Fn fn) -> decltype(fn()) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return fn();
    decltype(fn()) result{};
    QMetaObject::invokeMethod(
        app, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

std::optional<std::string> PathOrNothing(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

} // namespace

std::string QtFilterFromPairs(const std::string& filter) {
    const QStringList parts = Q(filter).split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return entries.join(QStringLiteral(";;")).toStdString();
}

void TQtDialogs::ShowMessage(const std::string& text) {
    OnGuiThread([&] {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), Q(text), QMessageBox::Ok);
        return box.exec();
    });
}

TModalResult TQtDialogs::MessageDlg(const std::string& caption, const std::string& text, TMsgDlgType type,
                                    TMsgDlgButtons buttons) {
    return OnGuiThread([&] {
        QMessageBox::StandardButtons qtButtons;
        if (buttons & mbYes)
            qtButtons |= QMessageBox::Yes;
        if (buttons & mbNo)
            qtButtons |= QMessageBox::No;
        if (buttons & mbOK)
            qtButtons |= QMessageBox::Ok;
        if (buttons & mbCancel)
            qtButtons |= QMessageBox::Cancel;
        QMessageBox box(IconOf(type), caption.empty() ? QApplication::applicationName() : Q(caption), Q(text),
                        qtButtons);
        switch (box.exec()) {
        case QMessageBox::Ok:
            return TModalResult::mrOK;
        case QMessageBox::Yes:
            return TModalResult::mrYes;
        case QMessageBox::No:
            return TModalResult::mrNo;
        case QMessageBox::Cancel:
            return TModalResult::mrCancel;
        default:
            return TModalResult::mrNone;
        }
    });
}

std::optional<std::string> TQtDialogs::OpenFileName(const std::string& initialDir,
                                                    const std::string& filter) {
    return OnGuiThread([&] {
        return PathOrNothing(
            QFileDialog::getOpenFileName(nullptr, {}, Q(initialDir), Q(QtFilterFromPairs(filter))));
    });
}

std::optional<std::string> TQtDialogs::SaveFileName(const std::string& initialDir, const std::string& filter,
                                                    const std::string& defaultExt) {
    return OnGuiThread([&]() -> std::optional<std::string> {
        QFileDialog dialog(nullptr, {}, Q(initialDir), Q(QtFilterFromPairs(filter)));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QString suffix = Q(defaultExt);
        if (suffix.startsWith('.'))
            suffix.remove(0, 1);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first().toStdString();
    });
}

std::optional<std::string> TQtDialogs::SelectDirectory(const std::string& initialDir) {
    return OnGuiThread(
        [&] { return PathOrNothing(QFileDialog::getExistingDirectory(nullptr, {}, Q(initialDir))); });
}

} // namespace platform
