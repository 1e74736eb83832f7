// What the host does differently on Windows and natively; everything else is
// shared. backend_win32.cpp and backend_native.cpp each implement all of it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/scripts/dialog_script.h"
#include "host/backends/plugin_module.h"
#include "platform/win32.h"

namespace backend {

// The file name ending of a plug-in module: ".dll" or ".so".
extern const char* const kPluginSuffix;

// Once at start: standard output in binary mode, no system error boxes, and
// the temporaries deleted when SIGINT, SIGTERM, SIGHUP or Ctrl-C, Ctrl-Break
// or a closed console ends the host, which then ends as that would have.
void PrepareProcess();

// Input names with their wildcards (* and ?) expanded to the files that
// match, in the order in which Windows lists a folder, as Windows programs
// do: cmd.exe passes them on as typed. A pattern that matches no file is a
// HostError. Natively the shell has expanded them and the names are kept as
// they are.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& inputs);

// The folder that holds the running executable.
std::filesystem::path ExecutableDirectory();

// A file name as the system compares names: on Windows, where "A.png" and
// "a.png" name one file, in upper case; natively as it is.
std::string FileNameKey(const std::string& name);

// The module at `path` loaded by the system, or null.
HMODULE LoadModule(const std::filesystem::path& path);

// Which file a path names, as the system tells files apart.
struct FileIdentity {
    uint64_t volume;
    uint64_t index;

    bool operator==(const FileIdentity&) const = default;
};
// Nothing when the path names no file.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// The per-user settings folder with its trailing separator, as a plug-in
// prefixes it to its settings file name. It may not exist: only a save
// creates it. Throws HostError when the environment names none.
std::string DefaultSettingsDirectory();

// The module's menu title in English (string 1 in language 1033), as UTF-8;
// nothing when it has none.
std::optional<std::string> EnglishTitle(HMODULE module);

// Text in the ANSI code page that the plug-ins' resource language implies,
// as UTF-8.
std::string AnsiToUtf8(const std::string& ansi);

bool StderrIsTerminal();

// A window of the host's that hands every message sent to it to `handler`.
using MessageHandler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
HWND CreateHostWindow(MessageHandler handler);
void DestroyHostWindow(HWND window);

// From now on every GlobalAlloc of the plug-in fails.
void FailGlobalAlloc(HMODULE plugin);
// The plug-in's polls of the Escape key report it down from the Nth on.
void EscapeDownFromCall(HMODULE plugin, int call);

// Whether an option dialog can be shown to a person, without a script.
extern const bool kDialogsForPeople;

// FilterOption's result, with no parent window, handed `pluginFolder` (the
// settings folder as a plug-in's char* calls take it, PluginFolderName). With
// a player, the script plays once the dialog is open; without one, the user
// works the dialog.
int32_t ShowOptions(const PluginModule& plugin, FilterOptionProc filterOption,
                    const std::string& pluginFolder, ScriptPlayer* player);

// What ended the plug-in's last option dialog: the button, key or close box
// that the dialog answered by ending, or that it could not be shown.
enum class DialogEnding {
    NotShown,
    Ok,        // OK, or Enter on it
    Cancel,    // Cancel, or Escape
    CloseBox,  // the caption's close box
};
DialogEnding LastDialogEnding();

}  // namespace backend
