#include "services/pdf/pdf_pages.h"

#include <hpdf.h>
#if !QUADSHEETS_HPDF_LINKED
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "services/host/failure.h"
#include "services/host/host_errors.h"
#include "services/host/host_files.h"
#include "services/host/placed_file.h"

namespace quadsheets {

namespace {

constexpr double kMargin = 36;             // half an inch, in points
constexpr double kCourierAdvance = 0.6;    // every Courier glyph, per point of size
constexpr double kBaselineFromTop = 0.75;  // of a line's height: Courier's ascent and half the gap
constexpr char kFontName[] = "Courier";
// libharu takes its memory in blocks of this size, not one allocation an object.
constexpr HPDF_UINT kMemoryPoolBlock = 64 * 1024;

// Every libharu call the PDFs make, once: X(slot, function). The table
// below has a slot for each, filled by the linker where libharu is linked
// in, else by name from the library when it is loaded.
#define QUADSHEETS_HPDF_CALLS(X)                    \
  X(NewEx, HPDF_NewEx)                              \
  X(Free, HPDF_Free)                                \
  X(SetInfoAttr, HPDF_SetInfoAttr)                  \
  X(GetFont, HPDF_GetFont)                          \
  X(AddPage, HPDF_AddPage)                          \
  X(SetWidth, HPDF_Page_SetWidth)                   \
  X(SetHeight, HPDF_Page_SetHeight)                 \
  X(BeginText, HPDF_Page_BeginText)                 \
  X(SetFontAndSize, HPDF_Page_SetFontAndSize)       \
  X(SetTextLeading, HPDF_Page_SetTextLeading)       \
  X(MoveTextPos, HPDF_Page_MoveTextPos)             \
  X(ShowText, HPDF_Page_ShowText)                   \
  X(ShowTextNextLine, HPDF_Page_ShowTextNextLine)   \
  X(EndText, HPDF_Page_EndText)                     \
  X(SaveToStream, HPDF_SaveToStream)                \
  X(GetStreamSize, HPDF_GetStreamSize)              \
  X(ReadFromStream, HPDF_ReadFromStream)            \
  X(FontTextWidth, HPDF_Font_TextWidth)             \
  X(SetLineWidth, HPDF_Page_SetLineWidth)           \
  X(SetGrayStroke, HPDF_Page_SetGrayStroke)         \
  X(MoveTo, HPDF_Page_MoveTo)                       \
  X(LineTo, HPDF_Page_LineTo)                       \
  X(Stroke, HPDF_Page_Stroke)                       \
  X(SetTextRise, HPDF_Page_SetTextRise)             \
  X(SetWordSpace, HPDF_Page_SetWordSpace)           \
  X(MoveToNextLine, HPDF_Page_MoveToNextLine)

struct Library {
#define QUADSHEETS_HPDF_SLOT(slot, function) decltype(&function) slot;
  QUADSHEETS_HPDF_CALLS(QUADSHEETS_HPDF_SLOT)
#undef QUADSHEETS_HPDF_SLOT
};

#if QUADSHEETS_HPDF_LINKED
#define QUADSHEETS_HPDF_LINKED_SLOT(slot, function) &function,
constexpr Library library = {QUADSHEETS_HPDF_CALLS(QUADSHEETS_HPDF_LINKED_SLOT)};
#undef QUADSHEETS_HPDF_LINKED_SLOT
#else
Library library;
bool library_loaded = false;

struct Symbol {
  const char* name;
  void** slot;
};

// The slot is filled through a void**, the form POSIX gives for storing what
// dlsym returns into a function pointer.
template <typename Function>
Symbol Entry(const char* name, Function& slot) {
  return {name, reinterpret_cast<void**>(&slot)};
}
#endif

std::atomic<int> fail_allocations_from{0};
// The allocations of the file being made on this thread, so that each file
// counts its own wherever it is made.
thread_local int allocations = 0;

bool (*allocation_fault)() = nullptr;

void* HPDF_STDCALL Allocate(HPDF_UINT size) {
  ++allocations;
  int fail_from = fail_allocations_from.load(std::memory_order_relaxed);
  if (fail_from != 0 && allocations >= fail_from) return nullptr;
  if (allocation_fault != nullptr && allocation_fault()) return nullptr;
  return std::malloc(size);
}

void HPDF_STDCALL Release(void* block) { std::free(block); }

// Keeps libharu's first error; every call's status is checked as well.
void HPDF_STDCALL KeepError(HPDF_STATUS error, HPDF_STATUS /*detail*/, void* first_error) {
  HPDF_STATUS& first = *static_cast<HPDF_STATUS*>(first_error);
  if (first == HPDF_OK) first = error;
}

// Cuts `text` into its lines in place and calls `show` with each in order,
// as a NUL-terminated string without its line end: each CR LF's CR becomes
// a NUL, and so does a final form feed. libharu reads the lines where they
// are, so none is copied on the way.
template <typename ShowLine>
void ForEachLine(std::string& text, ShowLine show) {
  std::size_t end = text.size();
  if (end != 0 && text[end - 1] == '\f') text[--end] = '\0';
  for (std::size_t start = 0; start < end;) {
    std::size_t line_end = std::string_view(text.data(), end).find("\r\n", start);
    if (line_end == std::string_view::npos) {
      // The last line has no line end: the NUL after it is the string's own
      // or the form feed's.
      line_end = end;
    } else {
      text[line_end] = '\0';
    }
    show(text.data() + start);
    start = line_end + 2;
  }
}

// One file being made: the document, libharu's first error and whether
// every call so far succeeded.
struct Document {
  HPDF_Doc doc = nullptr;
  HPDF_STATUS error = HPDF_OK;
  bool ok = false;
  void Check(HPDF_STATUS status) { ok = ok && status == HPDF_OK; }
};

// Starts a file with its title and producer. The error is kept where the
// document is, so `document` must stay put until FinishDocument.
void StartDocument(const std::string& title, const std::string& producer, Document* document) {
  allocations = 0;
  document->doc = library.NewEx(KeepError, Allocate, Release, kMemoryPoolBlock, &document->error);
  document->ok = document->doc != nullptr;
  if (document->ok) document->Check(library.SetInfoAttr(document->doc, HPDF_INFO_TITLE, title.c_str()));
  if (document->ok) {
    document->Check(library.SetInfoAttr(document->doc, HPDF_INFO_PRODUCER, producer.c_str()));
  }
}

// Saves the file into `bytes` and frees the document. Returns 0, or 14 or
// 57 with `bytes` empty.
FailureCode FinishDocument(Document* document, PdfBytes* bytes) {
  HPDF_Doc doc = document->doc;
  bool& ok = document->ok;
  bool out_of_memory = false;
  if (ok) document->Check(library.SaveToStream(doc));
  if (ok) {
    HPDF_UINT32 size_of_file = library.GetStreamSize(doc);
    // The file's block is counted with libharu's allocations.
    bytes->data.reset(static_cast<char*>(Allocate(size_of_file != 0 ? size_of_file : 1)));
    out_of_memory = bytes->data == nullptr;
    ok = !out_of_memory;
    if (ok) {
      bytes->size = size_of_file;
      HPDF_UINT32 read = size_of_file;
      HPDF_STATUS status =
          library.ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bytes->data.get()), &read);
      // Reading up to the end reports the end.
      ok = (status == HPDF_OK || status == HPDF_STREAM_EOF) && read == size_of_file;
    }
  }
  if (doc != nullptr) library.Free(doc);
  if (ok) return 0;
  *bytes = PdfBytes();
  return (out_of_memory || doc == nullptr || document->error == HPDF_FAILD_TO_ALLOC_MEM)
             ? kNoRoomForText
             : kDeviceFailure;
}


