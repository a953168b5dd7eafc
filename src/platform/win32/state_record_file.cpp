// The state record's file on Windows.
#include "platform/win32/state_record_file.h"

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <chrono>

namespace lumafort {

namespace {

// Appended to a base folder, so the leading backslash joins the two.
constexpr const wchar_t* kRecordFolder = L"\\Lumafort\\Dynamic DNS Service";
constexpr const wchar_t* kRecordFileName = L"\\state.json";
constexpr const wchar_t* kTemporaryFileName = L"\\state.json.new";
// The system, administrators and the service's own account write; users read (FILE_GENERIC_READ
// | FILE_GENERIC_EXECUTE). Protected, so that nothing of %ProgramData%'s own list (users may
// create there) is inherited.
constexpr const wchar_t* kServiceFolderAccess =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
// CSIDL_COMMON_APPDATA, CSIDL_LOCAL_APPDATA and CSIDL_FLAG_DONT_VERIFY of shlobj.h.
constexpr int kCommonAppData = 0x0023;
constexpr int kLocalAppData = 0x001c;
constexpr int kFolderDontVerify = 0x4000;
// FILETIME counts 100-nanosecond units from 1601; this is the count at the Unix epoch, and
// 10,000,000 units make one second.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr std::size_t kMaxRecordBytes = kMaxStateRecordBytes;

// A folder the system names in the environment; empty when it names none.
std::wstring EnvironmentFolder(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, path, MAX_PATH);
    // A result of 0 means the variable is unset; a result of MAX_PATH or more is the size the
    // value would need, with nothing copied. Both cases give an empty string.
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// The shell's name for a folder (a CSIDL number), asked of shell32 loaded for this one call, so
// that the service does not keep the shell in its memory (nor in its imports) for one path.
std::wstring ShellFolder(int csidl) {
    using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    // LOAD_LIBRARY_SEARCH_SYSTEM32 loads shell32 only from the system folder.
    HMODULE shell = ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (shell == nullptr) {
        return {};
    }
    wchar_t path[MAX_PATH] = {};
    const auto getFolderPath = reinterpret_cast<GetFolderPath>(
        reinterpret_cast<void*>(::GetProcAddress(shell, "SHGetFolderPathW")));
    // CSIDL_FLAG_DONT_VERIFY returns the path even when the folder does not exist yet; any result
    // other than S_OK counts as no folder.
    const bool found = getFolderPath != nullptr &&
                       getFolderPath(nullptr, csidl | kFolderDontVerify, nullptr, 0, path) == S_OK;
    ::FreeLibrary(shell);
    return found ? std::wstring(path) : std::wstring();
}

std::wstring RecordFolderIn(const std::wstring& folder) {
    // An empty base stays empty, so callers can test for "no folder" with empty().
    return folder.empty() ? folder : folder + kRecordFolder;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    // The first call measures the UTF-8 length and the second fills the string; a failed measure
    // yields an empty string.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

std::string ErrorText(const std::wstring& path, DWORD error) {
    return Utf8(path) + ": error " + std::to_string(error);
}

class SecurityDescriptor {
  public:
    // A failed conversion leaves descriptor_ null.
    explicit SecurityDescriptor(const wchar_t* sddl) {
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor_,
                                                               nullptr);
    }
    ~SecurityDescriptor() { ::LocalFree(descriptor_); }
    SecurityDescriptor(const SecurityDescriptor&) = delete;
    SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;

    PSECURITY_DESCRIPTOR Get() const { return descriptor_; }
    PACL Dacl() const {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        ::GetSecurityDescriptorDacl(descriptor_, &present, &dacl, &defaulted);
        // Without a DACL in the descriptor this returns null.
        return present ? dacl : nullptr;
    }

  private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The access entry that lets this process's account (the service's: LocalService as installed)
// write; empty when the account cannot be read.
std::wstring OwnAccountEntry() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    std::wstring entry;
    // The buffer holds a TOKEN_USER plus the largest possible SID, so one call suffices; it is
    // aligned because it is read as a TOKEN_USER.
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    wchar_t* sid = nullptr;
    if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
        // The entry allows full file access to this process's SID, inherited by files and
        // subfolders; MakeFolder appends it after the fixed entries.
        entry = std::wstring(L"(A;OICI;FA;;;") + sid + L")";
        ::LocalFree(sid);
    }
    ::CloseHandle(token);
    return entry;
}

// Makes `folder` and its parent; with `machineWide` they get the service's access list, the folder
// also when it was there already (anyone may make folders in %ProgramData%).
bool MakeFolder(const std::wstring& folder, bool machineWide, std::string& problem) {
    // When the account cannot be read, the list holds only the three fixed entries.
    const SecurityDescriptor access((kServiceFolderAccess + OwnAccountEntry()).c_str());
    SECURITY_ATTRIBUTES attributes{sizeof attributes, access.Get(), FALSE};
    // The parent is everything before the last backslash; for …\Lumafort\Dynamic DNS Service that
    // is …\Lumafort. Only these two levels are created, so the base folder must already exist.
    const std::wstring parent = folder.substr(0, folder.rfind(L'\\'));
    // The parent comes first because CreateDirectoryW makes one level at a time; an existing
    // folder is not an error.
    for (const std::wstring& path : {parent, folder}) {
        if (!::CreateDirectoryW(path.c_str(), machineWide ? &attributes : nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            problem = ErrorText(path, ::GetLastError());
            return false;
        }
    }
    // CreateDirectoryW leaves an existing folder's list untouched, so the list is set here
    // directly. The protected flag stops entries being inherited from %ProgramData%.
    if (machineWide) {
        const DWORD error =
            ::SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, access.Dacl(), nullptr);
        if (error != ERROR_SUCCESS) {
            problem = ErrorText(folder, error);
            return false;
        }
    }
    return true;
}

