// The scheduler loop with many interval tasks on the real clock: how late
// each run fires after its scheduled second, whether any run is missed, and
// what the loop costs while nothing is due.
//
//   bench_scheduler_loop [tasks=10000] [interval seconds=10] [cycles=3]
//
// Each task's action notes the moment it ran; the tasks' first times are
// spread evenly over one interval, so about tasks/interval runs fire every
// second. Lateness is measured from the scheduled second (the trigger's
// resolution) to the start of the action.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/schedule_triggers.h"

namespace {

using SystemClock = std::chrono::system_clock;

struct Firing {
    int task;
    double lateness;
};

std::mutex g_mutex;
std::vector<Firing> g_firings;

// Notes when it ran against the epoch second its task was due.
class TimingAction : public CBaseAction {
  public:
    TimingAction(int task, std::time_t firstDue, int interval)
        : m_task(task), m_nextDue(firstDue), m_interval(interval) {}
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<TimingAction>(*this);
    }
    void Run() override {
        const double now =
            std::chrono::duration<double>(SystemClock::now().time_since_epoch()).count();
        const double lateness = now - static_cast<double>(m_nextDue);
        m_nextDue += m_interval;
        std::lock_guard<std::mutex> guard(g_mutex);
        g_firings.push_back({m_task, lateness});
    }

  private:
    int m_task;
    std::time_t m_nextDue;
    int m_interval;
};

COleDateTime LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
}

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

void AddTasks(CScheduler& scheduler, int tasks, int interval, std::time_t start, bool timed) {
    for (int i = 0; i < tasks; ++i) {
        const std::time_t first = start + (static_cast<std::time_t>(i) * interval) / tasks;
        CInterval trigger(0, 0, 0, interval, 1);
        trigger.SetNextScheduledTime(LocalTime(first));
        CTask task;
        task.SetID(i + 1);
        task.SetDescription("Task " + std::to_string(i));
        task.SetTrigger(&trigger);
        if (timed) task.AddAction(TimingAction(i, first, interval));
        scheduler.SetTask(task);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int tasks = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int interval = argc > 2 ? std::atoi(argv[2]) : 10;
    const int cycles = argc > 3 ? std::atoi(argv[3]) : 3;

    // Firing: every task due `cycles` times.
    {
        CScheduler scheduler;
        const std::time_t start = std::time(nullptr) + 2;
        AddTasks(scheduler, tasks, interval, start, true);
        scheduler.Run(0);
        const std::time_t end = start + static_cast<std::time_t>(interval) * cycles;
        while (std::time(nullptr) < end + 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        scheduler.Stop(0);
        scheduler.WaitForRunningTasks(10000);
        scheduler.StopThread();
    }
    std::vector<double> lateness;
    std::vector<int> perTask(static_cast<std::size_t>(tasks), 0);
    for (const Firing& f : g_firings) {
        lateness.push_back(f.lateness);
        ++perTask[static_cast<std::size_t>(f.task)];
    }
    int missed = 0;
    for (int count : perTask) missed += count < cycles ? cycles - count : 0;
    const std::size_t runs = lateness.size();
    const double p50 = Percentile(lateness, 0.50);
    const double p99 = Percentile(lateness, 0.99);
    const double worst = lateness.empty() ? 0 : lateness.back();

    // Idle: the same schedule, nothing due for an hour.
    double idlePercent = 0;
    double idlePasses = 0;
    long rss = 0;
    {
        CScheduler scheduler;
        AddTasks(scheduler, tasks, 3600, std::time(nullptr) + 3600, false);
        scheduler.Run(0);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::uint64_t passes0 = scheduler.GetPassCount();
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double cpu = CpuSeconds() - cpu0;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        idlePercent = 100.0 * cpu / wall;
        idlePasses = static_cast<double>(scheduler.GetPassCount() - passes0) / wall;
        rss = ResidentKiB();
        scheduler.StopThread();
    }

    std::printf("tasks %d, interval %d s, %d cycles: %zu runs, %d missed\n", tasks, interval,
                cycles, runs, missed);
    std::printf("lateness p50 %.3f s, p99 %.3f s, max %.3f s\n", p50, p99, worst);
    std::printf("idle CPU %.2f %% of one core (%.1f passes/s), resident %ld KiB\n", idlePercent,
                idlePasses, rss);
    return 0;
}
