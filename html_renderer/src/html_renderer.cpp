#include "html_renderer.h"

#include <cairo.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quillmere::html_renderer {

namespace {

constexpr int view_edge = 1024;

// Every address is blocked, then file: and data: are let through again.
constexpr char local_only_rules[] = R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}},)"
                                    R"({"trigger":{"url-filter":"^file:"},"action":{"type":"ignore-previous-rules"}},)"
                                    R"({"trigger":{"url-filter":"^data:"},"action":{"type":"ignore-previous-rules"}}])";

int saved_standard_error = 2;
std::string filter_folder;

void remove_filter_folder() {
  if (filter_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(filter_folder, ignored);
  filter_folder.clear();
}

std::string error_text(GError* error, const char* fallback) {
  std::string text = error && error->message ? error->message : fallback;
  if (error) g_error_free(error);
  return text;
}

// The folder URI that relative references resolve against, with its slash.
std::string base_uri_of(const std::string& folder) {
  gchar* absolute = g_canonicalize_filename(folder.c_str(), nullptr);
  gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
  std::string text = uri ? uri : "file:///";
  g_free(uri);
  g_free(absolute);
  if (!text.ends_with('/')) text.push_back('/');
  return text;
}

void filter_saved(GObject* store, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  WebKitUserContentFilter* filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  if (!filter) fail(error_text(error, "content filter could not be compiled"));
  static_cast<HtmlRenderer*>(self)->filter_ready(filter);
}

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<HtmlRenderer*>(self)->page_finished();
}

gboolean load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer) {
  fail(error && error->message ? error->message : "page could not be loaded");
}

void fonts_waited(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) fail(error_text(error, "the page's fonts could not be awaited"));
  g_object_unref(value);
  static_cast<HtmlRenderer*>(self)->fonts_ready();
}

void snapshot_taken(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!surface) fail(error ? error_text(error, "no snapshot") : std::string("no snapshot"));
  static_cast<HtmlRenderer*>(self)->snapshot_ready(surface);
}

}  // namespace

void keep_desktop_services_away() {
  // No session bus: nothing to ask of the desktop, and no "dbus-launch" tried
  // along the PATH by this process and each of WebKit's.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  ::setenv("NO_AT_BRIDGE", "1", 1);            // no accessibility bus for a window never shown
  ::setenv("GIO_USE_VFS", "local", 1);         // no GVfs daemon: only local files are read
  ::setenv("GSETTINGS_BACKEND", "memory", 1);  // the defaults, no proxy settings read
}

void keep_standard_error_for_failures() {
  const int copy = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (copy >= 0) saved_standard_error = copy;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::close(null);
}

void fail(const std::string& message) {
  const std::string line = "HTML preview: " + message + "\n";
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t done = ::write(saved_standard_error, line.data() + written, line.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    written += static_cast<std::size_t>(done);
  }
  remove_filter_folder();
  ::_exit(1);
}

HtmlRenderer::HtmlRenderer(RendererArguments arguments) : arguments_(std::move(arguments)) {}

void HtmlRenderer::start() {
  gchar* page = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(arguments_.input.c_str(), &page, &length, &error)) fail(error_text(error, "no input"));
  page_ = g_bytes_new_take(page, length);

  // The compiled filter lives beside the output, in the caller's temporary
  // folder, so that it goes with that folder even when this program is killed.
  std::filesystem::path output(arguments_.output);
  std::string pattern =
      (output.parent_path().empty() ? std::filesystem::path(".") : output.parent_path()) / ".zqm-filter-XXXXXX";
  if (!::mkdtemp(pattern.data())) fail(std::strerror(errno));
  filter_folder = pattern;

  // The filter compiles on WebKit's own thread while the view is made (which
  // starts the network process); the page loads only once the filter is in.
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(filter_folder.c_str());
  GBytes* rules = g_bytes_new_static(local_only_rules, sizeof local_only_rules - 1);
  webkit_user_content_filter_store_save(store, "local-only", rules, nullptr, filter_saved, this);
  g_bytes_unref(rules);
  g_object_unref(store);

  make_view();
}

