#include "native/update/update_transfer.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace quillmere::native {

namespace {

struct CurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::uint64_t limit = 0;
  std::uint64_t received = 0;
  bool too_large = false;
  std::string* text = nullptr;
  std::FILE* file = nullptr;
  const std::function<void(double)>* progress = nullptr;
  const std::atomic<bool>* cancel = nullptr;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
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
  return std::fwrite(data, 1, bytes, sink.file) == bytes ? bytes : 0;
}

int transfer_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  Sink& sink = *static_cast<Sink*>(user);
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

Status perform(const std::string& url, const NativeUpdateTransferLimits& limits, const NativeUpdateTrust& trust,
               Sink& sink) {
  if (!native_update_url_allowed(url)) return fail(ErrorKind::InvalidInput, "update address must use https");
  global_init_once();
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return fail(ErrorKind::Other, "download failed");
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
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (trust.extra_certificate) {
    // Both are read: the system's folder and the extra file.
    curl_easy_setopt(handle, CURLOPT_CAINFO, trust.extra_certificate->c_str());
    curl_easy_setopt(handle, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  struct curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, transfer_progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = curl_easy_perform(handle);
  curl_slist_free_all(headers);
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) return fail(ErrorKind::Other, "update file is too large");
  if (code == CURLE_ABORTED_BY_CALLBACK) return fail(ErrorKind::Interrupted, "download cancelled");
  if (code == CURLE_OPERATION_TIMEDOUT) return fail(ErrorKind::TimedOut, "download timed out");
  if (code == CURLE_UNSUPPORTED_PROTOCOL) return fail(ErrorKind::InvalidInput, "update address must use https");
  if (code != CURLE_OK) return fail(ErrorKind::Other, "download failed");
  return {};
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
  Sink sink;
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
  Sink sink;
  sink.limit = limits.max_bytes;
  sink.file = file;
  sink.progress = &progress;
  sink.cancel = cancel;
  Status done = perform(url, limits, trust, sink);
  const bool closed = std::fclose(file) == 0;
  if (done && !closed) done = fail(ErrorKind::Other, "cannot write the update archive");
  if (!done) {
    std::error_code ignored;
    std::filesystem::remove(destination, ignored);
  }
  return done;
}

}  // namespace quillmere::native
