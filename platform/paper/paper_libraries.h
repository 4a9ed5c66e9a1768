// The libraries paper needs, loaded when a page is first drawn as a PDF
// (cairo and fontconfig) or the system's paper is first asked for
// (libpaper): a program that prints to a file or a PCL queue never loads
// them. Their functions, typed from the libraries' own headers.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <paper.h>

#include "platform/failure.h"

namespace pc {

#define PC_DRAWING_FUNCTIONS(F)                                                                            \
  F(cairo_pdf_surface_create_for_stream) F(cairo_pdf_surface_restrict_to_version)                         \
  F(cairo_pdf_surface_set_metadata) F(cairo_create) F(cairo_destroy) F(cairo_surface_destroy)             \
  F(cairo_surface_finish) F(cairo_status) F(cairo_surface_status) F(cairo_status_to_string)               \
  F(cairo_set_source_rgb) F(cairo_ft_font_face_create_for_pattern) F(cairo_font_face_destroy)             \
  F(cairo_set_font_face) F(cairo_select_font_face) F(cairo_set_font_size) F(cairo_set_font_matrix)        \
  F(cairo_matrix_init_scale) F(cairo_text_extents) F(cairo_font_extents) F(cairo_show_page)               \
  F(cairo_move_to) F(cairo_show_text) F(cairo_rectangle) F(cairo_fill) F(cairo_debug_reset_static_data)

#define PC_FONT_FUNCTIONS(F)                                                                         \
  F(FcNameParse) F(FcConfigSubstitute) F(FcDefaultSubstitute) F(FcFontMatch) F(FcPatternDestroy) \
  F(FcPatternGetString) F(FcFini)

#define PC_PAPER_FUNCTIONS(F)                                                                            \
  F(paperinit) F(paperdone) F(systempapersizefile) F(systempapername) F(defaultpapername) F(paperinfo) \
  F(papername) F(paperpswidth) F(paperpsheight)

#define PC_LIBRARY_FIELD(name) decltype(&::name) name = nullptr;

// cairo, which draws the PDF, and fontconfig, which finds its font.
struct Drawing {
  PC_DRAWING_FUNCTIONS(PC_LIBRARY_FIELD)
  PC_FONT_FUNCTIONS(PC_LIBRARY_FIELD)
};

// libpaper, which knows the paper sizes and the system's.
struct PaperSizes {
  PC_PAPER_FUNCTIONS(PC_LIBRARY_FIELD)
};

#undef PC_LIBRARY_FIELD

// Each loaded at its first call and kept; when it cannot be loaded, why,
// naming its package ("PDF pages need libcairo2").
Result<const Drawing*> drawing_library();
Result<const PaperSizes*> paper_library();

}  // namespace pc
