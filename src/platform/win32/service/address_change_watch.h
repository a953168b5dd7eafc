// Address changes of the machine's interfaces as calls of one function, on a thread of the IP
// helper: the caller only posts them to its own thread.
#pragma once

#include <functional>

namespace lumafort {

class AddressChangeWatch {
  public:
    // Watches until destroyed. A watch the system refuses is no watch: the interval's updates
    // still run, only the early ones after a change are lost.
    explicit AddressChangeWatch(std::function<void()> changed);
    ~AddressChangeWatch();
    AddressChangeWatch(const AddressChangeWatch&) = delete;
    AddressChangeWatch& operator=(const AddressChangeWatch&) = delete;

  private:
    std::function<void()> changed_;
    // The IP helper's notification handles.
    void* interfaceWatch_ = nullptr;
    void* addressWatch_ = nullptr;
};

}  // namespace lumafort
