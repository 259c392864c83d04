#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message dialog, combinable as a set.
enum TMsgDlgBtn : unsigned { mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3 };
using TMsgDlgButtons = unsigned;

enum class TModalResult { mrNone, mrOK, mrCancel, mrYes, mrNo };

// Message boxes and file and folder dialogs. The program shows Qt dialogs; tests script the answers.
// Any thread may call, and no caller ever waits on the GUI thread: an implementation that needs the
// GUI thread posts a box asked for elsewhere and returns mrNone, and answers a file or folder dialog
// asked for elsewhere with nothing.
class TDialogs {
public:
    virtual ~TDialogs() = default;

    // A modal box with the text and an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual TModalResult MessageDlg(const std::string& caption, const std::string& text, TMsgDlgType type,
                                    TMsgDlgButtons buttons) = 0;
    // Return the chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> OpenFileName(const std::string& initialDir,
                                                    const std::string& filter) = 0;
    virtual std::optional<std::string> SaveFileName(const std::string& initialDir, const std::string& filter,
                                                    const std::string& defaultExt) = 0;
    virtual std::optional<std::string> SelectDirectory(const std::string& initialDir) = 0;
};

// The dialogs in force; until one is installed, boxes go to standard error and dialogs are cancelled.
TDialogs& Dialogs();
// Installs dialogs (not owned); nullptr restores the default.
void SetDialogs(TDialogs* dialogs);

// Records every box and answers from a script; an exhausted script answers mrCancel or "cancelled".
class TScriptedDialogs : public TDialogs {
public:
    struct Shown {
        std::string Caption;
        std::string Text;
        TMsgDlgType Type = TMsgDlgType::mtCustom;
        TMsgDlgButtons Buttons = mbOK;
    };

    void ShowMessage(const std::string& text) override;
    TModalResult MessageDlg(const std::string& caption, const std::string& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override;
    std::optional<std::string> OpenFileName(const std::string& initialDir,
                                            const std::string& filter) override;
    std::optional<std::string> SaveFileName(const std::string& initialDir, const std::string& filter,
                                            const std::string& defaultExt) override;
    std::optional<std::string> SelectDirectory(const std::string& initialDir) override;

    void AnswerNext(TModalResult answer);
    // Runs `action` while the next message box is up, before it answers: what the box's own event loop
    // would deliver meanwhile.
    void DuringNext(std::function<void()> action);
    void ChooseNext(std::optional<std::string> path);
    std::vector<Shown> Messages() const;
    std::vector<std::string> Texts() const;

private:
    std::optional<std::string> NextPath();

    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
    std::deque<TModalResult> answers_;
    std::function<void()> during_;
    std::deque<std::optional<std::string>> paths_;
};

// Installs dialogs for the lifetime of the guard and restores the previous ones after.
class TDialogsGuard {
public:
    explicit TDialogsGuard(TDialogs& dialogs);
    ~TDialogsGuard();
    TDialogsGuard(const TDialogsGuard&) = delete;
    TDialogsGuard& operator=(const TDialogsGuard&) = delete;

private:
    TDialogs* previous_;
};

} // namespace platform
