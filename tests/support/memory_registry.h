// An in-memory registry for core tests: keys and values held in maps, with failures to inject
// (a key that cannot be opened or created, a value that cannot be read, written or deleted) and a
// record of what was opened, written and deleted.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/registry.h"

namespace lumafort {

struct RegistryCrash {};

class MemoryRegistry : public Registry {
  public:
    using Values = std::map<std::string, RegistryValue, RegistryNameLess>;

    // The stored keys by path, each with its values. Tests fill and inspect it directly.
    std::map<std::string, Values, RegistryNameLess> keys;

    // Injected failures: a nonzero number is returned instead of doing the operation.
    std::uint32_t openError = kRegistrySuccess;
    std::uint32_t createError = kRegistrySuccess;
    std::map<std::string, std::uint32_t, RegistryNameLess> queryErrors;
    std::map<std::string, std::uint32_t, RegistryNameLess> setErrors;
    // The writer dies just before this entry of writtenNames ("-" and the name for a deletion):
    // a RegistryCrash escapes, and nothing is put back.
    std::string crashBefore;
    // Whose store it plays: the machine's, as the Windows registry, unless a test says otherwise.
    RegistryScope scope = RegistryScope::Machine;

    // What happened: accesses asked for by OpenKey, names written in order (a deletion as the
    // name after a "-"), keys now open.
    std::vector<RegistryAccess> openAccesses;
    std::vector<std::string> writtenNames;
    int openKeyCount = 0;

    void Put(const std::string& path, const std::string& name, RegistryType type,
             std::vector<std::uint8_t> data) {
        keys[path][name] = RegistryValue{type, std::move(data)};
    }

    RegistryScope Scope() const override { return scope; }

    std::unique_ptr<RegistryKey> OpenKey(const std::string& path, RegistryAccess access,
                                         std::uint32_t& error) override {
        openAccesses.push_back(access);
        error = openError != kRegistrySuccess ? openError
                : keys.count(path) != 0       ? kRegistrySuccess
                                              : kRegistryNotFound;
        return error == kRegistrySuccess ? std::make_unique<Key>(*this, path) : nullptr;
    }

    std::unique_ptr<RegistryKey> CreateKey(const std::string& path, std::uint32_t& error) override {
        error = createError;
        if (error != kRegistrySuccess) {
            return nullptr;
        }
        keys[path];
        return std::make_unique<Key>(*this, path);
    }

  private:
    void CrashAt(const std::string& entry) const {
        if (entry == crashBefore) {
            throw RegistryCrash();
        }
    }

    class Key : public RegistryKey {
      public:
        Key(MemoryRegistry& registry, std::string path)
            : registry_(registry), path_(std::move(path)) {
            ++registry_.openKeyCount;
        }
        ~Key() override { --registry_.openKeyCount; }

        std::uint32_t QueryValue(const std::string& name, RegistryValue& value) override {
            if (auto error = registry_.queryErrors.find(name);
                error != registry_.queryErrors.end()) {
                return error->second;
            }
            const Values& values = registry_.keys[path_];
            auto found = values.find(name);
            if (found == values.end()) {
                return kRegistryNotFound;
            }
            value = found->second;
            return kRegistrySuccess;
        }

        std::uint32_t SetValue(const std::string& name, RegistryType type,
                               const std::vector<std::uint8_t>& data) override {
            if (auto error = registry_.setErrors.find(name); error != registry_.setErrors.end()) {
                return error->second;
            }
            registry_.CrashAt(name);
            registry_.keys[path_][name] = RegistryValue{type, data};
            registry_.writtenNames.push_back(name);
            return kRegistrySuccess;
        }

        std::uint32_t DeleteValue(const std::string& name) override {
            if (auto error = registry_.setErrors.find(name); error != registry_.setErrors.end()) {
                return error->second;
            }
            registry_.CrashAt("-" + name);
            registry_.writtenNames.push_back("-" + name);
            return registry_.keys[path_].erase(name) != 0 ? kRegistrySuccess : kRegistryNotFound;
        }

      private:
        MemoryRegistry& registry_;
        std::string path_;
    };
};

}  // namespace lumafort
