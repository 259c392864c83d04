#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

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

// Qt's own file dialogs, not the desktop's: they speak the program's language (German), where the
// desktop's would speak the desktop's.
constexpr QFileDialog::Options OwnDialog = QFileDialog::DontUseNativeDialog;

std::optional<std::string> PathOrNothing(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

} // namespace

// Boxes asked for by workers wait here until the GUI thread shows them. The worker hands over only
// under this lock and wakes the receiver by slot name, so nothing it wrote is read without the lock,
// whether or not the event queue's own synchronisation is visible to a race checker.
class TPostedBoxes : public QObject {
    Q_OBJECT
public:
    struct TBox {
        std::string caption;
        std::string text;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
    };

    void Post(TBox box) {
        {
            std::lock_guard lock(mutex_);
            boxes_.push_back(std::move(box));
        }
        QMetaObject::invokeMethod(this, "ShowPosted", Qt::QueuedConnection);
    }

private slots:
    void ShowPosted() {
        std::vector<TBox> boxes;
        {
            std::lock_guard lock(mutex_);
            boxes.swap(boxes_);
        }
        for (const TBox& posted : boxes) {
            QMessageBox* box = MakeBox(posted.caption, posted.text, posted.type, posted.buttons).release();
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::ApplicationModal);
            box->show();
        }
    }

private:
    std::mutex mutex_;
    std::vector<TBox> boxes_;
};

TQtDialogs::TQtDialogs() : posted_(std::make_unique<TPostedBoxes>()) {}

TQtDialogs::~TQtDialogs() = default;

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
    posted_->Post({caption, text, type, buttons});
    return TModalResult::mrNone;
}

std::optional<std::string> TQtDialogs::OpenFileName(const std::string& initialDir,
                                                    const std::string& filter) {
    return AskOnGuiThread([&] {
        return PathOrNothing(QFileDialog::getOpenFileName(nullptr, {}, Q(initialDir),
                                                          Q(QtFilterFromPairs(filter)), nullptr, OwnDialog));
    });
}

std::optional<std::string> TQtDialogs::SaveFileName(const std::string& initialDir, const std::string& filter,
                                                    const std::string& defaultExt) {
    return AskOnGuiThread([&]() -> std::optional<std::string> {
        QFileDialog dialog(nullptr, {}, Q(initialDir), Q(QtFilterFromPairs(filter)));
        dialog.setOptions(OwnDialog);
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
    return AskOnGuiThread([&] {
        return PathOrNothing(QFileDialog::getExistingDirectory(nullptr, {}, Q(initialDir),
                                                               QFileDialog::ShowDirsOnly | OwnDialog));
    });
}

} // namespace platform

#include "QtDialogs.moc"
