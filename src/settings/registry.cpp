// The registry seam's reads of several values and batch writes, for stores that offer no more
// than single values (the Windows registry).
#include "settings/registry.h"

namespace lumafort {

std::uint32_t Registry::ReadValues(const std::string& path, const std::vector<std::string>& names,
                                   RegistryValues& values) {
    std::uint32_t error = kRegistrySuccess;
    const std::unique_ptr<RegistryKey> key = OpenKey(path, RegistryAccess::Read, error);
    if (key == nullptr) {
        return error;
    }
    values.clear();
    for (const std::string& name : names) {
        RegistryValue value;
        error = key->QueryValue(name, value);
        if (error == kRegistrySuccess) {
            values[name] = std::move(value);
        } else if (error != kRegistryNotFound) {
            return error;
        }
    }
    return kRegistrySuccess;
}

std::uint32_t Registry::WriteValues(const std::string& path,
                                    const std::vector<RegistryWrite>& batch, std::size_t& failed) {
    failed = batch.size();
    std::uint32_t error = kRegistrySuccess;
    const std::unique_ptr<RegistryKey> key = CreateKey(path, error);
    if (key == nullptr) {
        return error;
    }
    // What each value held before, so that a failed batch does not leave, say, a new password
    // under the old data key that no longer decrypts it.
    std::vector<RegistryWrite> replaced;
    for (std::size_t index = 0; index < batch.size(); ++index) {
        const RegistryWrite& write = batch[index];
        RegistryValue old;
        const bool hadOld = key->QueryValue(write.name, old) == kRegistrySuccess;
        error = key->SetValue(write.name, write.type, write.data);
        if (error != kRegistrySuccess) {
            failed = index;
            for (auto undo = replaced.rbegin(); undo != replaced.rend(); ++undo) {
                key->SetValue(undo->name, undo->type, undo->data);
            }
            return error;
        }
        if (hadOld) {
            replaced.push_back(RegistryWrite{write.name, old.type, std::move(old.data)});
        }
    }
    return kRegistrySuccess;
}

}  // namespace lumafort
