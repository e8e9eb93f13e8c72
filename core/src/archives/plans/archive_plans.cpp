/*
 * Plans hold the paths chosen at planning time and carry the work out later, with the archive
 * format fixed as a template argument. Planning goes to the naming code, where TAR.GZ takes its
 * own branch because of its double ending. The shorter execute overloads lead to the longest one,
 * which tests the cancel flag, checks the destination again and hands over to the dispatcher for
 * the format. Progress state belongs to a single run, so a plan itself holds nothing but paths.
 */
#include "archives/plans/archive_plans.h"

#include <sys/stat.h>

#include "archives/archive_dispatch.h"
#include "archives/plans/archive_naming.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// Anything readable at the destination (links followed) means it is taken;
// an error of any kind counts as free.
Status require_free_destination(const fs::path& destination) {
  struct stat st {};
  // A dangling link makes stat fail and so passes as free.
  if (::stat(destination.c_str(), &st) == 0) return fail(ErrorKind::AlreadyExists, "destination already exists");
  return {};
}

}  // namespace

template <ArchiveFormat Format>
Result<ArchiveCreatePlan<Format>> ArchiveCreatePlan<Format>::for_sources(std::span<const fs::path> sources) {
  // Both branches are compiled for each format although just one runs, so both must stay valid for
  // all of them.
  Result<ArchiveSourcesAndDestination> chosen =
      Format == ArchiveFormat::TarGzip
          ? tar_gzip_sources_and_destination(sources)
          : archive_sources_and_destination(sources, archive_format_label(Format), archive_format_extension(Format));
  if (!chosen) return std::unexpected(chosen.error());
  return ArchiveCreatePlan{std::move(chosen->sources), std::move(chosen->destination)};
}

template <ArchiveFormat Format>
Result<std::uint64_t> ArchiveCreatePlan<Format>::execute(const CancelFlag& cancel,
                                                         const ProgressCallback& progress) const {
  // A default ArchiveWorkers lends no threads, so the work stays on the calling thread.
  return execute(cancel, progress, ArchiveWorkers{});
}

template <ArchiveFormat Format>
Result<std::uint64_t> ArchiveCreatePlan<Format>::execute(const CancelFlag& cancel, const ProgressCallback& progress,
                                                         const ArchiveWorkers& workers) const {
  // Declared before run, which is given it, and therefore destroyed after it.
  FileOperationProgress state;
  ArchiveProgress run(cancel, progress, state);
  // This comes before the destination test, so a run cancelled beforehand reports the cancellation
  // even when the name is taken.
  if (auto go_on = run.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  if (auto free = require_free_destination(destination); !free) return std::unexpected(free.error());
  return write_archive_by_format(Format, sources, destination, run, workers);
}

template <ArchiveFormat Format>
Result<std::uint64_t> ArchiveCreatePlan<Format>::execute() const {
  // Nothing sets this flag, and it stays alive in this frame until the run has returned.
  const CancelFlag never{false};
  return execute(never, ProgressCallback{});
}

template <ArchiveFormat Format>
Result<ArchiveExtractPlan<Format>> ArchiveExtractPlan<Format>::for_archive(const fs::path& archive) {
  Result<ArchiveAndDestination> chosen =
      Format == ArchiveFormat::TarGzip
          ? tar_gzip_archive_and_destination(archive)
          : extract_archive_and_destination(archive, archive_format_label(Format), archive_format_extension(Format));
  // A failed check yields no plan, so a plan built here had a regular file with a fitting name at
  // that moment; execute does not repeat those checks itself.
  if (!chosen) return std::unexpected(chosen.error());
  return ArchiveExtractPlan{std::move(chosen->archive), std::move(chosen->destination)};
}

template <ArchiveFormat Format>
Result<std::uint64_t> ArchiveExtractPlan<Format>::execute(const CancelFlag& cancel,
                                                          const ProgressCallback& progress) const {
  return execute(cancel, progress, ArchiveWorkers{});
}

template <ArchiveFormat Format>
Result<std::uint64_t> ArchiveExtractPlan<Format>::execute(const CancelFlag& cancel, const ProgressCallback& progress,
                                                          const ArchiveWorkers& workers) const {
  FileOperationProgress state;
  ArchiveProgress run(cancel, progress, state);
  if (auto go_on = run.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  // Time may pass between planning and this call. A folder made meanwhile under the chosen name
  // gives AlreadyExists instead of being extracted into.
  if (auto free = require_free_destination(destination); !free) return std::unexpected(free.error());
  return extract_archive_by_format(Format, archive, destination, run, workers);
}

template <ArchiveFormat Format>
Result<std::uint64_t> ArchiveExtractPlan<Format>::execute() const {
  const CancelFlag never{false};
  return execute(never, ProgressCallback{});
}

// The template bodies sit in this source file, so other sources link against these instantiations.
// A new format needs a line here and one in the extract list below, or code that uses its plans
// fails to link.
template struct ArchiveCreatePlan<ArchiveFormat::Zip>;
template struct ArchiveCreatePlan<ArchiveFormat::NuPkg>;
template struct ArchiveCreatePlan<ArchiveFormat::SevenZip>;
template struct ArchiveCreatePlan<ArchiveFormat::Rar>;
template struct ArchiveCreatePlan<ArchiveFormat::Tar>;
template struct ArchiveCreatePlan<ArchiveFormat::TarGzip>;
template struct ArchiveCreatePlan<ArchiveFormat::Cpio>;
template struct ArchiveCreatePlan<ArchiveFormat::Xar>;
template struct ArchiveCreatePlan<ArchiveFormat::Uu>;

template struct ArchiveExtractPlan<ArchiveFormat::Zip>;
template struct ArchiveExtractPlan<ArchiveFormat::NuPkg>;
template struct ArchiveExtractPlan<ArchiveFormat::SevenZip>;
template struct ArchiveExtractPlan<ArchiveFormat::Rar>;
template struct ArchiveExtractPlan<ArchiveFormat::Tar>;
template struct ArchiveExtractPlan<ArchiveFormat::TarGzip>;
template struct ArchiveExtractPlan<ArchiveFormat::Cpio>;
template struct ArchiveExtractPlan<ArchiveFormat::Xar>;
template struct ArchiveExtractPlan<ArchiveFormat::Uu>;

}  // namespace quillmere
