#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <portaudio.h>

#include "PAPlayerConfiguration.h"
#include "ThreadManager.h"
#include "platform/Messages.h"

namespace engine {

// The name the PortAudio worker registers under; commands are posted to it.
inline const std::string PortAudioThreadName = "PortAudioThread";

constexpr uint32_t WM_STATUS_REPORT = platform::WM_USER + 256; // 1280

// Set by "TerminatePortaudio", cleared by "InitPortaudio". Written by the worker, polled by the GUI.
extern std::atomic<bool> PortaudioTerminated;

// Receiver of status reports; none is registered in the program, so reports are discarded.
extern std::atomic<platform::TMessageTarget*> StatusWindow;

// The output latency asked of a stream through ALSA, the way to a desktop's sound server: PipeWire runs
// its graph at the smallest latency its nodes ask for (ours: a quarter of this, 2048 frames), and
// below 1024 frames its clients on a busy machine miss cycles, each miss a quantum of sound lost or
// late. 2048 rather than 1024 keeps every click whole also while other programs keep the processors
// busy; the click is heard 186 ms after it is made, and its beat message waits as long.
constexpr uint32_t DesktopLatencyFrames = 8192;

// A stream's output latency in frames at 44.1 kHz from what PortAudio reports (seconds), falling back
// to what was asked (`suggested`) when the report is not plausible: not positive (PortAudio's JACK host
// on PipeWire reports -1024 frames), not a number, or over MaxTrustedLatencySeconds. 0 when neither
// is: then the latency is not known. Threads: any.
constexpr double MaxTrustedLatencySeconds = 2.0;
uint32_t TrustedLatencyFrames(double reported, double suggested);

// The status report that a chosen output device is not there or failed to open: the worker plays on
// through "Standard". Its text is the device's name.
inline const std::string OutputDeviceMissingReport = "OutputDeviceMissing";

// Posts message 1280 to StatusWindow: WParam = the PortAudio error code, LParam = a new
// TThreadMessageObject (command name, report text) that the receiver owns. Threads: worker.
void PostStatusReport(const std::string& commandName, PaError errorCode, const std::string& text);

// The worker thread that owns everything PortAudio: each command posted through the thread manager is
// carried out here, one per pass of the loop, and answered with a status report.
class TCustomPortAudioThread : public TManagerClientThread {
public:
    // Threads: GUI (the engine's creator).
    TCustomPortAudioThread(TNewThreadManager& manager, PaStreamCallback* streamCallback,
                           bool createSuspended);
    ~TCustomPortAudioThread() override;

    // Threads: any; copies one buffer of 16-bit stereo frames.
    virtual void CopyInputToOutput(const void* input, void* output);
    // Threads: worker. True when the name is a known command (exact letter case).
    virtual bool HandleThreadMessage(const TThreadMessageObject& message);

    // Threads: GUI. Posts "InitPortaudio", waits 100 ms (in steps of 100 ms while the library is still
    // terminated, at most a second, and no longer once the worker has ended), then posts
    // "OpenStreamPortaudio".
    void InitAndOpenStream();
    // Threads: GUI. Posts "StartPortaudio".
    void StartStream();
    // Threads: GUI. Posts "SelectOutputDevice": the output device of that name ("Standard" when empty)
    // from the next "InitPortaudio" on, or at once in place of the open stream, which keeps running.
    void SelectOutputDevice(const std::string& name);
    // Threads: GUI. Posts "ListOutputDevices", answered by a report whose text holds the names of the
    // devices that can play the stream, one a line.
    void ListOutputDevices();

    // The open stream's output latency in frames at 44.1 kHz (TrustedLatencyFrames: 0 when it is not
    // known), or nothing before a stream is open. Threads: any.
    std::optional<uint32_t> OutputLatencyFrames() const;

    PaStreamCallback* const StreamCallback;
    PaStreamParameters InputParameters{};
    PaStreamParameters OutputParameters{};
    std::unique_ptr<TPlayerConfig> Config;

protected:
    void Execute() override;
    void SetupStreamParameters(PaSampleFormat inputFormat, PaSampleFormat outputFormat);

    // Threads: the destroying thread, once the worker has ended. Stops and closes the stream (PortAudio
    // returns only after the last callback has finished) and releases the library if it was initialised.
    void ReleaseStream();

private:
    struct TStreamLink;

    // Threads: the stream callback. Counts the call and hands it on to the callback the stream was
    // opened with, or fills silence once the stream has been left to the process's end.
    static int LinkedCallback(const void* input, void* output, unsigned long frameCount,
                              const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags,
                              void* userData);
    // Threads: worker, or the destroying thread once the worker has ended. Whether the host still calls
    // the held stream back; waits for one more call, at most a few host periods.
    bool HeldStreamServed() const;
    // Threads: as CloseHeldStream. Gives up a stream its host no longer serves without stopping or
    // closing it, which would wait for a callback that never comes.
    void AbandonHeldStream();

    // Threads: worker. The stream is opened output-only; a stream already held is stopped and closed
    // once the new one has opened, and kept when the new one fails.
    void OpenStream(const std::string& callbackAddress);
    // Threads: worker. OpenOutput on the chosen device, else, when a device was chosen by name, on
    // "Standard".
    PaError OpenChosenOutput(PaStreamCallback* callback);
    PaError OpenOutput(PaStreamCallback* callback);
    // Threads: worker. Closes the held stream before the stream on the chosen device opens: a device
    // such as a sound card's may serve one stream only.
    void ChangeOutputDevice(const std::string& name);
    // Threads: worker. The device of the chosen name; "Standard"'s when none is chosen or the name is
    // not there (then FallBackToStandard).
    PaDeviceIndex ChosenOutputDevice();
    // Threads: worker. Drops the chosen name and tells the window.
    void FallBackToStandard();
    void UseOutputDevice(PaDeviceIndex device);
    // Threads: worker, or the destroying thread once the worker has ended.
    void CloseHeldStream();
    void ForgetStream();
    void ReportFormatSupport();

    int initialisedCount_ = 0;              // Pa_Initialize calls not yet balanced by Pa_Terminate
    std::unique_ptr<TStreamLink> heldLink_; // what the held stream's callbacks reach
    bool abandoned_ = false;                // a stream was left open: PortAudio must not be terminated
    static constexpr uint32_t NoLatency = UINT32_MAX;
    std::atomic<uint32_t> outputLatencyFrames_{NoLatency};
};

} // namespace engine
