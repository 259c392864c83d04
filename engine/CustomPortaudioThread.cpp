#include "CustomPortaudioThread.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <thread>

#include "OutputDevices.h"
#include "PortAudioDevices.h"
#include "platform/AudioLibraries.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace engine {

std::atomic<bool> PortaudioTerminated{false};
std::atomic<platform::TMessageTarget*> StatusWindow{nullptr};

namespace {

void DisposeStatusReport(const platform::TMessage& message) {
    delete reinterpret_cast<TThreadMessageObject*>(message.LParam);
}

// The general floating-point text form: shortest, at most 15 significant digits.
std::string GeneralFloatText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The default device of the chosen host API, or PortAudio's default when none is chosen.
PaDeviceIndex DefaultDevice(const std::string& hostApi, bool output) {
    if (hostApi.empty())
        return output ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice();
    for (PaHostApiIndex i = 0; i < Pa_GetHostApiCount(); ++i) {
        const PaHostApiInfo* info = Pa_GetHostApiInfo(i);
        // "JACK" names "JACK Audio Connection Kit": the host API's name is matched by its start.
        if (info && strncasecmp(info->name, hostApi.c_str(), hostApi.size()) == 0)
            return output ? info->defaultOutputDevice : info->defaultInputDevice;
    }
    return paNoDevice;
}

bool ThroughAlsa(PaDeviceIndex device) {
    const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
    const PaHostApiInfo* host = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
    return host && host->type == paALSA;
}

// JACK plays at the server's own period whatever is asked. Through ALSA, which is also how a desktop's
// sound server is reached, the low default latency glitches and drifts; the high one plays steadily,
// and at least DesktopLatencyFrames keeps PipeWire's graph at a quantum its clients do not miss.
double SuggestedOutputLatency(const PaDeviceInfo& device) {
    const PaHostApiInfo* host = Pa_GetHostApiInfo(device.hostApi);
    if (host && host->type == paALSA)
        return std::max(device.defaultHighOutputLatency, double(DesktopLatencyFrames) / 44100.0);
    return device.defaultLowOutputLatency;
}

} // namespace

// What PortAudio hands a stream's callbacks. It belongs to one stream; when that stream is abandoned it
// stays allocated for the life of the process, since its host may still call in, and is kept on a list
// so that it is never taken for a leak.
struct TCustomPortAudioThread::TStreamLink {
    PaStreamCallback* callback = nullptr;
    void* userData = nullptr;
    std::atomic<uint64_t> served{0};
    std::atomic<bool> abandoned{false};
    std::atomic<int> inside{0}; // callbacks between their check of `abandoned` and their return
    TStreamLink* nextAbandoned = nullptr;
};

namespace {
std::atomic<void*> AbandonedLinks{nullptr};
} // namespace

uint32_t TrustedLatencyFrames(double reported, double suggested) {
    const auto plausible = [](double seconds) {
        return seconds > 0.0 && seconds <= MaxTrustedLatencySeconds;
    };
    const double seconds = plausible(reported) ? reported : plausible(suggested) ? suggested : 0.0;
    return static_cast<uint32_t>(std::lround(seconds * 44100.0));
}

void PostStatusReport(const std::string& commandName, PaError errorCode, const std::string& text) {
    platform::TMessageTarget* target = StatusWindow.load();
    if (!target)
        return;
    auto* report = new TThreadMessageObject(commandName, text);
    platform::PostMessage(target, WM_STATUS_REPORT, errorCode, reinterpret_cast<intptr_t>(report),
                          &DisposeStatusReport);
}

TCustomPortAudioThread::TCustomPortAudioThread(TNewThreadManager& manager, PaStreamCallback* streamCallback,
                                               bool createSuspended)
    : TManagerClientThread(manager, createSuspended, PortAudioThreadName), StreamCallback(streamCallback),
      Config(std::make_unique<TPlayerConfig>()) {
    Config->InputSampleFormat = paInt16;
    Config->OutputSampleFormat = paInt16;
    platform::SilenceAudioLibraryMessages();
}

TCustomPortAudioThread::~TCustomPortAudioThread() {
    EndThread();
    ReleaseStream();
}

int TCustomPortAudioThread::LinkedCallback(const void* input, void* output, unsigned long frameCount,
                                           const PaStreamCallbackTimeInfo* timeInfo,
                                           PaStreamCallbackFlags flags, void* userData) {
    auto* link = static_cast<TStreamLink*>(userData);
    link->served.fetch_add(1, std::memory_order_relaxed);
    // Either this call sees the stream abandoned, or the abandoning thread sees it inside and waits
    // for it before the callback's objects go.
    link->inside.fetch_add(1, std::memory_order_seq_cst);
    int result = paContinue;
    if (link->abandoned.load(std::memory_order_seq_cst))
        std::memset(output, 0, frameCount * 4);
    else
        result = link->callback(input, output, frameCount, timeInfo, flags, link->userData);
    link->inside.fetch_sub(1, std::memory_order_release);
    return result;
}

