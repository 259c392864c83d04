/*
 * Replaces the message handlers of both libraries once per process; a second thread calling
 * meanwhile waits until that is done. A JACK_NO_START_SERVER value already in the environment is
 * kept.
 */
#include "AudioLibraries.h"

#include <cstdlib>
#include <mutex>

#include <alsa/asoundlib.h>
#include <jack/jack.h>

namespace platform {

namespace {
void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilentJack(const char*) {}
} // namespace

void SilenceAudioLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::setenv("JACK_NO_START_SERVER", "1", 0);
        snd_lib_error_set_handler(&SilentAlsa);
        jack_set_error_function(&SilentJack);
        jack_set_info_function(&SilentJack);
    });
}

} // namespace platform
