#pragma once
// Whether a file or folder is its owner's alone: mode 0600 (a file) or 0700
// (a folder) here; on Windows an access list that lets no other account in.
// And who may open a file at all, to compare two files.
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/ProcessId.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>
#include <sddl.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dp::tests {

#ifdef _WIN32

inline std::string OwnerOnlyProblem(const std::filesystem::path& path) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return "no process token";
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string user(size, '\0');
    const bool gotUser = GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    if (!gotUser)
        return "no user of the process";
    const PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return "no access list could be read";
    if (dacl == nullptr) {
        LocalFree(descriptor);
        return "no access list: everyone may open it";
    }
    // The system account, like root here, opens everything; Wine shows it
    // on every file, since it keeps an access list as the file's mode.
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID systemSid = nullptr;
    AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                             &systemSid);
    std::string problem = "the user has no entry";
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry) ||
            static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
        if (EqualSid(sid, userSid)) {
            if (problem == "the user has no entry")
                problem.clear();
        } else if (!EqualSid(sid, systemSid)) {
            problem = "another account may open it";
            break;
        }
    }
    FreeSid(systemSid);
    LocalFree(descriptor);
    return problem;
}

// Who may open the file, as a text to compare: its access list.
inline std::string AccessOf(const std::filesystem::path& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return "no access list could be read";
    LPWSTR sddl = nullptr;
    std::string text = "no text of the access list";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &sddl, nullptr)) {
        text = std::filesystem::path(sddl).string();
        LocalFree(sddl);
    }
    LocalFree(descriptor);
    return text;
}

// Windows has no umask: the access list is all there is.
template <typename Write>
auto WithOpenUmask(Write write) {
    return write();
}

#else

inline std::string OwnerOnlyProblem(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "not there";
    const unsigned mode = info.st_mode & 0777;
    const unsigned wanted = S_ISDIR(info.st_mode) ? 0700 : 0600;
    if (mode == wanted)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "mode %04o, not %04o", mode, wanted);
    return text;
}

// Who may open the file, as a text to compare: its mode.
inline std::string AccessOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "not there";
    char text[16];
    std::snprintf(text, sizeof text, "mode %04o", info.st_mode & 07777);
    return text;
}

// With umask 0, only the writer's own mode keeps others out.
template <typename Write>
auto WithOpenUmask(Write write) {
    const mode_t before = ::umask(0);
    auto result = write();
    ::umask(before);
    return result;
}

#endif

}  // namespace dp::tests
