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
//   Both are the program's own (services/screen), on an instance of its
//   own that never runs the program, made once.
//
// Needs QuadsheetsProgram (the program's loader) and fflate loaded first, and
// the program's WebAssembly, in base64, in the element #quadsheets-program.
(function (scope) {
  'use strict';

  const kOutputFolder = '/out';
  // Zip entries carry this date, in local time as zip dates are, so the
  // same files give the same zip bytes everywhere.
  const kZipDate = new Date(2000, 0, 1, 0, 0, 0);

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

  // Runs the program with `args` on a new instance; resolves to its exit
  // status, what it wrote on its two streams and the files of its folder.
  async function Run(args, environment) {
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

  let screen = null;

  // The instance that shows and marks sheets: main never runs on it.
  function Screen() {
    if (screen === null) screen = Compiled().then((module) => Instantiate(module, [], [], () => {}));
    return screen;
  }

  const Bytes = (text) => (typeof text === 'string' ? new TextEncoder().encode(text) : text);

  async function SheetView(text) {
    const program = await Screen();
    const bytes = Bytes(text);
    return program.ccall('quadsheets_sheet_view', 'string', ['array', 'number'], [bytes, bytes.length]);
  }

  // `answers`: the 36 fields, problem 1's two first. A field is one line.
  async function MarkSheet(text, answers) {
    const program = await Screen();
    const bytes = Bytes(text);
    const fields = answers.map((answer) => String(answer).replace(/[\r\n]/g, ' ') + '\n').join('');
    const marked = program.ccall('quadsheets_mark_sheet', 'string', ['array', 'number', 'string'],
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
                      ready: () => Compiled().then(() => true)};
})(window);
