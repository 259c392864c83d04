/*
 * Sounds the metronome over two paths that share the state in Metronome. On the audio path the
 * stream callback finds the engine through PortAudioThread, and the engine cuts the host's buffers
 * into fixed blocks, each filled by the click player and then the speaker tone. On the timer path,
 * for the other click devices, the thread's loop asks the schedule whether a beat is due, sounds
 * its clicks and sleeps until the next beat or click. The same loop carries out posted commands,
 * one a pass. When the timer path starts, it goes on from the last audio beat, if there was one.
 */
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
#include "Practice.h"
#include "platform/Sync.h"

namespace engine {

std::atomic<TMidiClickFunction> MidiClickFunction{nullptr};
std::atomic<TTaktolinoPortaudioThread*> PortAudioThread{nullptr};

namespace {
constexpr uint32_t AccentToneHz = 2999;
constexpr uint32_t GroupToneHz = 2600;
constexpr uint32_t PlainToneHz = 2223;
constexpr uint32_t SubdivisionToneHz = 1760;
constexpr uint32_t ToneMs = 3;
constexpr uint32_t SubdivisionToneMs = 2;

int64_t Nanoseconds(platform::TMonotonicTime t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

void PostToBeatWindow(uint32_t message, intptr_t wParam) {
    if (platform::TMessageTarget* window = BeatWindow.load(std::memory_order_acquire))
        platform::PostMessage(window, message, wParam, 0);
}
} // namespace

// Normal leaves the switch, so a value outside the named voices gets the plain tone too.
TSpeakerTone SpeakerToneOf(rhythm::TVoice voice) {
    switch (voice) {
    case rhythm::TVoice::Accent:
    case rhythm::TVoice::CountIn:
        return {AccentToneHz, ToneMs};
    case rhythm::TVoice::Group:
        return {GroupToneHz, ToneMs};
    case rhythm::TVoice::Subdivision:
        return {SubdivisionToneHz, SubdivisionToneMs};
    case rhythm::TVoice::Normal:
        break;
    }
    return {PlainToneHz, ToneMs};
}

TTaktolinoPortaudioThread::TTaktolinoPortaudioThread(TNewThreadManager& manager,
                                                     PaStreamCallback* streamCallback, bool createSuspended)
    : TCustomPortAudioThread(manager, streamCallback, createSuspended),
      clickHigh_("ClickHigh", EngineFramesPerBuffer), clickLow_("ClickLow", EngineFramesPerBuffer),
      player_(Metronome, clickHigh_, clickLow_, Practice) {
    // The thread makes itself known only here, when its members are built: whoever reaches it
    // through these registrations finds them ready for use.
    MetronomeThread.store(this, std::memory_order_release);
    platform::RegisterToneSink(this);
}

TTaktolinoPortaudioThread::~TTaktolinoPortaudioThread() {
    TTaktolinoPortaudioThread* self = this;
    // The exchange clears the reference only while it still names this object, so another engine
    // published meanwhile would keep its place.
    PortAudioThread.compare_exchange_strong(self, nullptr);
    platform::TThread* thread = this;
    MetronomeThread.compare_exchange_strong(thread, nullptr);
    // The worker has to end before the members it uses go away, and before ReleaseStream, which
    // must not meet a command still working on the stream.
    EndThread();
    platform::UnregisterToneSink(this);
    // A callback that loaded the reference before it was cleared may still run: PortAudio returns
    // from stopping the stream only after that callback has finished.
    ReleaseStream();
}

uint32_t TTaktolinoPortaudioThread::BeatMessageDelay() const {
    // 0: no stream, or one whose latency is not known.
    const uint32_t latency = OutputLatencyFrames().value_or(0);
    // An unknown latency gets the longest delay, and a known one is limited to it.
    return latency == 0 ? MaxBeatMessageDelay : std::min(latency, MaxBeatMessageDelay);
}

void TTaktolinoPortaudioThread::ProcessBuffer(const void*, void* output) {
    ProcessBufferAt(output, platform::TMonotonicClock::now());
}

void TTaktolinoPortaudioThread::ProcessBufferAt(void* output, platform::TMonotonicTime now) {
    auto* out = static_cast<int16_t*>(output);
    player_.Process(out, BeatMessageDelay(), now);
    // Mix adds to the samples already in the buffer, so it has to come after the player.
    tone_.Mix(out, EngineFramesPerBuffer, now);
}

// The host may ask for any number of frames, while ProcessBufferAt makes exactly N; what is not
// yet handed out waits in block_ for the next call. With N at 512 and nothing waiting, a request
// for 700 gets 512 made straight into the output and 188 copied from a second block, which leaves
// 324 for the next call.
void TTaktolinoPortaudioThread::ProcessFramesAt(int16_t* output, unsigned long frames,
                                                platform::TMonotonicTime now) {
    constexpr uint32_t N = EngineFramesPerBuffer;
    const auto at = [&](unsigned long done) {
        // Each block gets the time of its own first frame. If all blocks of a large request had
        // the same time, the tone's stream clock would take the later ones as made early and put
        // its origin too early.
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
        // A frame is two 16-bit samples: 4 bytes for the copy, 2 elements in the offsets.
        std::memcpy(output + 2 * done, block_.data() + 2 * blockTaken_, std::size_t{n} * 4);
        blockTaken_ += n;
        done += n;
    }
}

void TTaktolinoPortaudioThread::StartTone(uint32_t frequencyHz, uint32_t durationMs,
                                          platform::TMonotonicTime due) {
    tone_.Request(frequencyHz, durationMs, due);
}

void TTaktolinoPortaudioThread::TDefaultClickSink::MidiClick(const TMidiBeatClick& click) {
    if (TMidiClickFunction send = MidiClickFunction.load())
        send(click);
}

void TTaktolinoPortaudioThread::TDefaultClickSink::SpeakerTone(uint32_t frequencyHz, uint32_t durationMs,
                                                               platform::TMonotonicTime due) {
    platform::BeepAt(frequencyHz, durationMs, due);
}

// While a beat is under way its plan decides the length, and the plain interval applies otherwise.
// Both use the current tempo, so a tempo change also affects a beat that has begun.
std::chrono::nanoseconds TTaktolinoPortaudioThread::TimerBeatLength() const {
    if (timerCursor_.Active())
        return std::chrono::nanoseconds(timerCursor_.Plan().Nanoseconds(PlayableBpm()));
    return TBeatSchedule::Interval(PlayableBpm());
}

// Each click goes to the sink with the due time reported for it, not the time of this pass, so the
// sink can tell how late it is called.
void TTaktolinoPortaudioThread::FireDueClicks(uint8_t device, int64_t nowNs) {
    const int64_t length = TimerBeatLength().count();
    rhythm::TClick click;
    int64_t at = 0;
    // A late pass plays what it finds due, nothing is skipped: each click once, in order.
    while (timerCursor_.TakeDue(timerCursor_.Start(), nowNs + 1, length, click, at)) {
        if (device == cdMidi) {
            clickSink_->MidiClick({click.Voice, timerSubNote_, timerSubVelocity_,
                                   platform::TMonotonicTime(std::chrono::nanoseconds(at))});
        } else {
            const TSpeakerTone tone = SpeakerToneOf(click.Voice);
            clickSink_->SpeakerTone(tone.FrequencyHz, tone.DurationMs,
                                    platform::TMonotonicTime(std::chrono::nanoseconds(at)));
        }
    }
}

// Starts the beat that the schedule found due. The sequencer plans it from the newest practice
// configuration, its first clicks sound, and only then are the window's messages posted, so that
// they do not hold up the sound.
void TTaktolinoPortaudioThread::FireTimerBeat(uint8_t device, platform::TMonotonicTime due) {
    lastBeatTick_.store(platform::GetTickCount64(), std::memory_order_relaxed);
    const uint8_t beat = Get(CurrentBeat);
    const rhythm::TPracticeConfig& config = Practice.Take(rhythm::TPracticeExchange::rdTimer);
    const rhythm::TBeatPlan plan = timerSequencer_.Next(config, {beat, Get(BeatsPerBar), PlayableBpm()});
    // The end of a session sounds nothing and leaves CurrentBeat alone. The flag keeps
    // RunTimerPath idle until a pass that finds the metronome stopped, or switched to audio, stops
    // the schedule and a later start clears it.
    if (plan.EndsSession) {
        timerEnded_ = true;
        timerCursor_.End();
        PostToBeatWindow(WM_PRACTICE_ENDED, 0);
        return;
    }
    // A session of the routines begins at beat 1 wherever the bar stood; the bar counts from there.
    if (plan.Beat != beat)
        CurrentBeat.store(plan.Beat, std::memory_order_relaxed);
    // Note and velocity are kept because later passes sound the rest of this beat through
    // FireDueClicks, which does not see the configuration.
    timerSubNote_ = config.Rhythm.MidiSubNote;
    timerSubVelocity_ = config.Rhythm.MidiSubVelocity;
    timerCursor_.Begin(plan, Nanoseconds(due));
    // The limit is the beat's due time, not the present, so clicks further into the beat are left
    // to later passes.
    FireDueClicks(device, Nanoseconds(due));
    if (plan.TempoChanged)
        PostToBeatWindow(WM_PRACTICE_TEMPO, plan.Bpm);
    if (plan.PostsMessage)
        Metronome.PostBeatAndAdvance(plan.Beat);
}

// Makes one pass of the timer path and returns the time until which the thread may sleep. The
// maximum means that nothing is due: the thread then sleeps until a setting or a command wakes it.
platform::TMonotonicTime TTaktolinoPortaudioThread::RunTimerPath(platform::TMonotonicTime now) {
    const uint8_t device = Get(ClickDevice);
    if (!Get(MetronomeRunning) || device == cdAudio) {
        schedule_.Stop();
        timerCursor_.End();
        return platform::TMonotonicTime::max();
    }
    // A schedule at rest marks the first pass after a start or after a switch away from audio, so
    // the sequencer begins afresh here.
    if (!schedule_.Running()) {
        if (const int64_t audioBeat = Metronome.LastAudioBeatNs.load(std::memory_order_relaxed))
            schedule_.Handover(platform::TMonotonicTime(std::chrono::nanoseconds(audioBeat)));
        timerSequencer_.Restart();
        timerEnded_ = false;
    }
    if (timerEnded_)
        return platform::TMonotonicTime::max();
    // The length passed here is still that of the beat now ending; FireTimerBeat replaces the plan
    // afterwards.
    if (schedule_.Poll(now, TimerBeatLength())) {
        Metronome.LastTimerBeatNs.store(schedule_.LastBeat().time_since_epoch().count(),
                                        std::memory_order_relaxed);
        FireTimerBeat(device, schedule_.LastBeat());
        if (timerEnded_)
            return platform::TMonotonicTime::max();
        // The new beat's length is the schedule's from here: not a tempo change at its next pass.
        schedule_.Poll(now, TimerBeatLength());
    } else {
        FireDueClicks(device, Nanoseconds(now));
    }
    // The length is read again because the plan may have changed above. With a beat of 500 ms and
    // a click halfway, the pass at the beat returns the click's time, 250 ms on, and the pass at
    // the click returns the next beat's.
    const auto length = TimerBeatLength();
    const platform::TMonotonicTime nextBeat = now + schedule_.UntilDue(now, length);
    const int64_t nextClick = timerCursor_.NextDue(length.count());
    if (nextClick == rhythm::TBeatCursor::None)
        return nextBeat;
    return std::min(nextBeat, platform::TMonotonicTime(std::chrono::nanoseconds(nextClick)));
}

// The priority is asked for the calling thread, so this has to run on the worker, from Execute.
void TTaktolinoPortaudioThread::TakeRealtimePriority() {
    const platform::TRealtimeGrant grant = platform::MakeCurrentThreadRealtime(RealtimePriority);
    realtimeGrant_.store(grant, std::memory_order_release);
    // A desktop gives it quietly; where it cannot, the user learns once why a beat may come late.
    static std::atomic<bool> told{false};
    // The flag is static and swapped in one step, so the message appears once in the process even
    // if the engine is created again.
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
    // The timer path comes first in each pass, so a beat already due does not wait behind a
    // command. After a command `due` may be out of date; the next pass works it out anew before
    // the thread sleeps on it.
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

// PortAudio's own time info is left unused: the buffer is stamped with the monotonic clock, on
// which beats and tones are scheduled.
int AudioStreamCallback(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void*) {
    StreamBufferAt(output, frameCount, platform::TMonotonicClock::now());
    return paContinue;
}

void StreamBufferAt(void* output, unsigned long frameCount, platform::TMonotonicTime now) {
    // The pointer is loaded once, so the check and the call see the same engine even if it is
    // cleared in between. Without an engine the buffer is filled with silence, as its contents are
    // played in any case.
    if (TTaktolinoPortaudioThread* engine = PortAudioThread.load(std::memory_order_acquire))
        engine->ProcessFramesAt(static_cast<int16_t*>(output), frameCount, now);
    else
        std::memset(output, 0, frameCount * 4);
    // The frames are counted by the host's buffer, whether or not an engine filled it. A stop sets
    // the counter to 0 at the next callback, not at once.
    if (Get(MetronomeRunning))
        FrameCounter.fetch_add(frameCount, std::memory_order_relaxed);
    else
        FrameCounter.store(0, std::memory_order_relaxed);
}

} // namespace engine
