#include "native/context_menu/context_menu_items.h"

namespace quillmere::native {

NativeContextMenuVisualMetadata native_context_menu_visual_metadata(const NativeQuillmereCommand& command) {
  using K = NativeCommandKind;
  switch (command.kind) {
    case K::Open: return {"\xE2\x86\xB5", 1};
    case K::OpenInNewTab: return {"\xEF\xBC\x8B", 1};
    case K::OpenInNewWindow: return {"\xE2\x96\xA3", 1};
    case K::OpenWith: return {"\xE2\x97\xAB", 1};
    case K::ShowMoreOptions: return {"\xE2\x8B\xAF", 6};
    case K::ShowCompressionOptions: return {"\xE2\x96\xB8", 3};
    case K::Share: return {"\xE2\x86\x97", 2};
    case K::NewFolder: return {"+", 0};
    case K::NewTextDocument: return {"txt", 0};
    case K::Cut: return {"\xE2\x9C\x82", 2};
    case K::Copy: return {"\xE2\xA7\x89", 2};
    case K::CopyAsPath: return {"\xE2\x9B\x93", 2};
    case K::Paste: return {"\xE2\x96\xA3", 2};
    case K::Undo: return {"\xE2\x86\xB6", 2};
    case K::Redo: return {"\xE2\x86\xB7", 2};
    case K::RestoreFromTrash: return {"\xE2\x86\xBA", 1};
    case K::RestoreAllFromTrash:
    case K::EmptyTrash: return {"\xE2\x8C\xAB", 5};
    case K::Delete: return {"\xE2\x8C\xAB", 3};
    case K::CreateShortcut: return {"\xE2\x86\xAA", 2};
    case K::PinToQuickAccess:
    case K::AddToFavorites: return {"\xE2\x98\x85", 3};
    case K::UnpinFromQuickAccess: return {"\xE2\x98\x86", 3};
    case K::StartRename: return {"\xE2\x9C\x8E", 3};
    case K::Properties: return {"\xE2\x93\x98", 4};
    case K::CompressToZip: return {"zip", 3};
    case K::CompressToTar: return {"tar", 3};
    case K::CompressToTarGzip: return {"tgz", 3};
    case K::CompressToSevenZip: return {"7z", 3};
    case K::CompressToRar: return {"rar", 3};
    case K::CompressToCpio: return {"cpio", 3};
    case K::CompressToNuPkg: return {"nupkg", 3};
    case K::CompressToUu: return {"uu", 3};
    case K::CompressToXar: return {"xar", 3};
    case K::ExtractAll: return {"\xE2\x87\xB1", 3};
    case K::EjectDrive: return {"\xE2\x8F\x8F", 3};
    case K::CancelLatestPending: return {"\xC3\x97", 5};
    case K::Refresh: return {"\xE2\x86\xBB", 7};
    default: return {"cmd", 6};
  }
}

std::string native_context_menu_glyph_text() {
  std::string text;
  for (std::size_t kind = 0; kind < native_command_kind_count; ++kind) {
    text += native_context_menu_visual_metadata(static_cast<NativeCommandKind>(kind)).glyph;
  }
  return text;
}

}  // namespace quillmere::native
