#pragma once
// Draws one HTML file into a square PNG: an off-screen WebKitGTK view of
// 1024 x 1024 pixels with an ephemeral context (nothing persists between
// runs), page scripts off and a content filter that blocks every address but
// file: and data:, so that a page can neither run code nor reach the
// network. The page is loaded from its bytes with the resource folder as its
// base; once it has loaded, its fonts are ready and its next frame has come
// (0.15 s at most), the view is snapshot, scaled to the size and written as
// PNG under a temporary name that is then renamed into place.
//
// States: view made while the filter compiles -> page loading -> fonts wait
// -> snapshot -> exit 0, or fail (one line "HTML preview: {message}", exit 1)
// from any of them. A page that never finishes loading keeps the program
// running until its caller kills it.

#include <string>

#include "renderer_arguments.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _GBytes GBytes;

namespace quillmere::html_renderer {

// Sends the program's own line to the caller's standard error (saved before
// the toolkit starts) and points the process's standard output and error at
// /dev/null, so that toolkit messages never mix with it.
void keep_standard_error_for_failures();

// Keeps the toolkit and WebKit's processes away from the desktop's services
// (session bus, accessibility bus, GVfs, stored settings), which a hidden
// renderer of local pages never needs and whose start-up costs each of its
// three processes time. Called before the toolkit starts; the children
// inherit it.
void keep_desktop_services_away();

// Writes "HTML preview: {message}" and a line feed, removes the filter
// folder and ends the program with status 1.
[[noreturn]] void fail(const std::string& message);

class HtmlRenderer {
 public:
  explicit HtmlRenderer(RendererArguments arguments);
  HtmlRenderer(const HtmlRenderer&) = delete;
  HtmlRenderer& operator=(const HtmlRenderer&) = delete;

  // Starts compiling the content filter, makes the view and reads the
  // page; the load follows from the filter's callback.
  void start();

  // The steps, called back by WebKit on the main loop.
  void filter_ready(WebKitUserContentFilter* filter);
  void page_finished();
  void fonts_ready();
  void take_snapshot();
  void snapshot_ready(cairo_surface_t* surface);

 private:
  void make_view();

  RendererArguments arguments_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  GBytes* page_ = nullptr;
  bool snapshot_started_ = false;
};

}  // namespace quillmere::html_renderer
