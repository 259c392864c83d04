/*
 * Every beep ends up in BeepAt, which blocks the calling thread for the tone's length whichever
 * way it is sounded. Two pieces of process-wide state choose the way: a speaker descriptor found
 * at first use and then kept, and one atomic pointer to a sink that is not owned here.
 */
#include "Beep.h"

#include <atomic>
#include <chrono>
#include <thread>

#if defined(__linux__)
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

std::atomic<TToneSink*> toneSink{nullptr};

#if defined(__linux__)
// Asks first whether the device has sound events at all, then which ones. One unsigned long is
// enough for each mask, since EV_SND is bit 18 and SND_TONE bit 2.
bool HasToneCapability(int fd) {
    unsigned long evBits = 0;
    unsigned long sndBits = 0;
    if (::ioctl(fd, EVIOCGBIT(0, sizeof evBits), &evBits) < 0 || !(evBits & (1ul << EV_SND)))
        return false;
    if (::ioctl(fd, EVIOCGBIT(EV_SND, sizeof sndBits), &sndBits) < 0)
        return false;
    return sndBits & (1ul << SND_TONE);
}

// The first event device that can play tones and that we may write; -1 when there is none.
int OpenSpeakerDevice() {
    DIR* dir = ::opendir("/dev/input");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind("event", 0) != 0)
            continue;
        int fd = ::open(("/dev/input/" + name).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (HasToneCapability(fd)) {
            found = fd;
            break;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return found;
}

int SpeakerDevice() {
    // The search runs once, at the first call, and its result stands: a speaker that appears later
    // is not noticed, and the descriptor stays open until the process ends.
    static const int fd = OpenSpeakerDevice();
    return fd;
}

bool WriteTone(int fd, uint32_t frequencyHz) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = static_cast<int32_t>(frequencyHz);
    return ::write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}
#endif

} // namespace

bool HasPcSpeaker() {
#if defined(__linux__)
    return SpeakerDevice() >= 0;
#else
    return false;
#endif
}

void RegisterToneSink(TToneSink* sink) {
    toneSink.store(sink);
}

void UnregisterToneSink(TToneSink* sink) {
    // Clears the pointer only if it still holds this sink, so a late unregister cannot remove a
    // successor.
    toneSink.compare_exchange_strong(sink, nullptr);
}

void Beep(uint32_t frequencyHz, uint32_t durationMs) {
    BeepAt(frequencyHz, durationMs, TMonotonicClock::now());
}

void BeepAt(uint32_t frequencyHz, uint32_t durationMs, TMonotonicTime due) {
    const auto duration = std::chrono::milliseconds(durationMs);
#if defined(__linux__)
    // A failed write falls through to the sink.
    if (int fd = SpeakerDevice(); fd >= 0 && WriteTone(fd, frequencyHz)) {
        std::this_thread::sleep_for(duration);
        // Frequency 0 ends the tone; without it the speaker would go on sounding.
        WriteTone(fd, 0);
        return;
    }
#endif
    if (TToneSink* sink = toneSink.load())
        sink->StartTone(frequencyHz, durationMs, due);
    std::this_thread::sleep_for(duration);
}

} // namespace platform
