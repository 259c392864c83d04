/*
 * Creates the thread manager and the metronome thread and frees them in the reverse order, since
 * the thread fetches its commands from the manager until its loop has ended.
 */
#include "Engine.h"

#include "platform/Dialogs.h"

namespace engine {

TNewThreadManager* EngineThreadManager = nullptr;

void TaktolinoCreateThreadManagerAndPAThread() {
    EngineThreadManager = new TNewThreadManager();
    try {
        // If the constructor throws, nothing is stored here, and the manager stays allocated until
        // TerminateThreadManagerAndPAThread.
        PortAudioThread.store(
            new TTaktolinoPortaudioThread(*EngineThreadManager, &AudioStreamCallback, true));
    } catch (...) {
        platform::Dialogs().ShowMessage("TaktolinoCreateThreadManagerAndPAThread()");
    }
}

void TerminateThreadManagerAndPAThread() {
    try {
        // Destruction clears PortAudioThread before anything else, so the callback stops calling in.
        delete PortAudioThread.load();
        PortAudioThread.store(nullptr);
    } catch (...) {
        platform::Dialogs().ShowMessage("TerminateThreadManagerAndPAThread()");
    }
    delete EngineThreadManager;
    EngineThreadManager = nullptr;
}

} // namespace engine
