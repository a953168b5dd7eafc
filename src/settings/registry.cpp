// The registry seam's reads of several values and batch writes, for stores that offer no more
// than single values (the Windows registry).
#include "settings/registry.h"

namespace lumafort {

namespace {

// A value as it was before a batch entry changed it.
struct PriorValue {
    std::string name;
    bool existed;
    RegistryValue value;
};

std::uint32_t Apply(RegistryKey& key, const RegistryWrite& write) {
    if (write.kind == RegistryWriteKind::Set) {
        return key.SetValue(write.name, write.type, write.data);
    }
    const std::uint32_t error = key.DeleteValue(write.name);
    return error == kRegistryNotFound ? kRegistrySuccess : error;
}

void Restore(RegistryKey& key, const PriorValue& prior) {
    if (prior.existed) {
        key.SetValue(prior.name, prior.value.type, prior.value.data);
    } else {
        key.DeleteValue(prior.name);
    }
}

}  // namespace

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
    std::vector<PriorValue> prior;
    for (std::size_t index = 0; index < batch.size(); ++index) {
        const RegistryWrite& write = batch[index];
        PriorValue before{write.name, false, {}};
        before.existed = key->QueryValue(write.name, before.value) == kRegistrySuccess;
        error = Apply(*key, write);
        if (error != kRegistrySuccess) {
            failed = index;
            for (auto undo = prior.rbegin(); undo != prior.rend(); ++undo) {
                Restore(*key, *undo);
            }
            return error;
        }
        prior.push_back(std::move(before));
    }
    return kRegistrySuccess;
}

}  // namespace lumafort
