#pragma once

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "FakeMidiSystem.h"
#include "TempFolders.h"
#include "app/MainUnit.h"
#include "midi/SharedDevices.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "ui_MainUnit.h"

namespace apptest {

// One window over fake MIDI services and scripted dialogs, in a fresh folder that is both the current
// directory (preset file) and the data folder (settings file); the engine is the real one.
class TWindowUnderTest {
public:
    explicit TWindowUnderTest(const std::string& name) {
        dir_ = testsupport::NewTempFolder("window-" + name);
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        midi::FreeMidiDevices();
        platform::SetMidiSystem(&Midi);
        platform::SetDialogs(&Boxes);
    }
    ~TWindowUnderTest() {
        Close();
        Form.reset();
        midi::FreeMidiDevices();
        platform::SetMidiSystem(nullptr);
        platform::SetDialogs(nullptr);
        std::filesystem::current_path(previousDir_);
        std::filesystem::remove_all(dir_);
    }

    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path Dir() const { return dir_; }

    // Creates the window (FormCreate) and shows it (FormShow); true when it became the active window.
    bool Open() {
        Form = std::make_unique<app::TForm1>(nullptr, dir_.string() + "/");
        Form->show();
        Form->activateWindow();
        return QTest::qWaitForWindowActive(Form.get());
    }
    void Close() {
        if (Form && Form->isVisible())
            Form->close();
    }

    Ui::TForm1& Ui() const { return Form->Designed(); }

    // Delivers what the engine and the MIDI layer posted so far.
    static void Deliver() { platform::TMessagePump::Instance().DeliverPostedMessages(); }

    platform::TFakeMidiSystem Midi;
    platform::TScriptedDialogs Boxes;
    std::unique_ptr<app::TForm1> Form;

private:
    std::filesystem::path dir_;
    std::filesystem::path previousDir_;
};

constexpr uint32_t Packed(uint8_t status, uint8_t data1, uint8_t data2) {
    return status | data1 << 8 | data2 << 16;
}

} // namespace apptest
