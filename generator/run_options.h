// What a run is asked to do, decided by the command line and handed to the
// run as one value. A default-constructed RunOptions is the run of the
// program started with no arguments: the default collection's 110 text files
// and nothing else.

#ifndef QUADSHEETS_GENERATOR_RUN_OPTIONS_H_
#define QUADSHEETS_GENERATOR_RUN_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "services/pdf/pdf_pages.h"
#include "services/pdf/typeset_design.h"
#include "services/arithmetic/random_source.h"

namespace quadsheets {

struct RunOptions {
  // --seed: the collection's seed, none for the default collection. A
  // seeded collection's sheets and keys name the seed in their headings;
  // the seed chooses only where the pseudo-random source starts
  // (StartingRandomState).
  std::optional<std::uint32_t> seed;
  // --pdf: also write each set's PDFs: typeset, its ten sheets in
  // ROOTWK<q>.PDF and its key in ROOTWK<q>X.PDF; or with --pdf=text, the
  // sheets and the key as their texts show them, all in ROOTWK<q>.PDF.
  bool pdf = false;
  enum class PdfStyle : unsigned char { kTypeset, kText };
  PdfStyle pdf_style = PdfStyle::kTypeset;
  // --solutions (with --pdf implied): also each set's worked solutions,
  // ROOTWK<q>S.PDF.
  bool solutions = false;
  // --moodle: also write ROOTWKMD.XML, the collection as a Moodle quiz,
  // each sheet one question (generator/set_moodle.h).
  bool moodle = false;
  // The sets whose PDFs the run makes, set q's as bit q: every set's,
  // except where the page shares one make's PDFs among several runs, each
  // on an instance of its own (generator/main.cc). Every run writes every
  // text, whichever sets it makes PDFs of.
  static constexpr std::uint16_t kEverySet = 0x3FF;
  std::uint16_t pdf_sets = kEverySet;
  // --paper: the paper's name; empty for the machine's default paper.
  std::string paper;
  // The pages of the PDFs, resolved from the paper before the run starts.
  PdfLayout pdf_layout;
  // --layout: how roomy the typeset pages are (typeset_design.h), on any
  // paper; not to be confused with pdf_layout, the paper's geometry.
  TypesetLayout typeset_layout = TypesetLayout::kCompact;
  // -v: a failure report adds a line naming the file and the host's reason.
  bool verbose = false;
  // --sync: every file, and then the directory, is flushed to the device
  // before the run reports success.
  bool sync = false;
  // The directory the run writes into, as messages name it: the path that
  // -C gave, "." for the current directory.
  std::string directory = ".";

  // Whether the run makes set q's PDFs.
  bool MakesPdfsOf(int q) const { return pdf && (pdf_sets >> q & 1) != 0; }
  bool IsDefaultCollection() const { return !seed.has_value(); }
  // The state the pseudo-random source starts from: the standard starting
  // state, or the seed's (services/arithmetic/random_source.h).
  std::uint32_t StartingRandomState() const {
    return seed ? SeedStartingState(*seed) : kStartingRandomState;
  }
};

}  // namespace quadsheets

#endif  // QUADSHEETS_GENERATOR_RUN_OPTIONS_H_
