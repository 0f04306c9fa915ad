// Fault switches and records for the bus and components families of the
// seam: storage refused, the Nth value's write failing, and a log of what was
// asked for, so that a test sees the order of a stream's steps.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/XEBBusSeam.h"
#include "platform/XEBComponentsSeam.h"

namespace hfs_test {

class BusFaults : public xeb::BusWrapper {
 public:
  BusFaults() : BusWrapper(xeb::Default<xeb::Bus>()), installed_(*this) {}

  bool active = true;  // false: forward everything, unrecorded
  bool refuse_streamer = false;
  bool refuse_buffer = false;
  int fail_value = 0;  // the value whose write fails, counted from 1; 0: none
  HRESULT failure = static_cast<HRESULT>(0x80070070L);

  // "streamer", "buffer N", "value N" (N bytes of room), "release",
  // "free streamer", each as it happens.
  std::vector<std::string> log;
  int values = 0;  // calls of Extend

  void* AllocateStreamer(std::size_t size) override {
    if (!active) return BusWrapper::AllocateStreamer(size);
    log.push_back("streamer");
    return refuse_streamer ? nullptr : BusWrapper::AllocateStreamer(size);
  }
  void FreeStreamer(void* storage) override {
    if (!active) return BusWrapper::FreeStreamer(storage);
    log.push_back("free streamer");
    BusWrapper::FreeStreamer(storage);
  }
  char* AllocateBuffer(std::size_t size) override {
    if (!active) return BusWrapper::AllocateBuffer(size);
    log.push_back("buffer " + std::to_string(size));
    return refuse_buffer ? nullptr : BusWrapper::AllocateBuffer(size);
  }
  void ReleaseBuffer(char* buffer) override {
    if (!active) return BusWrapper::ReleaseBuffer(buffer);
    log.push_back("release");
    BusWrapper::ReleaseBuffer(buffer);
  }
  HRESULT Extend(xeb::BusBuffer& buffer, std::size_t count, char*& room) override {
    if (!active) return BusWrapper::Extend(buffer, count, room);
    ++values;
    log.push_back("value " + std::to_string(count));
    if (values == fail_value) return failure;
    return BusWrapper::Extend(buffer, count, room);
  }

 private:
  xeb::ScopedService<xeb::Bus> installed_;
};

// Counts the storage of components and checks that each block given back is
// one that was handed out and not yet given back.
class ComponentFaults : public xeb::ComponentsWrapper {
 public:
  ComponentFaults() : ComponentsWrapper(xeb::Default<xeb::Components>()), installed_(*this) {}

  bool active = true;  // false: forward allocations, uncounted
  bool refuse = false;
  int allocated = 0;
  int freed = 0;
  int freed_unknown = 0;  // blocks given back that were not handed out here, or twice

  void* AllocateComponent(std::size_t size) override {
    if (!active) return ComponentsWrapper::AllocateComponent(size);
    if (refuse) return nullptr;
    void* storage = ComponentsWrapper::AllocateComponent(size);
    if (storage != nullptr) {
      ++allocated;
      live_.push_back(storage);
    }
    return storage;
  }
  void FreeComponent(void* storage) override {
    if (!active) return ComponentsWrapper::FreeComponent(storage);
    ++freed;
    bool known = false;
    for (std::size_t i = 0; i < live_.size(); ++i) {
      if (live_[i] == storage) {
        live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
        known = true;
        break;
      }
    }
    if (!known) ++freed_unknown;
    ComponentsWrapper::FreeComponent(storage);
  }

 private:
  std::vector<void*> live_;
  xeb::ScopedService<xeb::Components> installed_;
};

}  // namespace hfs_test
