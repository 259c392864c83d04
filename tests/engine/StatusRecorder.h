#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/CustomPortaudioThread.h"
#include "platform/Messages.h"

namespace enginetest {

// Receives the worker's status reports as the program's window would, taking ownership of each.
class TStatusRecorder : public platform::TMessageTarget {
public:
    struct Report {
        std::string Command;
        long Code;
        std::string Text;
    };

    void HandleMessage(const platform::TMessage& message) override {
        if (message.Msg != engine::WM_STATUS_REPORT)
            return;
        std::unique_ptr<engine::TThreadMessageObject> report(
            reinterpret_cast<engine::TThreadMessageObject*>(message.LParam));
        Reports.push_back({report->MessageName, static_cast<long>(message.WParam), report->MessageData});
    }

    std::vector<Report> Reports;
};

} // namespace enginetest
