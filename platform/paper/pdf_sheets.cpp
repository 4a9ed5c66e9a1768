#include "platform/paper/pdf_sheets.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace pc {

namespace {

constexpr const char* kFont = "DejaVu Sans Mono";
constexpr const char* kAnyMonospace = "monospace";
// The underline, below the baseline.
constexpr double kUnderlineDrop = 1.6;
constexpr double kUnderlineWeight = 0.6;

// The transparency group cairo gives every page, as it writes it. Print
// chains keep it (pdftopdf), and Ghostscript's PostScript and PDF writers
// then draw the whole page as an image: the text is gone. The page draws
// nothing that needs a group, so it is blanked on its way out; blanks of its
// length keep every offset the file's cross-reference table gives.
constexpr std::string_view kPageGroup =
    "   /Group <<\n"
    "      /Type /Group\n"
    "      /S /Transparency\n"
    "      /I true\n"
    "      /CS /DeviceRGB\n"
    "   >>\n";

bool blank(const SheetCell& c) { return c.byte == ' ' && !c.underlined; }

// The cells of a line up to its last mark.
size_t used_cells(const SheetLine& l) {
  size_t end = l.size();
  while (end > 0 && blank(l[end - 1])) --end;
  return end;
}

// The face to draw `family` with, and the family fontconfig gave for it.
struct MatchedFace {
  cairo_font_face_t* face = nullptr;
  std::string family;
};

MatchedFace matched_face(const Drawing& d, const char* family) {
  FcPattern* want = d.FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!want) return {};
  d.FcConfigSubstitute(nullptr, want, FcMatchPattern);
  d.FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  FcPattern* got = d.FcFontMatch(nullptr, want, &result);
  d.FcPatternDestroy(want);
  if (!got) return {};
  MatchedFace matched;
  FcChar8* name = nullptr;
  if (d.FcPatternGetString(got, FC_FAMILY, 0, &name) == FcResultMatch && name)
    matched.family = reinterpret_cast<const char*>(name);
  matched.face = d.cairo_ft_font_face_create_for_pattern(got);
  d.FcPatternDestroy(got);  // the face holds its own reference
  return matched;
}

}  // namespace

PdfSheets::PdfSheets(const Drawing& cairo, const Paper& paper, Write write)
    : cairo_(cairo), paper_(paper), place_(sheet_place(paper)), write_(std::move(write)) {
  const auto sink = [](void* self, const unsigned char* data, unsigned int n) {
    auto* me = static_cast<PdfSheets*>(self);
    bool ok = false;
    try {
      ok = !me->write_failed_ && me->put(data, n);
    } catch (...) {
      ok = false;  // nothing may leave through cairo
    }
    me->write_failed_ = !ok;
    return ok ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  };
  surface_ = cairo_.cairo_pdf_surface_create_for_stream(sink, this, paper_.width, paper_.height);
  // PDF 1.4 has no object streams: the pages' dictionaries stay plain text.
  cairo_.cairo_pdf_surface_restrict_to_version(surface_, CAIRO_PDF_VERSION_1_4);
  cr_ = cairo_.cairo_create(surface_);
  choose_font();
  cairo_.cairo_set_source_rgb(cr_, 0, 0, 0);
}

PdfSheets::~PdfSheets() {
  (void)finish();  // a PDF given up: its bytes are the caller's to drop
  cairo_.cairo_destroy(cr_);
  cairo_.cairo_surface_destroy(surface_);
}

