// The ring that carries MIDI input from a driver's real-time thread to an ordinary one.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/midi/MidiInRing.h"

using platform::TMidiInRing;
using TBytes = std::vector<uint8_t>;

namespace {

TBytes Message(std::size_t size, uint8_t seed) {
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i);
    return bytes;
}

std::vector<TBytes> Drain(TMidiInRing& ring) {
    std::vector<TBytes> messages;
    TBytes out(ring.Capacity());
    std::size_t size = 0;
    while (ring.Pop(out.data(), size))
        messages.emplace_back(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
    return messages;
}

} // namespace

TEST(MidiInRing, MessagesComeOutWholeAndInOrderAcrossTheWrap) {
    TMidiInRing ring(64);
    // 4 + 21 bytes a message: the third pass of the loop writes over the end of the ring.
    for (uint8_t round = 0; round < 10; ++round) {
        const TBytes first = Message(21, round), second = Message(3, 0x90);
        ASSERT_TRUE(ring.Push(first.data(), first.size()));
        ASSERT_TRUE(ring.Push(second.data(), second.size()));
        EXPECT_EQ(Drain(ring), (std::vector<TBytes>{first, second})) << "round " << int{round};
    }
    EXPECT_EQ(ring.Dropped(), 0u);
}

TEST(MidiInRing, AMessageThatDoesNotFitIsDroppedAndCountedAndTheRestGoesOn) {
    TMidiInRing ring(64);
    const TBytes big = Message(40, 1), small = Message(3, 2);
    ASSERT_TRUE(ring.Push(big.data(), big.size()));     // 44 of 64 bytes
    EXPECT_FALSE(ring.Push(big.data(), big.size()));    // no room
    EXPECT_FALSE(ring.Push(small.data(), 17));          // 21 > 20 bytes free
    EXPECT_TRUE(ring.Push(small.data(), small.size())); // exactly 7 of them: fits
    EXPECT_EQ(ring.Dropped(), 2u);
    EXPECT_EQ(Drain(ring), (std::vector<TBytes>{big, small}));
    const TBytes tooLong = Message(61, 3);
    EXPECT_FALSE(ring.Push(tooLong.data(), tooLong.size())) << "longer than the ring can ever hold";
    EXPECT_EQ(ring.Dropped(), 3u);
}

TEST(MidiInRing, AWriterAndAReaderOnTwoThreadsLoseNothingThatWasAccepted) {
    TMidiInRing ring(256);
    constexpr int Count = 20000;
    std::vector<int> accepted;
    std::thread writer([&] {
        for (int i = 0; i < Count; ++i) {
            const TBytes message = Message(1 + i % 40, static_cast<uint8_t>(i));
            if (ring.Push(message.data(), message.size()))
                accepted.push_back(i);
        }
    });
    // Every message is either dropped by the writer or, some time later, read here.
    std::vector<TBytes> read;
    TBytes out(ring.Capacity());
    std::size_t size = 0;
    while (read.size() + ring.Dropped() < static_cast<std::size_t>(Count))
        if (ring.Pop(out.data(), size))
            read.emplace_back(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
    writer.join();

    ASSERT_EQ(read.size(), accepted.size());
    EXPECT_FALSE(ring.Pop(out.data(), size));
    for (std::size_t k = 0; k < read.size(); ++k)
        ASSERT_EQ(read[k], Message(1 + accepted[k] % 40, static_cast<uint8_t>(accepted[k]))) << k;
}
