#include "TaktolinoPortaudioThread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <pthread.h>
#include <stdexcept>
#include <sys/prctl.h>

#include "MetronomeState.h"
#include "platform/Sync.h"

namespace engine {

std::atomic<TMidiClickFunction> MidiClickFunction{nullptr};
std::atomic<TTaktolinoPortaudioThread*> PortAudioThread{nullptr};

namespace {
constexpr uint32_t AccentToneHz = 2999;
constexpr uint32_t PlainToneHz = 2223;
constexpr uint32_t ToneMs = 3;
} // namespace

TTaktolinoPortaudioThread::TTaktolinoPortaudioThread(TNewThreadManager& manager,
                                                     PaStreamCallback* streamCallback, bool createSuspended)
    : TCustomPortAudioThread(manager, streamCallback, createSuspended),
      clickHigh_("ClickHigh", EngineFramesPerBuffer), clickLow_("ClickLow", EngineFramesPerBuffer),
      player_(Metronome, clickHigh_, clickLow_) {
    MetronomeThread.store(this, std::memory_order_release);
    platform::RegisterToneSink(this);
}

TTaktolinoPortaudioThread::~TTaktolinoPortaudioThread() {
    TTaktolinoPortaudioThread* self = this;
    PortAudioThread.compare_exchange_strong(self, nullptr);
    platform::TThread* thread = this;
    MetronomeThread.compare_exchange_strong(thread, nullptr);
    EndThread();
    platform::UnregisterToneSink(this);
    // A callback that loaded the reference before it was cleared may still run: PortAudio returns
    // from stopping the stream only after that callback has finished.
    ReleaseStream();
}

uint32_t TTaktolinoPortaudioThread::BeatMessageDelay() const {
    // 0: no stream, or one whose latency is not known.
    const uint32_t latency = OutputLatencyFrames().value_or(0);
    return latency == 0 ? MaxBeatMessageDelay : std::min(latency, MaxBeatMessageDelay);
}

void TTaktolinoPortaudioThread::ProcessBuffer(const void*, void* output) {
    ProcessBufferAt(output, platform::TMonotonicClock::now());
}

void TTaktolinoPortaudioThread::ProcessBufferAt(void* output, platform::TMonotonicTime now) {
    auto* out = static_cast<int16_t*>(output);
    player_.Process(out, BeatMessageDelay(), now);
    tone_.Mix(out, EngineFramesPerBuffer, now);
}

void TTaktolinoPortaudioThread::ProcessFramesAt(int16_t* output, unsigned long frames,
                                                platform::TMonotonicTime now) {
    constexpr uint32_t N = EngineFramesPerBuffer;
    const auto at = [&](unsigned long done) {
        return now + std::chrono::nanoseconds(int64_t(done) * 1000000000 / EngineSampleRate);
    };
    unsigned long done = 0;
    while (done < frames) {
        if (blockTaken_ == N && frames - done >= N) { // a whole buffer straight into the output
            ProcessBufferAt(output + 2 * done, at(done));
            done += N;
            continue;
        }
        if (blockTaken_ == N) {
            ProcessBufferAt(block_.data(), at(done));
            blockTaken_ = 0;
        }
        const uint32_t n = static_cast<uint32_t>(std::min<unsigned long>(N - blockTaken_, frames - done));
        std::memcpy(output + 2 * done, block_.data() + 2 * blockTaken_, std::size_t{n} * 4);
        blockTaken_ += n;
        done += n;
    }
}

void TTaktolinoPortaudioThread::StartTone(uint32_t frequencyHz, uint32_t durationMs,
                                          platform::TMonotonicTime due) {
    tone_.Request(frequencyHz, durationMs, due);
}

void TTaktolinoPortaudioThread::TDefaultClickSink::MidiClick(bool accent, platform::TMonotonicTime due) {
    if (TMidiClickFunction send = MidiClickFunction.load())
        send(accent, due);
}

void TTaktolinoPortaudioThread::TDefaultClickSink::SpeakerTone(uint32_t frequencyHz, uint32_t durationMs,
                                                               platform::TMonotonicTime due) {
    platform::BeepAt(frequencyHz, durationMs, due);
}

void TTaktolinoPortaudioThread::FireTimerBeat(uint8_t device, platform::TMonotonicTime due) {
    lastBeatTick_.store(platform::GetTickCount64(), std::memory_order_relaxed);
    const uint8_t beat = Get(CurrentBeat);
    const bool accent = beat == 1;
    if (device == cdMidi)
        clickSink_->MidiClick(accent, due);
    else
        clickSink_->SpeakerTone(accent ? AccentToneHz : PlainToneHz, ToneMs, due);
    Metronome.PostBeatAndAdvance(beat);
}

platform::TMonotonicTime TTaktolinoPortaudioThread::RunTimerPath(platform::TMonotonicTime now) {
    const uint8_t device = Get(ClickDevice);
    if (!Get(MetronomeRunning) || device == cdAudio) {
        schedule_.Stop();
        return platform::TMonotonicTime::max();
    }
    const auto interval = TBeatSchedule::Interval(PlayableBpm());
    if (!schedule_.Running()) {
        if (const int64_t audioBeat = Metronome.LastAudioBeatNs.load(std::memory_order_relaxed))
            schedule_.Handover(platform::TMonotonicTime(std::chrono::nanoseconds(audioBeat)));
    }
    if (schedule_.Poll(now, interval)) {
        Metronome.LastTimerBeatNs.store(schedule_.LastBeat().time_since_epoch().count(),
                                        std::memory_order_relaxed);
        FireTimerBeat(device, schedule_.LastBeat());
    }
    return now + schedule_.UntilDue(now, interval);
}

void TTaktolinoPortaudioThread::TakeRealtimePriority() {
    const platform::TRealtimeGrant grant = platform::MakeCurrentThreadRealtime(RealtimePriority);
    realtimeGrant_.store(grant, std::memory_order_release);
    // A desktop gives it quietly; where it cannot, the user learns once why a beat may come late.
    static std::atomic<bool> told{false};
    if (grant == platform::TRealtimeGrant::rtNone && !told.exchange(true))
        std::fprintf(stderr,
                     "taktolino: keine Echtzeit-Priorität für den Takt von MIDI und PC-Speaker (weder "
                     "RLIMIT_RTPRIO noch RealtimeKit); unter Last können diese Schläge später kommen\n");
}

void TTaktolinoPortaudioThread::Execute() {
    // Named for perf, top and the per-thread cost bench.
    ::pthread_setname_np(::pthread_self(), "metronome");
    // The kernel may defer a timer by the thread's slack (50 us by default): a beat wants it exact.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    if (RequestRealtime)
        TakeRealtimePriority();
    while (!Terminated()) {
        const platform::TMonotonicTime due = RunTimerPath(platform::TMonotonicClock::now());
        if (TThreadMessagePtr message = Manager.FetchMessage(PortAudioThreadName)) {
            HandleThreadMessage(*message);
            // One command per pass; a further one queued meanwhile is handled at once, not after a wait.
            SleepUntil(platform::TMonotonicTime::min());
            continue;
        }
        SleepUntil(due);
    }
}

int AudioStreamCallback(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void*) {
    StreamBufferAt(output, frameCount, platform::TMonotonicClock::now());
    return paContinue;
}

void StreamBufferAt(void* output, unsigned long frameCount, platform::TMonotonicTime now) {
    if (TTaktolinoPortaudioThread* engine = PortAudioThread.load(std::memory_order_acquire))
        engine->ProcessFramesAt(static_cast<int16_t*>(output), frameCount, now);
    else
        std::memset(output, 0, frameCount * 4);
    if (Get(MetronomeRunning))
        FrameCounter.fetch_add(frameCount, std::memory_order_relaxed);
    else
        FrameCounter.store(0, std::memory_order_relaxed);
}

} // namespace engine
