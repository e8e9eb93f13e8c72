#pragma once
// One create plan and one extract plan per archive format. Building a plan
// checks the inputs and picks a free name beside the selection; `execute`
// then does the whole job on the caller's thread and returns a count: the
// number of sources written, or the number of archive entries processed.
//
//   auto plan = ZipArchivePlan::for_sources(selection);
//   if (plan) auto written = plan->execute(cancel, progress);
//
// `execute` takes the cancel flag and the progress callback of file
// operations: the flag is tested between members and inside long copies,
// and a cancelled run leaves no archive, or takes back what it extracted.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "archives/archive_format.h"
#include "archives/archive_workers.h"
#include "io_error.h"
#include "operations/execution/progress.h"

namespace quillmere {

template <ArchiveFormat Format>
struct ArchiveCreatePlan {
  static constexpr ArchiveFormat format = Format;

  std::vector<std::filesystem::path> sources;  // in the caller's order
  std::filesystem::path destination;           // the archive file to create

  static Result<ArchiveCreatePlan> for_sources(std::span<const std::filesystem::path> sources);
  // Fails with "destination already exists" when the name was taken after
  // planning; otherwise writes every source and returns their number.
  Result<std::uint64_t> execute(const CancelFlag& cancel, const ProgressCallback& progress) const;
  // The same on the threads `workers` lends (archive_workers.h).
  Result<std::uint64_t> execute(const CancelFlag& cancel, const ProgressCallback& progress,
                                const ArchiveWorkers& workers) const;
  Result<std::uint64_t> execute() const;
};

template <ArchiveFormat Format>
struct ArchiveExtractPlan {
  static constexpr ArchiveFormat format = Format;

  std::filesystem::path archive;      // the archive file
  std::filesystem::path destination;  // the folder to create

  static Result<ArchiveExtractPlan> for_archive(const std::filesystem::path& archive);
  // Checks every entry name and the free space before the destination
  // folder is created, then extracts into it and returns the number of
  // entries processed.
  Result<std::uint64_t> execute(const CancelFlag& cancel, const ProgressCallback& progress) const;
  Result<std::uint64_t> execute(const CancelFlag& cancel, const ProgressCallback& progress,
                                const ArchiveWorkers& workers) const;
  Result<std::uint64_t> execute() const;
};

using ZipArchivePlan = ArchiveCreatePlan<ArchiveFormat::Zip>;
using NuPkgArchivePlan = ArchiveCreatePlan<ArchiveFormat::NuPkg>;
using SevenZipArchivePlan = ArchiveCreatePlan<ArchiveFormat::SevenZip>;
using RarArchivePlan = ArchiveCreatePlan<ArchiveFormat::Rar>;
using TarArchivePlan = ArchiveCreatePlan<ArchiveFormat::Tar>;
using TarGzipArchivePlan = ArchiveCreatePlan<ArchiveFormat::TarGzip>;
using CpioArchivePlan = ArchiveCreatePlan<ArchiveFormat::Cpio>;
using XarArchivePlan = ArchiveCreatePlan<ArchiveFormat::Xar>;
using UuArchivePlan = ArchiveCreatePlan<ArchiveFormat::Uu>;

using ZipExtractPlan = ArchiveExtractPlan<ArchiveFormat::Zip>;
using NuPkgExtractPlan = ArchiveExtractPlan<ArchiveFormat::NuPkg>;
using SevenZipExtractPlan = ArchiveExtractPlan<ArchiveFormat::SevenZip>;
using RarExtractPlan = ArchiveExtractPlan<ArchiveFormat::Rar>;
using TarExtractPlan = ArchiveExtractPlan<ArchiveFormat::Tar>;
using TarGzipExtractPlan = ArchiveExtractPlan<ArchiveFormat::TarGzip>;
using CpioExtractPlan = ArchiveExtractPlan<ArchiveFormat::Cpio>;
using XarExtractPlan = ArchiveExtractPlan<ArchiveFormat::Xar>;
using UuExtractPlan = ArchiveExtractPlan<ArchiveFormat::Uu>;

}  // namespace quillmere
