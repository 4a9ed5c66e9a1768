#include "platform/paper/pdf_sheets.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <utility>

#include "platform/cp437.h"

namespace pc {

namespace {

// Where the text of a row stands in its 12 points, and the underline below.
constexpr double kBaseline = 9.5;
constexpr double kUnderlineDrop = 1.6;
constexpr double kUnderlineWeight = 0.6;

bool blank(const SheetCell& c) { return c.byte == ' ' && !c.underlined; }

// The cells of a line up to its last mark.
size_t used_cells(const SheetLine& l) {
  size_t end = l.size();
  while (end > 0 && blank(l[end - 1])) --end;
  return end;
}

}  // namespace

PdfSheets::PdfSheets(const Paper& paper, Write write)
    : paper_(paper), lines_(sheet_lines(paper)), columns_(sheet_columns(paper)), write_(std::move(write)) {
  const auto put = [](void* self, const unsigned char* data, unsigned int n) {
    auto* me = static_cast<PdfSheets*>(self);
    bool ok = false;
    try {
      ok = !me->write_failed_ && me->write_(data, n);
    } catch (...) {
      ok = false;  // nothing may leave through cairo
    }
    me->write_failed_ = !ok;
    return ok ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  };
  surface_ = cairo_pdf_surface_create_for_stream(put, this, paper_.width, paper_.height);
  cr_ = cairo_create(surface_);
  cairo_select_font_face(cr_, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The size at which the font's characters are 1/10 inch wide.
  cairo_set_font_size(cr_, 1);
  cairo_text_extents_t e{};
  cairo_text_extents(cr_, "0", &e);
  cairo_set_font_size(cr_, e.x_advance > 0 ? kCharacterWidth / e.x_advance : 12);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

PdfSheets::~PdfSheets() {
  std::string ignored;
  finish(ignored);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void PdfSheets::add(const Sheet& sheet) {
  if (finished_) return;
  size_t used = sheet.lines.size();
  while (used > 0 && used_cells(sheet.lines[used - 1]) == 0) --used;
  int row = 0;
  for (size_t i = 0; i < used; ++i) {
    const SheetLine& l = sheet.lines[i];
    const size_t end = used_cells(l);
    size_t from = 0;
    do {  // an empty line takes its row too
      if (row == lines_) {
        next_page();
        row = 0;
      }
      const size_t to = std::min(end, from + static_cast<size_t>(columns_));
      draw_row(l, from, to, row++);
      from = to;
    } while (from < end);
  }
  next_page();
}

void PdfSheets::next_page() {
  cairo_show_page(cr_);
  ++pages_;
}

void PdfSheets::draw_row(const SheetLine& line, size_t from, size_t to, int row) {
  if (from == to) return;
  const double left = kSideMargin;
  const double baseline = kTopMargin + row * kLineHeight + kBaseline;
  text_.clear();
  for (size_t c = from; c < to; ++c) {
    const uint8_t b = line[c].byte;
    append_utf8(text_, b >= 0x80 ? kCp437ToUnicode[b] : b);
  }
  cairo_move_to(cr_, left, baseline);
  cairo_show_text(cr_, text_.c_str());
  for (size_t c = from; c < to;) {
    if (!line[c].underlined) {
      ++c;
      continue;
    }
    const size_t start = c;
    while (c < to && line[c].underlined) ++c;
    cairo_rectangle(cr_, left + static_cast<double>(start - from) * kCharacterWidth, baseline + kUnderlineDrop,
                    static_cast<double>(c - start) * kCharacterWidth, kUnderlineWeight);
  }
  cairo_fill(cr_);
}

bool PdfSheets::finish(std::string& why) {
  if (!finished_) {
    finished_ = true;
    cairo_surface_finish(surface_);
  }
  cairo_status_t status = cairo_status(cr_);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  why = write_failed_ ? "the PDF could not be written" : std::string("cairo: ") + cairo_status_to_string(status);
  return false;
}

void release_drawing_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace pc