void HtmlRenderer::make_view() {
  WebKitSettings* settings = webkit_settings_new();
  // Scripts of the page never run; the view's own call (the fonts wait) still can.
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                         WEBKIT_NETWORK_PROXY_MODE_NO_PROXY, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                           content, "settings", settings, nullptr));
  g_object_unref(context);
  g_object_unref(content);
  g_object_unref(settings);

  window_ = gtk_offscreen_window_new();
  gtk_widget_set_size_request(GTK_WIDGET(web_view_), view_edge, view_edge);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  gtk_widget_show_all(window_);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(load_changed), this);
  g_signal_connect(web_view_, "load-failed", G_CALLBACK(load_failed), this);
}

void HtmlRenderer::filter_ready(WebKitUserContentFilter* filter) {
  webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(web_view_), filter);
  webkit_user_content_filter_unref(filter);

  // Pages in other encodings are left to the view to recognise.
  gsize length = 0;
  const char* bytes = static_cast<const char*>(g_bytes_get_data(page_, &length));
  const char* encoding = is_utf8(std::string_view(bytes ? bytes : "", length)) ? "utf-8" : nullptr;
  const std::string base = base_uri_of(arguments_.resource_directory);
  webkit_web_view_load_bytes(web_view_, page_, "text/html", encoding, base.c_str());
  g_bytes_unref(page_);
  page_ = nullptr;
}

void HtmlRenderer::page_finished() {
  if (snapshot_started_) return;  // a later navigation of the page
  snapshot_started_ = true;
  // Once the fonts are ready, the page's next frame (the one drawn with
  // them), and never more than 0.15 s: the snapshot paints the page itself,
  // so there is no display to wait for.
  static constexpr char wait_for_fonts[] =
      "await document.fonts.ready;"
      "await new Promise(done => { requestAnimationFrame(() => done()); setTimeout(done, 150); });";
  webkit_web_view_call_async_javascript_function(web_view_, wait_for_fonts, -1, nullptr, nullptr, nullptr, nullptr,
                                                 fonts_waited, this);
}

void HtmlRenderer::fonts_ready() { take_snapshot(); }

void HtmlRenderer::take_snapshot() {
  webkit_web_view_get_snapshot(web_view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                               snapshot_taken, this);
}

void HtmlRenderer::snapshot_ready(cairo_surface_t* snapshot) {
  const int size = arguments_.size;
  const bool image = cairo_surface_get_type(snapshot) == CAIRO_SURFACE_TYPE_IMAGE;
  const double width = image ? cairo_image_surface_get_width(snapshot) : view_edge;
  const double height = image ? cairo_image_surface_get_height(snapshot) : view_edge;

  cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  if (cairo_surface_status(scaled) != CAIRO_STATUS_SUCCESS || width <= 0 || height <= 0) fail("no bitmap");
  cairo_t* cr = cairo_create(scaled);
  cairo_scale(cr, size / width, size / height);
  cairo_set_source_surface(cr, snapshot, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(snapshot);
  cairo_surface_flush(scaled);

  const std::filesystem::path output(arguments_.output);
  const std::string temporary = (output.parent_path() / (".zqm-png-" + std::to_string(::getpid()))).string();
  if (const cairo_status_t status = cairo_surface_write_to_png(scaled, temporary.c_str());
      status != CAIRO_STATUS_SUCCESS) {
    ::unlink(temporary.c_str());
    fail(status == CAIRO_STATUS_NO_MEMORY ? "no PNG" : cairo_status_to_string(status));
  }
  cairo_surface_destroy(scaled);
  if (::rename(temporary.c_str(), arguments_.output.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    fail(std::strerror(error));
  }
  remove_filter_folder();
  ::_exit(0);
}

}  // namespace quillmere::html_renderer
