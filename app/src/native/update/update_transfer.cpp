/*
 * Fetches an update address into a string or a file. Both fetches fill a NativeTransferSink with
 * the limit and the target, then hand it to perform, which checks the address, finds the download
 * module and turns its outcome into a Status. On failure the text collected so far is dropped, and
 * the file is closed before its removal is tried.
 */
#include "native/update/update_transfer.h"

#include <cstdio>

#include "native/update/transfer_module_calls.h"
#include "platform/program_modules.h"

namespace quillmere::native {

namespace {

Status perform(const std::string& url, const NativeUpdateTransferLimits& limits, const NativeUpdateTrust& trust,
               NativeTransferSink& sink) {
  if (!native_update_url_allowed(url)) return fail(ErrorKind::InvalidInput, "update address must use https");
  // The cast is unchecked, so the module must be built against the same NativeTransferModuleCalls.
  const auto* calls =
      static_cast<const NativeTransferModuleCalls*>(platform::program_module_calls(kTransferModuleFile));
  if (calls == nullptr) return fail(ErrorKind::Unsupported, "download failed: the download module is missing");
  switch (calls->perform(url, limits, trust, sink)) {
    case NativeTransferOutcome::Done:
      return {};
    case NativeTransferOutcome::TooLarge:
      return fail(ErrorKind::Other, "update file is too large");
    case NativeTransferOutcome::Cancelled:
      return fail(ErrorKind::Interrupted, "download cancelled");
    case NativeTransferOutcome::TimedOut:
      return fail(ErrorKind::TimedOut, "download timed out");
    case NativeTransferOutcome::NotHttps:
      return fail(ErrorKind::InvalidInput, "update address must use https");
    case NativeTransferOutcome::CannotStart:
    case NativeTransferOutcome::Failed:
      break;
  }
  return fail(ErrorKind::Other, "download failed");
}

}  // namespace

bool native_update_url_allowed(std::string_view url) {
  if (url.size() <= 8) return false;
  std::string scheme(url.substr(0, 8));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scheme == "https://";
}

Result<std::string> native_update_fetch_text(const std::string& url, const NativeUpdateTransferLimits& limits,
                                             const NativeUpdateTrust& trust) {
  std::string text;
  NativeTransferSink sink;
  sink.limit = limits.max_bytes;
  sink.text = &text;
  if (Status done = perform(url, limits, trust, sink); !done) return std::unexpected(done.error());
  return text;
}

Status native_update_download_file(const std::string& url, const std::filesystem::path& destination,
                                   const NativeUpdateTransferLimits& limits, const NativeUpdateTrust& trust,
                                   const std::function<void(double)>& progress, const std::atomic<bool>* cancel) {
  std::FILE* file = std::fopen(destination.c_str(), "wb");
  if (file == nullptr) return fail(ErrorKind::PermissionDenied, "cannot write the update archive");
  NativeTransferSink sink;
  sink.limit = limits.max_bytes;
  // The sink holds plain pointers: the file, the callback and the flag must stay valid until
  // perform returns.
  sink.file = file;
  sink.progress = &progress;
  sink.cancel = cancel;
  Status done = perform(url, limits, trust, sink);
  // fclose writes out what is still buffered, so a full disk may show only here. A transfer error
  // that came earlier is kept over this one.
  const bool closed = std::fclose(file) == 0;
  if (done && !closed) done = fail(ErrorKind::Other, "cannot write the update archive");
  if (!done) {
    std::error_code ignored;
    // A failed removal is ignored so that the caller gets the error that ended the download.
    std::filesystem::remove(destination, ignored);
  }
  return done;
}

}  // namespace quillmere::native
