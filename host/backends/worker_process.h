// Copies of this program that a batch hands its files to: each reads its
// work on standard input and writes its answers and messages, standard
// output and error alike, on one pipe back to us.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace backend {

// Each back-end's own: the process and our ends of its two pipes.
struct WorkerProcess;

// Closes our ends and waits for the process to end.
struct WorkerCloser {
    void operator()(WorkerProcess* worker) const;
};
using Worker = std::unique_ptr<WorkerProcess, WorkerCloser>;

// How many workers can be waited on at once.
extern const size_t kMostWorkers;

// The processors this process may run on.
size_t ProcessorCount();

// Starts this executable with `arguments` (UTF-8, without the program's
// name), in our folder and environment. Throws HostError when it cannot.
Worker StartWorker(const std::vector<std::string>& arguments);

// Lost when the worker has gone, whose output then ends too: the file it
// was handed fails there.
void SendToWorker(WorkerProcess& worker, const std::string& bytes);

// The worker reads the end of its input once it has taken what came before.
void EndWorkerInput(WorkerProcess& worker);

// What one worker wrote, or that its output ended (`bytes` empty).
struct WorkerOutput {
    size_t worker;
    std::string bytes;
};

// Waits until one of `workers`, none of whose output has ended yet, writes
// or ends its output.
WorkerOutput WaitForOutput(const std::vector<WorkerProcess*>& workers);

// How a worker whose output has ended finished: the exit status a shell
// would show, and in words.
struct WorkerEnd {
    int status;
    std::string how;
};

WorkerEnd WaitForWorker(WorkerProcess& worker);

}  // namespace backend
