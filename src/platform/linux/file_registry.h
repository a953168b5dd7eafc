// The registry on Linux: keys and typed values of the local machine kept in one file, in the
// text format of Windows registry exports, replaced atomically on every write.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/registry_file_format.h"
#include "settings/registry.h"

namespace lumafort {

// Every operation reads the file afresh; SetValue, WriteValues, and CreateKey of a new key, write
// the whole file anew under a lock on its folder, so each write leaves the old or the new file,
// whole.
// A file that cannot be read as a registry export is never written: OpenKey, CreateKey,
// QueryValue and SetValue then throw RegistryStoreDamaged naming the file, the line and the
// fault. The file is created with mode 0600, its missing folders with mode 0700.
// Keys hold a reference to their FileRegistry, which must outlive them.
class FileRegistry : public Registry {
  public:
    explicit FileRegistry(std::string file);

    // $XDG_CONFIG_HOME/lumafort/dynamic-dns-service.reg, or ~/.config/... when that variable is
    // unset or not an absolute path.
    static std::string DefaultPath();

    const std::string& Path() const { return file_; }

    // Told when a write stored the new file but could not flush its folder to disk: the settings
    // are in place and in force, but a power loss now might bring the old file back.
    void SetSyncWarning(std::function<void(const std::string&)> warn) { warn_ = std::move(warn); }

    std::unique_ptr<RegistryKey> OpenKey(const std::string& path, RegistryAccess access,
                                         std::uint32_t& error) override;
    std::unique_ptr<RegistryKey> CreateKey(const std::string& path, std::uint32_t& error) override;

    // All values from one reading of the file.
    std::uint32_t ReadValues(const std::string& path, const std::vector<std::string>& names,
                             RegistryValues& values) override;
    // The whole batch (and the key, when new) in one replacement of the file: a writer killed at
    // any moment leaves the old values or the new ones, never a mix.
    std::uint32_t WriteValues(const std::string& path, const std::vector<RegistryWrite>& batch,
                              std::size_t& failed) override;

  private:
    class Key;
    using Change = std::function<std::uint32_t(RegistryDocument&)>;

    // Reads the whole store; `exists` false when there is no file yet (the document is then
    // empty).
    std::uint32_t Load(RegistryDocument& document, bool& exists) const;
    // Under the folder's write lock: loads the document, applies `change`, and writes the
    // document back when `change` succeeds. Returns the first failure.
    std::uint32_t Update(const Change& change);

    std::string file_;
    std::function<void(const std::string&)> warn_;
};

}  // namespace lumafort
