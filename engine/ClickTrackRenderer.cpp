#include "ClickTrackRenderer.h"

#include <memory>

#include "MetronomeState.h"
#include "TaktolinoPortaudioThread.h"
#include "platform/SafeFile.h"

namespace engine {

std::vector<int16_t> RenderClickTrack(const TClickTrackRequest& request) {
    TNewThreadManager manager;
    auto engine = std::make_unique<TTaktolinoPortaudioThread>(manager, &AudioStreamCallback, true);
    TTaktolinoPortaudioThread* previous = PortAudioThread.exchange(engine.get());

    ResetMetronomeState();
    Set(BPM, request.Bpm);
    Set(BeatsPerBar, request.BeatsPerBar);
    Set(ClickDevice, cdAudio);
    Set(MetronomeRunning, true);
    FrameCounter.store(0);

    constexpr uint64_t N = EngineFramesPerBuffer;
    const uint64_t buffers = (request.Frames + N - 1) / N;
    std::vector<int16_t> samples(buffers * N * 2);
    for (uint64_t b = 0; b < buffers; ++b)
        AudioStreamCallback(nullptr, samples.data() + b * N * 2, N, nullptr, 0, nullptr);
    samples.resize(request.Frames * 2);

    ResetMetronomeState();
    FrameCounter.store(0);
    PortAudioThread.store(previous);
    return samples;
}

namespace {
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
} // namespace

std::string WriteWaveFile(const std::string& path, const std::vector<int16_t>& samples) {
    const uint64_t dataBytes = samples.size() * 2;
    if (dataBytes > 0xFFFFFFFFull - 36)
        return "the track is too long for a WAVE file";
    std::vector<uint8_t> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    PutLe(header, static_cast<uint32_t>(36 + dataBytes), 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(header, 16, 4);
    PutLe(header, 1, 2);                    // PCM
    PutLe(header, 2, 2);                    // channels
    PutLe(header, EngineSampleRate, 4);     // frames per second
    PutLe(header, EngineSampleRate * 4, 4); // bytes per second
    PutLe(header, 4, 2);                    // bytes per frame
    PutLe(header, 16, 2);                   // bits per sample
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    PutLe(header, static_cast<uint32_t>(dataBytes), 4);

    std::string bytes(header.begin(), header.end());
    bytes.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    if (const std::string error = platform::WriteFileReplacing(path, bytes); !error.empty())
        return "cannot write " + error;
    return {};
}

} // namespace engine
