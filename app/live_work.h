#pragma once
// Long work on the window's thread without freezing it: the data-feed update's waits on the
// network and the long jobs of the pages (the weight search, the back-test, the scoring pass)
// call in here now and then; pending input is dispatched at once (never queued for
// afterwards), Esc or a Stop button asks the work to stop, and a close, Quit or SIGTERM ends
// it. One long job at a time: a second one is refused with a reason for the status line.
#include <chrono>
#include <cstdint>

namespace vt {

class LiveWork {
public:
    enum class Job { None, DataUpdate, Other };

    static constexpr const char* kUpdatingText = "Please wait: the stock data is being updated.";
    static constexpr const char* kBusyText = "Please wait: a long job is running (Esc stops it).";
    // Input is looked at no more often than this during computing work.
    static constexpr int kPumpIntervalMs = 25;

    // False when another job runs; else the job is under way until end().
    bool begin(Job job);
    void end();
    Job job() const { return job_; }
    // While the data is being updated, why an action on the data must wait; else null (a
    // second long job is refused by begin).
    const char* busyReason() const;

    // Lets the window breathe (at most every kPumpIntervalMs); false when the work is to stop.
    bool keepGoing();
    // The same, but Esc does not count: for steps that must not stop half-way unless the
    // program ends (the scoring pass of the start).
    bool keepGoingUnlessQuitting();
    // One pass over pending input at once; false when the work is to stop (network waits).
    bool waitStep();
    // Esc or the Stop button.
    void requestStop() { stopAsked_ = true; }
    bool stopAsked() const { return stopAsked_; }
    // The window was closed, Quit chosen or SIGINT or SIGTERM received.
    static bool quitting();

    // The input passes taken so far (tests see that the window was kept live).
    int64_t passes() const { return passes_; }

private:
    void pump();

    Job job_ = Job::None;
    bool stopAsked_ = false;
    bool pumping_ = false;
    int64_t passes_ = 0;
    std::chrono::steady_clock::time_point lastPump_{};
};

}  // namespace vt
