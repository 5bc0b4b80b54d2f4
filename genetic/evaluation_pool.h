#pragma once
// Worker threads that share out a batch of independent items. The calling thread works too
// and the call returns when every item is done, so what is computed does not depend on the
// number of threads: each item writes only its own result.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vt {

class EvaluationPool {
public:
    // item, and the index (0 = the calling thread) of the thread running it.
    using Task = std::function<void(int32_t item, int32_t thread)>;

    // threads <= 0: one per hardware thread. Runs on fewer when threads cannot be started.
    explicit EvaluationPool(int32_t threads);
    ~EvaluationPool();
    EvaluationPool(const EvaluationPool&) = delete;
    EvaluationPool& operator=(const EvaluationPool&) = delete;

    int32_t threadCount() const { return static_cast<int32_t>(workers_.size()) + 1; }

    // task(i, thread) for every i in [0, count).
    void run(int32_t count, const Task& task);

    static int32_t hardwareThreads();

private:
    void workerLoop(int32_t thread);
    void work(int32_t thread);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const Task* task_ = nullptr;
    int32_t count_ = 0;
    int32_t next_ = 0;       // next item to take, under the mutex
    int32_t busy_ = 0;       // workers still in the current batch
    uint64_t batch_ = 0;     // bumped for every batch
    bool stopping_ = false;
};

} // namespace vt
