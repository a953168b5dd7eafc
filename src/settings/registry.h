// The registry seam: open or create one key of the local machine's settings store, read a value's
// type and bytes, write a typed value, delete a value; read several values at one moment and write
// several as one batch. The Windows registry on Windows, a file on Linux.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lumafort {

// Result codes are the Win32 error numbers, on every platform.
inline constexpr std::uint32_t kRegistrySuccess = 0;        // ERROR_SUCCESS
inline constexpr std::uint32_t kRegistryNotFound = 2;       // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kRegistryAccessDenied = 5;   // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kRegistryOutOfMemory = 14;   // ERROR_OUTOFMEMORY
inline constexpr std::uint32_t kRegistryBadArgument = 87;   // ERROR_INVALID_PARAMETER
inline constexpr std::uint32_t kRegistryDiskFull = 112;     // ERROR_DISK_FULL
inline constexpr std::uint32_t kRegistryKeyDeleted = 1018;  // ERROR_KEY_DELETED
inline constexpr std::uint32_t kRegistryIoFailed = 1016;    // ERROR_REGISTRY_IO_FAILED

// Value types carry the Win32 REG_* numbers, so that any stored type (REG_EXPAND_SZ = 2,
// REG_MULTI_SZ = 7, REG_QWORD = 11, ...) reads back as the number it was stored with.
enum class RegistryType : std::uint32_t {
    String = 1,  // REG_SZ: the text's bytes and, as written by the settings, a terminating zero
    Binary = 3,  // REG_BINARY
    Dword = 4,   // REG_DWORD: 4 bytes, least significant first
};

struct RegistryValue {
    RegistryType type = RegistryType::Binary;
    std::vector<std::uint8_t> data;

    bool operator==(const RegistryValue&) const = default;
};

// Only what the settings use: KEY_ALL_ACCESS would also ask for WRITE_DAC, WRITE_OWNER and
// DELETE, which a key's ACL can refuse to a user whom it lets write values.
enum class RegistryAccess {
    Read,       // KEY_READ
    ReadWrite,  // KEY_READ | KEY_SET_VALUE: values read, set and deleted
};

// Whose store it is: the user's own (a file in the home folder), or the machine's, which the
// operating system may keep writable for administrators only (the Windows registry).
enum class RegistryScope { User, Machine };

// Orders key and value names without regard to ASCII case, as the Windows registry does.
struct RegistryNameLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return FoldCase(x) < FoldCase(y); });
    }

  private:
    static unsigned char FoldCase(unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    }
};

// Raised when the store itself cannot be understood (a damaged settings file): what() names the
// store and the fault, in a sentence fit for the error box. A damaged store is never written.
class RegistryStoreDamaged : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Values of one key by name.
using RegistryValues = std::map<std::string, RegistryValue, RegistryNameLess>;

// What one entry of a batch write does to its value.
enum class RegistryWriteKind {
    Set,     // stores `type` and `data`
    Delete,  // removes the value; one that does not exist counts as removed
};

// One value of a batch write.
struct RegistryWrite {
    std::string name;
    RegistryType type = RegistryType::Binary;
    std::vector<std::uint8_t> data;
    RegistryWriteKind kind = RegistryWriteKind::Set;

    static RegistryWrite Delete(std::string name) {
        return RegistryWrite{std::move(name), RegistryType::Binary, {}, RegistryWriteKind::Delete};
    }
};

// An open key; destroying it closes the key. Value names are byte strings (no terminating zero).
class RegistryKey {
  public:
    virtual ~RegistryKey() = default;

    // kRegistrySuccess with `value` holding the stored type and bytes; kRegistryNotFound when the
    // value does not exist; another error number on any other failure.
    virtual std::uint32_t QueryValue(const std::string& name, RegistryValue& value) = 0;

    // Stores exactly `data` under `name` with the given type, replacing any earlier value.
    virtual std::uint32_t SetValue(const std::string& name, RegistryType type,
                                   const std::vector<std::uint8_t>& data) = 0;

    // Removes the value `name`; kRegistryNotFound when it does not exist.
    virtual std::uint32_t DeleteValue(const std::string& name) = 0;
};

// Keys are named by a path below HKEY_LOCAL_MACHINE, with backslashes ("SOFTWARE\\Maker\\App").
// Names of keys and values compare without regard to ASCII case, as in the Windows registry.
class Registry {
  public:
    virtual ~Registry() = default;

    // Opens an existing key. Returns null with `error` set (kRegistryNotFound when it does not
    // exist); else the key, with `error` kRegistrySuccess.
    virtual std::unique_ptr<RegistryKey> OpenKey(const std::string& path, RegistryAccess access,
                                                 std::uint32_t& error) = 0;

    // The store's scope; a store of one user's own unless an implementation says otherwise.
    virtual RegistryScope Scope() const { return RegistryScope::User; }

    // Opens the key for reading and writing, creating it (and its parents) when absent.
    virtual std::unique_ptr<RegistryKey> CreateKey(const std::string& path,
                                                   std::uint32_t& error) = 0;

    // Reads the values `names` of the key at `path` into `values` (a value that does not exist is
    // left out), opening the key for reading. kRegistryNotFound when the key does not exist;
    // another error number when the key or one of the values cannot be read. A store that can
    // (the Linux file) takes all values from one snapshot; the default reads them one by one
    // under one open key.
    virtual std::uint32_t ReadValues(const std::string& path, const std::vector<std::string>& names,
                                     RegistryValues& values);

    // Writes `batch` (values set and values deleted) into the key at `path`, creating the key
    // when absent. On a failure returns its number with `failed` the index of the value that
    // could not be written, or batch.size() when the key could not be opened or created (nothing
    // was written then). A store that can (the Linux file) writes the batch as one atomic
    // replacement: all values or none. The default writes the values one by one in batch order
    // and, when one fails, puts back what the earlier entries had replaced or deleted and removes
    // what they had added; a crash between two values still leaves a mix of old and new values,
    // which is why the order of a batch matters.
    virtual std::uint32_t WriteValues(const std::string& path,
                                      const std::vector<RegistryWrite>& batch, std::size_t& failed);
};

}  // namespace lumafort
