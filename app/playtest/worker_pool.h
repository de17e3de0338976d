// WorkerPool: runs tasks in worker processes forked from this one, one
// engine each (the game's signals and scene singletons are process-wide, so
// two engines cannot share a process). Each worker sets itself up once,
// then takes tasks one at a time over a pipe and answers each with one line
// of JSON. The parent only hands out tasks and collects answers, so it
// notices a stop request at once whatever a worker is busy with: it then
// kills the workers and returns what was done.
//
// Fork before anything starts threads of its own (the engine, the
// services): a forked child keeps only the thread that forked.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace playtest {

struct PoolResult {
    /// Answers in the order of `tasks`; null where a task was not done.
    std::vector<nlohmann::json> answers;
    /// A task whose worker died or could not start: what happened, in task order (empty when
    /// the task was answered or never handed out).
    std::vector<std::string> failures;
    bool stopped = false;
};

struct PoolWork {
    /// Runs once in each worker before its first task; false (after saying why on stderr)
    /// ends that worker.
    std::function<bool()> setUp;
    /// Runs in a worker for each task.
    std::function<nlohmann::json(const nlohmann::json& task)> run;
    /// Asked in the parent between answers, at least ten times a second.
    std::function<bool()> stopRequested;
};

/// The number of cores this process may run on (at least 1).
int AvailableCores();

/// Runs `tasks` on `jobs` workers (at most one per task). A worker that dies
/// is replaced while tasks remain; its task is reported in `failures`. A
/// task with "alone": true runs in a worker of its own, which takes no task
/// before or after it: nothing another task did can change what it finds.
PoolResult RunInWorkers(const std::vector<nlohmann::json>& tasks, int jobs, const PoolWork& work);

}  // namespace playtest
