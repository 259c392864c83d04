/*
 * Exercises the named message queues of TNewThreadManager: PostToThread appends a name and data
 * pair to a registered queue, and FetchMessage takes out the oldest, or returns null when none
 * waits. Registration has to come first, because a non-empty unknown name raises EListError.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/ThreadManager.h"
#include "platform/Exceptions.h"

using namespace engine;

TEST(ThreadManager, DeliversInPostingOrderAndFindsNamesWithoutRegardToCase) {
    TNewThreadManager manager;
    manager.RegisterThread("PortAudioThread");
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(manager.PostToThread("portaudiothread", name, std::string(name) + "-data"));
    for (const char* name : {"A", "B", "C"}) {
        TThreadMessagePtr message = manager.FetchMessage("PORTAUDIOTHREAD");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->MessageName, name);
        EXPECT_EQ(message->MessageData, std::string(name) + "-data");
    }
    // Three posts and three fetches leave the queue empty, so null here shows that a fetch removes
    // its message.
    EXPECT_EQ(manager.FetchMessage("PortAudioThread"), nullptr);
}

TEST(ThreadManager, EmptyNameFetchesNothingAndUnknownNamesRaise) {
    TNewThreadManager manager;
    EXPECT_EQ(manager.FetchMessage(""), nullptr) << "no lookup, so no error even without threads";
    manager.RegisterThread("PortAudioThread");
    EXPECT_THROW(manager.PostToThread("Other", "InitPortaudio", ""), platform::EListError);
    EXPECT_THROW(manager.FetchMessage("Other"), platform::EListError);
}

// Registering a name again in other letter case must not throw, and a post must still reach the
// queue that the first spelling reads.
TEST(ThreadManager, FirstRegistrationOfANameWins) {
    TNewThreadManager manager;
    manager.RegisterThread("Worker");
    manager.RegisterThread("WORKER");
    manager.PostToThread("worker", "X", "");
    EXPECT_NE(manager.FetchMessage("Worker"), nullptr);
}

TEST(ThreadManager, DestroyingTheManagerFreesQueuedMessages) {
    // Leak-checked under SANITIZE=address: every queued message must be freed unhandled.
    auto manager = std::make_unique<TNewThreadManager>();
    manager->RegisterThread("PortAudioThread");
    manager->RegisterThread("Second");
    for (int i = 0; i < 100; ++i) {
        manager->PostToThread("PortAudioThread", "Message", std::string(1000, 'x'));
        manager->PostToThread("Second", "Message", "");
    }
    // Clear drops the registrations along with the messages, so the next fetch raises instead of
    // returning null.
    manager->Clear();
    EXPECT_THROW(manager->FetchMessage("PortAudioThread"), platform::EListError);
    manager.reset();
}

TEST(ThreadManager, ManyPostersOneReceiver) {
    TNewThreadManager manager;
    manager.RegisterThread("Receiver");
    constexpr int perThread = 2000;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                manager.PostToThread("Receiver", std::to_string(t), std::to_string(i));
        });
    // Posters interleave freely, so next[t] holds the number due from poster t alone: after its
    // "0" and "1" it is 2.
    std::vector<int> next(4, 0);
    int received = 0;
    // Null only means nothing is queued yet; the loop ends at 4 * 2000 = 8000 messages.
    while (received < 4 * perThread) {
        if (TThreadMessagePtr message = manager.FetchMessage("Receiver")) {
            const int t = std::stoi(message->MessageName);
            EXPECT_EQ(std::stoi(message->MessageData), next[t]++) << "each poster's order is kept";
            ++received;
        }
    }
    // The posters use manager by reference, so they must finish before it is destroyed.
    for (auto& poster : posters)
        poster.join();
}
