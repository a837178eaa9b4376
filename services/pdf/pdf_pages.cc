#include "services/pdf/pdf_pages.h"

#include <dlfcn.h>
#include <hpdf.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "services/host/failure.h"
#include "services/host/host_errors.h"
#include "services/host/host_files.h"

namespace quadsheets {

namespace {

constexpr double kMargin = 36;             // half an inch, in points
constexpr double kCourierAdvance = 0.6;    // every Courier glyph, per point of size
constexpr double kBaselineFromTop = 0.75;  // of a line's height: Courier's ascent and half the gap
constexpr char kFontName[] = "Courier";
// libharu takes its memory in blocks of this size, not one allocation an object.
constexpr HPDF_UINT kMemoryPoolBlock = 64 * 1024;

// The libharu calls, looked up by name in the library.
struct Library {
  decltype(&HPDF_NewEx) NewEx;
  decltype(&HPDF_Free) Free;
  decltype(&HPDF_SetInfoAttr) SetInfoAttr;
  decltype(&HPDF_GetFont) GetFont;
  decltype(&HPDF_AddPage) AddPage;
  decltype(&HPDF_Page_SetWidth) SetWidth;
  decltype(&HPDF_Page_SetHeight) SetHeight;
  decltype(&HPDF_Page_BeginText) BeginText;
  decltype(&HPDF_Page_SetFontAndSize) SetFontAndSize;
  decltype(&HPDF_Page_SetTextLeading) SetTextLeading;
  decltype(&HPDF_Page_MoveTextPos) MoveTextPos;
  decltype(&HPDF_Page_ShowText) ShowText;
  decltype(&HPDF_Page_ShowTextNextLine) ShowTextNextLine;
  decltype(&HPDF_Page_EndText) EndText;
  decltype(&HPDF_SaveToStream) SaveToStream;
  decltype(&HPDF_GetStreamSize) GetStreamSize;
  decltype(&HPDF_ReadFromStream) ReadFromStream;
};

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

std::atomic<int> fail_allocations_from{0};
// The allocations of the file being made on this thread, so that each file
// counts its own wherever it is made.
thread_local int allocations = 0;

void* HPDF_STDCALL Allocate(HPDF_UINT size) {
  ++allocations;
  int fail_from = fail_allocations_from.load(std::memory_order_relaxed);
  if (fail_from != 0 && allocations >= fail_from) return nullptr;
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

}  // namespace

FailureCode MakePdf(const std::string& title, const std::string& producer,
                    std::vector<std::string>* pages, const PdfLayout& layout, PdfBytes* bytes) {
  allocations = 0;
  bool out_of_memory = false;
  HPDF_STATUS error = HPDF_OK;
  HPDF_Doc doc = library.NewEx(KeepError, Allocate, Release, kMemoryPoolBlock, &error);
  bool ok = doc != nullptr;
  auto check = [&ok](HPDF_STATUS status) { ok = ok && status == HPDF_OK; };
  if (ok) check(library.SetInfoAttr(doc, HPDF_INFO_TITLE, title.c_str()));
  if (ok) check(library.SetInfoAttr(doc, HPDF_INFO_PRODUCER, producer.c_str()));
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
  if (ok) check(library.SaveToStream(doc));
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
  return (out_of_memory || doc == nullptr || error == HPDF_FAILD_TO_ALLOC_MEM) ? kNoRoomForText
                                                                                 : kDeviceFailure;
}

FailureCode PlacePdf(const std::string& name, const PdfBytes& bytes) {
  // A signal ends the run before a temporary file is made, never between.
  CheckInterruption(name);
  HostFiles& host = CurrentHostFiles();
  // Notes what failed for the verbose report, under the PDF's own name.
  auto failed = [&name](const char* action, int error, FailureCode code) {
    NoteHostFailure(action, name, error);
    return code;
  };
  int file = -1;
  std::string temporary;
  int error = host.CreateTemporary(name.c_str(), &file, &temporary);
  if (error != 0) return failed("create", error, FailureCodeForHostError(error));
  std::size_t written = 0;
  error = host.Write(file, bytes.data.get(), bytes.size, &written);
  FailureCode code = FailureCodeForWrite(error, written, bytes.size);
  if (code != 0) failed("write", error, code);
  error = host.Close(file);
  if (code == 0 && error != 0) code = failed("close", error, FailureCodeForHostError(error));
  if (code == 0) {
    error = host.Rename(temporary.c_str(), name.c_str());
    if (error != 0) code = failed("rename into", error, FailureCodeForHostError(error));
  }
  if (code != 0) host.Remove(temporary.c_str());
  return code;
}

double FittingFontSize(double width, double height, int columns, int lines) {
  double across = (width - 2 * kMargin) / (columns * kCourierAdvance);
  double down = (height - 2 * kMargin) / lines;
  double tenths = std::floor(std::fmin(across, down) * 10);
  return tenths > 0 ? tenths / 10 : 0;
}

std::string LoadPdfLibrary() {
  if (library_loaded) return "";
  void* handle = dlopen(QUADSHEETS_HPDF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::string("cannot load libharu: ") + dlerror();
  const Symbol kSymbols[] = {
      Entry("HPDF_NewEx", library.NewEx),
      Entry("HPDF_Free", library.Free),
      Entry("HPDF_SetInfoAttr", library.SetInfoAttr),
      Entry("HPDF_GetFont", library.GetFont),
      Entry("HPDF_AddPage", library.AddPage),
      Entry("HPDF_Page_SetWidth", library.SetWidth),
      Entry("HPDF_Page_SetHeight", library.SetHeight),
      Entry("HPDF_Page_BeginText", library.BeginText),
      Entry("HPDF_Page_SetFontAndSize", library.SetFontAndSize),
      Entry("HPDF_Page_SetTextLeading", library.SetTextLeading),
      Entry("HPDF_Page_MoveTextPos", library.MoveTextPos),
      Entry("HPDF_Page_ShowText", library.ShowText),
      Entry("HPDF_Page_ShowTextNextLine", library.ShowTextNextLine),
      Entry("HPDF_Page_EndText", library.EndText),
      Entry("HPDF_SaveToStream", library.SaveToStream),
      Entry("HPDF_GetStreamSize", library.GetStreamSize),
      Entry("HPDF_ReadFromStream", library.ReadFromStream),
  };
  for (const Symbol& symbol : kSymbols) {
    *symbol.slot = dlsym(handle, symbol.name);
    if (*symbol.slot == nullptr) {
      return std::string("cannot use libharu: ") + QUADSHEETS_HPDF_LIBRARY + " lacks " + symbol.name;
    }
  }
  library_loaded = true;
  return "";
}

void FailPdfAllocationsFrom(int n) { fail_allocations_from.store(n, std::memory_order_relaxed); }

}  // namespace quadsheets
