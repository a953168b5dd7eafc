// The registry file: keys and values read from and written to one registry-export text file.
#include "platform/linux/file_registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/linux/atomic_file.h"
#include "platform/linux/path_text.h"

namespace lumafort {
namespace {

// The store's file name, placed in a "lumafort" folder under the user's configuration folder.
constexpr const char* kStoreFolder = "lumafort";
constexpr const char* kStoreFileName = "dynamic-dns-service.reg";
// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::string HomeFolder() {
    // HOME is used when it is set and not empty. Otherwise the password database's home folder is
    // used, and "/" when that lookup fails.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

// Keys are compared in the document's own ordering, so the prefix test below uses RegistryNameLess
// rather than plain byte comparison.
bool KeyExists(const RegistryDocument& document, const std::string& path) {
    if (document.count(path) != 0) {
        return true;
    }
    // A key also exists as the parent of a stored key, as in the Windows registry.
    const std::string prefix = path + "\\";
    // The lower bound is the first stored key not before "path\". If its leading characters are
    // not after the prefix, they match it. For example, for path "A\B" and a stored "A\B\C", the
    // prefix "A\B\" is found. The length test keeps a stored key equal to the bare prefix from
    // counting.
    auto next = document.lower_bound(prefix);
    return next != document.end() && next->first.size() > prefix.size() &&
           !RegistryNameLess()(prefix, next->first.substr(0, prefix.size()));
}

}  // namespace

// A Key holds only its path and access. Each call reloads the file, so it sees other writers'
// changes, and a key removed after opening reports kRegistryKeyDeleted.
class FileRegistry::Key : public RegistryKey {
  public:
    Key(FileRegistry& registry, std::string path, RegistryAccess access)
        : registry_(registry), path_(std::move(path)), access_(access) {}

    std::uint32_t QueryValue(const std::string& name, RegistryValue& value) override {
        RegistryDocument document;
        bool exists = false;
        std::uint32_t error = registry_.Load(document, exists);
        if (error != kRegistrySuccess) {
            return error;
        }
        auto key = document.find(path_);
        if (key == document.end()) {
            // A key that is only a parent holds no values, so the value is "not found". A key that
            // is gone altogether reports "deleted".
            return KeyExists(document, path_) ? kRegistryNotFound : kRegistryKeyDeleted;
        }
        auto found = key->second.find(name);
        if (found == key->second.end()) {
            return kRegistryNotFound;
        }
        value = found->second;
        return kRegistrySuccess;
    }

    std::uint32_t SetValue(const std::string& name, RegistryType type,
                           const std::vector<std::uint8_t>& data) override {
        // Access is checked before the name, so a read-only key reports access denied even for a
        // bad name.
        if (access_ != RegistryAccess::ReadWrite) {
            return kRegistryAccessDenied;
        }
        if (!IsWritableRegistryName(name)) {
            return kRegistryBadArgument;
        }
        return registry_.Update([&](RegistryDocument& document) {
            // Existence is checked again under the update's lock. Operator[] then creates the
            // value map for a key that so far existed only as a parent.
            if (!KeyExists(document, path_)) {
                return kRegistryKeyDeleted;
            }
            document[path_][name] = RegistryValue{type, data};
            return kRegistrySuccess;
        });
    }

    std::uint32_t DeleteValue(const std::string& name) override {
        if (access_ != RegistryAccess::ReadWrite) {
            return kRegistryAccessDenied;
        }
        // The name is not validated here, since erasing an unknown name simply reports
        // kRegistryNotFound.
        return registry_.Update([&](RegistryDocument& document) {
            const auto key = document.find(path_);
            if (key == document.end()) {
                return KeyExists(document, path_) ? kRegistryNotFound : kRegistryKeyDeleted;
            }
            return key->second.erase(name) != 0 ? kRegistrySuccess : kRegistryNotFound;
        });
    }

  private:
    FileRegistry& registry_;
    std::string path_;
    RegistryAccess access_;
};

FileRegistry::FileRegistry(std::string file) : file_(std::move(file)) {}

std::string FileRegistry::DefaultPath() {
    std::string config;
    // XDG_CONFIG_HOME counts only when it is an absolute path. A relative or empty value falls
    // back to $HOME/.config.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else {
        config = JoinPath(HomeFolder(), ".config");
    }
    return JoinPath(JoinPath(config, kStoreFolder), kStoreFileName);
}

std::unique_ptr<RegistryKey> FileRegistry::OpenKey(const std::string& path, RegistryAccess access,
                                                   std::uint32_t& error) {
    RegistryDocument document;
    bool exists = false;
    error = Load(document, exists);
    if (error == kRegistrySuccess && !KeyExists(document, path)) {
        error = kRegistryNotFound;
    }
    return error == kRegistrySuccess ? std::make_unique<Key>(*this, path, access) : nullptr;
}

std::unique_ptr<RegistryKey> FileRegistry::CreateKey(const std::string& path,
                                                     std::uint32_t& error) {
    if (!IsWritableRegistryKeyPath(path)) {
        error = kRegistryBadArgument;
        return nullptr;
    }
    RegistryDocument document;
    bool exists = false;
    error = Load(document, exists);
    if (error == kRegistrySuccess && !KeyExists(document, path)) {
        // Operator[] leaves alone a key that another writer created between the check and the
        // lock.
        error = Update([&](RegistryDocument& current) {
            current[path];
            return kRegistrySuccess;
        });
    }
    return error == kRegistrySuccess ? std::make_unique<Key>(*this, path, RegistryAccess::ReadWrite)
                                     : nullptr;
}