// DejaVu Sans Mono by name: "monospace" may be another font on the machine.
// Its characters 1/10 inch wide, and no taller than a line may reach.
void PdfSheets::choose_font() {
  MatchedFace font = matched_face(cairo_, kFont);
  if (!font.face || strcasecmp(font.family.c_str(), kFont) != 0) {
    if (font.face) cairo_.cairo_font_face_destroy(font.face);
    font = matched_face(cairo_, kAnyMonospace);
    font_problem_ = std::string("the font ") + kFont + " (fonts-dejavu-core) is not installed; the PDF is in " +
                    (font.family.empty() ? "the default font" : font.family);
  }
  if (font.face) {
    cairo_.cairo_set_font_face(cr_, font.face);
    cairo_.cairo_font_face_destroy(font.face);  // the context holds it
  } else {
    cairo_.cairo_select_font_face(cr_, kAnyMonospace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
  cairo_.cairo_set_font_size(cr_, 1);
  cairo_text_extents_t e{};
  cairo_.cairo_text_extents(cr_, "0", &e);
  cairo_font_extents_t f{};
  cairo_.cairo_font_extents(cr_, &f);
  const double across = e.x_advance > 0 ? kCharacterWidth / e.x_advance : 12;
  double up = across;
  if (f.ascent > 0) up = std::min(up, kGlyphAscent / f.ascent);
  if (f.descent > 0) up = std::min(up, kGlyphDescent / f.descent);
  cairo_matrix_t m;
  cairo_.cairo_matrix_init_scale(&m, across, up);
  cairo_.cairo_set_font_matrix(cr_, &m);
}

void PdfSheets::set_title(const std::string& title) {
  if (!finished_) cairo_.cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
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
      if (row == place_.lines) {
        next_page();
        row = 0;
      }
      const size_t to = std::min(end, from + static_cast<size_t>(place_.columns));
      draw_row(l, from, to, row++);
      from = to;
    } while (from < end);
  }
  next_page();
}

void PdfSheets::next_page() {
  cairo_.cairo_show_page(cr_);
  ++pages_;
}

void PdfSheets::draw_row(const SheetLine& line, size_t from, size_t to, int row) {
  if (from == to) return;
  const double left = place_.left;
  const double baseline = place_.first_baseline + row * kLineHeight;
  text_.clear();
  for (size_t c = from; c < to; ++c) {
    const uint8_t b = line[c].byte;
    append_utf8(text_, b >= 0x80 ? kCp437ToUnicode[b] : b);
  }
  cairo_.cairo_move_to(cr_, left, baseline);
  cairo_.cairo_show_text(cr_, text_.c_str());
  for (size_t c = from; c < to;) {
    if (!line[c].underlined) {
      ++c;
      continue;
    }
    const size_t start = c;
    while (c < to && line[c].underlined) ++c;
    cairo_.cairo_rectangle(cr_, left + static_cast<double>(start - from) * kCharacterWidth, baseline + kUnderlineDrop,
                    static_cast<double>(c - start) * kCharacterWidth, kUnderlineWeight);
  }
  cairo_.cairo_fill(cr_);
}

// cairo's bytes, without the pages' groups. What could be the start of a
// group waits for the bytes after it.
bool PdfSheets::put(const unsigned char* data, size_t n) {
  held_.append(reinterpret_cast<const char*>(data), n);
  for (size_t at = 0; (at = held_.find(kPageGroup, at)) != std::string::npos; at += kPageGroup.size())
    held_.replace(at, kPageGroup.size(), kPageGroup.size(), ' ');
  size_t keep = std::min(held_.size(), kPageGroup.size() - 1);
  while (keep > 0 && held_.compare(held_.size() - keep, keep, kPageGroup.substr(0, keep)) != 0) --keep;
  const size_t out = held_.size() - keep;
  const bool ok = pass_on(held_.data(), out);
  held_.erase(0, out);
  return ok;
}

bool PdfSheets::pass_on(const char* data, size_t n) {
  return n == 0 || write_(reinterpret_cast<const unsigned char*>(data), n);
}

Done PdfSheets::finish() {
  if (!finished_) {
    finished_ = true;
    cairo_.cairo_surface_finish(surface_);
    if (!write_failed_ && !pass_on(held_.data(), held_.size())) write_failed_ = true;
    held_.clear();
  }
  cairo_status_t status = cairo_.cairo_status(cr_);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_.cairo_surface_status(surface_);
  if (status == CAIRO_STATUS_SUCCESS && !write_failed_) return {};
  if (write_failed_) return Failure{"the PDF could not be written", {}};
  return Failure{"cairo", cairo_.cairo_status_to_string(status)};
}

void release_drawing_caches(const Drawing& cairo) {
  cairo.cairo_debug_reset_static_data();
  cairo.FcFini();
}

}  // namespace pc
