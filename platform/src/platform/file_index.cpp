#include "platform/file_index.h"

#include <cstdlib>
#include <vector>

#include "platform/process_runner.h"

namespace quillmere::platform {

std::vector<std::string> file_index_arguments(const std::string& pattern, const std::string& program) {
  std::vector<std::string> arguments = {program, "-i", "-0"};
  if (const char* database = std::getenv(file_index_database_variable); database != nullptr && *database != '\0') {
    arguments.push_back("-d");
    arguments.push_back(database);
  }
  arguments.push_back("--");
  arguments.push_back(pattern);
  return arguments;
}

SysStatus query_file_index(const std::string& pattern, const std::atomic<bool>* cancel,
                           const std::function<bool(std::string_view)>& on_path, const std::string& program) {
  std::string partial;
  bool skipping = false;  // inside a path that grew past the longest one
  bool stopped = false;
  ProcessRequest request;
  request.arguments = file_index_arguments(pattern, program);
  request.discard_error = true;
  request.keep_output = false;
  request.cancel = cancel;
  request.on_output = [&](ProcessStream stream, std::string_view piece) -> ProcessReply {
    if (stream != ProcessStream::Output) return {};
    while (!piece.empty()) {
      const std::size_t end = piece.find('\0');
      const std::string_view part = piece.substr(0, end);
      if (!skipping) {
        if (partial.size() + part.size() > file_index_longest_path) {
          skipping = true;
          partial.clear();
        } else if (end != std::string_view::npos && partial.empty()) {
          // The whole path is in this piece: no copy.
          if (!part.empty() && !on_path(part)) stopped = true;
        } else {
          partial.append(part);
          if (end != std::string_view::npos) {
            if (!partial.empty() && !on_path(partial)) stopped = true;
            partial.clear();
          }
        }
      }
      if (stopped) return ProcessReply{.stop = true};
      if (end == std::string_view::npos) break;
      skipping = false;
      piece.remove_prefix(end + 1);
    }
    return {};
  };
  auto outcome = run_process(request);
  if (!outcome) return sys_fail(outcome.error());
  // Every path ends with its NUL: text after the last one was cut short, and
  // a shortened path could name another item.
  return {};
}

}  // namespace quillmere::platform
