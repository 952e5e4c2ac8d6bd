/*
 * Runs several copies of the game side by side as child processes and merges their reports into
 * one. RunAutoplayJobs splits the limits, gives each worker a command line, a seed and its own
 * paths under one scratch folder, and hands the jobs to RunWorkers. RunWorkers starts them all
 * before it relays any output, then loops until every pipe is closed and every process reaped.
 * Only then does it choose between an error and the merged reports. Results come back through the
 * report files; the pipes carry lines for display only.
 */
#include "app/AutoplayJobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/engine/Backend.h"
#include "platform/engine/Files.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn, so the workers get
// the parent's environment.
extern char** environ;

namespace tw {

namespace fs = std::filesystem;

// Jumps straight to the worker-th output of a SplitMix64 generator whose state starts at the seed,
// so no earlier outputs need computing. The arithmetic is unsigned and wraps by design.
uint64_t WorkerSeed(uint64_t seed, int worker) {
    if (worker == 0) return seed;
    uint64_t z = seed + static_cast<uint64_t>(worker) * 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Each part gets the quotient and the first few take one more from the remainder: 10 among 4 gives
// 3, 3, 2, 2. With zero or negative parts the result is empty; the divisor is held at 1 so nothing
// divides by zero.
std::vector<int> ShareOut(int total, int parts) {
    std::vector<int> shares(static_cast<size_t>(std::max(parts, 0)), total / std::max(parts, 1));
    for (int i = 0; i < total % std::max(parts, 1); ++i) ++shares[static_cast<size_t>(i)];
    return shares;
}

std::vector<std::string> WorkerArguments(const std::vector<std::string>& parentArgs) {
    // Options whose value the parent sets per worker; --jobs alone may stand without one.
    static const char* decided[] = {"--seed",     "--data-dir", "--levels",
                                    "--attempts", "--report",   "--worker"};
    std::vector<std::string> args;
    for (size_t i = 0; i < parentArgs.size(); ++i) {
        const std::string& a = parentArgs[i];
        if (i == 0) {
            args.push_back(a);
            continue;
        }
        // Matches the bare option or its "=value" form, but not a longer option that merely starts
        // with the same letters.
        auto named = [&](const char* name) {
            return a == name || a.rfind(std::string(name) + "=", 0) == 0;
        };
        // The next argument is dropped only if it can be a value: "--jobs 4" loses both words,
        // while in "--jobs --seed 5" the "--seed" is left for the next round to judge.
        if (named("--jobs")) {
            if (a == "--jobs" && i + 1 < parentArgs.size() && !parentArgs[i + 1].empty() &&
                parentArgs[i + 1][0] != '-')
                ++i;
            continue;
        }
        bool skip = false;
        for (const char* name : decided)
            if (named(name)) {
                if (a == name) ++i;  // the value is the next argument
                skip = true;
                break;
            }
        if (!skip) args.push_back(a);
    }
    return args;
}

int UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void EndWithParent() {
#ifndef __EMSCRIPTEN__  // a page has no worker processes
    // Read before the request, because the death signal covers only a parent that dies after it. A
    // changed parent id afterwards reveals a death in between, and the process then signals
    // itself.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have gone before the request was made.
    if (::getppid() != parent) ::raise(SIGTERM);
#endif
}

namespace {

// The end of the pipe and the end of the process are tracked apart, as either can be noticed
// first. The job pointer borrows from the caller's vector, which must outlive this.
struct Running {
    const WorkerJob* job = nullptr;
    pid_t pid = -1;
    int fd = -1;  // the read end of its standard output
    // Bytes read since the last newline, waiting for the rest of their line.
    std::string pending;
    bool exited = false;
    int status = 0;
};

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "exited with code " + std::to_string(WEXITSTATUS(status));
}

// Keeps a sliding window, so a long log never holds more than count + 1 lines in memory. A file
// that cannot be opened gives no lines.
std::deque<std::string> LastLines(const fs::path& file, size_t count) {
    std::ifstream in(file);
    std::deque<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
        if (lines.size() > count) lines.pop_front();
    }
    return lines;
}

// A reaped worker is skipped because the system may have given its pid to another process. A pid
// of -1 must not reach kill, where it means every process that may be signalled.
void Signal(std::vector<Running>& running, int sig) {
    for (Running& r : running)
        if (!r.exited && r.pid > 0) ::kill(r.pid, sig);
}

}  // namespace

