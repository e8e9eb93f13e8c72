/* A module made for another build of the program: it gives its calls only
 * to that build, so this one must get nothing from it. */
#include <string.h>

static const int kCalls = 1;

__attribute__((visibility("default"))) const void* quillmere_module_calls(const char* stamp) {
  return strcmp(stamp, "another build") == 0 ? &kCalls : NULL;
}
