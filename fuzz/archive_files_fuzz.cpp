// Archive files of every format, listed and extracted as the program does it:
// the first byte picks the format (its extension), the rest is the file. The
// listing runs first; an archive whose listing succeeds is extracted into a
// scratch folder through the format's extract plan (name checks, free space,
// readers, decoders and the extraction folder), unless it declares more data
// than a fuzz run should write.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "archives/plans/archive_plans.h"
#include "archives/preview/archive_preview.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace quillmere;

constexpr std::uint64_t kMaxDeclaredBytes = 16u << 20;

const fs::path& scratch() { return fuzz_scratch_folder("archive-files-fuzz"); }

template <class Plan>
void extract(const fs::path& archive, const fs::path& destination) {
  (void)Plan{archive, destination}.execute();
}

struct Format {
  const char* file_name;
  void (*extract)(const fs::path&, const fs::path&);
};

constexpr Format kFormats[] = {
    {"input.zip", &extract<ZipExtractPlan>},     {"input.nupkg", &extract<NuPkgExtractPlan>},
    {"input.7z", &extract<SevenZipExtractPlan>}, {"input.rar", &extract<RarExtractPlan>},
    {"input.tar", &extract<TarExtractPlan>},     {"input.tar.gz", &extract<TarGzipExtractPlan>},
    {"input.cpio", &extract<CpioExtractPlan>},   {"input.xar", &extract<XarExtractPlan>},
    {"input.uu", &extract<UuExtractPlan>},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Format& format = kFormats[data[0] % std::size(kFormats)];
  const fs::path archive = scratch() / format.file_name;
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  auto summary = archive_summary_for_path_with_limit(archive, archive_preview_no_limit);
  if (summary) {
    std::uint64_t declared = 0;
    for (const auto& entry : summary->entries) declared += entry.size.value_or(0);
    if (declared <= kMaxDeclaredBytes && summary->total_entries < 4096) {
      const fs::path destination = scratch() / "out";
      format.extract(archive, destination);
      std::error_code ignored;
      fs::remove_all(destination, ignored);
    }
  }
  std::error_code ignored;
  fs::remove(archive, ignored);
  return 0;
}
