// Workers natively: /proc/self/exe spawned with its standard streams on
// pipes, waited on together with poll.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/backends/worker_process.h"
#include "host/host_error.h"

extern char** environ;

namespace backend {

struct WorkerProcess {
    pid_t pid;
    // -1 once closed.
    int input;
    int output;
    // Set once waited for.
    bool ended;
    int status;
};

// The largest size_t, in effect no limit: poll takes an array as long as the caller makes it.
const size_t kMostWorkers = size_t(-1);

size_t ProcessorCount() {
    cpu_set_t processors;
    // Counts the affinity mask, not the machine: a process pinned to 2 of 16 processors gets 2. A
    // failed call counts as one.
    if (sched_getaffinity(0, sizeof processors, &processors) != 0) return 1;
    return size_t(CPU_COUNT(&processors));
}

// Leaves -1 behind, so closing again does nothing; WaitForWorker and later WorkerCloser both close
// the same ends.
static void Close(int& descriptor) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
}

static HostError StartFailure(int error) {
    return HostError(std::string("cannot start a worker process: ") + std::strerror(error));
}

Worker StartWorker(const std::vector<std::string>& arguments) {
    int input[2];
    int output[2];
    // Without O_CLOEXEC a worker started later would inherit our ends of this one's pipes, and
    // this one would not see its input end while the other lived.
    if (pipe2(input, O_CLOEXEC) != 0) throw StartFailure(errno);
    if (pipe2(output, O_CLOEXEC) != 0) {
        const int error = errno;
        close(input[0]);
        close(input[1]);
        throw StartFailure(error);
    }
    std::vector<std::string> words = {"ormel-host"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into `words`, which must not change or go away before the spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies that dup2 makes do not carry close-on-exec, so just these three survive into the
    // worker.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // Our copy of the writing end has to go, or the worker's output would never end for us.
    close(output[1]);
    if (spawned != 0) {
        close(input[1]);
        close(output[0]);
        // posix_spawn returns its error number instead of setting errno.
        throw StartFailure(spawned);
    }
    return Worker(new WorkerProcess{pid, input[1], output[0], false, 0});
}

void SendToWorker(WorkerProcess& worker, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // A pipe may take only part of the bytes; the loop goes on from `sent`.
        const ssize_t written = write(worker.input, bytes.data() + sent, bytes.size() - sent);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return;
        sent += size_t(written);
    }
}

void EndWorkerInput(WorkerProcess& worker) { Close(worker.input); }

WorkerOutput WaitForOutput(const std::vector<WorkerProcess*>& workers) {
    std::vector<pollfd> polled;
    for (const WorkerProcess* worker : workers) polled.push_back({worker->output, POLLIN, 0});
    for (;;) {
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw HostError(std::string("cannot wait for the worker processes: ") + std::strerror(errno));
        }
        for (size_t i = 0; i < polled.size(); ++i) {
            // A hang-up or error is reported here too, though only POLLIN was asked for; the read
            // then returns at once.
            if (!polled[i].revents) continue;
            char buffer[65536];
            const ssize_t got = read(polled[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // An error reading is the end of what the worker can tell us.
            return {i, got > 0 ? std::string(buffer, size_t(got)) : std::string()};
        }
    }
}

static void Reap(WorkerProcess& worker) {
    // Once a process has been waited for, its pid may be given to another, so it is waited for
    // only once.
    if (worker.ended) return;
    while (waitpid(worker.pid, &worker.status, 0) < 0 && errno == EINTR) {
    }
    worker.ended = true;
}

WorkerEnd WaitForWorker(WorkerProcess& worker) {
    // Both ends close before the wait: a worker still reading then sees the end of its input, and
    // one still writing is not stuck on a full pipe.
    Close(worker.input);
    Close(worker.output);
    Reap(worker);
    if (WIFSIGNALED(worker.status)) {
        const int signal = WTERMSIG(worker.status);
        // As shells count it: signal 9 gives 137.
        return {128 + signal, std::string("killed by signal ") + std::to_string(signal) + " (" +
                                  strsignal(signal) + ")"};
    }
    const int status = WEXITSTATUS(worker.status);
    return {status, "exit status " + std::to_string(status)};
}

void WorkerCloser::operator()(WorkerProcess* worker) const {
    Close(worker->input);
    Close(worker->output);
    Reap(*worker);
    delete worker;
}

}  // namespace backend
