#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <memory>

namespace platform {

namespace {

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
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

std::unique_ptr<QMessageBox> MakeBox(const std::string& caption, const std::string& text, TMsgDlgType type,
                                     TMsgDlgButtons buttons) {
    QMessageBox::StandardButtons qtButtons;
    if (buttons & mbYes)
        qtButtons |= QMessageBox::Yes;
    if (buttons & mbNo)
        qtButtons |= QMessageBox::No;
    if (buttons & mbOK)
        qtButtons |= QMessageBox::Ok;
    if (buttons & mbCancel)
        qtButtons |= QMessageBox::Cancel;
    return std::make_unique<QMessageBox>(
        IconOf(type), caption.empty() ? QApplication::applicationName() : Q(caption), Q(text), qtButtons);
}

TModalResult ResultOf(int button) {
    switch (button) {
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
}

// File dialogs answer with a path, which a worker could only get by waiting: off the GUI thread the
// dialog is not shown and the answer is "cancelled".
template <typename Fn> std::optional<std::string> AskOnGuiThread(Fn fn) {
    if (!OnGuiThread() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    return fn();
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
    MessageDlg("", text, TMsgDlgType::mtCustom, mbOK);
}

TModalResult TQtDialogs::MessageDlg(const std::string& caption, const std::string& text, TMsgDlgType type,
                                    TMsgDlgButtons buttons) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return TModalResult::mrNone;
    }
    if (OnGuiThread())
        return ResultOf(MakeBox(caption, text, type, buttons)->exec());
    // A worker never waits on the GUI thread (which may itself be waiting for that worker): the box is
    // shown when the GUI thread next runs its event loop, modal but without a nested loop.
    QMetaObject::invokeMethod(
        app,
        [caption, text, type, buttons] {
            QMessageBox* box = MakeBox(caption, text, type, buttons).release();
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::ApplicationModal);
            box->show();
        },
        Qt::QueuedConnection);
    return TModalResult::mrNone;
}

std::optional<std::string> TQtDialogs::OpenFileName(const std::string& initialDir,
                                                    const std::string& filter) {
    return AskOnGuiThread([&] {
        return PathOrNothing(
            QFileDialog::getOpenFileName(nullptr, {}, Q(initialDir), Q(QtFilterFromPairs(filter))));
    });
}

std::optional<std::string> TQtDialogs::SaveFileName(const std::string& initialDir, const std::string& filter,
                                                    const std::string& defaultExt) {
    return AskOnGuiThread([&]() -> std::optional<std::string> {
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
    return AskOnGuiThread(
        [&] { return PathOrNothing(QFileDialog::getExistingDirectory(nullptr, {}, Q(initialDir))); });
}

} // namespace platform