void TCustomPortAudioThread::CopyInputToOutput(const void* input, void* output) {
    std::memcpy(output, input, std::size_t{Config->FramesPerBuffer} * 4);
}

void TCustomPortAudioThread::Execute() {
    platform::TEvent waitObject;
    while (!Terminated()) {
        if (TThreadMessagePtr message = Manager.FetchMessage(PortAudioThreadName))
            HandleThreadMessage(*message);
        TimedWait(waitObject, std::chrono::milliseconds(10));
    }
}

void TCustomPortAudioThread::InitAndOpenStream() {
    using namespace std::chrono_literals;
    Manager.PostToThread(PortAudioThreadName, "InitPortaudio", "");
    // The commands run in posting order anyway; the pause only gives the worker time to clear the
    // terminated flag. It is bounded: a worker that never runs must not freeze the GUI.
    constexpr int MaxPauses = 10;
    int pauses = 0;
    do {
        std::this_thread::sleep_for(100ms);
    } while (PortaudioTerminated.load(std::memory_order_relaxed) && ++pauses < MaxPauses && !Finished());
    const auto address = reinterpret_cast<intptr_t>(StreamCallback);
    Manager.PostToThread(PortAudioThreadName, "OpenStreamPortaudio", std::to_string(address));
}

void TCustomPortAudioThread::StartStream() {
    Manager.PostToThread(PortAudioThreadName, "StartPortaudio", "");
}

void TCustomPortAudioThread::SelectOutputDevice(const std::string& name) {
    Manager.PostToThread(PortAudioThreadName, "SelectOutputDevice", name);
}

void TCustomPortAudioThread::ListOutputDevices() {
    Manager.PostToThread(PortAudioThreadName, "ListOutputDevices", "");
}

std::optional<uint32_t> TCustomPortAudioThread::OutputLatencyFrames() const {
    uint32_t frames = outputLatencyFrames_.load(std::memory_order_relaxed);
    if (frames == NoLatency)
        return std::nullopt;
    return frames;
}

void TCustomPortAudioThread::SetupStreamParameters(PaSampleFormat inputFormat, PaSampleFormat outputFormat) {
    InputParameters.device = Config->InputDevice;
    InputParameters.channelCount = Config->InputChannels;
    InputParameters.sampleFormat = inputFormat;
    InputParameters.hostApiSpecificStreamInfo = nullptr;
    const PaDeviceInfo* inputInfo =
        Config->InputDevice >= 0 ? Pa_GetDeviceInfo(InputParameters.device) : nullptr;
    if (!inputInfo) {
        InputParameters.device = paNoDevice;
        Config->InputDevice = paNoDevice;
        InputParameters.channelCount = 2;
        Config->InputChannels = 2;
    } else {
        InputParameters.channelCount = inputInfo->maxInputChannels;
        Config->InputChannels = static_cast<uint8_t>(inputInfo->maxInputChannels & 0xFF);
        InputParameters.suggestedLatency = inputInfo->defaultLowInputLatency;
    }

    OutputParameters.device = Config->OutputDevice;
    OutputParameters.channelCount = Config->OutputChannels;
    OutputParameters.sampleFormat = outputFormat;
    OutputParameters.hostApiSpecificStreamInfo = nullptr;
    const PaDeviceInfo* outputInfo =
        Config->OutputDevice >= 0 ? Pa_GetDeviceInfo(OutputParameters.device) : nullptr;
    if (outputInfo)
        OutputParameters.suggestedLatency = SuggestedOutputLatency(*outputInfo);
    else
        platform::Dialogs().ShowMessage("Exception in Pa_GetDeviceInfo()");

    if (Config->InputNonInterleaved)
        InputParameters.sampleFormat = inputFormat | paNonInterleaved;
    if (Config->OutputNonInterleaved)
        OutputParameters.sampleFormat = outputFormat | paNonInterleaved;
}

void TCustomPortAudioThread::OpenStream(const std::string& callbackAddress) {
    InputParameters.device = Config->InputDevice;
    OutputParameters.device = Config->OutputDevice;

    intptr_t address = 0;
    const char* end = callbackAddress.data() + callbackAddress.size();
    auto [ptr, ec] = std::from_chars(callbackAddress.data(), end, address);
    if (ec != std::errc() || ptr != end || callbackAddress.empty())
        throw platform::Exception("'" + callbackAddress + "' is not a valid integer value");
    const PaError result = OpenChosenOutput(reinterpret_cast<PaStreamCallback*>(address));
    PostStatusReport("OpenStreamPortaudio", result, Pa_GetErrorText(result));
}

