#include "TaktolinoPortaudioThread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include "MetronomeState.h"
#include "platform/Sync.h"

namespace engine {

std::atomic<uint64_t> FrameCounter{0};
std::atomic<TMidiClickFunction> MidiClickFunction{nullptr};
std::atomic<TTaktolinoPortaudioThread*> PortAudioThread{nullptr};

namespace {
constexpr uint32_t AccentToneHz = 2999;
constexpr uint32_t PlainToneHz = 2223;
constexpr uint32_t ToneMs = 3;
constexpr double ToneAmplitude = 0.5 * 32767.0;
constexpr auto LoopWait = std::chrono::milliseconds(3);
} // namespace

uint32_t FramesPerBeat(uint32_t tempo, uint16_t sampleRate) {
    const double frames = std::nearbyint(static_cast<double>(uint32_t{sampleRate} * 60u) / tempo);
    if (!(frames < 4294967296.0))
        throw std::range_error("Range check error");
    return static_cast<uint32_t>(frames);
}

TTaktolinoPortaudioThread::TTaktolinoPortaudioThread(TNewThreadManager& manager,
                                                     PaStreamCallback* streamCallback, bool createSuspended)
    : TCustomPortAudioThread(manager, streamCallback, createSuspended),
      clickHigh_("ClickHigh", EngineFramesPerBuffer), clickLow_("ClickLow", EngineFramesPerBuffer) {}

TTaktolinoPortaudioThread::~TTaktolinoPortaudioThread() {
    TTaktolinoPortaudioThread* self = this;
    PortAudioThread.compare_exchange_strong(self, nullptr);
    EndThread();
    platform::UnregisterToneSink(this);
    // A callback that loaded the reference before it was cleared may still run: PortAudio returns
    // from stopping the stream only after that callback has finished.
    ReleaseStream();
}

uint32_t TTaktolinoPortaudioThread::BeatMessageDelay() const {
    return std::min(OutputLatencyFrames().value_or(MaxBeatMessageDelay), MaxBeatMessageDelay);
}

void TTaktolinoPortaudioThread::CopyClick(int16_t* output, uint32_t outputFrame, const int16_t* sound,
                                          uint32_t soundFrame, uint32_t frames) const {
    std::memcpy(output + 2 * outputFrame, sound + 2 * soundFrame, std::size_t{frames} * 4);
}

void TTaktolinoPortaudioThread::ProcessBuffer(const void*, void* output) {
    auto* out = static_cast<int16_t*>(output);
    constexpr uint32_t N = EngineFramesPerBuffer;
    const uint32_t framesPerBeat = FramesPerBeat(PlayableBpm(), EngineSampleRate);
    const uint64_t first = FrameCounter.load(std::memory_order_relaxed);
    const uint32_t position = static_cast<uint32_t>(first % framesPerBeat);
    const bool running = Get(MetronomeRunning);
    const bool audioOutput = Get(ClickDevice) == cdAudio;

    std::memcpy(out, silenceBuffer_.data(), sizeof silenceBuffer_);

    if (clickTail_) {
        CopyClick(out, 0, clickTail_, clickTailFrom_, N - clickTailFrom_);
        clickTail_ = nullptr;
    }

    if (running && audioOutput) {
        const uint32_t onset = position == 0 ? 0 : framesPerBeat - position;
        if (onset < N) {
            const int16_t* sound = Get(CurrentBeat) == 1 ? clickHigh_.Samples() : clickLow_.Samples();
            CopyClick(out, onset, sound, 0, N - onset);
            if (onset > 0) {
                clickTail_ = sound;
                clickTailFrom_ = N - onset;
            }
        }
    }

    // The beat message comes a fixed delay after each click's first frame. While stopped the count
    // is held at 0 and no message is due; the buffer in which the metronome stops still has one.
    if (audioOutput && (running || first > 0)) {
        const uint32_t delay = BeatMessageDelay();
        const uint32_t untilMessage = (delay + framesPerBeat - position) % framesPerBeat;
        if (untilMessage < N)
            PostBeatAndAdvance();
    }

    MixTone(out);
}

void TTaktolinoPortaudioThread::StartTone(uint32_t frequencyHz, uint32_t durationMs) {
    toneFrequency_.store(frequencyHz, std::memory_order_relaxed);
    toneFrames_.store(durationMs * EngineSampleRate / 1000, std::memory_order_relaxed);
    toneRequest_.fetch_add(1, std::memory_order_release);
}

void TTaktolinoPortaudioThread::MixTone(int16_t* output) {
    const uint32_t request = toneRequest_.load(std::memory_order_acquire);
    if (request != toneSeen_) {
        toneSeen_ = request;
        toneRemaining_ = toneFrames_.load(std::memory_order_relaxed);
        toneStep_ =
            2.0 * std::numbers::pi * toneFrequency_.load(std::memory_order_relaxed) / EngineSampleRate;
        tonePhase_ = 0.0;
    }
    const uint32_t frames = std::min(toneRemaining_, EngineFramesPerBuffer);
    for (uint32_t i = 0; i < frames; ++i) {
        const double sample = ToneAmplitude * std::sin(tonePhase_);
        tonePhase_ += toneStep_;
        for (int channel = 0; channel < 2; ++channel) {
            int16_t& s = output[2 * i + channel];
            s = static_cast<int16_t>(std::clamp(s + std::lround(sample), -32768l, 32767l));
        }
    }
    toneRemaining_ -= frames;
}

void TTaktolinoPortaudioThread::TDefaultClickSink::MidiClick(bool accent) {
    if (TMidiClickFunction send = MidiClickFunction.load())
        send(accent);
}

void TTaktolinoPortaudioThread::TDefaultClickSink::SpeakerTone(uint32_t frequencyHz, uint32_t durationMs) {
    platform::Beep(frequencyHz, durationMs);
}

void TTaktolinoPortaudioThread::FireTimerBeat() {
    lastBeatTick_.store(platform::GetTickCount64(), std::memory_order_relaxed);
    const bool accent = Get(CurrentBeat) == 1;
    const uint8_t device = Get(ClickDevice);
    if (device == cdMidi)
        clickSink_->MidiClick(accent);
    else if (device == cdPcSpeaker)
        clickSink_->SpeakerTone(accent ? AccentToneHz : PlainToneHz, ToneMs);
    if (device != cdAudio)
        PostBeatAndAdvance();
}

void TTaktolinoPortaudioThread::Execute() {
    platform::TEvent waitObject;
    platform::RegisterToneSink(this);
    while (!Terminated()) {
        std::chrono::nanoseconds wait = LoopWait;
        if (Get(MetronomeRunning)) {
            const auto interval = TBeatSchedule::Interval(PlayableBpm());
            if (schedule_.Poll(TBeatSchedule::Clock::now(), interval))
                FireTimerBeat();
            wait = std::min(wait, schedule_.UntilDue(TBeatSchedule::Clock::now(), interval));
        } else {
            schedule_.Stop();
        }
        if (TThreadMessagePtr message = Manager.FetchMessage(PortAudioThreadName))
            HandleThreadMessage(*message);
        TimedWait(waitObject, wait);
    }
}

int AudioStreamCallback(const void* input, void* output, unsigned long frameCount,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
    if (TTaktolinoPortaudioThread* engine = PortAudioThread.load(std::memory_order_acquire))
        engine->ProcessBuffer(input, output);
    else
        std::memset(output, 0, frameCount * 4);
    if (Get(MetronomeRunning))
        FrameCounter.fetch_add(frameCount, std::memory_order_relaxed);
    else
        FrameCounter.store(0, std::memory_order_relaxed);
    return paContinue;
}

} // namespace engine
