#pragma once
// What every use of libarchive here needs: owned handles, a UTF-8 character
// locale while it converts names, and its errors as IoError values.

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <memory>
#include <string>

#include "io_error.h"

namespace quillmere {

// libarchive converts names through the thread's character locale; in the
// "C" locale non-ASCII names come back empty and the pax writer can crash.
// This switches the calling thread to C.UTF-8 for the object's lifetime and
// restores the previous locale afterwards.
class ScopedUtf8Locale {
 public:
  ScopedUtf8Locale();
  ~ScopedUtf8Locale();
  ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
  ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

 private:
  locale_t utf8_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

struct ArchiveReadFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct ArchiveWriteFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct ArchiveEntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadFree>;
using ArchiveWriter = std::unique_ptr<archive, ArchiveWriteFree>;
using ArchiveEntry = std::unique_ptr<archive_entry, ArchiveEntryFree>;

// libarchive's message, never null.
std::string archive_error_text(archive* a);

// An error of a reader: a real operating-system error keeps its errno, a
// damaged or unreadable archive is InvalidData with libarchive's message.
IoError archive_read_error(archive* a);
// An error of a writer: operating-system errors keep their errno, anything
// else is Other with libarchive's message.
IoError archive_write_error(archive* a);
// Errors of the 7z reader and writer: always Other with the library's text.
IoError seven_zip_error_to_io(archive* a);

}  // namespace quillmere
