#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Sync.h"
#include "platform/Thread.h"

namespace engine {

// A command to a worker thread, or the payload of a status report. Immutable once built.
class TThreadMessageObject {
public:
    TThreadMessageObject(std::string messageName, std::string messageData)
        : MessageName(std::move(messageName)), MessageData(std::move(messageData)) {}

    const std::string MessageName;
    const std::string MessageData;
};

using TThreadMessagePtr = std::unique_ptr<TThreadMessageObject>;

// One thread's first-in-first-out message queue; any thread may push, the owner pops. A push wakes
// the receiving thread, so that it need not poll its queue.
// Threads: any.
class TThreadQueue {
public:
    void Push(TThreadMessagePtr message);
    TThreadMessagePtr Pop(); // null when empty
    void Clear();
    std::size_t Count();

    // The thread woken by each push, or none. Changed under the queue's lock, so a poster never wakes
    // a thread that has detached itself. Threads: the receiving thread's owner.
    void SetReceiver(platform::TThread* receiver);
    void DetachReceiver(platform::TThread* receiver); // only if it is the one set

private:
    platform::TCriticalSection lock_;
    std::deque<TThreadMessagePtr> queue_;
    platform::TThread* receiver_ = nullptr;
};

// Keeps one queue per registered thread name. Names match without regard to letter case; the first
// entry of a name wins. The list itself is only changed while no other thread uses the manager.
class TNewThreadManager {
public:
    TNewThreadManager() = default;
    ~TNewThreadManager() { Clear(); }
    TNewThreadManager(const TNewThreadManager&) = delete;
    TNewThreadManager& operator=(const TNewThreadManager&) = delete;

    // Threads: the constructing thread of a client, before anyone posts to the name. A post to the
    // name wakes `receiver` (none: nobody is woken).
    void RegisterThread(const std::string& threadName, platform::TThread* receiver = nullptr);
    // The queue of a registered name stays; posts to it no longer wake `receiver`. Threads: the
    // receiver's owner, before the receiver is freed.
    void DetachThread(platform::TThread* receiver);
    // Threads: any. Raises platform::EListError for a name that was never registered.
    bool PostToThread(const std::string& threadName, const std::string& messageName,
                      const std::string& messageData);
    // Threads: the named thread. Null for an empty name or an empty queue.
    TThreadMessagePtr FetchMessage(const std::string& threadName);
    // Threads: the owner, once no client thread runs. Frees queued messages unhandled.
    void Clear();

private:
    TThreadQueue* Find(const std::string& threadName);

    std::vector<std::pair<std::string, std::unique_ptr<TThreadQueue>>> threads_;
};

// A thread that registers its name with a manager while it is constructed; a command posted to that
// name wakes it.
class TManagerClientThread : public platform::TThread {
public:
    TManagerClientThread(TNewThreadManager& manager, bool createSuspended, const std::string& threadName);
    ~TManagerClientThread() override;

    TNewThreadManager& Manager;
};

} // namespace engine
