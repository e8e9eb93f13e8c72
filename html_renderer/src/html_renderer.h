#pragma once
// Draws one HTML file into a square PNG: an off-screen WebKitGTK view of
// 1024 x 1024 pixels with an ephemeral context (nothing persists between
// runs), page scripts off and a content filter that blocks every address but
// file: and data:, so that a page can neither run code nor reach the
// network. The page is loaded from its bytes with the resource folder as its
// base; once it has loaded and its fonts are ready (and 0.15 s more), the
// view is snapshot, scaled to the size and written as PNG under a temporary
// name that is then renamed into place.
//
// States: filter being compiled -> page loading -> fonts wait -> snapshot ->
// exit 0, or fail (one line "HTML preview: {message}", exit 1) from any of
// them. A page that never finishes loading keeps the program running until
// its caller kills it.

#include <string>

#include "renderer_arguments.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
typedef struct _cairo_surface cairo_surface_t;

namespace quillmere::html_renderer {

// Sends the program's own line to the caller's standard error (saved before
// the toolkit starts) and points the process's standard output and error at
// /dev/null, so that toolkit messages never mix with it.
void keep_standard_error_for_failures();

// Writes "HTML preview: {message}" and a line feed, removes the filter
// folder and ends the program with status 1.
[[noreturn]] void fail(const std::string& message);

class HtmlRenderer {
 public:
  explicit HtmlRenderer(RendererArguments arguments);
  HtmlRenderer(const HtmlRenderer&) = delete;
  HtmlRenderer& operator=(const HtmlRenderer&) = delete;

  // Compiles the content filter; the rest follows from its callback.
  void start();

  // The steps, called back by WebKit on the main loop.
  void filter_ready(WebKitUserContentFilter* filter);
  void page_finished();
  void fonts_ready();
  void take_snapshot();
  void snapshot_ready(cairo_surface_t* surface);

 private:
  RendererArguments arguments_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  bool snapshot_started_ = false;
};

}  // namespace quillmere::html_renderer
