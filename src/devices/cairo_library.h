// cairo, opened when the first PDF picture is written rather than when the program
// starts, so that no other run loads it or the libraries it brings. Built only where
// cairo's headers were found (ZEMBRA_HAVE_CAIRO).
#pragma once

#if ZEMBRA_HAVE_CAIRO

#include <cairo-pdf.h>
#include <cairo.h>

// The cairo functions the PDF writer calls, as the headers declare them.
#define ZEMBRA_CAIRO_FUNCTIONS(F)        \
  F(cairo_pdf_surface_create_for_stream) \
  F(cairo_pdf_surface_set_metadata)      \
  F(cairo_surface_finish)                \
  F(cairo_surface_destroy)               \
  F(cairo_surface_status)                \
  F(cairo_recording_surface_create)      \
  F(cairo_create)                        \
  F(cairo_destroy)                       \
  F(cairo_status)                        \
  F(cairo_save)                          \
  F(cairo_restore)                       \
  F(cairo_translate)                     \
  F(cairo_rotate)                        \
  F(cairo_scale)                         \
  F(cairo_set_source_rgb)                \
  F(cairo_set_source)                    \
  F(cairo_set_operator)                  \
  F(cairo_new_path)                      \
  F(cairo_move_to)                       \
  F(cairo_line_to)                       \
  F(cairo_close_path)                    \
  F(cairo_rectangle)                     \
  F(cairo_arc)                           \
  F(cairo_arc_negative)                  \
  F(cairo_fill)                          \
  F(cairo_stroke)                        \
  F(cairo_clip)                          \
  F(cairo_set_line_width)                \
  F(cairo_set_line_cap)                  \
  F(cairo_set_dash)                      \
  F(cairo_pattern_create_for_surface)    \
  F(cairo_pattern_set_extend)            \
  F(cairo_pattern_set_filter)            \
  F(cairo_pattern_set_matrix)            \
  F(cairo_pattern_destroy)               \
  F(cairo_select_font_face)              \
  F(cairo_set_font_matrix)               \
  F(cairo_get_scaled_font)               \
  F(cairo_scaled_font_text_to_glyphs)    \
  F(cairo_show_text_glyphs)              \
  F(cairo_glyph_free)                    \
  F(cairo_text_cluster_free)             \
  F(cairo_text_extents)

struct CairoLibrary {
#define ZEMBRA_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
  ZEMBRA_CAIRO_FUNCTIONS(ZEMBRA_CAIRO_MEMBER)
#undef ZEMBRA_CAIRO_MEMBER
};

// Gives back what cairo and fontconfig keep between drawings (font lists, caches),
// once a PDF is written and every cairo object is gone: the next PDF builds them
// again. A run then ends holding nothing of theirs.
void release_cairo_caches();

// The library's functions, opening it on the first call; null when it cannot be
// opened or lacks one of them.
const CairoLibrary* cairo_functions();

#endif