PaError TCustomPortAudioThread::OpenChosenOutput(PaStreamCallback* callback) {
    PaError result = OpenOutput(callback);
    if (result != paNoError && !Config->OutputDeviceName.empty()) {
        FallBackToStandard();
        UseOutputDevice(DefaultDevice(Config->HostApi, true));
        result = OpenOutput(callback);
    }
    return result;
}

PaError TCustomPortAudioThread::OpenOutput(PaStreamCallback* callback) {
    // Output only: the metronome plays and never records. The input parameters are still kept for the
    // format reports, but opening an input side would open the microphone, connect capture ports on
    // JACK, and lose the click on a device whose input cannot run at this rate.
    auto link = std::make_unique<TStreamLink>();
    link->callback = callback;
    link->userData = Config.get();
    PaStream* stream = nullptr;
    // Through ALSA the host picks its period from the latency (2048 frames for 8192): a PipeWire node
    // asks for a quantum of that period, which 512-frame callbacks would pull down to 512.
    const unsigned long framesPerCallback =
        ThroughAlsa(OutputParameters.device) ? paFramesPerBufferUnspecified : Config->FramesPerBuffer;
    const PaError result = Pa_OpenStream(&stream, nullptr, &OutputParameters, Config->SampleRate,
                                         framesPerCallback, paClipOff, &LinkedCallback, link.get());
    if (result == paNoError) {
        // A stream already held would run on with no handle left to stop it.
        CloseHeldStream();
        Config->Stream = stream;
        heldLink_ = std::move(link);
        const PaStreamInfo* info = Pa_GetStreamInfo(stream);
        outputLatencyFrames_.store(
            TrustedLatencyFrames(info ? info->outputLatency : -1.0, OutputParameters.suggestedLatency),
            std::memory_order_relaxed);
    }
    return result;
}

void TCustomPortAudioThread::ChangeOutputDevice(const std::string& name) {
    Config->OutputDeviceName = name;
    // Before "InitPortaudio" the name waits for it.
    if (initialisedCount_ == 0) {
        PostStatusReport("SelectOutputDevice", paNoError, "");
        return;
    }
    // Without a stream (none could open) the program wants one running as much as with one.
    const bool running = !Config->Stream || Pa_IsStreamActive(Config->Stream) == 1;
    PaStreamCallback* callback = heldLink_ ? heldLink_->callback : StreamCallback;
    CloseHeldStream();
    UseOutputDevice(ChosenOutputDevice());
    PaError result = OpenChosenOutput(callback);
    if (result == paNoError && running)
        result = Pa_StartStream(Config->Stream);
    PostStatusReport("SelectOutputDevice", result, Pa_GetErrorText(result));
}

PaDeviceIndex TCustomPortAudioThread::ChosenOutputDevice() {
    if (!Config->OutputDeviceName.empty()) {
        if (const auto index = FindOutputDevice(
                PlayableOutputs(PortAudioDeviceFacts(), Config->OutputChannels), Config->OutputDeviceName))
            return *index;
        FallBackToStandard();
    }
    return DefaultDevice(Config->HostApi, true);
}

void TCustomPortAudioThread::FallBackToStandard() {
    PostStatusReport(OutputDeviceMissingReport, paInvalidDevice, Config->OutputDeviceName);
    Config->OutputDeviceName.clear();
}

void TCustomPortAudioThread::UseOutputDevice(PaDeviceIndex device) {
    Config->OutputDevice = device;
    OutputParameters.device = device;
    if (const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr)
        OutputParameters.suggestedLatency = SuggestedOutputLatency(*info);
}

void TCustomPortAudioThread::CloseHeldStream() {
    if (!Config->Stream)
        return;
    if (Pa_IsStreamStopped(Config->Stream) == 0) {
        // A host whose server has gone (JACK stopped or crashed) never calls back again, and PortAudio's
        // JACK host then waits ten minutes for the callback to acknowledge a stop or close: closing the
        // window would hang, and the settings written after it would be lost.
        if (!HeldStreamServed()) {
            AbandonHeldStream();
            return;
        }
        Pa_StopStream(Config->Stream);
    }
    Pa_CloseStream(Config->Stream);
    ForgetStream();
}

bool TCustomPortAudioThread::HeldStreamServed() const {
    using namespace std::chrono;
    const uint64_t before = heldLink_->served.load(std::memory_order_relaxed);
    // Two host periods and more: JACK calls back every period; ALSA may fill its whole latency at once.
    const PaStreamInfo* info = Pa_GetStreamInfo(Config->Stream);
    const auto limit = std::max<steady_clock::duration>(
        milliseconds(500),
        duration_cast<steady_clock::duration>(duration<double>(info ? 2 * info->outputLatency : 0)));
    const auto end = steady_clock::now() + limit;
    do {
        std::this_thread::sleep_for(milliseconds(2));
        if (heldLink_->served.load(std::memory_order_relaxed) != before)
            return true;
    } while (steady_clock::now() < end);
    return false;
}

