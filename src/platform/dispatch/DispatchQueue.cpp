#include "platform/dispatch/DispatchQueue.hpp"

#include <system_error>

namespace tessivane::platform {

namespace {

void check(int result, const char* what) {
    if (result != 0) throw std::system_error(result, std::generic_category(), what);
}

} // namespace

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)) {
    pthread_rwlockattr_t attributes;
    check(pthread_rwlockattr_init(&attributes), "dispatch queue");
    // The platform's order: a waiting barrier goes before plain calls that come later.
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    const int result = pthread_rwlock_init(&lock_, &attributes);
    pthread_rwlockattr_destroy(&attributes);
    check(result, "dispatch queue");
}

DispatchQueue::~DispatchQueue() {
    pthread_rwlock_destroy(&lock_);
}

DispatchQueue::Guard::Guard(const DispatchQueue& queue, bool barrier) : queue(queue) {
    // Fails only for a caller that already holds the queue (EDEADLK) or too many readers.
    check(barrier ? pthread_rwlock_wrlock(&queue.lock_) : pthread_rwlock_rdlock(&queue.lock_),
          "dispatch queue");
}

DispatchQueue::Guard::~Guard() {
    pthread_rwlock_unlock(&queue.lock_);
}

} // namespace tessivane::platform
