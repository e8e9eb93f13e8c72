/*
 * Mounts a location through GIO inside this process, and unmounts one by running the gio program.
 * A mount keeps its state in a GioRun with a main context of its own, starts the asynchronous
 * request and runs that context on the calling thread until the request ends or is given up.
 * Questions for a password arrive during that wait and are answered from the caller's credentials,
 * once at most. A finished run is deleted after its result is copied; an abandoned one stays
 * allocated, because GIO may still hold pointers to it.
 */
#include "platform/gio_mount.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstring>

#include "platform/process_runner.h"

namespace quillmere::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long a cancelled request is waited for before it is left to GIO.
constexpr std::chrono::seconds kCancelGrace{5};

void wipe_bytes(char* bytes, std::size_t size) {
  // Writes through a volatile pointer are kept by the compiler, while plain ones to memory about
  // to be freed could be removed as useless.
  volatile char* out = bytes;
  for (std::size_t at = 0; at < size; ++at) out[at] = 0;
}

// The state of one request, shared with GIO's callbacks. It is on the heap:
// when gvfs does not even answer a cancellation the request is left to GIO,
// its main context never run again, rather than freed under its callbacks.
struct GioRun {
  // A context of its own means this request's callbacks run only while wait_for iterates it, on
  // the same thread, so the fields need no lock.
  GMainContext* context = g_main_context_new();
  GCancellable* cancellable = g_cancellable_new();
  GMountOperation* operation = g_mount_operation_new();
  GioPasswordAnswerer& answerer;
  std::optional<std::string> refusal;
  bool done = false;
  GError* error = nullptr;

  // GIO ties an asynchronous call to the context that is the thread's default when the call
  // starts, so the push has to come before the mount request.
  explicit GioRun(GioPasswordAnswerer& answers) : answerer(answers) { g_main_context_push_thread_default(context); }
  GioRun(const GioRun&) = delete;
  GioRun& operator=(const GioRun&) = delete;
  ~GioRun() {
    // GLib frees the password it was given without clearing it.
    if (const char* kept = g_mount_operation_get_password(operation); kept != nullptr) {
      // The getter returns the operation's own buffer, so this clears the real copy. It must
      // happen before the unref below, which may free it.
      wipe_bytes(const_cast<char*>(kept), std::strlen(kept));
    }
    g_object_unref(operation);
    if (error != nullptr) g_error_free(error);
    g_object_unref(cancellable);
    g_main_context_unref(context);
  }

  // Leaves the thread's default context; the run stays with GIO when it
  // never finished.
  static void end(GioRun* run, bool finished) {
    // Popped in both cases and on the thread that pushed it; otherwise later GIO work of this
    // thread would wait on a context nobody runs.
    g_main_context_pop_thread_default(run->context);
    if (finished) delete run;
  }
};

void refuse(GioRun& run, GMountOperation* operation, std::string reason) {
  // Kept because GIO's own error after an abort would not tell this reason; failure_of puts it
  // first.
  run.refusal = std::move(reason);
  g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
}

void on_ask_password(GMountOperation* operation, const char* /*message*/, const char* /*default_user*/,
                     const char* default_domain, GAskPasswordFlags flags, gpointer data) {
  auto& run = *static_cast<GioRun*>(data);
  const GioPasswordAnswer answer = run.answerer.answer(default_domain != nullptr ? default_domain : "");
  if (answer.credentials == nullptr) return refuse(run, operation, answer.refusal);
  // Only the parts named in the flags are filled in.
  if ((flags & G_ASK_PASSWORD_NEED_USERNAME) != 0) {
    g_mount_operation_set_username(operation, answer.credentials->user.c_str());
  }
  if ((flags & G_ASK_PASSWORD_NEED_DOMAIN) != 0) {
    g_mount_operation_set_domain(operation, std::string(answer.domain).c_str());
  }
  if ((flags & G_ASK_PASSWORD_NEED_PASSWORD) != 0) {
    g_mount_operation_set_password(operation, answer.credentials->password.c_str());
  }
  g_mount_operation_set_password_save(
      operation, answer.credentials->remember ? G_PASSWORD_SAVE_PERMANENTLY : G_PASSWORD_SAVE_NEVER);
  g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
}

