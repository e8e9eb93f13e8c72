/*
 * Splits path text into components and answers questions about names, extensions, parents,
 * equality and prefixes. Whole-path questions first ask is_already_normalized: when the text has
 * its one spelling, plain text operations give the answer without building a component list;
 * otherwise path_components parses it. Both routes must agree, so a change to what path_components
 * drops or keeps needs the same change in is_already_normalized. Views and components point into
 * the caller's text, which must outlive them and stay unmodified.
 */
#include "paths/path_parts.h"

namespace quillmere {

namespace {

// True when the text already has its one spelling: no repeated or trailing
// separator and no "." component.
bool is_already_normalized(std::string_view text) {
  // These two go first: "/" would fail the trailing separator test, and back() needs a non-empty
  // text.
  if (text.empty() || text == "/") return true;
  if (text.back() == '/') return false;
  if (text.starts_with("./") && text.size() > 2) return false;
  // One pass over the separators (planners ask this of every path): none
  // doubled, none followed by a "." component.
  for (auto slash = text.find('/'); slash != std::string_view::npos; slash = text.find('/', slash + 1)) {
    // A name that merely begins with a dot passes: after the slash in "a/.git" comes ".git", which
    // is neither "." nor "./…".
    const std::string_view after = text.substr(slash + 1);
    if (after.starts_with('/') || after == "." || after.starts_with("./")) return false;
  }
  return true;
}

}  // namespace


std::vector<PathComponent> path_components(const std::string& native) {
  std::vector<PathComponent> out;
  std::string_view rest(native);
  const bool rooted = !rest.empty() && rest.front() == '/';
  // The root is a view of the first byte, however many separators follow: "//a" gives "/" and "a".
  if (rooted) out.push_back({PathComponentKind::Root, std::string_view(native).substr(0, 1)});
  std::size_t i = 0;
  bool first = true;
  while (i < rest.size()) {
    if (rest[i] == '/') {
      ++i;
      continue;
    }
    std::size_t end = rest.find('/', i);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(i, end - i);
    if (part == ".") {
      // "./a" keeps its dot and so differs from "a", while "a/./b" and "/./a" lose theirs.
      if (first && !rooted) out.push_back({PathComponentKind::CurrentFolder, part});
    } else if (part == "..") {
      out.push_back({PathComponentKind::ParentFolder, part});
    } else {
      out.push_back({PathComponentKind::Normal, part});
    }
    first = false;
    i = end;
  }
  return out;
}

std::optional<std::string_view> path_file_name_view(const fs::path& path) {
  // Scan back over trailing separators and "." components to the last name.
  std::string_view rest(path.native());
  while (!rest.empty()) {
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    // For "/" the loop above leaves nothing, so last is empty and the answer is none.
    const auto slash = rest.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    // "a/b/./" is cut to "a/b/.", then to "a/b", and the next round returns "b". A lone "." has no
    // slash to cut at and ends as none.
    if (last == "." && slash != std::string_view::npos) {
      rest = rest.substr(0, slash);
      continue;
    }
    if (last.empty() || last == "." || last == "..") return std::nullopt;
    return last;
  }
  return std::nullopt;
}

std::optional<std::string> path_file_name(const fs::path& path) {
  const auto name = path_file_name_view(path);
  if (!name) return std::nullopt;
  return std::string(*name);
}

std::optional<std::string> path_file_stem(const fs::path& path) {
  const auto name = path_file_name_view(path);
  if (!name) return std::nullopt;
  // A name whose only dot leads has no extension.
  const auto dot = name->rfind('.');
  // "archive.tar.gz" gives "archive.tar", and ".profile" has its dot at 0 and stays whole.
  return std::string(dot == std::string_view::npos || dot == 0 ? *name : name->substr(0, dot));
}

std::optional<std::string_view> path_extension_view(const fs::path& path) {
  const auto name = path_file_name_view(path);
  if (!name) return std::nullopt;
  const auto dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

std::optional<std::string> path_extension(const fs::path& path) {
  const auto extension = path_extension_view(path);
  if (!extension) return std::nullopt;
  return std::string(*extension);
}

// None means that this shortcut has no answer, which differs from an empty view, the key of the
// parent of a bare name such as "a".
std::optional<std::string_view> normalized_parent_key_view(const fs::path& path) {
  const std::string_view text(path.native());
  if (text.empty() || text == "/" || text == "." || !is_already_normalized(text)) return std::nullopt;
  const auto slash = text.rfind('/');
  if (slash == std::string_view::npos) return std::string_view();
  // The slash is dropped unless it is the root: "/a/b" gives "/a", but "/a" must give "/" and not
  // "".
  return text.substr(0, slash == 0 ? 1 : slash);
}

std::optional<fs::path> path_parent(const fs::path& path) {
  const std::string& text = path.native();
  if (!text.empty() && text != "/" && text != "." && is_already_normalized(text)) {
    const auto slash = text.rfind('/');
    if (slash == std::string::npos) return fs::path();
    return fs::path(text.substr(0, slash == 0 ? 1 : slash));
  }
  const auto parts = path_components(path);
  if (parts.empty()) return std::nullopt;
  const auto last = parts.back().kind;
  // A root can only come first, so finding it last means the path is the root alone.
  if (last == PathComponentKind::Root) return std::nullopt;
  std::string out;
  // Joins everything but the last component, which also tidies the text: "a//b/./c/" gives "a/b".
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
    if (parts[k].kind == PathComponentKind::Root) {
      out = '/';  // a char: GCC 12 at -O3 warns falsely (-Wrestrict) on out = "/"
      continue;
    }
    // The root already ends in a separator, so "/" and "a" join as "/a".
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(parts[k].bytes);
  }
  return fs::path(out);
}

bool has_one_spelling(std::string_view text) { return is_already_normalized(text); }

std::string normalized_path_key(const fs::path& path) {
  if (is_already_normalized(path.native())) return path.native();
  std::string out;
  // Joining drops bytes and adds none, so the input's size is enough.
  out.reserve(path.native().size());
  for (const auto& part : path_components(path)) {
    if (part.kind == PathComponentKind::Root) {
      out = '/';  // a char: GCC 12 at -O3 warns falsely (-Wrestrict) on out = "/"
      continue;
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(part.bytes);
  }
  return out;
}

bool paths_equal(const fs::path& a, const fs::path& b) {
  if (a.native() == b.native()) return true;
  // Two paths that each have their one spelling already differ as texts.
  if (is_already_normalized(a.native()) && is_already_normalized(b.native())) return false;
  // At least one side has a loose spelling here, so "a//b" and "a/b/" both become "a/b" and
  // compare equal.
  return normalized_path_key(a) == normalized_path_key(b);
}

bool path_starts_with(const fs::path& path, const fs::path& prefix) {
  const std::string& whole_text = path.native();
  const std::string& head_text = prefix.native();
  // An empty prefix goes to the component route, where it has no components and therefore matches
  // every path.
  if (!head_text.empty() && head_text != "." && is_already_normalized(whole_text) &&
      is_already_normalized(head_text)) {
    if (!whole_text.starts_with(head_text)) return false;
    // The match must end at a component boundary: "/ab" begins with the text "/a", but the next
    // byte is "b", so the answer is false. The prefix "/" holds its own separator and needs no
    // such check.
    return whole_text.size() == head_text.size() || head_text == "/" || whole_text[head_text.size()] == '/';
  }
  const auto whole = path_components(path);
  const auto head = path_components(prefix);
  if (head.size() > whole.size()) return false;
  for (std::size_t k = 0; k < head.size(); ++k) {
    if (head[k].kind != whole[k].kind || head[k].bytes != whole[k].bytes) return false;
  }
  return true;
}

}  // namespace quillmere