// The caller's map is cleared only once the load and the existence check succeed, so on error it
// is left untouched. Names not stored are simply absent, and a repeated name gives one entry.
std::uint32_t FileRegistry::ReadValues(const std::string& path,
                                       const std::vector<std::string>& names,
                                       RegistryValues& values) {
    RegistryDocument document;
    bool exists = false;
    const std::uint32_t error = Load(document, exists);
    if (error != kRegistrySuccess) {
        return error;
    }
    if (!KeyExists(document, path)) {
        return kRegistryNotFound;
    }
    values.clear();
    const auto key = document.find(path);
    if (key == document.end()) {
        return kRegistrySuccess;  // a key that only exists as the parent of another
    }
    for (const std::string& name : names) {
        if (const auto found = key->second.find(name); found != key->second.end()) {
            values[name] = found->second;
        }
    }
    return kRegistrySuccess;
}

std::uint32_t FileRegistry::WriteValues(const std::string& path,
                                        const std::vector<RegistryWrite>& batch,
                                        std::size_t& failed) {
    // `failed` is the index of the first write not done, and batch.size() when every write was
    // done.
    failed = batch.size();
    if (!IsWritableRegistryKeyPath(path)) {
        return kRegistryBadArgument;
    }
    for (std::size_t index = 0; index < batch.size(); ++index) {
        // Every name is validated before anything is written. For a batch of three whose second
        // name is invalid, `failed` is 1 and the file is not touched.
        if (!IsWritableRegistryName(batch[index].name)) {
            failed = index;
            return kRegistryBadArgument;
        }
    }
    // A failure of the one replacement is a failure of the first value: nothing was written. (A
    // replacement that is in place but whose folder could not be flushed is a success, with a
    // warning.)
    const std::uint32_t error = Update([&](RegistryDocument& document) {
        // Writes apply in batch order, so a set followed by a delete of the same name leaves it
        // deleted. Even an empty batch creates the key and rewrites the file.
        RegistryValues& values = document[path];
        for (const RegistryWrite& write : batch) {
            if (write.kind == RegistryWriteKind::Delete) {
                values.erase(write.name);
            } else {
                values[write.name] = RegistryValue{write.type, write.data};
            }
        }
        return kRegistrySuccess;
    });
    if (error != kRegistrySuccess && !batch.empty()) {
        failed = 0;
    }
    return error;
}

// A missing file is a success with `exists` false, leaving `document` as the caller passed it.
// Damage is reported by throwing RegistryStoreDamaged rather than by returning an error code.
std::uint32_t FileRegistry::Load(RegistryDocument& document, bool& exists) const {
    std::string text;
    const std::uint32_t error = ReadWholeFile(file_, kMaxFileBytes, text, exists);
    if (error != kRegistrySuccess || !exists) {
        return error;
    }
    const std::string damaged = "The settings file " + file_ + " is damaged";
    if (text.size() > kMaxFileBytes) {
        throw RegistryStoreDamaged(damaged + ": it is larger than " +
                                   std::to_string(kMaxFileBytes) + " bytes");
    }
    try {
        document = ParseRegistryFile(text);
    } catch (const RegistryFileSyntaxError& fault) {
        throw RegistryStoreDamaged(damaged + " (line " + std::to_string(fault.line) +
                                   "): " + fault.what());
    }
    return kRegistrySuccess;
}

std::uint32_t FileRegistry::Update(const Change& change) {
    std::uint32_t error = kRegistrySuccess;
    const std::string parent = ParentFolder(file_);
    // A bare file name has no parent, so the current folder is locked and written instead.
    const std::string folder = parent.empty() ? std::string(".") : parent;
    // The lock is held across the load, the change and the replacement, so the read-modify-write
    // runs as one step. An exception from Load still releases it through the unique_ptr.
    const std::unique_ptr<FolderWriteLock> lock = FolderWriteLock::Acquire(folder, error);
    if (!lock) {
        return error;
    }
    RegistryDocument document;
    bool exists = false;
    error = Load(document, exists);
    if (error == kRegistrySuccess) {
        // A change that returns anything other than success aborts the update, and the file stays
        // as it was.
        error = change(document);
    }
    int folderSyncErrno = 0;
    if (error == kRegistrySuccess) {
        // The whole document is formatted again and replaced in one step under the lock. A folder
        // flush that fails only sets `folderSyncErrno`.
        error = lock->ReplaceFile(FileNameOf(file_), FormatRegistryFile(document), folderSyncErrno);
    }
    // The new file is in place: failing the write now would report settings as not stored that
    // are stored and in force. The doubt is about durability only, and is told as such.
    if (error == kRegistrySuccess && folderSyncErrno != 0 && warn_) {
        warn_("the settings were stored in " + file_ + ", but flushing " + folder +
              " to disk failed (" + std::strerror(folderSyncErrno) +
              "), so they might not survive a power loss now");
    }
    return error;
}

}  // namespace lumafort
