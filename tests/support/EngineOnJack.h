#pragma once

#include "engine/MetronomeState.h"
#include "engine/TaktolinoPortaudioThread.h"

namespace testsupport {

// The metronome thread as the program runs it, with its stream on the JACK server of
// JACK_DEFAULT_SERVER: created, published for the stream callback, resumed, and told to initialise
// PortAudio and open and start the stream (the commands run on the thread, in that order). The
// caller deletes it, which stops and closes the stream first.
inline engine::TTaktolinoPortaudioThread*
StartEngineOnJack(engine::TNewThreadManager& manager,
                  PaStreamCallback* callback = &engine::AudioStreamCallback) {
    auto* thread = new engine::TTaktolinoPortaudioThread(manager, callback, true);
    thread->Config->HostApi = "JACK";
    engine::PortAudioThread.store(thread);
    thread->Resume();
    thread->InitAndOpenStream();
    thread->StartStream();
    return thread;
}

} // namespace testsupport
