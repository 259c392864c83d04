// A machine with neither an ALSA sequencer nor a JACK server: no ports, no error, no noise.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <stdlib.h>

#include "StderrCapture.h"
#include "midi/SharedDevices.h"
#include "platform/AudioLibraries.h"
#include "platform/midi/RtMidiSystem.h"

using namespace midi;

TEST(NoMidiServices, SharedPortListsAreEmptyAndNothingIsPrinted) {
    platform::SilenceAudioLibraryMessages();
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) == 0) {
        snd_seq_close(sequencer);
        GTEST_SKIP() << "this machine has an ALSA sequencer, so it has MIDI services";
    }
    // A server of this name does not run, whatever else runs on the machine.
    ::setenv("JACK_DEFAULT_SERVER", "taktolino-no-such-server", 1);
    FreeMidiDevices();

    testsupport::TStderrCapture capture;
    int outputs = -1;
    int inputs = -1;
    EXPECT_NO_THROW({
        outputs = MidiOutput().Devices.Count();
        inputs = MidiInput().Devices.Count();
        MidiOutput().Open(0);
        MidiInput().Open(0);
    });
    const std::string printed = capture.Text();

    EXPECT_EQ(outputs, 0);
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(MidiOutput().GetHandle(0), platform::NoMidiHandle);
    FreeMidiDevices();
}
