// quillmere-html-renderer INPUT OUTPUT SIZE RESOURCE-FOLDER
// Exit status 0 once the PNG is written; else one line "HTML preview:
// {message}" on standard error and status 1.

#include <gtk/gtk.h>

#include "html_renderer.h"
#include "renderer_arguments.h"

int main(int argc, char** argv) {
  using namespace quillmere::html_renderer;
  keep_standard_error_for_failures();
  auto arguments = parse_renderer_arguments(argc, argv);
  if (!arguments) fail(std::string(usage_message));
  keep_desktop_services_away();
  if (!gtk_init_check(nullptr, nullptr)) fail("cannot open display");
  HtmlRenderer renderer(std::move(*arguments));
  renderer.start();
  gtk_main();
  return 1;
}