// The typeset fonts, in the order of PdfFont, and their encodings (nullptr:
// the font's own). Times-Roman is there for its superscript two, which
// only WinAnsiEncoding has.
struct TypesetFont {
  const char* name;
  const char* encoding;
};
constexpr TypesetFont kTypesetFonts[kPdfFonts] = {{"Helvetica", nullptr},
                                                  {"Helvetica-Bold", nullptr},
                                                  {"Times-Italic", nullptr},
                                                  {"Symbol", nullptr},
                                                  {"Times-Roman", "WinAnsiEncoding"}};

// The text of one typeset page, kept until the page is drawn. Its block
// comes from Allocate, as libharu's memory does.
struct PageText {
  static constexpr int kMostItems = 4096;
  static constexpr std::size_t kPoolSize = 96 * 1024;
  static constexpr std::size_t kMostText = 255;
  struct Item {
    PdfFont font;
    double size, x, y, rise;
    std::uint32_t text;  // the offset of its NUL-terminated text in the pool
    int order;           // the order it was shown in, which breaks ties
  };
  Item items[kMostItems];
  char pool[kPoolSize];
  int count = 0;
  std::size_t used = 0;
};

// A page of a typeset file: the frame inside the margins, at full size.
// Rules are drawn at once; text is kept and drawn when the page ends, in
// one text object, in the order it was shown (the reading order). libharu's
// change of font and move of the text position each cost far more than the
// text shown, so the font is set only where it changes, and the position
// moves only where it must: from one line to the next it steps by the
// leading where it can, and along a line it widens a space by the word
// spacing.
class HaruCanvas final : public PdfCanvas {
 public:
  HaruCanvas(Document* document, HPDF_Font (&fonts)[kPdfFonts], PageText* text, double width,
             double height)
      : document_(document), fonts_(fonts), text_(text) {
    frame_width_ = width - 2 * kMargin;
    frame_height_ = height - 2 * kMargin;
    left_ = kMargin;
    top_ = height - kMargin;
  }