void on_ask_question(GMountOperation* operation, const char* /*message*/, const char** /*choices*/, gpointer data) {
  refuse(*static_cast<GioRun*>(data), operation, "the server asked a question that cannot be answered here");
}

void on_mounted(GObject* source, GAsyncResult* result, gpointer data) {
  auto& run = *static_cast<GioRun*>(data);
  // The return value can be ignored because a failure also sets run.error, which is what the
  // callers look at.
  g_file_mount_enclosing_volume_finish(G_FILE(source), result, &run.error);
  run.done = true;
}

// Continuing keeps the timer alive; its only work is to wake the loop.
gboolean keep_ticking(gpointer) { return G_SOURCE_CONTINUE; }

std::string trimmed(std::string_view text) {
  constexpr std::string_view spaces = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(spaces);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(spaces) - first + 1));
}

// gio's error output without the library warnings it prints beside it.
std::string gio_error_text(std::string_view output) {
  std::string kept;
  std::size_t start = 0;
  // A last line without a newline ends at the output's size, which puts start one past it and ends
  // the loop. For example "(gio:7): WARNING: x", an empty line and "gio: no such mount" give just
  // "gio: no such mount".
  while (start <= output.size()) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    const std::string line = trimmed(output.substr(start, end - start));
    const bool warning = line.starts_with("(") && line.find("WARNING") != std::string::npos;
    if (!line.empty() && !warning) {
      if (!kept.empty()) kept += ' ';
      kept += line;
    }
    start = end + 1;
  }
  return kept;
}

enum class WaitEnd { Done, TimedOut, Cancelled, Abandoned };

// Runs the request's context until its callback has come. A cancel or the
// deadline cancels the request, which is then waited for a little longer.
WaitEnd wait_for(GioRun& run, const GioRunOptions& options, Clock::time_point deadline) {
  // A tick wakes the loop to look at the cancel flag and the clock.
  GSource* tick = g_timeout_source_new(50);
  // The wait below blocks until some source is ready, so this 50 ms tick bounds how late a cancel
  // or the deadline is noticed.
  g_source_set_callback(tick, keep_ticking, nullptr, nullptr);
  g_source_attach(tick, run.context);
  std::optional<WaitEnd> stopped;
  Clock::time_point give_up{};
  bool abandoned = false;
  while (!run.done) {
    const Clock::time_point now = Clock::now();
    if (!stopped) {
      // The cancel flag is tested before the clock, so when both apply the end counts as
      // cancelled.
      if (options.cancel != nullptr && options.cancel->load()) {
        stopped = WaitEnd::Cancelled;
      } else if (now >= deadline) {
        stopped = WaitEnd::TimedOut;
      }
      if (stopped) {
        g_cancellable_cancel(run.cancellable);
        // With a time limit of 30 s the request is cancelled at about 30 s and abandoned at about
        // 35 s, so a call can outlast its limit by the grace time.
        give_up = now + kCancelGrace;
      }
    } else if (now >= give_up) {
      abandoned = true;
      break;
    }
    g_main_context_iteration(run.context, TRUE);
  }
  // Destroying detaches the tick from the context, which outlives this call; the unref alone would
  // leave it attached.
  g_source_destroy(tick);
  g_source_unref(tick);
  if (abandoned) return WaitEnd::Abandoned;
  // A request that finished well despite a late cancel did its work.
  if (run.error == nullptr) return WaitEnd::Done;
  // Done means that the request ended without being stopped, not that it succeeded: a refused
  // mount also gives Done, with run.error set.
  return stopped.value_or(WaitEnd::Done);
}

GioMountFailure failure_of(const GioRun& run, WaitEnd end, bool asked) {
  // A refusal comes first, even after a timeout, since it names the actual cause.
  if (run.refusal) return {*run.refusal, asked};
  switch (end) {
    case WaitEnd::TimedOut:
    case WaitEnd::Abandoned: return {"the server did not answer in time", false};
    case WaitEnd::Cancelled: return {"cancelled", false};
    case WaitEnd::Done: break;
  }
  return {run.error != nullptr ? run.error->message : "the server could not be reached", asked};
}

}  // namespace

