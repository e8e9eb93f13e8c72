#include "archives/libarchive_support.h"

#include <cerrno>

namespace quillmere {
namespace {

// libarchive reports damaged data with EILSEQ (its "file format" code on
// this system), misuse with EINVAL and anything else with -1; none of those
// is an operating-system failure.
bool is_operating_system_errno(int code) { return code > 0 && code != EILSEQ && code != EINVAL; }

}  // namespace

ScopedUtf8Locale::ScopedUtf8Locale() {
  utf8_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8_ != static_cast<locale_t>(0)) previous_ = uselocale(utf8_);
}

ScopedUtf8Locale::~ScopedUtf8Locale() {
  if (utf8_ == static_cast<locale_t>(0)) return;
  uselocale(previous_);
  freelocale(utf8_);
}

std::string archive_error_text(archive* a) {
  const char* text = a == nullptr ? nullptr : archive_error_string(a);
  return text != nullptr && *text != '\0' ? std::string(text) : std::string("archive library error");
}

IoError archive_read_error(archive* a) {
  const int code = a == nullptr ? 0 : archive_errno(a);
  if (is_operating_system_errno(code)) return IoError::from_errno(code);
  return IoError::make(ErrorKind::InvalidData, archive_error_text(a));
}

IoError archive_write_error(archive* a) {
  const int code = a == nullptr ? 0 : archive_errno(a);
  if (is_operating_system_errno(code)) return IoError::from_errno(code);
  return IoError::make(ErrorKind::Other, archive_error_text(a));
}

IoError seven_zip_error_to_io(archive* a) { return IoError::make(ErrorKind::Other, archive_error_text(a)); }

}  // namespace quillmere
