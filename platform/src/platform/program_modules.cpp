#include "platform/program_modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/program_layout.h"
#include "platform/running_program.h"

namespace quillmere::platform {

namespace {

using ModuleEntry = const void* (*)(const char* stamp);

const void* load_calls(const std::string& file_name) {
  // An installed program loads only its own folder's modules, a program of
  // the build tree only the build tree's.
  SysResult<std::filesystem::path> program = running_executable_path();
  const std::filesystem::path place =
      program_parts_folder(program ? *program : std::filesystem::path(), QUILLMERE_MODULE_BUILD_DIR) / file_name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(place, error)) return nullptr;
  // Kept loaded: its calls are used for the rest of the process.
  void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (module == nullptr) return nullptr;
  auto entry = reinterpret_cast<ModuleEntry>(dlsym(module, "quillmere_module_calls"));
  const void* calls = entry != nullptr ? entry(program_module_stamp()) : nullptr;
  if (calls == nullptr) dlclose(module);
  return calls;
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
