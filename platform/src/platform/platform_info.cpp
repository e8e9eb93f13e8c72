// The Linux layer is filled in module by module; this keeps the library
// non-empty until the first service lands.
namespace quillmere::platform {
int platform_layer_version() { return 1; }
}  // namespace quillmere::platform
