/*
 * Runs the whole collection through shared state: the counters state.q and state.j also tell the
 * header and problem routines which set and sheet they are writing. A set's eleven files stay open
 * together, because each problem block writes to all ten sheets and then to the key. All draws
 * share one stream, so an added or moved NextRandom changes the problems that follow.
 */
#include "generator/driver.h"

#include <string>

#include "generator/catalogue.h"
#include "generator/collection.h"
#include "generator/layout.h"
#include "generator/routines.h"
#include "generator/set_moodle.h"
#include "generator/set_pdf.h"
#include "generator/state.h"
#include "services/arithmetic/arithmetic.h"
#include "services/channels/channels.h"
#include "services/arithmetic/random_source.h"
#include "services/channels/start.h"
#include "services/host/host_files.h"

namespace quadsheets {

namespace {

constexpr std::int16_t kRecordLength = 128;

}  // namespace

void RunWorksheets(const RunOptions& options) {
  StartServices(options.StartingRandomState());
  SetSyncWrites(options.sync);
  const DirectoryClaim claim = ClaimDirectory(options);
  KeepClosedTexts(options.pdf || options.moodle);
  const std::string collection = CollectionNote(options);
  NextRandom();
  NextRandom();
  CountFrom(state.q, 0, 9, [&options, &collection, &claim] {
    float discard = 0;
    CountFrom(discard, 1, state.q, [] { NextRandom(); });
    state.KeyFormat = kKeyPicture;
    RemoveOlderFiles(static_cast<int>(state.q), claim);
    OpenOutput("ROOTWK" + NumText(state.q) + "X.KEY", kKeyChannel, kRecordLength);
    WriteKeyHeader(collection);
    CountFrom(state.j, 1, 10, [&collection] {
      // Sheets count from 1 but file digits from 0: q = 3 and j = 10 give ROOTWK39.QIZ.
      std::string name = "ROOTWK" + NumText(state.q) +
                         NumText(Narrow(Widen(state.j) - Extended(1))) + ".QIZ";
      OpenOutput(name, SheetChannel(), kRecordLength);
      WriteSheetHeader(collection);
    });
    for (int n = 1; n <= kProblemCount; ++n) {
      RunProblemBlock(kProblemCatalogue[n - 1], n == kProblemCount);
    }
    // The sheets get their form feed inside the last block; the key's must wait until that block
    // has written its two answer rows.
    WriteText(kKeyChannel, CharText(kFormFeed));
    CloseAll();
    if (options.MakesPdfsOf(static_cast<int>(state.q))) QueueSetPdf(static_cast<int>(state.q), options);
    if (options.moodle) AddSetToMoodleQuiz();
  });
  if (options.pdf) PlaceSetPdfs();
  if (options.moodle) PlaceMoodleQuiz(options);
  FlushCollection(options);
  EndRun();
}

}  // namespace quadsheets