  void StartPage(HPDF_Page page) {
    page_ = page;
    if (text_ == nullptr) return;
    text_->count = 0;
    text_->used = 0;
  }

  // Draws the page's text.
  void EndPage() {
    PageText& t = *text_;
    Document& d = *document_;
    if (t.count == 0 || !d.ok) return;
    d.Check(library.BeginText(page_));
    // The page's text state; a page starts with none of them.
    int font = -1;
    double size = 0;
    double line_y = 0, line_x = 0, end_x = 0, leading = 0, rise = 0, word_space = 0;
    char piece[PageText::kMostText + 2];  // a text and the space before it
    for (int i = 0; i < t.count && d.ok; ++i) {
      const PageText::Item& item = t.items[i];
      const char* text = t.pool + item.text;
      int which = static_cast<int>(item.font);
      if (which != font || item.size != size) {
        font = which;
        size = item.size;
        d.Check(library.SetFontAndSize(page_, fonts_[which], Real(item.size)));
      }
      if (i == 0) {
        if (d.ok) d.Check(library.MoveTextPos(page_, X(item.x), Y(item.y)));
        line_y = item.y;
        line_x = end_x = item.x;
      } else if (item.y != line_y) {
        double step = item.y - line_y;
        if (step > 0 && step <= HPDF_MAX_LEADING && item.x == line_x) {
          if (step != leading) {
            leading = step;
            d.Check(library.SetTextLeading(page_, Real(leading)));
          }
          if (d.ok) d.Check(library.MoveToNextLine(page_));
        } else if (d.ok) {
          d.Check(library.MoveTextPos(page_, Real(item.x - line_x), Real(-step)));
          line_x = item.x;
        }
        end_x = line_x;
        line_y = item.y;
      }
      if (d.ok && item.rise != rise) {
        rise = item.rise;
        d.Check(library.SetTextRise(page_, Real(rise)));
      }
      auto set_word_space = [&](double space) {
        if (d.ok && space != word_space) {
          word_space = space;
          d.Check(library.SetWordSpace(page_, Real(space)));
        }
      };
      // The gap before the text: a space widened to it, shown with the text
      // in one piece when the text has no space of its own; a gap to the
      // left, or one too wide, moves the position.
      const bool own_spaces = std::strchr(text, ' ') != nullptr;
      if (item.x != end_x) {
        double space = item.x - end_x - TextWidth(item.font, item.size, " ");
        if (item.x > end_x && space >= HPDF_MIN_WORDSPACE && space <= HPDF_MAX_WORDSPACE) {
          set_word_space(space);
          if (own_spaces) {
            if (d.ok) d.Check(library.ShowText(page_, " "));
          } else {
            piece[0] = ' ';
            std::memcpy(piece + 1, text, std::char_traits<char>::length(text) + 1);
            text = piece;
          }
        } else if (d.ok) {
          d.Check(library.MoveTextPos(page_, Real(item.x - line_x), 0));
          line_x = item.x;
        }
      }
      if (own_spaces) set_word_space(0);
      if (d.ok) d.Check(library.ShowText(page_, text));
      end_x = item.x + TextWidth(item.font, item.size, t.pool + item.text);
    }
    if (d.ok) d.Check(library.EndText(page_));
  }

