/*
 * Shares out numbered items among worker threads and the calling thread. run publishes a batch
 * under the mutex and wakes the workers; each thread then takes the next index from a common
 * counter until none is left. The batch fields exist once, so calls to run must not overlap.
 */
#include "genetic/evaluation_pool.h"

#include <system_error>

namespace vt {

int32_t EvaluationPool::hardwareThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int32_t>(n);
}

EvaluationPool::EvaluationPool(int32_t threads) {
    if (threads <= 0) threads = hardwareThreads();
    for (int32_t t = 1; t < threads; ++t) {
        try {
            workers_.emplace_back([this, t] { workerLoop(t); });
        } catch (const std::system_error&) {
            break; // fewer threads, same results
        }
    }
}

EvaluationPool::~EvaluationPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void EvaluationPool::work(int32_t thread) {
    for (;;) {
        int32_t item;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (next_ >= count_) return;
            item = next_++;
        }
        (*task_)(item, thread);
    }
}

void EvaluationPool::workerLoop(int32_t thread) {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing batch numbers lets a worker notice a batch published before it began to
            // wait, and keeps it from entering the same batch twice.
            wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
            if (stopping_) return;
            seen = batch_;
        }
        work(thread);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        done_.notify_one();
    }
}

void EvaluationPool::run(int32_t count, const Task& task) {
    if (workers_.empty() || count <= 1) {
        for (int32_t i = 0; i < count; ++i) task(i, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = 0;
        // Counts every worker, even one that will find no item left: run may not return, ending
        // the task's lifetime, while a worker could still look at the batch.
        busy_ = static_cast<int32_t>(workers_.size());
        ++batch_;
    }
    wake_.notify_all();
    work(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
    task_ = nullptr;
}

} // namespace vt
