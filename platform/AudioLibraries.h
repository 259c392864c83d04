#pragma once

namespace platform {

// ALSA and JACK print their own diagnostics on standard error (no sound card, no server). The program
// reports such failures itself, so their handlers are replaced by silent ones. Also keeps a JACK client
// from starting a server of its own. Idempotent; call before the first PortAudio or MIDI call.
void SilenceAudioLibraryMessages();

} // namespace platform
