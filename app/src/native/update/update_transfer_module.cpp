// The download module: libcurl behind the calls of transfer_module_calls.h,
// loaded by the updater the first time it downloads.

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "native/update/transfer_module_calls.h"

namespace quillmere::native {

namespace {

struct CurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Transfers may start on several threads at once, and libcurl's global setup must run just once
// before the first handle is made; later calls pass straight through.
void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl hands over the body piece by piece, and a return other than the piece's size makes it
// stop with a write error. The limit is checked before anything is stored: with a limit of 65536
// and 60000 received, a piece of 10000 is dropped whole.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  NativeTransferSink& sink = *static_cast<NativeTransferSink*>(user);
  const std::size_t bytes = size * count;
  if (sink.received + bytes > sink.limit) {
    sink.too_large = true;
    return 0;  // ends the transfer
  }
  sink.received += bytes;
  if (sink.text != nullptr) {
    sink.text->append(data, bytes);
    return bytes;
  }
  // A short write, as on a full disk, returns 0 too, but leaves too_large unset, so perform
  // reports Failed.
  return std::fwrite(data, 1, bytes, sink.file) == bytes ? bytes : 0;
}

// Any result but 0 aborts the transfer. The total is 0 while the server has announced no length,
// so neither the size check nor the division runs then.
int transfer_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  NativeTransferSink& sink = *static_cast<NativeTransferSink*>(user);
  if (sink.cancel != nullptr && sink.cancel->load()) return 1;
  if (total > 0 && static_cast<std::uint64_t>(total) > sink.limit) {
    sink.too_large = true;
    return 1;
  }
  if (sink.progress != nullptr && *sink.progress && total > 0) {
    (*sink.progress)(static_cast<double>(now) / static_cast<double>(total));
  }
  return 0;
}

NativeTransferOutcome perform(const std::string& url, const NativeUpdateTransferLimits& limits,
                              const NativeUpdateTrust& trust, NativeTransferSink& sink) {
  global_init_once();
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return NativeTransferOutcome::CannotStart;
  CURL* handle = curl.get();
  // The address is given to libcurl as an address: nothing of it can be
  // read as an option.
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(limits.max_redirects));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(limits.total_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.low_speed_bytes));
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.low_speed_time.count()));
  // This refuses a body by its announced length; write_body counts the bytes that really arrive,
  // for servers that announce none.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  // Without this, the page sent with a 404 would be kept as the body and count as success.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which is unsafe in a process with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (trust.extra_certificate) {
    // Both are read: the system's folder and the extra file.
    curl_easy_setopt(handle, CURLOPT_CAINFO, trust.extra_certificate->c_str());
    curl_easy_setopt(handle, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  // libcurl does not copy the list, so it is freed only after the transfer has ended.
  struct curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, transfer_progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &sink);
  // Progress calls are off by default; without this line transfer_progress would never run and the
  // cancel flag would go unread.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = curl_easy_perform(handle);
  curl_slist_free_all(headers);
  // Tested first because both callbacks set too_large and then stop the transfer, which would
  // otherwise read as Failed or Cancelled.
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) return NativeTransferOutcome::TooLarge;
  if (code == CURLE_ABORTED_BY_CALLBACK) return NativeTransferOutcome::Cancelled;
  if (code == CURLE_OPERATION_TIMEDOUT) return NativeTransferOutcome::TimedOut;
  // A redirect to a plain http address ends here as well.
  if (code == CURLE_UNSUPPORTED_PROTOCOL) return NativeTransferOutcome::NotHttps;
  if (code != CURLE_OK) return NativeTransferOutcome::Failed;
  return NativeTransferOutcome::Done;
}

constexpr NativeTransferModuleCalls kCalls{perform};

}  // namespace

}  // namespace quillmere::native

// The table is handed out only when the caller's stamp equals the one built in here; otherwise the
// caller gets null.
extern "C" __attribute__((visibility("default"))) const void* quillmere_module_calls(const char* stamp) {
  return std::strcmp(stamp, QUILLMERE_MODULE_STAMP) == 0 ? &quillmere::native::kCalls : nullptr;
}
