#include "paths/path_parts.h"

namespace quillmere {

std::vector<PathComponent> path_components(const std::string& native) {
  std::vector<PathComponent> out;
  std::string_view rest(native);
  const bool rooted = !rest.empty() && rest.front() == '/';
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

std::optional<std::string> path_file_name(const fs::path& path) {
  const auto parts = path_components(path);
  if (parts.empty() || parts.back().kind != PathComponentKind::Normal) return std::nullopt;
  return std::string(parts.back().bytes);
}

namespace {

// Splits a name at its last dot; a name whose only dot leads has no extension.
void split_at_last_dot(const std::string& name, std::string& stem, std::optional<std::string>& extension) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    stem = name;
    extension.reset();
    return;
  }
  stem = name.substr(0, dot);
  extension = name.substr(dot + 1);
}

}  // namespace

std::optional<std::string> path_file_stem(const fs::path& path) {
  const auto name = path_file_name(path);
  if (!name) return std::nullopt;
  std::string stem;
  std::optional<std::string> extension;
  split_at_last_dot(*name, stem, extension);
  return stem;
}

std::optional<std::string> path_extension(const fs::path& path) {
  const auto name = path_file_name(path);
  if (!name) return std::nullopt;
  std::string stem;
  std::optional<std::string> extension;
  split_at_last_dot(*name, stem, extension);
  return extension;
}

std::optional<fs::path> path_parent(const fs::path& path) {
  const auto parts = path_components(path);
  if (parts.empty()) return std::nullopt;
  const auto last = parts.back().kind;
  if (last == PathComponentKind::Root) return std::nullopt;
  std::string out;
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
    if (parts[k].kind == PathComponentKind::Root) {
      out = "/";
      continue;
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(parts[k].bytes);
  }
  return fs::path(out);
}

std::string normalized_path_key(const fs::path& path) {
  std::string out;
  out.reserve(path.native().size());
  for (const auto& part : path_components(path)) {
    if (part.kind == PathComponentKind::Root) {
      out = "/";
      continue;
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(part.bytes);
  }
  return out;
}

bool paths_equal(const fs::path& a, const fs::path& b) {
  if (a.native() == b.native()) return true;
  return normalized_path_key(a) == normalized_path_key(b);
}

bool path_starts_with(const fs::path& path, const fs::path& prefix) {
  const auto whole = path_components(path);
  const auto head = path_components(prefix);
  if (head.size() > whole.size()) return false;
  for (std::size_t k = 0; k < head.size(); ++k) {
    if (head[k].kind != whole[k].kind || head[k].bytes != whole[k].bytes) return false;
  }
  return true;
}

}  // namespace quillmere
