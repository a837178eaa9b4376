// Builds quadsheets.html: the page's template with everything it needs put
// inside it (the program's loader and WebAssembly, the zip library, the
// page's script and style), so that the one file works from any folder,
// offline, and asks for nothing.
//
//   node build-page.mjs --program quadsheets.js --wasm quadsheets.wasm
//                       --fflate fflate/umd/index.js --version V --out quadsheets.html
//                       --lgpl LGPL-3 --gpl GPL-3 --musl COPYRIGHT
import {readFileSync, writeFileSync, renameSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const name of ['program', 'wasm', 'fflate', 'version', 'out', 'lgpl', 'gpl', 'musl']) {
  if (!args[name]) {
    console.error(`build-page: --${name} is missing`);
    process.exit(2);
  }
}

// A script inlined into the page must not end its own element early.
const script = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
const read = (path) => readFileSync(path, 'utf8');
// A text shown as it is inside an element.
const html = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

const parts = {
  STYLE: read(join(here, 'page.css')),
  VERSION: args.version,
  WASM: readFileSync(args.wasm).toString('base64').replace(/.{1,76}/g, '$&\n').trimEnd(),
  FFLATE: script(read(args.fflate)),
  // The notices the page's copies need: quadsheets' own and fflate's.
  LICENSE: html(read(join(here, '..', 'LICENSE')).trimEnd()),
  FFLATELICENSE: html(read(join(dirname(args.fflate), '..', 'LICENSE')).trimEnd()),
  // GMP and MPFR are compiled in: the LGPL 3 travels with them, and the
  // GPL 3 whose additions it is.
  LGPL: html(read(args.lgpl).trimEnd()),
  GPL: html(read(args.gpl).trimEnd()),
  // emscripten's C library, compiled in: its MIT-style notice.
  MUSLLICENSE: html(read(args.musl).trimEnd()),
  PROGRAM: script(read(args.program)),
  INTERFACE: script(read(join(here, 'interface.js'))),
  // The program's runs, on the page's thread and as the script of the
  // workers, which the page makes from it and the loader.
  WORKER: script(read(join(here, 'run-worker.js'))),
  PAGE: script(read(join(here, 'page.js'))),
};
const page = read(join(here, 'page.html')).replace(/@@([A-Z]+)@@/g, (whole, name) => {
  if (!(name in parts)) throw new Error(`build-page: the template names an unknown part ${whole}`);
  return parts[name];
});
writeFileSync(args.out + '.new', page);
renameSync(args.out + '.new', args.out);
