#pragma once
// The renderer's command line: exactly the input HTML file, the output PNG
// file, the size (a decimal integer from 1 to 2048, an optional sign, digits
// only) and the resource folder against which the page's relative
// references resolve.

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::html_renderer {

inline constexpr std::string_view usage_message = "expected input, output, size (1...2048), and resource directory";

struct RendererArguments {
  std::string input;
  std::string output;
  int size = 0;
  std::string resource_directory;
};

// None for any other number of arguments or a size that does not parse or
// lies outside 1 to 2048. `argv[0]` is the program.
std::optional<RendererArguments> parse_renderer_arguments(int argc, const char* const* argv);

// The size text as a number: an optional "+" or "-" and decimal digits, no
// white space; none when it does not parse.
std::optional<long long> parse_size_text(std::string_view text);

// True when the bytes are well-formed UTF-8 (an empty text is).
bool is_utf8(std::string_view bytes);

}  // namespace quillmere::html_renderer
