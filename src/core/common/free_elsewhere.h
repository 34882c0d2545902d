#pragma once
// Large data that an action is done with is freed on a pool thread: a million rows or bank
// operations take tens of milliseconds to free, which the window's thread should not wait for.
// The value must be implicitly shared or moved in: the pool's task holds the only reference.
#include <QThreadPool>

#include <utility>

namespace jpkwb {

template <typename T>
void freeElsewhere(T&& value) {
    QThreadPool::globalInstance()->start([gone = std::forward<T>(value)]() mutable { gone = {}; });
}

} // namespace jpkwb
