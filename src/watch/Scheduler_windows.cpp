/*
 * Installs, removes and reads back the weekly watch run as a Windows scheduled task.
 * InstallSchedule checks the paths and writes the task definition as UTF-16 XML into the settings
 * folder. It then hands that file to schtasks through the RunTool it is given; SystemTools
 * supplies a RunTool that starts a tool without a window and waits for its exit code. The XML file
 * is the state the functions share: InstallSchedule deletes it when schtasks refuses it,
 * RemoveSchedule deletes it after asking schtasks to delete the task, and InstalledScheduleState
 * reads the time and data folder back from it rather than from the scheduler.
 */
#include <windows.h>

#include <cstdlib>

#include "file/BoundedFile.h"
#include "file/SafeFile.h"
#include "store/UserFolders.h"
#include "text/PathText.h"
#include "watch/Scheduler.h"

namespace dp {

namespace {

// The task's definition as written, kept beside the settings: the status
// reads its time from it, and schtasks takes it as the file to create from.
std::filesystem::path TaskFile() {
    return DefaultConfigDir() / "watch-task.xml";
}

// Joins the words with spaces and no quoting; the result is only the text shown as the failed
// tool, never run.
std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& word : argv)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// The XML as schtasks reads it: UTF-16 LE with its byte-order mark.
std::string Utf16File(const std::string& utf8) {
    // Each wchar_t is written low byte first. On Windows a wchar_t is one UTF-16 unit, so a
    // character outside the basic plane goes out as its two surrogate units.
    const std::wstring wide = PathFromUtf8(utf8).wstring();
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : wide) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

// A word containing a space is wrapped in double quotes, so a program path with a space stays one
// argument; other words pass unchanged.
std::wstring CommandLineOf(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const std::string& word : argv) {
        const std::wstring wide = PathFromUtf8(word).wstring();
        line += (line.empty() ? L"" : L" ") +
                (wide.find(L' ') == std::wstring::npos ? wide : L"\"" + wide + L"\"");
    }
    return line;
}

}  // namespace

RunTool SystemTools() {
    return [](const std::vector<std::string>& argv) -> int {
        // CreateProcessW may write into its command-line buffer, so the line is kept in a
        // modifiable wstring and passed through data().
        std::wstring line = CommandLineOf(argv);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        // With no application name, the first word of the line names the program. A launch that
        // fails returns -1, and callers treat any nonzero result as failure.
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                            nullptr, nullptr, &startup, &process))
            return -1;
        WaitForSingleObject(process.hProcess, INFINITE);
        // Stays 1, a failure, if the exit code cannot be read.
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return static_cast<int>(code);
    };
}

std::string OwnProgramPath() {
    // 32768 wide characters is the longest extended-length Windows path; the returned length then
    // trims the buffer to the path itself.
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return Utf8FromPath(std::filesystem::path(path));
}

ScheduleResult InstallSchedule(const WeeklyTime& time, const WatchCommand& command,
                               const RunTool& run) {
    ScheduleResult result;
    // An empty dataDir means the default data folder. That folder's path is still checked below,
    // together with the empty dataDir itself.
    const std::string runsFor =
        command.dataDir.empty() ? Utf8FromPath(DefaultDataDir()) : command.dataDir;
    for (const std::string& path : {command.program, command.dataDir, runsFor}) {
        if (std::string fault = SchedulePathFault(path); !fault.empty()) {
            result.refusal = std::move(fault);
            return result;
        }
    }
    std::error_code error;
    // The settings folder may not exist yet on a first install; create_directories does nothing
    // when it already exists.
    std::filesystem::create_directories(TaskFile().parent_path(), error);
    if (error) {
        result.error = error.value();
        return result;
    }
    // The XML has to be on disk before schtasks runs, because /XML reads the definition from this
    // file.
    if ((result.error =
             WriteFileSafely(TaskFile(), Utf16File(TaskXmlText(time, command, runsFor)))) != 0)
        return result;
    // /F replaces an earlier schedule; no /RU: the task runs as the current
    // user, which needs no administrator rights.
    const std::vector<std::string> create = {
        "schtasks", "/Create", "/TN", kWatchTaskName, "/XML", Utf8FromPath(TaskFile()), "/F"};
    if (run(create) != 0) {
        // Kept only for a task the scheduler holds: the status reads it.
        std::filesystem::remove(TaskFile(), error);
        result.outcome = ScheduleResult::Outcome::WrittenNotEnabled;
        result.failedTool = Joined(create);
        return result;
    }
    result.files = {TaskFile()};
    result.outcome = ScheduleResult::Outcome::Enabled;
    return result;
}

ScheduleResult RemoveSchedule(const RunTool& run) {
    ScheduleResult result;
    const std::vector<std::string> remove = {"schtasks", "/Delete", "/TN", kWatchTaskName, "/F"};
    // Whether the file existed is read before schtasks runs. A failed delete still counts as
    // removed when no definition file was kept.
    const bool kept = std::filesystem::exists(TaskFile());
    const bool deleted = run(remove) == 0;
    result.stopped = deleted;
    const bool removed = deleted || !kept;
    std::error_code error;
    if (std::filesystem::remove(TaskFile(), error))
        result.files.push_back(TaskFile());
    // Here Enabled stands for a removal that went through, and WrittenNotEnabled for one that did
    // not.
    result.outcome =
        removed ? ScheduleResult::Outcome::Enabled : ScheduleResult::Outcome::WrittenNotEnabled;
    if (!removed)
        result.failedTool = Joined(remove);
    return result;
}

ScheduleState InstalledScheduleState() {
    ScheduleState state;
    const FileBytes file = ReadBoundedFile(TaskFile(), 64 * 1024);
    if (!file.ok || file.bytes.size() < 2)
        return state;
    // Back from UTF-16 LE after its mark.
    std::wstring wide;
    // The first two bytes are skipped as the mark without being checked. Pairs are read low byte
    // first, so FF FE 41 00 gives L"A", and an odd last byte is dropped.
    for (size_t i = 2; i + 1 < file.bytes.size(); i += 2)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(file.bytes[i]) |
                                            (static_cast<unsigned char>(file.bytes[i + 1]) << 8)));
    // The text as written: a path's conversion would turn each "/" into "\".
    const std::u8string utf8 = std::filesystem::path(wide).u8string();
    const std::string xml(utf8.begin(), utf8.end());
    const std::optional<WeeklyTime> time = WeeklyTimeOfTaskXml(xml);
    if (!time)
        return state;
    state.kind = ScheduleState::Kind::Set;
    state.time = *time;
    state.files = {TaskFile()};
    // A folder the XML names wins. With no --data-dir at all the default folder is assumed; with
    // one that cannot be read back, the folder is left empty.
    state.dataDir = DataFolderOfTaskXml(xml).value_or(
        xml.find("--data-dir") == std::string::npos ? Utf8FromPath(DefaultDataDir()) : "");
    // The program is this executable, not the one the XML names.
    state.command.program = OwnProgramPath();
    if (state.dataDir != Utf8FromPath(DefaultDataDir()))
        state.command.dataDir = state.dataDir;
    return state;
}

std::optional<WeeklyTime> InstalledSchedule() {
    const ScheduleState state = InstalledScheduleState();
    if (state.kind != ScheduleState::Kind::Set)
        return std::nullopt;
    return state.time;
}

}  // namespace dp
