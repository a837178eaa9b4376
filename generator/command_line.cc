/*
 * Turns the program's arguments into a CommandLine and holds the texts for help and version.
 * ParseCommandLine walks the arguments once, left to right, setting plain switches directly in the
 * options and keeping the paper, layout, seed and PDF style in local optionals, so that a repeat
 * can be compared with the value given before. Rules that join two options are checked after the
 * loop, so their order on the command line does not matter. The first error found ends the parse
 * and is handed back in the result; nothing here prints a message or ends the process.
 */
#include "generator/command_line.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "services/host/quoting.h"

namespace quadsheets {

namespace {

constexpr std::string_view kSeedOption = "--seed";
// Held in 64 bits, like the value SeedFrom builds up, so that a number just past the limit can be
// seen as too large instead of wrapping round to a small seed.
constexpr std::uint64_t kLargestSeed = std::numeric_limits<std::uint32_t>::max();

// `text` as a seed: decimal digits only (leading zeros too), at most
// 4294967295.
std::optional<std::uint32_t> SeedFrom(std::string_view text) {
  // Without this test an empty text, as from "--seed=", would pass the loop untouched and count as
  // seed 0.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after every digit, so the value is at most 4294967295 before the next multiplication
    // and the 64 bits cannot overflow, however long the text. For "4294967296" the first nine
    // digits give 429496729, and the last makes 4294967296, which is refused; "007" gives 7.
    if (value > kLargestSeed) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Whether two paper names name the same paper: libpaper knows its names in
// any case.
bool SamePaper(std::string_view a, std::string_view b) {
  // Folds only the ASCII letters, by hand, so the result does not depend on the locale: "A4" and
  // "a4" are the same paper.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has, and would run past the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

}  // namespace

// A build without PDF support does not offer its options.
#if QUADSHEETS_WITH_PDF
#define QUADSHEETS_PDF_SYNOPSIS " [--pdf[=STYLE]] [--solutions]\n                  [--paper=NAME] [--layout=NAME]"
#define QUADSHEETS_PDF_OPTIONS                                                        \
  "      --pdf[=STYLE]        also write each set's PDFs: typeset (the default),\n"    \
  "                           ROOTWK0.PDF to ROOTWK9.PDF the sheets, ROOTWK0X.PDF\n"  \
  "                           to ROOTWK9X.PDF the keys; text: ROOTWK0.PDF to\n"      \
  "                           ROOTWK9.PDF, each the set's files as they are\n"       \
  "      --solutions          also write ROOTWK0S.PDF to ROOTWK9S.PDF, the worked\n" \
  "                           solutions of each set (implies --pdf)\n"               \
  "      --paper=NAME         the PDFs' paper, such as a4 or letter (default: the\n" \
  "                           machine's paper, from " QUADSHEETS_PAPER_SOURCES ")\n" \
  "      --layout=NAME        the typeset pages' layout, at the same sizes on\n"    \
  "                           every paper: compact (the default; 11 points, a\n"   \
  "                           page a sheet on A4 and Letter), roomy (5 cm to\n"    \
  "                           work under each problem) or large (large print,\n"  \
  "                           16 points and more)\n"
#define QUADSHEETS_PDF_NOTE ""
#else
#define QUADSHEETS_PDF_SYNOPSIS ""
#define QUADSHEETS_PDF_OPTIONS ""
#define QUADSHEETS_PDF_NOTE "\nThis build writes no PDFs: it refuses --pdf, --paper and --layout.\n"
#endif

// The adjacent literals are joined at compile time, so each macro named among them must expand to
// a string literal in both kinds of build.
const char kUsage[] =
    "Usage: quadsheets [-v] [-C DIR] [--seed=N]" QUADSHEETS_PDF_SYNOPSIS " [--moodle]\n"
    "Writes 100 quiz sheets on quadratic equations (ROOTWK00.QIZ to ROOTWK99.QIZ)\n"
    "and their 10 answer keys (ROOTWK0X.KEY to ROOTWK9X.KEY) into the current\n"
    "directory, or into DIR. Existing files of those names are replaced. Every\n"
    "run writes the same bytes.\n"
    "\n"
    "  -C DIR, --directory=DIR  write the files into DIR, which must exist\n"
    "      --moodle             also write ROOTWKMD.XML, the collection as a quiz to\n"
    "                           import into Moodle, each sheet one question\n"
    QUADSHEETS_PDF_OPTIONS
    "      --seed=N             write the new collection of seed N (0 to\n"
    "                           4294967295), the same bytes on every machine;\n"
    "                           its headings name the seed\n"
    "      --sync               flush every file and the directory to the disk\n"
    "                           before reporting success, so that a crash or a\n"
    "                           power cut right after the run loses nothing\n"
    "  -v, --verbose            after a failure report, name the file and the reason\n"
    "  -h, --help               show this help and write nothing\n"
    "      --version            show the version and write nothing\n"
    QUADSHEETS_PDF_NOTE;

// The commit line only where the build knew its commit (a build from the
// source archive does not). The licence is named, not a file: each release
// keeps its notices where its kind keeps them (the package's copyright
// file, the zip's THIRD-PARTY.md and notices).
const char kVersion[] =
    "quadsheets " QUADSHEETS_VERSION "\n"
#if defined(QUADSHEETS_COMMIT)
    "built from commit " QUADSHEETS_COMMIT "\n"
#endif
    "Copyright (c) 2026 the quadsheets developers\n"
    "MIT License; there is NO WARRANTY. The libraries built into the program\n"
    "keep their own licences, named in the notices that come with it.\n";

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool help = false, version = false;
  std::optional<std::string> paper;
  std::optional<std::uint32_t> seed;
  std::optional<RunOptions::PdfStyle> pdf_style;
  std::optional<std::string> layout;
  // Returns a copy of the line, with the options gathered so far still in it; the action is what
  // tells the caller that they are not to be used.
  auto usage_error = [&line](std::string message) {
    line.action = CommandLine::Action::kUsageError;
    line.error = "quadsheets: " + message + "; try 'quadsheets --help'";
    return line;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      // Only noted, and the parse goes on: a wrong argument after --help is still reported as a
      // usage error.
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "-v" || arg == "--verbose") {
      line.options.verbose = true;
    } else if (arg == "--sync") {
      line.options.sync = true;
    } else if (arg == "--") {
      // The program takes no operands.
      if (i + 1 < argc) return usage_error("extra operand " + Quote(argv[i + 1]));
    } else if (arg == "-C" || arg == "--directory") {
      if (i + 1 == argc) return usage_error("option " + Quote(arg) + " needs a directory");
      // The next word is taken whatever it looks like, so "-C --sync" names a directory called
      // "--sync". Repeats are no conflict here: each directory is added to the list in the order
      // given.
      line.directories.emplace_back(argv[++i]);
    } else if (arg.starts_with("--directory=")) {
      line.directories.emplace_back(arg.substr(std::string_view("--directory=").size()));
    } else if (arg.starts_with("-C")) {
      // Reached only with something attached, since a bare "-C" is caught above: "-Cout" gives
      // "out".
      line.directories.emplace_back(arg.substr(2));
    } else if (arg == "--pdf" || arg.starts_with("--pdf=")) {
      // A style has to be attached with "=". In "--pdf text" the second word is an argument of its
      // own and is refused as unrecognized.
      std::string_view style = arg == "--pdf" ? "typeset" : arg.substr(std::string_view("--pdf=").size());
      if (style != "typeset" && style != "text") {
        return usage_error("unknown PDF style " + Quote(style) + "; the styles are 'typeset' and 'text'");
      }
      auto chosen = style == "text" ? RunOptions::PdfStyle::kText : RunOptions::PdfStyle::kTypeset;
      // Repeating the same style is allowed, so "--pdf --pdf=typeset" passes while "--pdf
      // --pdf=text" does not.
      if (pdf_style && *pdf_style != chosen) return usage_error("two different PDF styles");
      pdf_style = chosen;
      line.options.pdf = true;
      line.options.pdf_style = chosen;
    } else if (arg == "--moodle") {
      line.options.moodle = true;
    } else if (arg == "--solutions") {
      // Asks for PDFs without recording a style in pdf_style, so "--solutions --pdf=text" does not
      // count as two different styles.
      line.options.pdf = true;
      line.options.solutions = true;
    } else if (arg == "--paper" || arg.starts_with("--paper=")) {
      std::string_view name;
      if (arg == "--paper") {
        if (i + 1 == argc) return usage_error("option '--paper' needs a paper name");
        name = argv[++i];
      } else {
        name = arg.substr(std::string_view("--paper=").size());
      }
      if (name.empty()) return usage_error("option '--paper' needs a paper name");
      if (paper && !SamePaper(*paper, name)) {
        return usage_error("two different papers, " + Quote(*paper) + " and " + Quote(name));
      }
      paper = name;
    } else if (arg == "--layout" || arg.starts_with("--layout=")) {
      std::string_view name;
      if (arg == "--layout") {
        if (i + 1 == argc) return usage_error("option '--layout' needs a layout name");
        name = argv[++i];
      } else {
        name = arg.substr(std::string_view("--layout=").size());
      }
      if (name.empty()) return usage_error("option '--layout' needs a layout name");
      // Compared exactly, unlike paper names: a different case counts as a different layout.
      if (layout && *layout != name) {
        return usage_error("two different layouts, " + Quote(*layout) + " and " + Quote(name));
      }
      layout = name;
    } else if (arg == kSeedOption || arg.starts_with("--seed=")) {
      std::string_view text;
      if (arg == kSeedOption) {
        if (i + 1 == argc) return usage_error("option '--seed' needs a number");
        text = argv[++i];
      } else {
        // The 1 skips the "=": for "--seed=42" the first 7 characters are dropped and "42" is
        // left.
        text = arg.substr(kSeedOption.size() + 1);
      }
      std::optional<std::uint32_t> value = SeedFrom(text);
      if (!value) {
        return usage_error("the seed " + Quote(text) +
                           " is not a decimal whole number from 0 to 4294967295");
      }
      // Compares the numbers, not their spelling, so "--seed=7 --seed=007" is accepted.
      if (seed && *seed != *value) {
        return usage_error("two different seeds, " + std::to_string(*seed) + " and " +
                           std::to_string(*value));
      }
      seed = value;
    } else {
      // Short options cannot be run together: "-vh" ends up here, as does any plain operand.
      return usage_error("unrecognized argument " + Quote(arg));
    }
  }
  if (paper.has_value()) {
#if QUADSHEETS_WITH_PDF
    // Checked only now because --pdf, or --solutions, which implies it, may come after --paper.
    if (!line.options.pdf) return usage_error("option '--paper' goes with '--pdf'");
#else
    // Said as the refusal of --pdf says it, with or without --pdf.
    return usage_error("option '--paper' is not available: this quadsheets was built without "
                       "PDF support");
#endif
    line.options.paper = *paper;
  }
  if (layout.has_value()) {
#if QUADSHEETS_WITH_PDF
    // The name is looked up before the other rules, so an unknown layout is reported as such even
    // when --pdf is missing too.
    if (!TypesetLayoutNamed(*layout, &line.options.typeset_layout)) {
      return usage_error("unknown layout " + Quote(*layout) + "; the layouts are " +
                         TypesetLayoutNames());
    }
    if (!line.options.pdf) return usage_error("option '--layout' goes with '--pdf'");
    if (line.options.pdf_style == RunOptions::PdfStyle::kText) {
      return usage_error("option '--layout' is for typeset pages, not '--pdf=text'");
    }
#else
    return usage_error("option '--layout' is not available: this quadsheets was built without "
                       "PDF support");
#endif
  }
  // Tests whether a seed was given, not its value, so "--seed=0" is stored like any other.
  if (seed) line.options.seed = *seed;
  // Help wins over version when both are given, in either order.
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  }
  return line;
}

}  // namespace quadsheets
