/*
 * Keeps one process-wide pointer to the dialogs in force and supplies two implementations: a
 * console fallback used while the pointer is null, and a scripted one that takes its answers from
 * queues. Dialogs() looks the pointer up at each call, so a replacement takes effect from the next
 * call on. The pointer does not own its object, which must stay alive while it is installed.
 */
#include "Dialogs.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

class TConsoleDialogs : public TDialogs {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    TModalResult MessageDlg(const std::string&, const std::string& text, TMsgDlgType,
                            TMsgDlgButtons) override {
        // Nobody can answer on the console, so the text is printed and the box counts as
        // cancelled.
        ShowMessage(text);
        return TModalResult::mrCancel;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> SaveFileName(const std::string&, const std::string&,
                                            const std::string&) override {
        return {};
    }
    std::optional<std::string> SelectDirectory(const std::string&) override { return {}; }
};

TConsoleDialogs consoleDialogs;
std::atomic<TDialogs*> current{nullptr};

} // namespace

TDialogs& Dialogs() {
    // Acquire pairs with the release in SetDialogs: a thread that sees the new pointer also sees
    // the object as it was built before being installed.
    TDialogs* dialogs = current.load(std::memory_order_acquire);
    return dialogs ? *dialogs : consoleDialogs;
}

void SetDialogs(TDialogs* dialogs) {
    current.store(dialogs, std::memory_order_release);
}

void TScriptedDialogs::ShowMessage(const std::string& text) {
    std::lock_guard lock(mutex_);
    shown_.push_back({"", text, TMsgDlgType::mtCustom, mbOK});
}

TModalResult TScriptedDialogs::MessageDlg(const std::string& caption, const std::string& text,
                                          TMsgDlgType type, TMsgDlgButtons buttons) {
    std::function<void()> during;
    {
        std::lock_guard lock(mutex_);
        shown_.push_back({caption, text, type, buttons});
        // The swap leaves during_ empty, so the action runs for one box only, and a box the action
        // itself opens does not run it again.
        during.swap(during_);
    }
    // What happens while the box is up, outside the lock: it may ask for boxes itself.
    if (during)
        during();
    // The answer is taken only after the action has run. An action may therefore queue the answer
    // for this very box with AnswerNext, and a box it opens takes its own answer from the queue
    // first.
    std::lock_guard lock(mutex_);
    if (answers_.empty())
        return TModalResult::mrCancel;
    TModalResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::optional<std::string> TScriptedDialogs::NextPath() {
    std::lock_guard lock(mutex_);
    // An empty queue and a queued nullopt look the same to the caller: cancelled. The three path
    // dialogs share this one queue, so paths must be queued in the order the dialogs are opened.
    if (paths_.empty())
        return {};
    auto path = paths_.front();
    paths_.pop_front();
    return path;
}

std::optional<std::string> TScriptedDialogs::OpenFileName(const std::string&, const std::string&) {
    return NextPath();
}

std::optional<std::string> TScriptedDialogs::SaveFileName(const std::string&, const std::string&,
                                                          const std::string&) {
    return NextPath();
}

std::optional<std::string> TScriptedDialogs::SelectDirectory(const std::string&) {
    return NextPath();
}

void TScriptedDialogs::AnswerNext(TModalResult answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

void TScriptedDialogs::DuringNext(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    // Replaces an action that has not run yet; unlike answers and paths, actions do not queue up.
    during_ = std::move(action);
}

void TScriptedDialogs::ChooseNext(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    paths_.push_back(std::move(path));
}

std::vector<TScriptedDialogs::Shown> TScriptedDialogs::Messages() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

std::vector<std::string> TScriptedDialogs::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& s : shown_)
        texts.push_back(s.Text);
    return texts;
}

// Guards may nest if they end in reverse order, as each one puts back the raw pointer it found,
// null included.
TDialogsGuard::TDialogsGuard(TDialogs& dialogs) : previous_(current.load()) {
    SetDialogs(&dialogs);
}

TDialogsGuard::~TDialogsGuard() {
    SetDialogs(previous_);
}

} // namespace platform
