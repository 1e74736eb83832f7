#include "frame/settings_file.h"

// A temporary's path is the file's with its extension replaced by ".~" and
// six hex digits: four characters longer, so that every settings path fits
// MAX_PATH with its temporary.
constexpr int32_t kTemporaryPathSize = kSettingsPathSize + 4;
constexpr int32_t kTemporaryDigits = 6;
// Names tried before a save gives up when every one is taken.
constexpr int32_t kTemporaryAttempts = 16;

// Appends text at path[*at]; false when it does not fit with its terminating zero.
static bool AppendText(char* path, int32_t pathSize, int32_t* at, const char* text) {
    for (; *text; ++text) {
        if (*at + 1 >= pathSize) return false;
        path[(*at)++] = *text;
    }
    path[*at] = 0;
    return true;
}

bool SettingsPath(char* path, const char* settingsDir, const char* fileName) {
    int32_t at = 0;
    path[0] = 0;
    return AppendText(path, kSettingsPathSize, &at, settingsDir) &&
           AppendText(path, kSettingsPathSize, &at, fileName);
}

// Other readers and a save's move over the file may go on while it is open;
// writers are refused.
HANDLE OpenSettingsFile(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) == FILE_TYPE_DISK) return file;
    CloseHandle(file);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

// `path` with its extension (from the last '.' of its last component)
// replaced by ".~" and the low digits of `number` in hex.
static bool TemporaryPath(char* temporary, const char* path, uint32_t number) {
    int32_t at = 0;
    if (!AppendText(temporary, kTemporaryPathSize, &at, path)) return false;
    for (int32_t i = at - 1; i >= 0 && temporary[i] != '/' && temporary[i] != '\\'; --i)
        if (temporary[i] == '.') {
            at = i;
            break;
        }
    char ending[3 + kTemporaryDigits] = {'.', '~'};
    for (int32_t digit = 0; digit < kTemporaryDigits; ++digit)
        ending[2 + digit] = "0123456789abcdef"[number >> (4 * (kTemporaryDigits - 1 - digit)) & 0xF];
    ending[2 + kTemporaryDigits] = 0;
    temporary[at] = 0;
    return AppendText(temporary, kTemporaryPathSize, &at, ending);
}

// A fresh number for each temporary: processes differ by their ID, saves of
// one process by the clock and a count.
static uint32_t TemporaryNumber() {
    static uint32_t saves = 0;
    return GetCurrentProcessId() * 2654435761u ^ GetTickCount() ^ ++saves * 40503u;
}

// Writes the bytes to a new temporary beside `path`, flushed and closed; 0
// and its path in `temporary`, or the error, with no temporary left.
static DWORD WriteTemporary(char* temporary, const char* path, const void* bytes, DWORD size) {
    HANDLE file = INVALID_HANDLE_VALUE;
    const uint32_t first = TemporaryNumber();
    for (int32_t attempt = 0; attempt < kTemporaryAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        if (!TemporaryPath(temporary, path, first + uint32_t(attempt) * 0x9E3779u))
            return ERROR_FILENAME_EXCED_RANGE;
        file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return GetLastError();
    }
    if (file == INVALID_HANDLE_VALUE) return ERROR_FILE_EXISTS;
    DWORD written = 0;
    DWORD error = 0;
    if (!WriteFile(file, bytes, size, &written, nullptr)) error = GetLastError();
    else if (written != size) error = ERROR_DISK_FULL;
    else if (!FlushFileBuffers(file)) error = GetLastError();
    if (!CloseHandle(file) && !error) error = GetLastError();
    if (error) DeleteFileA(temporary);
    return error;
}

// Windows refuses to replace a file that another process is replacing or
// has just opened, with access denied or a sharing violation, for as long as
// that lasts: the move is tried again, the waits doubling from 1 ms, for
// about a second in all, before the error stands.
constexpr int32_t kMoveAttempts = 11;

static DWORD MoveOver(const char* temporary, const char* path) {
    for (int32_t attempt = 0;; ++attempt) {
        if (MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt + 1 == kMoveAttempts)
            return error;
        Sleep(DWORD(1) << attempt);
    }
}

// A new file has none of the attributes that the user set on the one it
// replaces: the hidden and system ones are put on the temporary before the
// move (a read-only file refuses to be replaced).
static DWORD TakeAttributesOf(const char* path, const char* temporary) {
    const DWORD attributes = GetFileAttributesA(path);
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & kept)) return 0;
    return SetFileAttributesA(temporary, attributes & kept) ? 0 : GetLastError();
}

DWORD WriteSettingsFile(const char* path, const void* bytes, DWORD size) {
    char temporary[kTemporaryPathSize];
    if (const DWORD error = WriteTemporary(temporary, path, bytes, size)) return error;
    DWORD error = TakeAttributesOf(path, temporary);
    if (!error) error = MoveOver(temporary, path);
    if (error) DeleteFileA(temporary);
    return error;
}

DWORD TrySettingsFile(const char* path, const void* bytes, DWORD size) {
    char temporary[kTemporaryPathSize];
    const DWORD error = WriteTemporary(temporary, path, bytes, size);
    if (!error) DeleteFileA(temporary);
    return error;
}
