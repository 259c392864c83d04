#pragma once

#include <memory>

#include "platform/Dialogs.h"

namespace platform {

class TPostedBoxes;

// Qt's message boxes and file dialogs. On the GUI thread a box is modal and returns the answer. A box
// asked for on another thread is posted to the GUI thread and the caller goes on at once with mrNone;
// a file or folder dialog asked for there is not shown and answers "cancelled". Without a
// QApplication the text goes to standard error. Made on the GUI thread.
class TQtDialogs : public TDialogs {
public:
    TQtDialogs();
    ~TQtDialogs() override;

    void ShowMessage(const std::string& text) override;
    TModalResult MessageDlg(const std::string& caption, const std::string& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override;
    std::optional<std::string> OpenFileName(const std::string& initialDir,
                                            const std::string& filter) override;
    std::optional<std::string> SaveFileName(const std::string& initialDir, const std::string& filter,
                                            const std::string& defaultExt) override;
    std::optional<std::string> SelectDirectory(const std::string& initialDir) override;

private:
    std::unique_ptr<TPostedBoxes> posted_;
};

// Turns a filter "Name|*.ext|Other|*.*" into Qt's "Name (*.ext);;Other (*.*)".
std::string QtFilterFromPairs(const std::string& filter);

} // namespace platform
