/*
 * Opens the click's output ports at the start and closes ports at the end, both through
 * ForEachPort, which visits them in order and names the failing index.
 */
#include "PortSetup.h"

#include <string>

#include "platform/Dialogs.h"

namespace midi {

namespace {

bool IsSoftwareSynth(const std::string& name) {
    return name == "Microsoft GS Wavetable Synth" || name == "Microsoft GS Wavetable SW Synth";
}

template <typename Step> void ForEachPort(int count, const char* failure, Step step) {
    for (int i = 0; i < count; ++i) {
        try {
            // Only an exception ends the loop; a port the system refuses is merely passed to
            // ReportResult, and the next one follows.
            step(i);
        } catch (...) {
            platform::Dialogs().ShowMessage(failure + std::to_string(i));
            return;
        }
    }
}

} // namespace

void OpenMidiOutputs(TMidiOutput& output, TPortSelection& ticked) {
    const int count = output.Devices.Count();
    ForEachPort(count, "Fatal ERROR  while trying to open MIDI Port ", [&](int i) {
        if (count == 1 || !IsSoftwareSynth(output.Devices.Strings(i))) {
            ticked.SetTicked(i, true);
            output.Open(i);
        }
    });
}

void CloseMidiPorts(TMidiDevices& devices, TPortSelection* ticked) {
    ForEachPort(devices.Devices.Count(), "Fatal ERROR  while trying to close MIDI Port ", [&](int i) {
        // Unticked first so that other threads stop choosing the port before it closes.
        if (ticked)
            ticked->SetTicked(i, false);
        devices.Close(i);
    });
}

} // namespace midi
