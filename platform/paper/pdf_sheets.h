// Sheets as a PDF, drawn with cairo: each sheet a page of the paper, in a
// monospaced font that fontconfig finds ("monospace": DejaVu Sans Mono from
// fonts-dejavu-core), at PCL's 10 characters and 6 lines per inch, with
// underlines drawn. The text is real text: a PDF reader searches and copies
// it.
//
// Nothing printed is lost: a line longer than the sheet is wide goes on in
// the next line, and lines that no longer fit on the sheet go on to a page
// of their own, as many as they need.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/paper/paper_size.h"
#include "platform/paper/pcl_sheets.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace pc {

class PdfSheets {
 public:
  // Takes the PDF's bytes as they are made; false: they could not be
  // written, and the PDF ends there.
  using Write = std::function<bool(const unsigned char* data, size_t n)>;

  PdfSheets(const Paper& paper, Write write);
  ~PdfSheets();
  PdfSheets(const PdfSheets&) = delete;
  PdfSheets& operator=(const PdfSheets&) = delete;

  void add(const Sheet& sheet);
  // Ends the PDF (a PDF without a sheet gets one blank page, as a PDF
  // needs one); false, with the reason, when it could not be made or
  // written.
  bool finish(std::string& why);

  long pages() const { return pages_; }

 private:
  void next_page();
  void draw_row(const SheetLine& line, size_t from, size_t to, int row);

  Paper paper_;
  int lines_;
  int columns_;
  Write write_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool finished_ = false;
  bool write_failed_ = false;
  long pages_ = 0;
  std::string text_;  // a row's characters, kept for its capacity
};

// Gives back what cairo and fontconfig keep for the whole process (fonts,
// their configuration), for the end of a program that drew PDFs: a leak
// checker then sees only real leaks. No PdfSheets may be alive.
void release_drawing_caches();

}  // namespace pc
