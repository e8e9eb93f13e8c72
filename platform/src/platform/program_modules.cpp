#include "platform/program_modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <vector>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/running_program.h"

namespace quillmere::platform {

namespace {

using ModuleEntry = const void* (*)(const char* stamp);

const void* load_calls(const std::string& file_name) {
  std::vector<std::filesystem::path> places;
  if (SysResult<std::filesystem::path> program = running_executable_path()) {
    places.push_back(program->parent_path().parent_path() / "lib" / "quillmere" / file_name);
  }
  places.push_back(std::filesystem::path(QUILLMERE_MODULE_BUILD_DIR) / file_name);
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(place, error)) continue;
    // Kept loaded: its calls are used for the rest of the process.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) continue;
    auto entry = reinterpret_cast<ModuleEntry>(dlsym(module, "quillmere_module_calls"));
    const void* calls = entry != nullptr ? entry(program_module_stamp()) : nullptr;
    if (calls != nullptr) return calls;
    dlclose(module);
  }
  return nullptr;
}

}  // namespace

const char* program_module_stamp() { return QUILLMERE_MODULE_STAMP; }

const void* program_module_calls(const char* file_name) {
  static std::mutex mutex;
  static std::map<std::string, const void*> loaded;
  std::lock_guard lock(mutex);
  auto [at, added] = loaded.try_emplace(file_name, nullptr);
  if (added) at->second = load_calls(file_name);
  return at->second;
}

}  // namespace quillmere::platform