std::optional<AutoplayResult> RunWorkers(const std::string& executable,
                                         const std::vector<WorkerJob>& jobs, std::ostream& out,
                                         std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Running> running;
    running.reserve(jobs.size());
    std::string failure;
    for (const WorkerJob& job : jobs) {
        Running r;
        r.job = &job;
        int fds[2];
        // Close-on-exec keeps these ends out of workers started later; a sibling holding a write
        // end would delay the end of file. The dup2 copy made in the child loses the flag, so its
        // standard output survives.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            failure = "cannot make a pipe for worker " + std::to_string(job.worker) + ": " +
                      std::strerror(errno);
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, job.log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const std::string& a : job.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // posix_spawn returns its error number instead of setting errno, so the message below is
        // built from the result.
        int spawned =
            posix_spawn(&r.pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
        // The parent's write end goes too, whether or not the start worked. While it stayed open,
        // read would never report the end of the worker's output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            failure = "cannot start worker " + std::to_string(job.worker) + " (" + executable +
                      "): " + std::strerror(spawned);
            break;
        }
        r.fd = fds[0];
        running.push_back(std::move(r));
    }

    // The first worker that fails names the failure; the rest are only stopped.
    const Running* failed = nullptr;
    // The lines have nowhere to go (a closed pipe, a full disk): the run cannot be shown.
    bool outputLost = false;
    // After a failed start, the workers already running are told to stop, and the loop below still
    // drains and reaps them.
    bool stopping = !failure.empty();
    if (stopping) Signal(running, SIGTERM);
    auto stoppedAt = std::chrono::steady_clock::now();
    bool killed = false;
    for (;;) {
        std::vector<pollfd> fds;
        // These pointers stay good because the vector no longer grows once the start loop is over.
        std::vector<Running*> owners;
        for (Running& r : running)
            if (r.fd >= 0) {
                fds.push_back({r.fd, POLLIN, 0});
                owners.push_back(&r);
            }
        const bool allExited =
            std::all_of(running.begin(), running.end(), [](const Running& r) { return r.exited; });
        if (fds.empty() && allExited) break;
        // The 100 ms limit lets exits, a stop request and the kill deadline be noticed while the
        // workers are silent. With every pipe closed but a process still alive, the short sleep
        // keeps the loop from spinning.
        if (!fds.empty()) {
            ::poll(fds.data(), fds.size(), 100);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Running& r = *owners[i];
            char buffer[4096];
            ssize_t n = ::read(r.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // End of file or a read error: a last line without a newline is still printed, and fd
            // becomes -1 so the pipe is not polled again.
            if (n <= 0) {
                if (!r.pending.empty()) out << r.pending << std::endl;
                r.pending.clear();
                ::close(r.fd);
                r.fd = -1;
                continue;
            }
            // With "ab" pending and "c\nde" read, "abc" is printed and "de" waits for the next
            // read.
            r.pending.append(buffer, static_cast<size_t>(n));
            // Whole lines only, so lines from two workers never mix.
            for (size_t nl; (nl = r.pending.find('\n')) != std::string::npos;) {
                out << r.pending.substr(0, nl) << std::endl;
                r.pending.erase(0, nl + 1);
            }
        }
        for (Running& r : running) {
            if (r.exited || ::waitpid(r.pid, &r.status, WNOHANG) != r.pid) continue;
            r.exited = true;
            bool ok = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
            // Once a start has failed or the output is lost, workers die from being stopped, so
            // their exits are not taken as the cause.
            if (!ok && !failed && failure.empty() && !outputLost) failed = &r;
        }
        outputLost = outputLost || !out;
        // The stopping flag makes this happen once. A stop request sets no failure by itself: if
        // every worker then exits with 0, the reports are still merged.
        if (!stopping && (failed || outputLost || Backend::StopRequested().load())) {
            stopping = true;
            stoppedAt = std::chrono::steady_clock::now();
            Signal(running, SIGTERM);
        }
        // A worker that does not stop within a while is not coming back by itself.
        if (stopping && !killed &&
            std::chrono::steady_clock::now() - stoppedAt > std::chrono::seconds(10)) {
            killed = true;
            Signal(running, SIGKILL);
        }
    }
    if (!failure.empty()) {
        err << "autoplay: " << failure << "; the run is stopped." << std::endl;
        return std::nullopt;
    }
    if (outputLost && !failed) {
        err << "autoplay: the output cannot be written (its reader is gone, or the disk is "
               "full); the run is stopped."
            << std::endl;
        return std::nullopt;
    }
    if (failed) {
        const WorkerJob& job = *failed->job;
        err << "autoplay: worker " << job.worker << " of " << jobs.size() << " (seed " << job.seed
            << ") " << HowItEnded(failed->status)
            << "; the run failed. The end of its log:" << std::endl;
        for (const std::string& line : LastLines(job.log, 8)) err << "  " << line << std::endl;
        return std::nullopt;
    }

    AutoplayResult merged;
    merged.jobs = static_cast<int>(jobs.size());
    merged.seed = jobs.empty() ? 0 : jobs.front().seed;
    for (const WorkerJob& job : jobs) {
        std::string why;
        std::optional<AutoplayResult> part = AutoplayResult::Load(job.report, &why);
        if (!part) {
            err << "autoplay: worker " << job.worker << " of " << jobs.size() << " (seed "
                << job.seed << ") left no report (" << job.report.string() << ": " << why
                << "); the run failed." << std::endl;
            return std::nullopt;
        }
        merged.Append(*part);
    }
    // Set after the appends, so the figure that stands is the elapsed time of the whole run, with
    // the workers overlapping.
    merged.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return merged;
}

int RunAutoplayJobs(const JobsOptions& options, const std::vector<std::string>& parentArgs,
                    std::ostream& out, std::ostream& err) {
    // Never more workers than the smallest limit has units to share.
    int workers = std::max(options.jobs, 1);
    // A share of 0 would mean no limit to a worker, so each must get at least 1: 8 jobs for 3
    // levels become 3 workers with one level each.
    if (options.levels > 0) workers = std::min(workers, options.levels);
    if (options.attempts > 0) workers = std::min(workers, options.attempts);
    const std::vector<int> levels = ShareOut(options.levels, workers);
    const std::vector<int> attempts = ShareOut(options.attempts, workers);

    std::error_code made;
    std::optional<TemporaryFolder> folder = TemporaryFolder::Make("tumblewick-jobs-", made);
    if (!folder) {
        std::error_code ignored;
        err << "autoplay: cannot make a scratch folder in "
            << fs::temp_directory_path(ignored).string() << ": " << made.message() << "."
            << std::endl;
        return 1;
    }
    const fs::path scratch = folder->path();
    const std::vector<std::string> common = WorkerArguments(parentArgs);
    std::vector<WorkerJob> jobs;
    for (int k = 0; k < workers; ++k) {
        WorkerJob job;
        job.worker = k;
        job.seed = WorkerSeed(options.seed, k);
        const std::string name = "worker-" + std::to_string(k);
        job.report = scratch / (name + ".json");
        job.log = scratch / (name + ".log");
        job.argv = common;
        // WorkerArguments has removed the parent's versions of these options, so each appears
        // once.
        for (std::string a :
             {std::string("--jobs"), std::string("1"), std::string("--worker"), std::to_string(k),
              std::string("--seed"), std::to_string(job.seed), std::string("--data-dir"),
              (scratch / name).string(), std::string("--report"), job.report.string()})
            job.argv.push_back(std::move(a));
        if (options.levels > 0) {
            job.argv.push_back("--levels");
            job.argv.push_back(std::to_string(levels[static_cast<size_t>(k)]));
        }
        if (options.attempts > 0) {
            job.argv.push_back("--attempts");
            job.argv.push_back(std::to_string(attempts[static_cast<size_t>(k)]));
        }
        jobs.push_back(std::move(job));
    }
    std::error_code ec;
    // posix_spawn does not search PATH, so a bare argv[0] might not be found. The link names the
    // running binary itself; argv[0] serves only when it cannot be read.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string executable = ec ? parentArgs.at(0) : self.string();

    out << "jobs: " << workers << " workers from seed " << options.seed << std::endl;
    std::optional<AutoplayResult> merged = RunWorkers(executable, jobs, out, err);
    int code = 0;
    if (merged) {
        merged->seed = options.seed;
        PrintAutoplaySummary(*merged, out);
        if (!options.report.empty()) {
            // The summary is already printed by now, so a report that cannot be saved changes only
            // the exit code.
            if (FileResult saved = merged->Save(options.report); !saved) {
                err << "autoplay: cannot write the report " << options.report << ": " << saved.error
                    << "." << std::endl;
                code = 1;
            }
        }
    } else {
        code = 1;
    }
    return code;
}

}  // namespace tw
