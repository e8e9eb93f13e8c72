// Compress and extract as the folder state checks and names them. The work
// itself runs on a worker with the copy engine's cancel flag and progress
// (the window's item job); afterwards the folder is listed again and the new
// archive or folder selected. ZIP, NUPKG, TAR.GZ and 7z lend the job a pool of
// threads (one a core, at most 8) for its members, alive while it runs.

#include "archives/plans/archive_plans.h"
#include "native/app_state/native_quillmere_state.h"
#include "paths/path_parts.h"
#include "platform/worker_pool.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Decides whether a job gets a thread pool. The compress and extract templates below both pass
// through execute_with_workers, which asks this with the plan's own format, so a format added here
// gets threads in both directions.
constexpr bool uses_worker_threads(ArchiveFormat format) {
  return format == ArchiveFormat::Zip || format == ArchiveFormat::NuPkg || format == ArchiveFormat::TarGzip ||
         format == ArchiveFormat::SevenZip;
}

// Runs a compress or extract plan and hands back its result or error unchanged. The test on the
// format is a plain if, so both calls are compiled for each plan type: even a plan that never gets
// threads, such as Tar's, must have an execute that accepts workers.
template <class Plan>
Result<std::uint64_t> execute_with_workers(const Plan& plan, const CancelFlag& cancel,
                                           const ProgressCallback& progress) {
  if (!uses_worker_threads(Plan::format)) return plan.execute(cancel, progress);
  platform::WorkerPool pool(platform::WorkerPool::default_thread_count());
  // The submit function refers to the pool on this stack frame, so a plan must not keep it after
  // execute returns. The pool is declared first and therefore outlives the workers that point to
  // it.
  const ArchiveWorkers workers{pool.thread_count(),
                               [&pool](std::function<void()> task) { pool.submit(std::move(task)); }};
  return plan.execute(cancel, progress, workers);
}

// Turns a selection into a job that has not started: for_sources reports its error here, before
// any worker is involved. The job names only the first source, so front() needs a selection that
// is not empty, which plan_compress_selected ensures.
template <ArchiveFormat Format>
Result<NativeArchiveJobPlan> compress_plan(const std::vector<fs::path>& selection) {
  auto plan = ArchiveCreatePlan<Format>::for_sources(selection);
  if (!plan) return std::unexpected(plan.error());
  NativeArchiveJobPlan job{.source = plan->sources.front(), .destination = plan->destination, .execute = {}};
  // The closure takes the plan over, so the job can run after this function has returned. Source
  // and destination are read from the plan above, before this move empties it.
  job.execute = [plan = std::move(*plan)](const CancelFlag& cancel, const ProgressCallback& progress) {
    return execute_with_workers(plan, cancel, progress);
  };
  return job;
}

template <ArchiveFormat Format>
Result<NativeArchiveJobPlan> extract_plan(const fs::path& archive) {
  auto plan = ArchiveExtractPlan<Format>::for_archive(archive);
  if (!plan) return std::unexpected(plan.error());
  NativeArchiveJobPlan job{.source = plan->archive, .destination = plan->destination, .execute = {}};
  // As for compressing, the plan moves into the closure only after its archive and destination
  // paths have been copied out.
  job.execute = [plan = std::move(*plan)](const CancelFlag& cancel, const ProgressCallback& progress) {
    return execute_with_workers(plan, cancel, progress);
  };
  return job;
}

// Gives the extension in ASCII lower case, so "Photos.ZIP" yields "zip". A missing extension or
// one that is not valid UTF-8 yields an empty string, which matches none of the formats compared
// below.
std::string lowered_extension(const fs::path& path) {
  const std::optional<std::string_view> extension = path_extension_view(path);
  if (!extension || !is_valid_utf8(*extension)) return {};
  return ascii_lower(*extension);
}

}  // namespace

