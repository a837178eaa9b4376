// The program's interface in a page: quadsheets.make(options) runs the
// program compiled to WebAssembly, each run on an instance of its own (fresh
// memory and files, so one run never sees another's state), and resolves to
// every file it wrote; quadsheets.zip(files) packs them reproducibly.
//
//   quadsheets.make({seed, paper, style, solutions, layout, moodle, pdf})
//     seed       the collection's seed as the program reads it (a decimal
//                string or number); empty or absent: the standard collection
//     paper      the PDFs' paper, "a4" unless given
//     style      the PDFs' style, passed on as --pdf=STYLE; absent: --pdf
//     solutions  true: --solutions
//     layout     the typeset pages' layout, passed on as --layout=LAYOUT
//     moodle     true: --moodle (the quiz file)
//     pdf        false: the text files alone
//   resolves to {NAME: Uint8Array}, names in order; rejects with an Error
//   whose message is the program's own and whose status is its exit status.
//
//   quadsheets.sheetView(text)       a sheet's text (the bytes of a .QIZ
//                                    file the program wrote) as HTML, or ""
//   quadsheets.markSheet(text, answers)
//                                    the 36 answers marked: {score, right}
//   Both are the program's own (services/screen), on instances of their
//   own that never run the program, kept while their answers stand.
//
//   quadsheets.ready()               starts the workers; resolves once the
//                                    program is compiled
//   quadsheets.warmUp()              has the workers make runs of their
//                                    own while the page asks for none, so
//                                    that the engine compiles the hot code
//                                    before a make; resolves once they end
//   quadsheets.runOnce(args, sets, environment)
//                                    one run, in a worker where the page
//                                    has them: {status, out, err, files}
//   quadsheets.configure({workers, timeLimitMs})
//                                    how many workers, and how long a run
//                                    in one may take; resolves to them
//
// The runs are made in Web Workers (web/run-worker.js), so that a make's
// PDFs are made at once on several processors: its sets are shared among
// runs, each of which writes every text and the PDFs of its own sets, and
// the make is their files joined, checked to hold the same texts. A worker
// that gives no answer within the time limit is ended. Where the browser
// gives the page no worker, the runs are made on the page's own thread.
//
// The program is the same on every run and ends through exit. A run that
// the engine stops instead (a WebAssembly trap, an abort, the time limit)
// counts for nothing and is run again on a new instance. WebKit's engine on
// x86-64 Linux (WebKitGTK 2.50) also now and then computes a run wrongly
// without stopping it (a number in a PDF off in its fifth decimal: 3 makes
// of 5,850 on a busy machine, beside 10 that it stopped; doc/browser.md):
// there a result stands only when two instances agree on it byte for byte.
//
// Needs QuadsheetsProgram (the program's loader, in the script element
// #quadsheets-loader), QuadsheetsRuns (web/run-worker.js, in the script
// element #quadsheets-worker) and fflate loaded first, and the program's
// WebAssembly, in base64, in the element #quadsheets-program.
(function (scope) {
  'use strict';

  // Zip entries carry this date, in local time as zip dates are, so the
  // same files give the same zip bytes everywhere.
  const kZipDate = new Date(2000, 0, 1, 0, 0, 0);

  // JavaScriptCore, WebKit's engine (the one whose errors carry a line
  // number as `line`), is trusted with a result only where two instances
  // agree on it; the other engines with the first whole one.
  const kAgreeing = typeof new Error().line === 'number' ? 2 : 1;
  // How many results may be tried before a call fails: room for one
  // stopped or differing result beside the agreeing ones.
  const kAttempts = kAgreeing + 2;

  // The program's sets, whose PDFs a make may share among several runs.
  const kSets = 10;
  const kEverySet = (1 << kSets) - 1;
  // At most this many workers run the program at once. More are no faster
  // (every run writes every text), and each holds an instance's memory:
  // five, a share of two sets each, made a make in Chromium and Firefox a
  // tenth faster than four and as fast as six. In WebKit, where each share
  // is two runs, six (three shares) make it a sixth faster than four, now
  // that each worker keeps one memory; more would pass the eight memories
  // the engine checks fast, with the two that show sheets
  // (doc/performance.md).
  const kMostWorkers = kAgreeing === 1 ? 5 : 6;

  // How the page runs the program (quadsheets.configure).
  const settings = {
    // Workers that run the program, one a processor up to kMostWorkers;
    // none: each run on the page's own thread.
    workers: Math.max(1, Math.min(kMostWorkers, navigator.hardwareConcurrency || 1)),
    // A run in a worker that has not begun this long after it was handed
    // over, or not ended this long after it began, is stopped, and counts
    // as a run the engine stopped. Native runs end in well under a second.
    timeLimitMs: 30000,
  };

  let compiled = null;

  function ProgramBytes() {
    const text = document.getElementById('quadsheets-program').textContent.trim();
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // The program is compiled once; each run instantiates it anew.
  function Compiled() {
    if (compiled === null) compiled = WebAssembly.compile(ProgramBytes());
    return compiled;
  }

  function ArgumentsFor(options) {
    const args = [];
    const seed = options.seed === undefined || options.seed === null ? '' : String(options.seed);
    if (seed !== '') args.push('--seed=' + seed);
    if (options.pdf !== false) {
      args.push(options.style ? '--pdf=' + options.style : '--pdf');
      args.push('--paper=' + (options.paper || 'a4'));
    }
    if (options.solutions) args.push('--solutions');
    if (options.layout) args.push('--layout=' + options.layout);
    if (options.moodle) args.push('--moodle');
    return args;
  }

  // A run that did not end within the time limit, stopped by the page.
  class Overran extends Error {}
  const Overrun = () => new Overran(`the program did not end within ${settings.timeLimitMs / 1000} seconds`);

  // `promise`, an instance being made on the page's thread, or an Overran
  // where it has not settled within the time limit: WebKit's engine now and
  // then never settles one, and nothing else would end the wait.
  function WithinLimit(promise) {
    let timer;
    const limit = new Promise((_, reject) => {
      timer = setTimeout(() => reject(Overrun()), settings.timeLimitMs);
    });
    return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
  }

  // True when `error`, thrown by a call into an instance, stopped the
  // instance (a trap, an abort, the time limit) rather than ending the
  // program's run.
  const Stops = (error) => error instanceof WebAssembly.RuntimeError || error instanceof Overran;

  const Differ = () => new Error('the browser ran the program to different ends each time');

  function StopMessage(stop) {
    if (stop instanceof Overran) return stop.message;
    return `the browser stopped the program (${stop.message.replace(/ \(evaluating .*$/, '')})`;
  }

  // Resolves to a result of `attempt(i)` once kAgreeing of its results are
  // the same by `same`; an attempt whose instance was stopped gives none.
  // The first kAgreeing attempts run at once, any more one at a time.
  // After kAttempts attempts, rejects saying what went wrong.
  async function Agreed(attempt, same) {
    const results = [];
    let stop = null;
    let tried = 0;
    const Try = async () => {
      try {
        results.push(await attempt(tried++));
      } catch (error) {
        if (!Stops(error)) throw error;
        stop = error;
      }
    };
    await Promise.all(Array.from({length: kAgreeing}, Try));
    for (;;) {
      const agreed = results.find((result) => results.filter((other) => same(other, result)).length >= kAgreeing);
      if (agreed !== undefined) return agreed;
      if (tried >= kAttempts) break;
      await Try();
    }
    if (stop !== null) throw new Error(StopMessage(stop));
    throw Differ();
  }

  // Compared four bytes at a time where both start on a word.
  function SameBytes(a, b) {
    if (a.length !== b.length) return false;
    let i = 0;
    if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
      const words = a.length >> 2;
      const x = new Int32Array(a.buffer, a.byteOffset, words);
      const y = new Int32Array(b.buffer, b.byteOffset, words);
      for (let w = 0; w < words; ++w) {
        if (x[w] !== y[w]) return false;
      }
      i = words * 4;
    }
    for (; i < a.length; ++i) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  function SameRun(a, b) {
    const names = Object.keys(a.files);
    return a.status === b.status && a.out === b.out && a.err === b.err &&
           names.join('/') === Object.keys(b.files).join('/') &&
           names.every((name) => SameBytes(a.files[name], b.files[name]));
  }

  // Runs the program with `args` on a new instance on the page's thread,
  // making the PDFs of `sets`; resolves to its exit status, what it wrote on
  // its two streams and the files it wrote. Throws what stopped the
  // instance where it was stopped (an instance not made within the time
  // limit among them), and rejects where the browser cannot make an
  // instance (no memory for one, say), so that a make fails with a message
  // instead of never ending.
  async function RunHere(args, sets, environment) {
    const made = QuadsheetsRuns.Instantiate(await Compiled());
    const program = await WithinLimit(made.program);
    return QuadsheetsRuns.Run(made, program, {args, sets, environment})[0];
  }

  // The workers (web/run-worker.js), each running one run at a time, and
  // the runs waiting for one. They are made when the page is ready; where
  // the browser makes none, every run is on the page's thread.
  let runners = [];
  const waiting = [];
  // The runs of a warm-up (WarmUp), handed over while none of `waiting`
  // waits.
  const warming = [];
  let lastJob = 0;
  let workerUrl = null;
  let workerSource = null;
  let workersFail = false;

  // The workers' script: the loader and web/run-worker.js, as the page's
  // elements hold them when the worker is made.
  function WorkerUrl() {
    const source = document.getElementById('quadsheets-loader').textContent + '\n' +
                   document.getElementById('quadsheets-worker').textContent;
    if (source !== workerSource) {
      workerSource = source;
      workerUrl = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    }
    return workerUrl;
  }

  const UsesWorkers = () => settings.workers > 0 && !workersFail && typeof Worker === 'function';

  function NewRunner(module) {
    const runner = {worker: new Worker(WorkerUrl()), job: null, answered: false, idleSince: performance.now()};
    runner.worker.onmessage = ({data}) => Answered(runner, data);
    runner.worker.onerror = (event) => {
      event.preventDefault();
      // A worker that fails before its first answer will not work here:
      // the runs go to the page's thread from now on.
      if (!runner.answered) workersFail = true;
      Replace(runner, new WebAssembly.RuntimeError('its worker failed'));
    };
    runner.worker.postMessage({module});
    return runner;
  }

  // Makes the workers where there are fewer than the settings ask for.
  async function StartRunners() {
    const module = await Compiled();
    try {
      while (UsesWorkers() && runners.length < settings.workers) runners.push(NewRunner(module));
    } catch {
      workersFail = true;  // the browser refuses the page a worker
    }
  }

  // Hands the waiting runs to idle workers, the longest idle first: its
  // next instance, made while it waited, is the likeliest to be ready.
  function Dispatch() {
    const idle = runners.filter((runner) => runner.job === null).sort((a, b) => a.idleSince - b.idleSince);
    for (const runner of idle) {
      const job = waiting.shift() || warming.shift();
      if (job === undefined) return;
      runner.job = job;
      Limit(runner);
      runner.worker.postMessage({id: job.id, args: job.args, sets: job.sets, environment: job.environment});
    }
  }

  // Ends `runner`'s worker if its run has not moved on within the limit.
  function Limit(runner) {
    runner.job.timer = setTimeout(() => {
      Replace(runner, Overrun());
    }, settings.timeLimitMs);
  }

  // What a worker says of its run. The time limit counts from the run's
  // handing over, for an instance may never be made (WebKit's engine now
  // and then never settles one), and again from its start, for a worker
  // just made may take a while to start.
  function Answered(runner, data) {
    const job = runner.job;
    if (job === null || job.id !== data.id) return;
    clearTimeout(job.timer);
    if (data.begun) {
      Limit(runner);
      return;
    }
    runner.job = null;
    runner.answered = true;
    runner.idleSince = performance.now();
    if (data.run) job.resolve(data.run);
    else if (data.stopped !== undefined) job.reject(new WebAssembly.RuntimeError(data.stopped));
    else job.reject(new Error(data.failed));
    Dispatch();
  }

  // Ends `runner`'s worker, failing its run with `error`, and puts a new
  // one in its place.
  function Replace(runner, error) {
    const job = runner.job;
    if (job !== null) clearTimeout(job.timer);
    runner.worker.terminate();
    runners = runners.filter((other) => other !== runner);
    if (job !== null) job.reject(error);
    StartRunners().then(() => {
      if (!UsesWorkers()) {
        // Those left waiting run on the page's thread instead; a warm-up
        // there would only hold the page up.
        for (const left of waiting.splice(0)) RunHere(left.args, left.sets, left.environment).then(left.resolve, left.reject);
        DropWarmUp();
      }
      Dispatch();
    });
  }

  // One run of the program on an instance of its own, in a worker where the
  // page has them: main's arguments, the sets whose PDFs it makes (a bit
  // each), variables of its environment. Resolves to {status, out, err,
  // files}; rejects with what stopped it where it was stopped.
  async function RunOnce(args, sets = kEverySet, environment = {}) {
    await StartRunners();
    if (!UsesWorkers()) return RunHere(args, sets, environment);
    return new Promise((resolve, reject) => {
      waiting.push({id: ++lastJob, args, sets, environment, resolve, reject});
      Dispatch();
    });
  }

  // The first makes in a page are slow while the engine compiles the
  // program's hot code for it, and in WebKit's engine most: there the first
  // took 0.5 to 1.6 s and the next few twice as long as later ones, every
  // worker stalled while the engine puts in place what it compiled. What it
  // compiles serves every worker. So once the page is ready its workers
  // make this many makes' worth of runs of their own (the standard
  // collection with its PDFs, shared as a make shares them), handed over
  // only while no run of the page's waits, their results counting for
  // nothing; a teacher's first make then finds the code compiled.
  const kWarmUpMakes = 5;

  // Resolves once every run of the warm-up has ended or was dropped; at
  // once where the runs are made on the page's thread, which the warm-up
  // would hold up. A make with PDFs drops the runs not yet handed over: it
  // compiles the same code, and they would only hold up the next make.
  // Configure drops them too.
  async function WarmUp() {
    const drops = warmUpDrops;
    await StartRunners();
    if (!UsesWorkers() || warmUpDrops !== drops) return;
    const ends = [];
    for (let i = 0; i < kWarmUpMakes; ++i) {
      for (const sets of Shares()) {
        for (let k = 0; k < kAgreeing; ++k) {
          ends.push(new Promise((resolve) => {
            warming.push({id: ++lastJob, args: ['--pdf', '--paper=a4'], sets, environment: {},
                          resolve, reject: resolve, drop: resolve});
          }));
        }
      }
    }
    Dispatch();
    await Promise.all(ends);
  }

  // Counts the drops, so that a warm-up asked for before one has none.
  let warmUpDrops = 0;

  function DropWarmUp() {
    ++warmUpDrops;
    for (const job of warming.splice(0)) job.drop();
  }

  // quadsheets.runOnce is looked up at each call, so that the page's tests
  // can stand a faulty engine in for it.
  const Run = (args, environment, sets = kEverySet) =>
    Agreed(() => scope.quadsheets.runOnce(args, sets, environment), SameRun);

  // How a make's PDFs are shared among runs: as many runs as there are
  // workers for them, each the PDFs of neighbouring sets, every run with
  // the texts of all.
  function Shares() {
    const count = Math.max(1, Math.min(kSets, Math.floor((UsesWorkers() ? settings.workers : 0) / kAgreeing)));
    return Array.from({length: count}, (_, k) => {
      const first = Math.floor(k * kSets / count);
      const end = Math.floor((k + 1) * kSets / count);
      return ((1 << end) - 1) & ~((1 << first) - 1);
    });
  }

  // A make's runs as the one run that made them all: the first run's status,
  // messages and texts, and each set's PDFs from the run that made them.
  // Runs that differ in anything else are no result.
  function Joined(runs, shares) {
    const [first] = runs;
    if (runs.length === 1 || first.status !== 0) return first;
    const texts = Object.keys(first.files).filter((name) => !/\.PDF$/.test(name)).length;
    const files = {};
    runs.forEach((run, k) => {
      if (run.status !== first.status || run.out !== first.out || run.err !== first.err) throw Differ();
      let same_texts = 0;
      for (const [name, bytes] of Object.entries(run.files)) {
        const pdf = /^ROOTWK(\d)[XS]?\.PDF$/.exec(name);
        if (pdf) {
          if ((shares[k] >> Number(pdf[1]) & 1) === 0) throw Differ();
        } else if (!(name in first.files) || !SameBytes(bytes, first.files[name])) {
          throw Differ();
        } else {
          ++same_texts;
        }
        files[name] = bytes;
      }
      if (same_texts !== texts) throw Differ();
    });
    const sorted = {};
    for (const name of Object.keys(files).sort()) sorted[name] = files[name];
    return {status: first.status, out: first.out, err: first.err, files: sorted};
  }

  async function Make(options) {
    options = options || {};
    const args = ArgumentsFor(options);
    if (options.pdf !== false) DropWarmUp();
    const shares = options.pdf === false ? [kEverySet] : Shares();
    const run = Joined(await Promise.all(shares.map((sets) => Run(args, {}, sets))), shares);
    if (run.status !== 0) {
      const error = new Error(run.err || run.out || 'quadsheets ended with status ' + run.status);
      error.status = run.status;
      throw error;
    }
    return run.files;
  }

  // The options this build of the program takes, from its own usage text,
  // asked on the page's thread while the workers start.
  async function Usage() {
    return (await Agreed(() => RunHere(['--help'], kEverySet, {}), SameRun)).out;
  }

  // Sets how the page runs the program: {workers, timeLimitMs}, as
  // `settings` says; resolves to the settings as they now are.
  // REQUIRES: no run but a warm-up's is under way.
  async function Configure(changes) {
    Object.assign(settings, changes);
    DropWarmUp();
    for (const runner of runners.splice(0)) {
      // A warm-up's run may be under way; nothing waits for it but the
      // warm-up.
      if (runner.job !== null && runner.job.drop) {
        clearTimeout(runner.job.timer);
        runner.job.drop();
      }
      runner.worker.terminate();
    }
    await StartRunners();
    return {...settings};
  }

  // The instances that show and mark sheets, one an opinion, main never run
  // on them; each is kept while its answers stand.
  let screens = [];

  function Screen(i) {
    if (!screens[i]) screens[i] = Compiled().then((module) => WithinLimit(QuadsheetsRuns.Instantiate(module).program));
    return screens[i];
  }

  // Calls `name` on the screen instances, checked as a run is: each attempt
  // asks an instance of its own, and those that were stopped or outvoted
  // are left for new ones; where no answer stands, every one is left.
  async function OnScreen(name, returns, types, values) {
    const answers = [];
    let result;
    try {
      result = await Agreed(async (attempt) => {
        const program = await Screen(attempt);
        answers[attempt] = program.ccall(name, returns, types, values);
        return answers[attempt];
      }, (a, b) => a === b);
    } catch (error) {
      screens = [];
      throw error;
    }
    screens = screens.filter((_, i) => answers[i] === result).slice(0, kAgreeing);
    return result;
  }

  const Bytes = (text) => (typeof text === 'string' ? new TextEncoder().encode(text) : text);

  async function SheetView(text) {
    const bytes = Bytes(text);
    return OnScreen('quadsheets_sheet_view', 'string', ['array', 'number'], [bytes, bytes.length]);
  }

  // `answers`: the 36 fields, problem 1's two first. A field is one line.
  async function MarkSheet(text, answers) {
    const bytes = Bytes(text);
    const fields = answers.map((answer) => String(answer).replace(/[\r\n]/g, ' ') + '\n').join('');
    const marked = await OnScreen('quadsheets_mark_sheet', 'string', ['array', 'number', 'string'],
                                  [bytes, bytes.length, fields]);
    const parts = /^(\d+) ([01]+)$/.exec(marked);
    if (!parts || parts[2].length !== answers.length) throw new Error('The sheet could not be marked.');
    return {score: Number(parts[1]), right: Array.from(parts[2], (c) => c === '1')};
  }

  function Zip(files) {
    const entries = {};
    for (const name of Object.keys(files).sort()) entries[name] = [files[name], {mtime: kZipDate}];
    return fflate.zipSync(entries, {level: 6, mtime: kZipDate});
  }

  function ZipName(seed) {
    // A seed the program took is digits; its name has no leading zeros.
    const text = seed === undefined || seed === null ? '' : String(seed).trim().replace(/^0+(?=\d)/, '');
    return text === '' ? 'quadsheets-standard.zip' : 'quadsheets-seed-' + text + '.zip';
  }

  scope.quadsheets = {make: Make, zip: Zip, zipName: ZipName, usage: Usage, run: Run, runOnce: RunOnce,
                      sheetView: SheetView, markSheet: MarkSheet, configure: Configure, shares: Shares,
                      ready: () => StartRunners().then(() => true), warmUp: WarmUp, agreeing: kAgreeing};
})(window);
