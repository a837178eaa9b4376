// The program's interface in a page: quadsheets.make(options) runs the
// program compiled to WebAssembly on an instance of its own (fresh memory and
// files, so one make never sees another's state) and resolves to every file
// it wrote; quadsheets.zip(files) packs them reproducibly.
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
// The program is the same on every run and ends through exit. A run that
// the engine stops instead (a WebAssembly trap, an abort) counts for
// nothing and is run again on a new instance. WebKit's engine on x86-64
// Linux (WebKitGTK 2.50) also now and then computes a run wrongly without
// stopping it (a number in a PDF off in its fifth decimal: 3 makes of 5,850
// on a busy machine, beside 10 that it stopped; doc/browser.md): there a
// result stands only when two instances agree on it byte for byte.
//
// Needs QuadsheetsProgram (the program's loader) and fflate loaded first, and
// the program's WebAssembly, in base64, in the element #quadsheets-program.
(function (scope) {
  'use strict';

  const kOutputFolder = '/out';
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
    const args = ['-C', kOutputFolder];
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

  // Resolves to a new instance of the program; rejects where the browser
  // cannot make one (no memory for it, say), so that a make fails with a
  // message instead of never ending.
  function Instantiate(module, out, err, onExit) {
    return new Promise((resolve, reject) => {
      QuadsheetsProgram({
        noInitialRun: true,
        print: (line) => out.push(line),
        printErr: (line) => err.push(line),
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), reject);
          return {};
        },
        onAbort: (what) => reject(new Error('The program stopped: ' + what)),
        onExit,
        // The end of the run ends this instance only, never the page.
        quit: (code, thrown) => { onExit(code); throw thrown; },
      }).then(resolve, reject);
    });
  }

  // True when `error`, thrown by a call into an instance, stopped the
  // instance (a trap, an abort) rather than ending the program's run.
  const Stops = (error) => error instanceof WebAssembly.RuntimeError;

  // Resolves to the result of `attempt(i)` once kAgreeing of its results are
  // the same by `same`; an attempt whose instance was stopped gives none.
  // After kAttempts attempts, rejects saying what went wrong.
  async function Agreed(attempt, same) {
    const results = [];
    let stop = null;
    for (let i = 0; i < kAttempts; ++i) {
      let result;
      try {
        result = await attempt(i);
      } catch (error) {
        if (!Stops(error)) throw error;
        stop = error;
        continue;
      }
      if (results.filter((earlier) => same(earlier, result)).length + 1 >= kAgreeing) return result;
      results.push(result);
    }
    if (stop !== null) {
      throw new Error(`the browser stopped the program (${stop.message.replace(/ \(evaluating .*$/, '')})`);
    }
    throw new Error('the browser ran the program to different ends each time');
  }

  function SameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) {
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

  // Runs the program with `args` on a new instance; resolves to its exit
  // status, what it wrote on its two streams and the files of its folder.
  // Throws what stopped the instance where it was stopped.
  async function RunOnce(args, environment) {
    const module = await Compiled();
    const out = [];
    const err = [];
    let status = null;
    const program = await Instantiate(module, out, err, (code) => { status = code; });
    program.FS.mkdir(kOutputFolder);
    Object.assign(program.ENV, environment || {});
    const returned = program.callMain(args);
    if (status === null) status = returned;
    const files = {};
    for (const name of program.FS.readdir(kOutputFolder).sort()) {
      if (name === '.' || name === '..') continue;
      files[name] = program.FS.readFile(kOutputFolder + '/' + name);
    }
    return {status, out: out.join('\n'), err: err.join('\n'), files};
  }

  const Run = (args, environment) => Agreed(() => RunOnce(args, environment), SameRun);

  async function Make(options) {
    const run = await Run(ArgumentsFor(options || {}));
    if (run.status !== 0) {
      const error = new Error(run.err || run.out || 'quadsheets ended with status ' + run.status);
      error.status = run.status;
      throw error;
    }
    return run.files;
  }

  // The options this build of the program takes, from its own usage text.
  async function Usage() {
    return (await Run(['--help'])).out;
  }

  // The instances that show and mark sheets, one an opinion, main never run
  // on them; each is kept while its answers stand.
  let screens = [];

  function Screen(i) {
    if (!screens[i]) screens[i] = Compiled().then((module) => Instantiate(module, [], [], () => {}));
    return screens[i];
  }

  // Calls `name` on the screen instances, checked as a run is: each attempt
  // asks an instance of its own, and those that were stopped or outvoted
  // are left for new ones.
  async function OnScreen(name, returns, types, values) {
    const answers = [];
    const result = await Agreed(async (attempt) => {
      const program = await Screen(attempt);
      answers[attempt] = program.ccall(name, returns, types, values);
      return answers[attempt];
    }, (a, b) => a === b);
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

  scope.quadsheets = {make: Make, zip: Zip, zipName: ZipName, usage: Usage, run: Run,
                      sheetView: SheetView, markSheet: MarkSheet,
                      ready: () => Compiled().then(() => true), agreeing: kAgreeing};
})(window);