Result<NativeArchiveJobPlan> NativeQuillmereState::plan_compress_selected(ArchiveFormat format) const {
  if (selected_paths.empty()) {
    return fail(ErrorKind::InvalidInput,
                "no selected file for " + std::string(archive_format_label(format)) + " archive");
  }
  // The format is known only at run time but the plans are templates, so each value needs its own
  // case. Without a default, a compiler that warns about unhandled enumerators can point out a new
  // format.
  switch (format) {
    case ArchiveFormat::Zip: return compress_plan<ArchiveFormat::Zip>(selected_paths);
    case ArchiveFormat::NuPkg: return compress_plan<ArchiveFormat::NuPkg>(selected_paths);
    case ArchiveFormat::SevenZip: return compress_plan<ArchiveFormat::SevenZip>(selected_paths);
    case ArchiveFormat::Rar: return compress_plan<ArchiveFormat::Rar>(selected_paths);
    case ArchiveFormat::Tar: return compress_plan<ArchiveFormat::Tar>(selected_paths);
    case ArchiveFormat::TarGzip: return compress_plan<ArchiveFormat::TarGzip>(selected_paths);
    case ArchiveFormat::Cpio: return compress_plan<ArchiveFormat::Cpio>(selected_paths);
    case ArchiveFormat::Xar: return compress_plan<ArchiveFormat::Xar>(selected_paths);
    case ArchiveFormat::Uu: return compress_plan<ArchiveFormat::Uu>(selected_paths);
  }
  return fail(ErrorKind::InvalidInput, "selected file is not a supported archive");
}

// Picks the format from the file's name alone, without reading its content. The extensions
// accepted here must stay in step with native_is_extractable_archive_path, or a file reported as
// extractable would be refused.
Result<NativeArchiveJobPlan> NativeQuillmereState::plan_extract_selected_archive() const {
  if (selected_paths.size() != 1) return fail(ErrorKind::InvalidInput, "extract requires exactly one selected archive");
  const fs::path& archive = selected_paths.front();
  const std::string extension = lowered_extension(archive);
  if (extension == "tar") return extract_plan<ArchiveFormat::Tar>(archive);
  if (extension == "zip") return extract_plan<ArchiveFormat::Zip>(archive);
  // This check looks at the whole name, because the last extension of "a.tar.gz" is only "gz" and
  // matches none of the plain comparisons.
  if (native_is_targzip_archive_path(archive)) return extract_plan<ArchiveFormat::TarGzip>(archive);
  if (extension == "7z") return extract_plan<ArchiveFormat::SevenZip>(archive);
  if (extension == "rar") return extract_plan<ArchiveFormat::Rar>(archive);
  if (extension == "cpio") return extract_plan<ArchiveFormat::Cpio>(archive);
  if (extension == "nupkg") return extract_plan<ArchiveFormat::NuPkg>(archive);
  if (extension == "uu") return extract_plan<ArchiveFormat::Uu>(archive);
  if (extension == "xar") return extract_plan<ArchiveFormat::Xar>(archive);
  return fail(ErrorKind::InvalidInput, "selected file is not a supported archive");
}

// Accepts the short form by its extension and the long form by the end of the name, in any ASCII
// case: "a.TGZ" and "a.Tar.Gz" pass, "a.gz" does not.
bool native_is_targzip_archive_path(const fs::path& path) {
  if (lowered_extension(path) == "tgz") return true;
  const std::optional<std::string_view> name = path_file_name_view(path);
  if (!name || !is_valid_utf8(*name)) return false;
  const std::string lowered = ascii_lower(*name);
  // The suffix is 7 characters long, so a file named just ".tar.gz" passes as well.
  return lowered.size() >= 7 && lowered.ends_with(".tar.gz");
}

// Judges the path's text only, so a folder named "x.zip" passes too. The two gzip forms are left
// out of the list and tested last.
bool native_is_extractable_archive_path(const fs::path& path) {
  static constexpr std::string_view kExtensions[] = {"uu", "7z", "rar", "tar", "xar", "zip", "cpio", "nupkg"};
  const std::string extension = lowered_extension(path);
  for (std::string_view known : kExtensions) {
    if (extension == known) return true;
  }
  return native_is_targzip_archive_path(path);
}

}  // namespace quillmere::native
