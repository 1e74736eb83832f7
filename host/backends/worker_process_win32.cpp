// Workers on Windows: this module started by CreateProcessW with inherited
// pipe handles. Anonymous pipes cannot be waited on, so each worker's output
// comes back on a named pipe of its own, read overlapped, whose completions
// WaitForMultipleObjects waits on together.
#include <string>

#include "host/backends/backend_win32.h"
#include "host/backends/worker_process.h"
#include "host/host_error.h"
#include "platform/win32.h"

namespace backend {

struct WorkerProcess {
    HANDLE process;
    // Null once closed.
    HANDLE input;
    HANDLE output;
    // The read of `output` under way, if any, and its buffer.
    OVERLAPPED read;
    bool reading;
    char buffer[65536];
};

const size_t kMostWorkers = MAXIMUM_WAIT_OBJECTS;

size_t ProcessorCount() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors;
}

static HostError StartFailure() {
    return HostError("cannot start a worker process: system error " + std::to_string(GetLastError()));
}

static void Close(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

// The program in quotes, then each argument quoted so that the C runtime's
// parser gives it back unchanged: backslashes are doubled only before a
// quote, the argument's own or the closing one.
static std::wstring CommandLine(const std::wstring& program, const std::vector<std::string>& arguments) {
    std::wstring line = L"\"" + program + L"\"";
    for (const std::string& argument : arguments) {
        const std::wstring wide = Utf8ToWide(argument);
        line += L' ';
        if (!wide.empty() && wide.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
            line += wide;
            continue;
        }
        line += L'"';
        size_t backslashes = 0;
        for (const wchar_t c : wide) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

Worker StartWorker(const std::vector<std::string>& arguments) {
    static unsigned started = 0;
    const std::wstring name = L"\\\\.\\pipe\\ormel-host-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(started++);
    Worker worker(new WorkerProcess{});
    worker->output = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED |
                                                        FILE_FLAG_FIRST_PIPE_INSTANCE,
                                      PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, sizeof worker->buffer, 0, nullptr);
    if (worker->output == INVALID_HANDLE_VALUE) {
        worker->output = nullptr;
        throw StartFailure();
    }
    worker->read.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!worker->read.hEvent) throw StartFailure();

    // Only the worker's ends are inherited; ours stay ours.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE workerOutput = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
    if (workerOutput == INVALID_HANDLE_VALUE) throw StartFailure();
    HANDLE workerInput = nullptr;
    if (!CreatePipe(&workerInput, &worker->input, &inherited, 0)) {
        CloseHandle(workerOutput);
        throw StartFailure();
    }
    SetHandleInformation(worker->input, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = workerInput;
    startup.hStdOutput = workerOutput;
    startup.hStdError = workerOutput;
    PROCESS_INFORMATION information = {};
    const std::wstring program = ModulePath();
    std::wstring line = CommandLine(program, arguments);
    const BOOL created = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &information);
    const DWORD error = GetLastError();
    CloseHandle(workerInput);
    CloseHandle(workerOutput);
    if (!created) {
        SetLastError(error);
        throw StartFailure();
    }
    CloseHandle(information.hThread);
    worker->process = information.hProcess;
    return worker;
}

void SendToWorker(WorkerProcess& worker, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(worker.input, bytes.data() + sent, DWORD(bytes.size() - sent), &written, nullptr))
            return;
        sent += written;
    }
}

void EndWorkerInput(WorkerProcess& worker) { Close(worker.input); }

// Starts a read of the worker's output; false when the output has ended.
static bool StartRead(WorkerProcess& worker) {
    ResetEvent(worker.read.hEvent);
    if (!ReadFile(worker.output, worker.buffer, sizeof worker.buffer, nullptr, &worker.read) &&
        GetLastError() != ERROR_IO_PENDING)
        return false;
    worker.reading = true;
    return true;
}

WorkerOutput WaitForOutput(const std::vector<WorkerProcess*>& workers) {
    for (;;) {
        std::vector<HANDLE> events;
        for (size_t i = 0; i < workers.size(); ++i) {
            if (!workers[i]->reading && !StartRead(*workers[i])) return {i, {}};
            events.push_back(workers[i]->read.hEvent);
        }
        const DWORD signalled = WaitForMultipleObjects(DWORD(events.size()), events.data(), FALSE, INFINITE);
        if (signalled >= WAIT_OBJECT_0 + events.size())
            throw HostError("cannot wait for the worker processes: system error " +
                            std::to_string(GetLastError()));
        const size_t i = signalled - WAIT_OBJECT_0;
        WorkerProcess& worker = *workers[i];
        worker.reading = false;
        DWORD got = 0;
        if (!GetOverlappedResult(worker.output, &worker.read, &got, FALSE)) return {i, {}};
        // A write of nothing reads as nothing: wait on.
        if (got > 0) return {i, std::string(worker.buffer, got)};
    }
}

// Our ends closed, a read under way given up first: its buffer goes with
// the worker.
static void CloseEnds(WorkerProcess& worker) {
    Close(worker.input);
    if (worker.reading) {
        DWORD got = 0;
        CancelIoEx(worker.output, &worker.read);
        GetOverlappedResult(worker.output, &worker.read, &got, TRUE);
        worker.reading = false;
    }
    Close(worker.output);
}

WorkerEnd WaitForWorker(WorkerProcess& worker) {
    CloseEnds(worker);
    WaitForSingleObject(worker.process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(worker.process, &code);
    return {int(code), "exit status " + std::to_string(code)};
}

void WorkerCloser::operator()(WorkerProcess* worker) const {
    CloseEnds(*worker);
    if (worker->process) {
        WaitForSingleObject(worker->process, INFINITE);
        CloseHandle(worker->process);
    }
    Close(worker->read.hEvent);
    delete worker;
}

}  // namespace backend
