#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "file/LiveTemporaries.h"
#include "file/SafeFile.h"
#include "file/WindowsErrors.h"

namespace dp {

namespace {

int LastErrno() {
    return ErrnoOfWindowsError(GetLastError());
}

// A name part nobody can guess: 12 letters and digits from the system's
// random source.
std::wstring RandomPart() {
    static constexpr wchar_t kAlphabet[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[12] = {};
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        std::abort();  // no random source: no safe name either
    std::wstring part;
    for (const unsigned char byte : random)
        part += kAlphabet[byte % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
    return part;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(L".");
}

// What 0600 and 0700 give on Linux: an access list of one entry, the user's
// own, that inherits nothing from the folder it is in.
class PrivateAccess {
  public:
    PrivateAccess() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::string buffer(size, '\0');
        LPWSTR sid = nullptr;
        if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            // P: protected from inheritance; FA: full access; the user alone.
            const std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
            ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                 &m_descriptor, nullptr);
            LocalFree(sid);
        }
        CloseHandle(token);
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = m_descriptor;
        m_attributes.bInheritHandle = FALSE;
    }
    ~PrivateAccess() { LocalFree(m_descriptor); }
    PrivateAccess(const PrivateAccess&) = delete;
    PrivateAccess& operator=(const PrivateAccess&) = delete;

    // Null when the list could not be made: then nothing is created.
    SECURITY_ATTRIBUTES* Attributes() { return m_descriptor ? &m_attributes : nullptr; }

  private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk =
            bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// The temporary's name adds ".part-" and 12 letters to the file's.
constexpr size_t kTemporarySuffix = 6 + 12;

// Windows refuses a path of MAX_PATH characters or more (with "path not
// found", often): the seller needs to hear that it is too long.
int CreateErrno(DWORD error, const std::filesystem::path& temporary) {
    if (temporary.native().size() >= MAX_PATH &&
        (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_INVALID_NAME))
        return ENAMETOOLONG;
    return ErrnoOfWindowsError(error);
}

// A file another program holds open (Excel holds its workbooks so) cannot be
// replaced, and Windows says "access denied"; the seller needs to hear that
// the file is open elsewhere.
bool OpenElsewhere(const std::filesystem::path& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// 0, or the errno of the failed replacement.
int Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && OpenElsewhere(to))
        return ErrnoOfWindowsError(ERROR_SHARING_VIOLATION);
    return ErrnoOfWindowsError(error);
}

// A file made in the private folder keeps that folder's access list when it
// moves: it takes the one its new folder gives instead (an empty list that
// is not protected inherits all of the folder's entries). Should Windows
// refuse, the file is written all the same and stays the user's alone.
void InheritFolderAccess(const std::filesystem::path& path) {
    ACL empty{};
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION))
        return;
    SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, &empty, nullptr);
}

// Windows refuses to replace a folder with "access denied"; the reason the
// seller needs is that the name is a folder's.
bool IsFolder(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    if (IsFolder(path))
        return EISDIR;
    const std::filesystem::path folder = FolderOf(path);
    PrivateAccess privateAccess;
    SECURITY_ATTRIBUTES* attributes = nullptr;
    if (access == FileAccess::Private) {
        attributes = privateAccess.Attributes();
        if (attributes == nullptr)
            return EACCES;
    }
    std::filesystem::path temporary;
    int slot = -1;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder / (path.filename().wstring() + L".part-" + RandomPart());
        slot = RegisterLiveTemporary(temporary, false);
        // CREATE_NEW: never a file or a link that is already there.
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, attributes, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            UnregisterLiveTemporary(slot);
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                return CreateErrno(error, temporary);
        }
    }
    if (file == INVALID_HANDLE_VALUE)
        return EEXIST;
    int error = 0;
    if (!WriteAll(file, bytes) || !FlushFileBuffers(file))
        error = LastErrno();
    if (!CloseHandle(file) && error == 0)
        error = LastErrno();
    if (error == 0)
        error = Replace(temporary, path);
    if (error != 0)
        DeleteFileW(temporary.c_str());
    UnregisterLiveTemporary(slot);
    return error;
}

int WriteThroughPath(const std::filesystem::path& path,
                     const std::function<bool(const std::filesystem::path&)>& write) {
    if (IsFolder(path))
        return EISDIR;
    const std::filesystem::path folder = FolderOf(path);
    PrivateAccess privateAccess;
    if (privateAccess.Attributes() == nullptr)
        return EACCES;
    std::filesystem::path privateFolder;
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        privateFolder = folder / (path.filename().wstring() + L".part-" + RandomPart());
        made = CreateDirectoryW(privateFolder.c_str(), privateAccess.Attributes());
        const DWORD madeError = made ? ERROR_SUCCESS : GetLastError();
        if (!made && madeError != ERROR_ALREADY_EXISTS)
            return CreateErrno(madeError, privateFolder / path.filename());
    }
    if (!made)
        return EEXIST;
    const std::filesystem::path inside = privateFolder / path.filename();
    const int folderSlot = RegisterLiveTemporary(privateFolder, true);
    const int fileSlot = RegisterLiveTemporary(inside, false);
    int error = write(inside) ? 0 : -1;
    if (error == 0) {
        const HANDLE file = CreateFileW(inside.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE || !FlushFileBuffers(file))
            error = LastErrno();
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    if (error == 0)
        error = Replace(inside, path);
    if (error == 0)
        InheritFolderAccess(path);
    DeleteFileW(inside.c_str());
    RemoveDirectoryW(privateFolder.c_str());
    UnregisterLiveTemporary(fileSlot);
    UnregisterLiveTemporary(folderSlot);
    return error;
}

int ProbeFolderWritable(const std::filesystem::path& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path probe =
            folder / (L".delist-planner-probe.part-" + RandomPart());
        const int slot = RegisterLiveTemporary(probe, false);
        // CREATE_NEW: never a file or a link that is already there; gone
        // again when the handle closes.
        const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        UnregisterLiveTemporary(slot);
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return error == ERROR_SUCCESS ? 0 : ErrnoOfWindowsError(error);
    }
    return EEXIST;
}

size_t LongestWritablePath() {
    return MAX_PATH - 1 - kTemporarySuffix;
}

void RemoveLiveTemporaries() noexcept {
    RemoveEachLiveTemporary([](const PathChar* file) { DeleteFileW(file); },
                            [](const PathChar* folder) { RemoveDirectoryW(folder); });
}

}  // namespace dp