void wipe_secret(std::string& text) {
  // Wiped before clear, which only sets the length to zero and leaves the characters in memory.
  wipe_bytes(text.data(), text.size());
  text.clear();
}

GioMountCredentials::GioMountCredentials(std::string user_name, std::string domain_name, std::string secret, bool keep)
    : user(std::move(user_name)), domain(std::move(domain_name)), password(std::move(secret)), remember(keep) {
  wipe_secret(secret);
}

GioMountCredentials::~GioMountCredentials() { wipe_secret(password); }

GioPasswordAnswer GioPasswordAnswerer::answer(std::string_view default_domain) {
  // Set before the checks, so a question that could not be answered still counts as asked.
  asked_ = true;
  if (!credentials_) return {nullptr, {}, "the server asks for a user name and password"};
  // Being asked a second time is taken to mean that the first answer was rejected. Without this
  // the same password would be sent again at each question.
  if (answered_) return {nullptr, {}, "the server did not accept the user name or password"};
  answered_ = true;
  // A domain in the credentials wins over the one the server proposes.
  return {&*credentials_, credentials_->domain.empty() ? default_domain : std::string_view(credentials_->domain), {}};
}

std::expected<void, GioMountFailure> gio_mount_location(const std::string& uri,
                                                        const std::optional<GioMountCredentials>& credentials,
                                                        const GioRunOptions& options) {
  // The limit is counted from here, so setting up the request is part of it.
  const Clock::time_point deadline = Clock::now() + options.time_limit;
  GioPasswordAnswerer answerer(credentials);
  auto* run = new GioRun(answerer);
  // The handlers are connected before the mount starts, so that no question can come without one
  // to answer it.
  g_signal_connect(run->operation, "ask-password", G_CALLBACK(on_ask_password), run);
  g_signal_connect(run->operation, "ask-question", G_CALLBACK(on_ask_question), run);
  GFile* location = g_file_new_for_uri(uri.c_str());
  g_file_mount_enclosing_volume(location, G_MOUNT_MOUNT_NONE, run->operation, run->cancellable, on_mounted, run);
  const WaitEnd end = wait_for(*run, options, deadline);
  g_object_unref(location);
  if (end == WaitEnd::Abandoned) {
    // The answerer lives on this stack: a request left to GIO must never reach it.
    g_signal_handlers_disconnect_by_data(run->operation, run);
    GioRun::end(run, false);
    return std::unexpected(GioMountFailure{"the server did not answer in time", false});
  }
  std::expected<void, GioMountFailure> result;
  // All three are checked because Done alone can still hide an error.
  if (end != WaitEnd::Done || run->refusal || run->error != nullptr) {
    result = std::unexpected(failure_of(*run, end, answerer.asked_for_credentials()));
  }
  // The failure text has been copied into the result by now; run and its error are gone after
  // this.
  GioRun::end(run, true);
  return result;
}

std::expected<void, GioMountFailure> gio_unmount_location(const std::string& location, const GioRunOptions& options) {
  ProcessRequest request;
  // The "--" ends gio's options, so a location that starts with a dash is not read as one.
  request.arguments = {options.gio_program, "mount", "-u", "--", location};
  request.time_limit = options.time_limit;
  request.cancel = options.cancel;
  request.output_limit = 1 << 20;
  SysResult<ProcessOutcome> outcome = run_process(request);
  if (!outcome) {
    return std::unexpected(GioMountFailure{outcome.error() == ENOENT ? "gio is not installed" : "gio cannot be started",
                                           false});
  }
  // Tested before the exit result, so that a timeout gets its own message rather than whatever gio
  // had printed.
  if (outcome->timed_out) return std::unexpected(GioMountFailure{"the server did not answer in time", false});
  if (!outcome->succeeded()) {
    std::string message = gio_error_text(outcome->standard_error);
    // The text is empty when gio printed nothing or only library warnings.
    if (message.empty()) message = "gio mount -u failed";
    return std::unexpected(GioMountFailure{std::move(message), false});
  }
  return {};
}

}  // namespace quillmere::platform
