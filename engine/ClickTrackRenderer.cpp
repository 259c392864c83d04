/*
 * Renders the metronome's clicks offline, as sample blocks or as a WAVE file. WriteClickTrack
 * checks the length, chooses a direct write or the safe writer by the kind of target, and tells
 * PutTrack how to write; PutTrack sends the header, then each block that RenderClickTrack draws
 * from a click player. Write errors come back along that path as system error numbers and end as
 * text. ClickTrackBarFrames makes no sound and steps a sequencer of its own to measure a length.
 */
#include "ClickTrackRenderer.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ClickPlayer.h"
#include "MetronomeState.h"
#include "engine/rhythm/Sequencer.h"
#include "engine/rhythm/Wave.h"
#include "platform/SafeFile.h"

namespace engine {

namespace {

constexpr std::size_t BuffersPerBlock = 64; // 128 KiB handed to the sink at a time

// Writes all bytes, going on after a partial write; 0 or the system's error number.
int WriteAll(const TWriteCall& write, int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, at, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Zero bytes written sets no errno and could repeat without end, so it counts as a full
        // disk.
        if (written == 0)
            return ENOSPC;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// stat follows symbolic links, so a link to a FIFO counts too; a path that does not exist gives
// false.
bool IsStreamTarget(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
}

} // namespace

namespace {

// Hands the WAVE header, then the samples, to `put`; 0 or the first error it returned.
int PutTrack(const TClickTrackRequest& request, const std::function<int(const void*, std::size_t)>& put) {
    const auto header = rhythm::CanonicalWaveHeader(static_cast<uint32_t>(request.Frames));
    int error = put(header.data(), header.size());
    if (error == 0)
        RenderClickTrack(request, [&](const int16_t* samples, std::size_t frames) {
            // The first failing put stops the render and its number stays in error, so
            // RenderClickTrack's own result is not needed.
            error = put(samples, frames * 4);
            return error == 0;
        });
    return error;
}

} // namespace

// The count-in is part of the sum: 8 bars after a count-in of 2, at 4 beats each, step through 40
// beats.
uint64_t ClickTrackBarFrames(const TClickTrackRequest& request, uint32_t bars) {
    const rhythm::TPracticeConfig config = rhythm::Normalised(request.Practice);
    const uint8_t beats = std::max<uint8_t>(request.BeatsPerBar, 1);
    rhythm::TRhythmSequencer sequencer;
    uint8_t due = 1;
    uint64_t frames = 0;
    for (uint64_t beat = 0, total = uint64_t{bars + config.Routines.CountInBars} * beats; beat < total;
         ++beat) {
        const rhythm::TBeatPlan plan = sequencer.Next(config, {due, beats, request.Bpm});
        if (plan.EndsSession)
            break;
        frames += plan.Frames(request.Bpm);
        due = plan.Beat >= beats ? 1 : static_cast<uint8_t>(plan.Beat + 1);
    }
    return frames;
}

bool RenderClickTrack(const TClickTrackRequest& request, const TClickTrackSink& sink) {
    const TClickSound high("ClickHigh", EngineFramesPerBuffer);
    const TClickSound low("ClickLow", EngineFramesPerBuffer);
    TMetronomeState state;
    state.BPM.store(request.Bpm);
    state.BeatsPerBar.store(request.BeatsPerBar);
    state.ClickDevice.store(cdAudio);
    state.MetronomeRunning.store(true);
    rhythm::TPracticeExchange practice;
    practice.Publish(rhythm::Normalised(request.Practice));
    // The player refers to the state, the clicks and the practice exchange, so they are declared
    // before it and outlive it.
    TClickPlayer player(state, high, low, practice);
    // The export has no timer path to take a beat over from, so the clock plays no part.
    const platform::TMonotonicTime noTime{};

    constexpr uint64_t N = EngineFramesPerBuffer;
    std::vector<int16_t> block(BuffersPerBlock * N * 2);
    for (uint64_t done = 0; done < request.Frames;) {
        const uint64_t frames = std::min<uint64_t>(request.Frames - done, BuffersPerBlock * N);
        // Process fills whole buffers only: a last block of 1000 frames renders 1024 and hands
        // over the first 1000. The block has room, being a whole number of buffers.
        for (uint64_t b = 0; b * N < frames; ++b)
            player.Process(block.data() + b * N * 2, MaxBeatMessageDelay, noTime);
        if (!sink(block.data(), frames))
            return false;
        done += frames;
    }
    return true;
}

std::string WriteClickTrack(const std::string& path, const TClickTrackRequest& request, TWriteCall write) {
    if (request.Frames > MaxClickTrackFrames)
        return "die Spur ist zu lang für eine WAVE-Datei";
    if (!write)
        write = &::write;
    int error = 0;
    if (IsStreamTarget(path)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            error = errno;
        else {
            error = PutTrack(
                request, [&](const void* data, std::size_t size) { return WriteAll(write, fd, data, size); });
            // close can report a late write error, but an earlier one is kept as the cause.
            if (::close(fd) != 0 && error == 0)
                error = errno;
        }
    } else {
        // The safe writer makes one write call per block: ours goes on after a partial write.
        platform::TSafeFileWriter writer(path, [&](int fd, const void* data, std::size_t size) -> ssize_t {
            if (const int result = WriteAll(write, fd, data, size)) {
                // WriteAll returns its error, while a write call reports -1 with errno; the ENOSPC
                // for zero bytes was never in errno.
                errno = result;
                return -1;
            }
            return static_cast<ssize_t>(size);
        });
        error = writer.Open();
        if (error == 0)
            error = PutTrack(request, [&](const void* data, std::size_t size) {
                return writer.Write(data, size, ENOSPC);
            });
        // Only a track written without error is committed, the step that puts it in the target's
        // place.
        if (error == 0)
            error = writer.Commit();
    }
    return error == 0 ? std::string() : "Kann " + path + " nicht schreiben: " + std::strerror(error);
}

} // namespace engine
