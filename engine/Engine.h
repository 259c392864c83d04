#pragma once

#include "TaktolinoPortaudioThread.h"
#include "ThreadManager.h"

namespace engine {

// The one thread manager; absent outside its lifetime. Threads: GUI.
extern TNewThreadManager* EngineThreadManager;

// Creates the thread manager and the metronome thread (suspended) and publishes them. A failure shows
// "TaktolinoCreateThreadManagerAndPAThread()" and leaves PortAudioThread absent. Threads: GUI.
void TaktolinoCreateThreadManagerAndPAThread();

// Frees the metronome thread (which stops and closes its stream first), then the thread manager.
// A failure while freeing the thread shows "TerminateThreadManagerAndPAThread()". Threads: GUI.
void TerminateThreadManagerAndPAThread();

} // namespace engine
