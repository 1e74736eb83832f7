// Several inputs of `run`. With one job they run one after another in this
// process; with more, each worker process loads the plug-in once (the
// plug-ins keep their state in module-level variables, so never two in one
// process) and is handed one file at a time, the next as soon as it answers,
// so that the work balances over the workers.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/backends/backend.h"
#include "host/backends/worker_process.h"
#include "host/commands/run_batch.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/host_message.h"

namespace {

// Begins the line with which a worker ends its answer for one file, the
// file's exit status following it: no message of the host begins so.
constexpr char kStatusMark = '\x1E';

// A failed file's reason on a line of its own, as main gives it for a run
// of one file.
int RunCaught(const RunContext& context, const RunPair& file) {
    try {
        return RunFile(context, file);
    } catch (const std::exception& error) {
        PrintHostMessage(FailureText(error));
        return 2;
    }
}

// With --keep-going: 0, or 2 with the failures counted in one line.
int KeptGoingStatus(const RunContext& context, size_t failures, size_t total) {
    if (failures == 0) return 0;
    PrintHostMessage(*context.arguments.outDir + ": " + std::to_string(failures) + " of " + std::to_string(total) +
                     " inputs failed");
    return 2;
}

int RunInTurn(const RunContext& context, const std::vector<RunPair>& files) {
    size_t failures = 0;
    for (const RunPair& file : files) {
        const int status = RunCaught(context, file);
        if (status == 0) continue;
        if (!context.arguments.keepGoing) return status;
        ++failures;
    }
    return KeptGoingStatus(context, failures, files.size());
}

struct BatchWorker {
    // Null once it has ended and no other took its place.
    backend::Worker process;
    // What came after its last whole line.
    std::string partial;
    // The index of the file under way.
    std::optional<size_t> file;
};

struct Batch {
    const RunContext& context;
    const std::vector<RunPair>& files;
    std::vector<std::string> workerArguments;
    bool onTerminal;
    std::vector<BatchWorker> workers = {};
    size_t next = 0;
    size_t done = 0;
    size_t failures = 0;
    // Without --keep-going: the first failure's status; no file starts after it.
    std::optional<int> stopped = std::nullopt;
    // The bytes of the status line now on the terminal, none when cleared.
    size_t shownBytes = 0;
    std::chrono::steady_clock::time_point shownAt = {};
};

// Narrow enough for any terminal not to wrap it, which would break its
// redrawing; a byte is at most one column.
constexpr size_t kStatusLineBytes = 79;
// More often than this the line is not worth redrawing.
constexpr auto kStatusLinePeriod = std::chrono::milliseconds(100);

void ClearStatusLine(Batch& batch) {
    if (batch.shownBytes == 0) return;
    std::fprintf(stderr, "\r%*s\r", int(batch.shownBytes), "");
    batch.shownBytes = 0;
}

// "12/500 a.jpg b.jpg": the files done of all, then those under way, cut
// at a character.
void ShowStatusLine(Batch& batch) {
    const auto now = std::chrono::steady_clock::now();
    if (!batch.onTerminal || (batch.shownBytes && now - batch.shownAt < kStatusLinePeriod)) return;
    std::string line = std::to_string(batch.done) + "/" + std::to_string(batch.files.size());
    for (const BatchWorker& worker : batch.workers)
        if (worker.file) {
            line += ' ';
            line += NameOf(PathOf(batch.files[*worker.file].first).filename());
        }
    if (line.size() > kStatusLineBytes) {
        size_t cut = kStatusLineBytes;
        while (cut > 0 && (uint8_t(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
    const int blanks = int(batch.shownBytes > line.size() ? batch.shownBytes - line.size() : 0);
    std::fprintf(stderr, "\r%s%*s", line.c_str(), blanks, "");
    batch.shownBytes = line.size() + size_t(blanks);
    batch.shownAt = now;
}

// A worker's line of standard error, whole, on a line of its own.
void PassOn(Batch& batch, const std::string& line) {
    ClearStatusLine(batch);
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The next file, unless all have been handed out or the batch has stopped;
// else the worker is told that there is no more.
void Hand(Batch& batch, BatchWorker& worker) {
    if (batch.next == batch.files.size() || batch.stopped) {
        backend::EndWorkerInput(*worker.process);
        return;
    }
    const RunPair& file = batch.files[batch.next];
    backend::SendToWorker(*worker.process, file.first + '\0' + file.second + '\0');
    worker.file = batch.next++;
}

void Finish(Batch& batch, BatchWorker& worker, int status) {
    worker.file.reset();
    ++batch.done;
    if (status == 0) return;
    ++batch.failures;
    if (!batch.context.arguments.keepGoing && !batch.stopped) batch.stopped = status;
}

void Receive(Batch& batch, BatchWorker& worker, const std::string& bytes) {
    worker.partial += bytes;
    size_t start = 0;
    for (size_t end; (end = worker.partial.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = worker.partial.substr(start, end - start);
        if (line.empty() || line[0] != kStatusMark) {
            PassOn(batch, line);
            continue;
        }
        Finish(batch, worker, std::atoi(line.c_str() + 1));
        Hand(batch, worker);
    }
    worker.partial.erase(0, start);
}

// A worker that ends with a file under way fails it; another takes its
// place while files are left to run.
void Ended(Batch& batch, BatchWorker& worker) {
    if (!worker.partial.empty()) PassOn(batch, worker.partial);
    worker.partial.clear();
    const backend::WorkerEnd end = backend::WaitForWorker(*worker.process);
    worker.process.reset();
    if (!worker.file) return;
    PassOn(batch, HostMessage(batch.files[*worker.file].first + ": the worker process ended before it was done (" +
                              end.how + ")"));
    Finish(batch, worker, end.status != 0 ? end.status : 2);
    if (batch.next == batch.files.size() || batch.stopped) return;
    worker.process = backend::StartWorker(batch.workerArguments);
    Hand(batch, worker);
}

int RunInWorkers(const RunContext& context, const std::vector<RunPair>& files, size_t count) {
    Batch batch{.context = context,
                .files = files,
                .workerArguments = {"run", context.arguments.plugin, "--batch-worker", "--settings-dir",
                                    context.settingsFolder},
                .onTerminal = backend::StderrIsTerminal()};
    batch.workerArguments.insert(batch.workerArguments.end(), context.arguments.workerOptions.begin(),
                                 context.arguments.workerOptions.end());
    batch.workers.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        batch.workers.push_back({backend::StartWorker(batch.workerArguments), {}, std::nullopt});
        Hand(batch, batch.workers.back());
    }
    for (;;) {
        std::vector<backend::WorkerProcess*> waited;
        std::vector<BatchWorker*> waiting;
        for (BatchWorker& worker : batch.workers)
            if (worker.process) {
                waited.push_back(worker.process.get());
                waiting.push_back(&worker);
            }
        if (waited.empty()) break;
        ShowStatusLine(batch);
        const backend::WorkerOutput output = backend::WaitForOutput(waited);
        BatchWorker& worker = *waiting[output.worker];
        if (output.bytes.empty()) Ended(batch, worker);
        else Receive(batch, worker, output.bytes);
    }
    ClearStatusLine(batch);
    if (batch.stopped) return *batch.stopped;
    return KeptGoingStatus(context, batch.failures, files.size());
}

// One field of the work that a batch sends: the bytes up to a zero. False
// at the end of standard input.
bool ReadField(std::string& field) {
    field.clear();
    for (int c; (c = std::getc(stdin)) != EOF;) {
        if (c == '\0') return true;
        field += char(c);
    }
    return false;
}

}  // namespace

int RunBatch(const RunContext& context, const std::vector<RunPair>& files) {
    const size_t asked = context.arguments.jobs ? size_t(*context.arguments.jobs) : backend::ProcessorCount();
    const size_t count = std::min({asked, files.size(), backend::kMostWorkers});
    return count > 1 ? RunInWorkers(context, files, count) : RunInTurn(context, files);
}

int ServeBatch(const RunContext& context) {
    RunPair file;
    while (ReadField(file.first) && ReadField(file.second)) {
        const int status = RunCaught(context, file);
        std::printf("%c%d\n", kStatusMark, status);
        if (std::fflush(stdout) != 0) return 2;
    }
    return 0;
}
