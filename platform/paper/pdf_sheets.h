// Sheets as a PDF, drawn with cairo: each sheet a page of the paper, in
// DejaVu Sans Mono (fonts-dejavu-core; fontconfig's "monospace" when it is
// not installed, and font_problem() says so), at PCL's 10 characters and 6
// lines per inch inside the paper's margins (paper_size.h), with underlines
// drawn. The text is real text, in embedded fonts: a PDF reader searches and
// copies it, and so do print chains that turn it into PostScript or another
// PDF, since no page is a transparency group (which Ghostscript's writers
// draw as an image).
//
// Nothing printed is lost: a line longer than the sheet is wide goes on in
// the next line, and lines that no longer fit on the sheet go on to a page
// of their own, as many as they need.
//
// Memory: cairo keeps a few dozen bytes for every page until the PDF ends.
//
// cairo and fontconfig are the caller's to load (drawing_library() of
// paper_libraries.h), when a PDF is first needed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/failure.h"
#include "platform/paper/paper_libraries.h"
#include "platform/paper/paper_size.h"
#include "platform/paper/pcl_sheets.h"

namespace pc {

class PdfSheets {
 public:
  // Takes the PDF's bytes as they are made; false: they could not be
  // written, and the PDF ends there.
  using Write = std::function<bool(const unsigned char* data, size_t n)>;

  PdfSheets(const Drawing& cairo, const Paper& paper, Write write);
  ~PdfSheets();
  PdfSheets(const PdfSheets&) = delete;
  PdfSheets& operator=(const PdfSheets&) = delete;

  // The document's title (UTF-8), before finish().
  void set_title(const std::string& title);
  void add(const Sheet& sheet);
  // Ends the PDF (a PDF without a sheet gets one blank page, as a PDF
  // needs one): done, or why it could not be made or written.
  Done finish();

  long pages() const { return pages_; }
  // Set when the PDF is not in DejaVu Sans Mono: what it is in, and why.
  const std::string& font_problem() const { return font_problem_; }

 private:
  void choose_font();
  void next_page();
  void draw_row(const SheetLine& line, size_t from, size_t to, int row);
  bool put(const unsigned char* data, size_t n);
  bool pass_on(const char* data, size_t n);

  const Drawing& cairo_;
  Paper paper_;
  SheetPlace place_;
  Write write_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool finished_ = false;
  bool write_failed_ = false;
  long pages_ = 0;
  std::string text_;  // a row's characters, kept for its capacity
  std::string held_;  // the PDF's last bytes, until they cannot begin a page's group
  std::string font_problem_;
};

// Gives back what cairo and fontconfig keep for the whole process (fonts,
// their configuration), for the end of a program that drew PDFs: a leak
// checker then sees only real leaks. No PdfSheets may be alive.
void release_drawing_caches(const Drawing& cairo);

}  // namespace pc
