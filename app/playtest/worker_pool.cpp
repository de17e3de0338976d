#include "app/playtest/worker_pool.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>

namespace playtest {
namespace {

/// Writes all of `text`; false when the other end has gone.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

/// Reads one line (without its newline); false at the end of the input.
bool ReadLine(int fd, std::string& buffer, std::string& line) {
    for (;;) {
        if (const size_t nl = buffer.find('\n'); nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        char chunk[65536];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

[[noreturn]] void WorkerMain(int tasks, int answers, const PoolWork& work) {
    // The parent stops the workers; a Ctrl-C reaches the whole process group.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_DFL);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) ::_exit(1);
    if (work.setUp && !work.setUp()) ::_exit(2);
    std::string buffer, line;
    while (ReadLine(tasks, buffer, line)) {
        const nlohmann::json task = nlohmann::json::parse(line, nullptr, false);
        nlohmann::json answer;
        try {
            answer = work.run(task);
        } catch (const std::exception& e) {
            answer = {{"error", e.what()}};
        }
        if (!WriteAll(answers, answer.dump() + "\n")) break;
        if (task.is_object() && task.value("alone", false)) break;
    }
    std::fflush(nullptr);
    // No destructors or exit handlers: they belong to the parent's state.
    ::_exit(0);
}

struct Worker {
    pid_t pid = -1;
    int tasks = -1;    ///< Parent writes tasks here.
    int answers = -1;  ///< Parent reads answers here.
    std::string buffer;
    /// The task it works on; -1 when idle.
    long current = -1;
    /// Tasks it has answered.
    int done = 0;
};

bool Spawn(Worker& w, const PoolWork& work, const std::vector<Worker>& others) {
    int toWorker[2], fromWorker[2];
    if (::pipe2(toWorker, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromWorker, O_CLOEXEC) != 0) {
        ::close(toWorker[0]);
        ::close(toWorker[1]);
        return false;
    }
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {toWorker[0], toWorker[1], fromWorker[0], fromWorker[1]}) ::close(fd);
        return false;
    }
    if (pid == 0) {
        // The other workers' pipes are not this one's business.
        for (const Worker& o : others)
            if (o.pid > 0) {
                ::close(o.tasks);
                ::close(o.answers);
            }
        ::close(toWorker[1]);
        ::close(fromWorker[0]);
        WorkerMain(toWorker[0], fromWorker[1], work);
    }
    ::close(toWorker[0]);
    ::close(fromWorker[1]);
    w = Worker{};
    w.pid = pid;
    w.tasks = toWorker[1];
    w.answers = fromWorker[0];
    return true;
}

/// Closes the pipes and waits for the worker; returns how it ended.
std::string Reap(Worker& w, bool kill) {
    if (kill) ::kill(w.pid, SIGKILL);
    ::close(w.tasks);
    ::close(w.answers);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    w.pid = -1;
    if (WIFSIGNALED(status)) return fmt::format("killed by signal {}", WTERMSIG(status));
    return fmt::format("exited with code {}", WEXITSTATUS(status));
}

}  // namespace

int AvailableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

PoolResult RunInWorkers(const std::vector<nlohmann::json>& tasks, int jobs, const PoolWork& work) {
    PoolResult result;
    result.answers.assign(tasks.size(), nullptr);
    result.failures.assign(tasks.size(), "");
    if (tasks.empty()) return result;
    // A worker that has gone makes writes to its pipe fail, not kill the parent.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);

    std::deque<long> queue;
    for (long i = 0; i < static_cast<long>(tasks.size()); ++i) queue.push_back(i);
    std::vector<Worker> workers(
        static_cast<size_t>(std::clamp<long>(jobs, 1, static_cast<long>(tasks.size()))));
    auto alone = [&](long i) {
        const nlohmann::json& t = tasks[static_cast<size_t>(i)];
        return t.is_object() && t.value("alone", false);
    };
    auto handOut = [&](Worker& w) {
        if (queue.empty()) return;
        const long next = queue.front();
        queue.pop_front();
        if (WriteAll(w.tasks, tasks[static_cast<size_t>(next)].dump() + "\n")) {
            w.current = next;
            return;
        }
        queue.push_front(next);  // the worker has gone; its end is seen below
    };
    // Consecutive workers that died before answering anything: a set-up that
    // always fails must not be retried for ever.
    int failedStarts = 0;
    auto start = [&](Worker& w) {
        if (queue.empty() || failedStarts > static_cast<int>(workers.size())) return;
        if (Spawn(w, work, workers)) handOut(w);
    };
    // After an answer: the next task, or a fresh worker when this one ran a
    // task alone or the next task must run alone.
    auto goOn = [&](Worker& w, bool ranAlone) {
        if (queue.empty()) {
            Reap(w, false);
        } else if (ranAlone || (alone(queue.front()) && w.done > 0)) {
            Reap(w, false);
            start(w);
        } else {
            handOut(w);
        }
    };
    for (Worker& w : workers) start(w);

    for (;;) {
        if (work.stopRequested && work.stopRequested()) {
            result.stopped = true;
            break;
        }
        std::vector<pollfd> fds;
        std::vector<Worker*> polled;
        for (Worker& w : workers)
            if (w.pid > 0) {
                fds.push_back({w.answers, POLLIN, 0});
                polled.push_back(&w);
            }
        if (fds.empty()) break;
        const int ready = ::poll(fds.data(), fds.size(), 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            Worker& w = *polled[i];
            char chunk[65536];
            const ssize_t n = ::read(w.answers, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                w.buffer.append(chunk, static_cast<size_t>(n));
                for (size_t nl; (nl = w.buffer.find('\n')) != std::string::npos;) {
                    const std::string line = w.buffer.substr(0, nl);
                    w.buffer.erase(0, nl + 1);
                    if (w.current < 0) continue;
                    nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
                    result.answers[static_cast<size_t>(w.current)] =
                        answer.is_discarded() ? nlohmann::json{{"error", "unreadable answer"}}
                                              : std::move(answer);
                    const bool ranAlone = alone(w.current);
                    w.current = -1;
                    ++w.done;
                    failedStarts = 0;
                    goOn(w, ranAlone);
                    if (w.current < 0) break;  // gone, or a fresh worker with nothing to say yet
                }
                continue;
            }
            // The worker has gone.
            const long lost = w.current;
            const std::string how = Reap(w, false);
            if (lost >= 0) {
                result.failures[static_cast<size_t>(lost)] = "the worker " + how;
                ++failedStarts;
            }
            start(w);
        }
    }
    for (Worker& w : workers)
        if (w.pid > 0) Reap(w, true);
    if (!result.stopped)
        for (long i : queue) result.failures[static_cast<size_t>(i)] = "no worker could start";
    ::sigaction(SIGPIPE, &previous, nullptr);
    return result;
}

}  // namespace playtest
