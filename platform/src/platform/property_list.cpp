/*
 * Gives property lists as XML text. read_property_list_xml reads a bounded head of the file and
 * passes it to property_list_xml_from_bytes, which converts only bytes starting with "bplist00"
 * and returns others as they are, without checking that they are XML.
 */
#include "platform/property_list.h"

#include <plist/plist.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/file_head.h"

namespace quillmere::platform {

SysResult<std::string> property_list_xml_from_bytes(std::string_view bytes) {
  if (!bytes.starts_with("bplist00")) return std::string(bytes);
  // libplist takes a 32-bit length, so the cast below would cut a larger one short.
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return sys_fail(EFBIG);
  plist_t root = nullptr;
  plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
  if (root == nullptr) return sys_fail(EBADMSG);
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  // Freed before the check so that both outcomes release the tree.
  plist_free(root);
  if (xml == nullptr) return sys_fail(EBADMSG);
  std::string text(xml, length);
  plist_to_xml_free(xml);
  return text;
}

SysResult<std::string> read_property_list_xml(const std::filesystem::path& path, std::size_t max_bytes) {
  // One byte more than allowed tells a file at the limit from a larger one.
  auto bytes = read_regular_file_head(path, max_bytes + 1);
  if (!bytes) return sys_fail(bytes.error());
  if (bytes->size() > max_bytes) return sys_fail(EFBIG);
  return property_list_xml_from_bytes(*bytes);
}

}  // namespace quillmere::platform