  double Width() const override { return frame_width_; }
  double Height() const override { return frame_height_; }

  double TextWidth(PdfFont font, double size, const char* text) override {
    HPDF_Font f = fonts_[static_cast<int>(font)];
    if (f == nullptr || text[0] == '\0') return 0;
    HPDF_TextWidth width =
        library.FontTextWidth(f, reinterpret_cast<const HPDF_BYTE*>(text),
                              static_cast<HPDF_UINT>(std::char_traits<char>::length(text)));
    return width.width * size / 1000;
  }

  void Text(PdfFont font, double size, double x, double y, const char* text,
            double rise) override {
    PageText& t = *text_;
    std::size_t length = std::char_traits<char>::length(text);
    if (length == 0) return;
    if (t.count == PageText::kMostItems || length > PageText::kMostText ||
        length + 1 > PageText::kPoolSize - t.used) {
      // More than any page holds: the file cannot be made.
      document_->ok = false;
      return;
    }
    std::memcpy(t.pool + t.used, text, length + 1);
    t.items[t.count] = {font, size, x, y, rise, static_cast<std::uint32_t>(t.used), t.count};
    ++t.count;
    t.used += length + 1;
  }

  void Rule(double x0, double y0, double x1, double y1, double width, double gray) override {
    if (!document_->ok) return;
    Document& d = *document_;
    d.Check(library.SetLineWidth(page_, Real(width)));
    if (d.ok) d.Check(library.SetGrayStroke(page_, Real(gray)));
    if (d.ok) d.Check(library.MoveTo(page_, X(x0), Y(y0)));
    if (d.ok) d.Check(library.LineTo(page_, X(x1), Y(y1)));
    if (d.ok) d.Check(library.Stroke(page_));
  }

 private:
  static HPDF_REAL Real(double value) { return static_cast<HPDF_REAL>(value); }
  HPDF_REAL X(double x) const { return Real(left_ + x); }
  HPDF_REAL Y(double y) const { return Real(top_ - y); }

  Document* document_;
  HPDF_Font (&fonts_)[kPdfFonts];
  PageText* text_;
  HPDF_Page page_ = nullptr;
  double frame_width_ = 0, frame_height_ = 0, left_ = 0, top_ = 0;
};

}  // namespace

FailureCode MakePdf(const std::string& title, const std::string& producer,
                    std::vector<std::string>* pages, const PdfLayout& layout, PdfBytes* bytes) {
  Document document;
  StartDocument(title, producer, &document);
  HPDF_Doc doc = document.doc;
  bool& ok = document.ok;
  auto check = [&document](HPDF_STATUS status) { document.Check(status); };
  HPDF_Font font = ok ? library.GetFont(doc, kFontName, nullptr) : nullptr;
  ok = ok && font != nullptr;
  double size = layout.font_size;
  double left = (layout.width - layout.columns * kCourierAdvance * size) / 2;
  double top = (layout.height + layout.lines * size) / 2;
  for (std::string& text : *pages) {
    if (!ok) break;
    HPDF_Page page = library.AddPage(doc);
    ok = page != nullptr;
    if (ok) check(library.SetWidth(page, static_cast<HPDF_REAL>(layout.width)));
    if (ok) check(library.SetHeight(page, static_cast<HPDF_REAL>(layout.height)));
    if (ok) check(library.BeginText(page));
    if (ok) check(library.SetFontAndSize(page, font, static_cast<HPDF_REAL>(size)));
    if (ok) check(library.SetTextLeading(page, static_cast<HPDF_REAL>(size)));
    if (ok) {
      check(library.MoveTextPos(page, static_cast<HPDF_REAL>(left),
                                static_cast<HPDF_REAL>(top - kBaselineFromTop * size)));
    }
    // The first line is shown where the text starts; each later one with
    // the operator that moves to the next line and shows it in one (for an
    // empty line, libharu only moves).
    bool first = true;
    ForEachLine(text, [&](const char* line) {
      if (ok && first && line[0] != '\0') check(library.ShowText(page, line));
      if (ok && !first) check(library.ShowTextNextLine(page, line));
      first = false;
    });
    if (ok) check(library.EndText(page));
  }
  return FinishDocument(&document, bytes);
}

