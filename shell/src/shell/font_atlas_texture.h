#pragma once
// The font atlas on the GPU: one 8-bit alpha texture (a quarter of the RGBA
// upload the toolkit's renderer makes), read as white with the glyph's
// coverage as alpha, while every glyph is monochrome; RGBA once colour glyphs
// (emoji) are among them. Uploaded after every build of the atlas, on the
// interface thread with the window's context current; the atlas's pixels
// are freed once they are uploaded.

struct ImFontAtlas;

namespace quillmere::shell {

// Replaces the atlas's texture; false (the atlas keeps no texture) when GL fails.
bool upload_font_atlas_texture(ImFontAtlas& atlas);
// Deletes the texture of the last upload.
void release_font_atlas_texture();

}  // namespace quillmere::shell
