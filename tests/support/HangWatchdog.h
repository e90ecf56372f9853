/*
 * A second thread sleeps on a condition variable while GoogleTest's start and end callbacks record
 * which test runs and when its time is up. Both sides share the name, the deadline and the
 * finished flag under one mutex, and an empty name means no test is running. The destructor sets
 * the flag, wakes the thread and joins it.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Turns a test that hangs into a clear failure well before CTest's timeout: a test still running after
// QUORVIN_TEST_HANG_SECONDS (300 unless set) is named, every thread's stack is printed (through gdb, when the
// machine has it), and the run aborts.
class HangWatchdog : public testing::EmptyTestEventListener
{
public:
    HangWatchdog() : watcher([this] { watch(); }) {}

    ~HangWatchdog() override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        // The lock is released before the join, since the watcher must take it again to see the
        // flag and leave its loop.
        changed.notify_all();
        watcher.join();
    }

    static void install() { testing::UnitTest::GetInstance()->listeners().Append(new HangWatchdog); }

private:
    void OnTestStart(const testing::TestInfo& test) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        running = std::string(test.test_suite_name()) + "." + test.name();
        deadline = std::chrono::steady_clock::now() + limit();
        changed.notify_all();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        running.clear();
        changed.notify_all();
    }

    static std::chrono::seconds limit()
    {
        const char* seconds = std::getenv("QUORVIN_TEST_HANG_SECONDS");
        return std::chrono::seconds(seconds != nullptr ? std::atoi(seconds) : 300);
    }

    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished)
        {
            if (running.empty())
            {
                changed.wait(lock);
                continue;
            }
            if (changed.wait_until(lock, deadline) != std::cv_status::timeout || running.empty())
                continue;
            // A timed-out wait may regain the lock only after another test has started and moved
            // the deadline on.
            if (std::chrono::steady_clock::now() < deadline)
                continue;

            std::fprintf(stderr, "\n%s is still running after %lld s: it hangs. Every thread's stack:\n",
                         running.c_str(), static_cast<long long>(limit().count()));
            // Redirection order matters: gdb's output goes to the real stderr first, then its own
            // messages are dropped.
            const auto command = "gdb -p " + std::to_string(getpid()) +
                                 " -batch -nx -ex 'thread apply all bt 30' 1>&2 2>/dev/null";
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "(gdb could not show the stacks)\n");
            std::abort();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::string running;
    std::chrono::steady_clock::time_point deadline;
    bool finished = false;
    // Declared last, so the thread starts once the members it reads are constructed.
    std::thread watcher;
};