bool ReadBounded(HANDLE file, std::string& text) {
    char chunk[4096];
    // Reading stops once the text exceeds kMaxRecordBytes, so it can end up to one chunk past the
    // limit; a caller can tell a cut record by its size being over the limit.
    while (text.size() <= kMaxRecordBytes) {
        DWORD got = 0;
        if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            return false;
        }
        // A read of zero bytes is the end of the file.
        if (got == 0) {
            break;
        }
        text.append(chunk, got);
    }
    return true;
}

}  // namespace

// The shell's answer first: a service's environment may name another folder than a user's
// (wine's services get ALLUSERSPROFILE's folder as ProgramData), and the writer and --status must
// agree.
std::wstring ServiceStateFolder() {
    // Computed once per process on first call, and returned as a copy each time.
    static const std::wstring folder = [] {
        const std::wstring shell = ShellFolder(kCommonAppData);
        return RecordFolderIn(shell.empty() ? EnvironmentFolder(L"ProgramData") : shell);
    }();
    return folder;
}

std::wstring UserStateFolder() {
    static const std::wstring folder = [] {
        const std::wstring shell = ShellFolder(kLocalAppData);
        return RecordFolderIn(shell.empty() ? EnvironmentFolder(L"LOCALAPPDATA") : shell);
    }();
    return folder;
}

std::vector<std::wstring> StatusRecordPaths(bool userOnly) {
    std::vector<std::wstring> paths;
    // The service's record comes first; `userOnly` leaves it out.
    if (const std::wstring folder = ServiceStateFolder(); !userOnly && !folder.empty()) {
        paths.push_back(folder + kRecordFileName);
    }
    if (const std::wstring folder = UserStateFolder(); !folder.empty()) {
        paths.push_back(folder + kRecordFileName);
    }
    return paths;
}

// The first path that opens wins. A missing file or folder moves on to the next path, but any
// other open error stops the search and reports that path with the error number.
FoundStateRecord FindStateRecord(const std::vector<std::wstring>& paths) {
    FoundStateRecord found;
    for (const std::wstring& path : paths) {
        // Shared for writing and deleting, so that the writer's replacement is never held up.
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                continue;
            }
            found.found = true;
            found.path = Utf8(path);
            found.readProblem = "error " + std::to_string(error);
            return found;
        }
        found.found = true;
        found.path = Utf8(path);
        // A pipe or device under that name is not read.
        if (::GetFileType(file) != FILE_TYPE_DISK) {
            found.readProblem = "not a file";
        } else if (!ReadBounded(file, found.text)) {
            // The text may keep the part that was read before the failure.
            found.readProblem = "error " + std::to_string(::GetLastError());
        }
        ::CloseHandle(file);
        return found;
    }
    return found;
}

bool ProcessAlive(std::int64_t pid) {
    // The pid must be positive and fit in a DWORD.
    if (pid <= 0 || pid > 0xFFFFFFFFLL) {
        return false;
    }
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Any other error, such as for a pid that no longer exists, counts as not running.
    if (process == nullptr) {
        // A process of the system (the service) that this user may not look at still runs.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD code = 0;
    const bool alive = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return alive;
}

std::int64_t UnixSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

LocalTime LocalTimeOfUnixSeconds(std::int64_t unixSeconds) {
    // For example, unixSeconds 1 gives 116444736010000000, which is then split into the low and
    // high DWORDs of the FILETIME.
    const std::int64_t units = unixSeconds * kFileTimeUnitsPerSecond + kUnixEpochAsFileTime;
    FILETIME utc{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    LocalTime out;
    // On failure the default LocalTime is returned.
    if (!::FileTimeToSystemTime(&utc, &universal) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
        return out;
    }
    out.year = local.wYear;
    out.month = local.wMonth;
    out.day = local.wDay;
    out.hour = local.wHour;
    out.minute = local.wMinute;
    out.second = local.wSecond;
    return out;
}

std::wstring StateRecordFile::Path() const {
    return folder_ + kRecordFileName;
}

bool StateRecordFile::WriteStateRecord(const std::string& json, std::string& problem) {
    if (folder_.empty()) {
        problem = "the system names no folder for it";
        return false;
    }
    // The access list is applied until one MakeFolder succeeds; accessSet_ is set only after
    // success, so a failed attempt retries with the list on the next write.
    if (!MakeFolder(folder_, machineWide_ && !accessSet_, problem)) {
        return false;
    }
    accessSet_ = true;
    const std::wstring temporary = folder_ + kTemporaryFileName;
    // CREATE_ALWAYS truncates any leftover temporary file, and share mode 0 keeps others out while
    // it is written.
    HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        problem = ErrorText(temporary, ::GetLastError());
        return false;
    }
    DWORD written = 0;
    const bool whole =
        ::WriteFile(file, json.data(), static_cast<DWORD>(json.size()), &written, nullptr) &&
        written == json.size();
    // The error is read before CloseHandle can change it.
    const DWORD writeError = ::GetLastError();
    ::CloseHandle(file);
    if (!whole) {
        problem = ErrorText(temporary, writeError);
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    // The rename stays within one folder, so a reader of state.json opens either the old file or
    // the new, complete one.
    if (!::MoveFileExW(temporary.c_str(), Path().c_str(), MOVEFILE_REPLACE_EXISTING)) {
        problem = ErrorText(Path(), ::GetLastError());
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace lumafort
