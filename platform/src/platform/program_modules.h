#pragma once
// Parts of the program built as shared modules of their own, each loaded the
// first time its feature is used: PDF pages (poppler), SVG drawings (librsvg
// with cairo and pango) and the updater's downloads (libcurl). Linked into
// the program, those libraries and the dozens they bring would be mapped,
// relocated and initialised at every start, which costs more than the rest
// of the program's own start before its window.
//
// A module is looked up where the program is installed (lib/quillmere/ beside
// its bin/), or for a program of the build tree in the build tree's
// lib/quillmere/ (program_layout.h). Its one entry point,
// `quillmere_module_calls`, hands out its table of calls only to a program of
// its own version and interface (the build's stamp), so a module that does
// not match never runs.

namespace quillmere::platform {

// The module's file name in lib/quillmere/, e.g. "quillmere-pdf.so".
// Loaded once and kept for the process's life; null when the module is
// missing, does not load, or belongs to another build. Any thread.
const void* program_module_calls(const char* file_name);

// The program's stamp (its version and a digest of the tables of calls),
// which a module's entry compares with its own.
const char* program_module_stamp();

}  // namespace quillmere::platform
