/*
 * Carries named text messages between threads through one locked queue for each registered entry.
 * A post finds the queue by name, appends the message and wakes the attached receiver, which
 * fetches messages in posting order. A client thread attaches itself in its constructor and
 * detaches in its destructor, while its queue stays with the manager. The list of queues has no
 * lock of its own, so it must not change while another thread posts or fetches.
 */
#include "ThreadManager.h"

#include <algorithm>
#include <mutex>

#include "platform/Exceptions.h"
#include "platform/Text.h"

namespace engine {

void TThreadQueue::Push(TThreadMessagePtr message) {
    // The lock is held through WakeUp, so DetachReceiver cannot return while a push is still using
    // the receiver pointer.
    std::lock_guard lock(lock_.Native());
    queue_.push_back(std::move(message));
    if (receiver_)
        receiver_->WakeUp();
}

void TThreadQueue::SetReceiver(platform::TThread* receiver) {
    std::lock_guard lock(lock_.Native());
    receiver_ = receiver;
}

void TThreadQueue::DetachReceiver(platform::TThread* receiver) {
    std::lock_guard lock(lock_.Native());
    if (receiver_ == receiver)
        receiver_ = nullptr;
}

TThreadMessagePtr TThreadQueue::Pop() {
    std::lock_guard lock(lock_.Native());
    if (queue_.empty())
        return nullptr;
    TThreadMessagePtr message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

void TThreadQueue::Clear() {
    // Each Pop takes the lock anew, so messages pushed during the loop are freed as well.
    while (Pop()) {
    }
}

std::size_t TThreadQueue::Count() {
    std::lock_guard lock(lock_.Native());
    return queue_.size();
}

void TNewThreadManager::RegisterThread(const std::string& threadName, platform::TThread* receiver) {
    // The queue is held by pointer, so its address stays the same when the vector grows.
    threads_.emplace_back(threadName, std::make_unique<TThreadQueue>());
    threads_.back().second->SetReceiver(receiver);
}

void TNewThreadManager::DetachThread(platform::TThread* receiver) {
    for (auto& entry : threads_)
        entry.second->DetachReceiver(receiver);
}

TThreadQueue* TNewThreadManager::Find(const std::string& threadName) {
    auto it = std::find_if(threads_.begin(), threads_.end(),
                           [&](const auto& entry) { return platform::SameText(entry.first, threadName); });
    if (it == threads_.end())
        throw platform::EListError(-1);
    return it->second.get();
}

bool TNewThreadManager::PostToThread(const std::string& threadName, const std::string& messageName,
                                     const std::string& messageData) {
    TThreadQueue* queue = Find(threadName);
    if (!queue)
        return false;
    queue->Push(std::make_unique<TThreadMessageObject>(messageName, messageData));
    return true;
}

TThreadMessagePtr TNewThreadManager::FetchMessage(const std::string& threadName) {
    // An empty name is answered here because Find raises for a name it does not know.
    if (threadName.empty())
        return nullptr;
    TThreadQueue* queue = Find(threadName);
    return queue ? queue->Pop() : nullptr;
}

void TNewThreadManager::Clear() {
    while (!threads_.empty())
        threads_.erase(threads_.begin());
}

TManagerClientThread::TManagerClientThread(TNewThreadManager& manager, bool createSuspended,
                                           const std::string& threadName)
    : platform::TThread(createSuspended, platform::TThread::DefaultStackSize), Manager(manager) {
    FreeOnTerminate = false;
    Manager.RegisterThread(threadName, this);
}

TManagerClientThread::~TManagerClientThread() {
    // Runs before the base thread is destroyed, so a later post finds no receiver to wake.
    Manager.DetachThread(this);
}

} // namespace engine