FailureCode MakeTypesetPdf(const std::string& title, const std::string& producer,
                           TypesetPages& pages, double width, double height,
                           PdfBytes* bytes) {
  Document document;
  StartDocument(title, producer, &document);
  HPDF_Font fonts[kPdfFonts] = {};
  for (int f = 0; f < kPdfFonts && document.ok; ++f) {
    fonts[f] = library.GetFont(document.doc, kTypesetFonts[f].name, kTypesetFonts[f].encoding);
    document.ok = fonts[f] != nullptr;
  }
  PageText* text = nullptr;
  if (document.ok) {
    text = static_cast<PageText*>(Allocate(sizeof(PageText)));
    document.ok = text != nullptr;
    if (text == nullptr) document.error = HPDF_FAILD_TO_ALLOC_MEM;
  }
  HaruCanvas canvas(&document, fonts, text, width, height);
  const int count = document.ok ? pages.LayOut(canvas) : 0;
  for (int n = 0; n < count && document.ok; ++n) {
    HPDF_Page page = library.AddPage(document.doc);
    document.ok = page != nullptr;
    if (document.ok) document.Check(library.SetWidth(page, static_cast<HPDF_REAL>(width)));
    if (document.ok) document.Check(library.SetHeight(page, static_cast<HPDF_REAL>(height)));
    if (!document.ok) break;
    canvas.StartPage(page);
    pages.DrawPage(n, canvas);
    canvas.EndPage();
  }
  Release(text);
  return FinishDocument(&document, bytes);
}

FailureCode PlacePdf(const std::string& name, const PdfBytes& bytes) {
  return PlaceWholeFile(name, std::string_view(bytes.data.get(), bytes.size));
}

double FittingFontSize(double width, double height, int columns, int lines) {
  double across = (width - 2 * kMargin) / (columns * kCourierAdvance);
  double down = (height - 2 * kMargin) / lines;
  double tenths = std::floor(std::fmin(across, down) * 10);
  return tenths > 0 ? tenths / 10 : 0;
}

#if QUADSHEETS_HPDF_LINKED
std::string LoadPdfLibrary() { return ""; }
#else
std::string LoadPdfLibrary() {
  if (library_loaded) return "";
  void* handle = dlopen(QUADSHEETS_HPDF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::string("cannot load libharu: ") + dlerror();
#define QUADSHEETS_HPDF_SYMBOL(slot, function) Entry(#function, library.slot),
  const Symbol kSymbols[] = {QUADSHEETS_HPDF_CALLS(QUADSHEETS_HPDF_SYMBOL)};
#undef QUADSHEETS_HPDF_SYMBOL
  for (const Symbol& symbol : kSymbols) {
    *symbol.slot = dlsym(handle, symbol.name);
    if (*symbol.slot == nullptr) {
      return std::string("cannot use libharu: ") + QUADSHEETS_HPDF_LIBRARY + " lacks " + symbol.name;
    }
  }
  library_loaded = true;
  return "";
}
#endif

void FailPdfAllocationsFrom(int n) { fail_allocations_from.store(n, std::memory_order_relaxed); }

void SetPdfAllocationFault(bool (*fails_now)()) { allocation_fault = fails_now; }

}  // namespace quadsheets
