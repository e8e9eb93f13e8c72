#pragma once
// The calls of the download module (quillmere-transfer.so,
// update_transfer_module.cpp), to which the updater's downloads forward.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "native/update/update_transfer.h"

namespace quillmere::native {

inline constexpr const char* kTransferModuleFile = "quillmere-transfer.so";

// Where a transfer's body goes: the text or the file, at most `limit` bytes.
struct NativeTransferSink {
  std::uint64_t limit = 0;
  std::uint64_t received = 0;
  bool too_large = false;
  std::string* text = nullptr;
  std::FILE* file = nullptr;
  const std::function<void(double)>* progress = nullptr;
  const std::atomic<bool>* cancel = nullptr;
};

enum class NativeTransferOutcome : std::uint8_t { Done, CannotStart, TooLarge, Cancelled, TimedOut, NotHttps, Failed };

struct NativeTransferModuleCalls {
  // One https transfer of the address (already checked to be https) into the sink.
  NativeTransferOutcome (*perform)(const std::string& url, const NativeUpdateTransferLimits& limits,
                                   const NativeUpdateTrust& trust, NativeTransferSink& sink);
};

}  // namespace quillmere::native