void TCustomPortAudioThread::AbandonHeldStream() {
    heldLink_->abandoned.store(true, std::memory_order_seq_cst);
    // A callback cannot block, so one still inside ends within its buffer's time.
    while (heldLink_->inside.load(std::memory_order_acquire) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TStreamLink* link = heldLink_.release();
    void* head = AbandonedLinks.load();
    do
        link->nextAbandoned = static_cast<TStreamLink*>(head);
    while (!AbandonedLinks.compare_exchange_weak(head, link));
    abandoned_ = true;
    ForgetStream();
}

void TCustomPortAudioThread::ForgetStream() {
    Config->Stream = nullptr;
    heldLink_.reset();
    outputLatencyFrames_.store(NoLatency, std::memory_order_relaxed);
}

void TCustomPortAudioThread::ReportFormatSupport() {
    SetupStreamParameters(Config->InputSampleFormat, Config->OutputSampleFormat);
    PaError result = Pa_IsFormatSupported(&InputParameters, &OutputParameters, Config->SampleRate);
    PostStatusReport("IsFormatSupported", result,
                     "INchannelCount = " + std::to_string(InputParameters.channelCount));
    PostStatusReport("IsFormatSupported", result,
                     "INsuggestedLatency = " + GeneralFloatText(InputParameters.suggestedLatency));
    PostStatusReport("IsFormatSupported", result,
                     "OUTsuggestedLatency = " + GeneralFloatText(OutputParameters.suggestedLatency));
    PostStatusReport("IsFormatSupported", result,
                     "SampleRate = " + std::to_string(std::lrint(Config->SampleRate)));
}

bool TCustomPortAudioThread::HandleThreadMessage(const TThreadMessageObject& message) {
    const std::string& name = message.MessageName;
    if (name == "InitPortaudio") {
        PaError result = Pa_Initialize();
        if (result == paNoError)
            ++initialisedCount_;
        PortaudioTerminated.store(false, std::memory_order_relaxed);
        Config->InputDevice = DefaultDevice(Config->HostApi, false);
        Config->OutputDevice =
            result == paNoError ? ChosenOutputDevice() : DefaultDevice(Config->HostApi, true);
        SetupStreamParameters(Config->InputSampleFormat, Config->OutputSampleFormat);
        PostStatusReport(name, result, Pa_GetErrorText(result));
    } else if (name == "TerminatePortaudio") {
        PaError result = Pa_Terminate();
        // PortAudio closes its streams only at the Terminate that balances the first Initialize.
        if (result == paNoError && initialisedCount_ > 0 && --initialisedCount_ == 0)
            ForgetStream();
        PortaudioTerminated.store(true, std::memory_order_relaxed);
        PostStatusReport(name, result, Pa_GetErrorText(result));
    } else if (name == "IsFormatSupported") {
        ReportFormatSupport();
    } else if (name == "OpenStreamPortaudio") {
        OpenStream(message.MessageData);
    } else if (name == "CloseStreamPortaudio") {
        PaError result = Pa_CloseStream(Config->Stream);
        if (result == paNoError)
            ForgetStream();
        PostStatusReport(name, result, Pa_GetErrorText(result));
    } else if (name == "SelectOutputDevice") {
        ChangeOutputDevice(message.MessageData);
    } else if (name == "ListOutputDevices") {
        const std::vector<TDeviceFacts> facts = PortAudioDeviceFacts();
        PostStatusReport(name, initialisedCount_ > 0 ? paNoError : paNotInitialized,
                         JoinedNames(PlayableOutputs(facts, Config->OutputChannels)));
    } else if (name == "StartPortaudio") {
        PaError result = Pa_StartStream(Config->Stream);
        PostStatusReport(name, result, result == paNoError ? "" : "DEBUG:  Error while Pa_StartStream()");
    } else if (name == "StopPortaudio") {
        PaError result = Pa_StopStream(Config->Stream);
        PostStatusReport(name, result, result == paNoError ? "" : "DEBUG:  Error while Pa_StopStream()");
    } else {
        return false;
    }
    return true;
}

void TCustomPortAudioThread::ReleaseStream() {
    CloseHeldStream();
    // Terminating would close the abandoned stream, and wait as a close does.
    if (abandoned_)
        return;
    for (; initialisedCount_ > 0; --initialisedCount_)
        Pa_Terminate();
}

} // namespace engine
