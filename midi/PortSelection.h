#pragma once

#include <atomic>
#include <memory>

namespace midi {

// Which ports are ticked: the window's check list writes it on the GUI thread, the metronome thread
// and the MIDI input thread read it without a lock. A fixed number of entries, one atomic each; an
// index outside raises platform::EListError.
class TPortSelection {
public:
    explicit TPortSelection(int count);

    int Count() const { return count_; }
    bool Ticked(int index) const;
    void SetTicked(int index, bool ticked);

private:
    std::atomic<bool>& At(int index) const;

    int count_;
    std::unique_ptr<std::atomic<bool>[]> ticked_;
};

} // namespace midi
