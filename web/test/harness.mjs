// What the page's tests share: the built page and the native program they
// compare it with, the browsers (Debian's, never a downloaded one), a count
// of the requests a page makes, and the files a make returns, as digests.
//
//   QUADSHEETS_PAGE         the page (build/web/quadsheets.html)
//   QUADSHEETS_NATIVE       the native program (build/release/quadsheets)
//   QUADSHEETS_WEB_MODULES  the npm packages (build/deps/web/npm/node_modules)
//   QUADSHEETS_CHROMIUM, QUADSHEETS_FIREFOX   the browsers (WebKit: webdriver.mjs)
import {execFileSync, spawnSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pagePath = process.env.QUADSHEETS_PAGE || join(root, 'build/web/quadsheets.html');
export const nativePath = process.env.QUADSHEETS_NATIVE || join(root, 'build/release/quadsheets');
const modules = process.env.QUADSHEETS_WEB_MODULES || join(root, 'build/deps/web/npm/node_modules');
const require = createRequire(join(modules, 'index.js'));
export const puppeteer = require('puppeteer-core');
export const fflate = require('fflate');
export const pageUrl = pathToFileURL(pagePath).href;

// The digests of a golden manifest of tests/golden, by name.
export function GoldenDigests(manifest) {
  const digests = {};
  for (const line of readFileSync(join(root, 'tests/golden', manifest), 'utf8').split('\n')) {
    const [digest, name] = line.trim().split(/\s+/);
    if (name) digests[name] = digest;
  }
  return digests;
}

export const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

export function Digests(files) {
  const digests = {};
  for (const name of Object.keys(files).sort()) digests[name] = sha256(files[name]);
  return digests;
}

// The native program's files for `args`, as digests, from a folder of its own.
export function NativeDigests(args) {
  const dir = mkdtempSync(join(tmpdir(), 'quadsheets-native-'));
  try {
    execFileSync(nativePath, ['-C', dir, ...args], {stdio: ['ignore', 'ignore', 'pipe'], timeout: 60000});
    const files = {};
    for (const name of readdirSync(dir)) files[name] = readFileSync(join(dir, name));
    return Digests(files);
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// The native program's refusal of `args`: its status and its message.
export function NativeRefusal(args) {
  const dir = mkdtempSync(join(tmpdir(), 'quadsheets-native-'));
  try {
    const run = spawnSync(nativePath, ['-C', dir, ...args], {encoding: 'utf8', timeout: 60000});
    return {status: run.status, message: run.stderr.trimEnd()};
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// The same arguments the page's interface hands the program.
export function ArgumentsFor({seed, paper, style, solutions, layout, moodle}) {
  const args = [];
  if (seed !== undefined && seed !== '') args.push('--seed=' + seed);
  args.push(style ? '--pdf=' + style : '--pdf', '--paper=' + (paper || 'a4'));
  if (solutions) args.push('--solutions');
  if (layout) args.push('--layout=' + layout);
  if (moodle) args.push('--moodle');
  return args;
}

// The native program's usage text.
export function NativeUsage() {
  return execFileSync(nativePath, ['--help'], {encoding: 'utf8', timeout: 60000});
}

// The native program's text files for `args` (no PDFs), by name.
export function NativeTexts(args) {
  const dir = mkdtempSync(join(tmpdir(), 'quadsheets-native-'));
  try {
    execFileSync(nativePath, ['-C', dir, ...args], {stdio: ['ignore', 'ignore', 'pipe'], timeout: 60000});
    const files = {};
    for (const name of readdirSync(dir)) files[name] = readFileSync(join(dir, name), 'latin1');
    return files;
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

function Required(path, what) {
  if (!existsSync(path)) throw new Error(`${what} not found at ${path}`);
  return path;
}

// Chromium headless; as root it cannot use its sandbox, and only then is
// it told not to.
export async function LaunchChromium() {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return puppeteer.launch({
    executablePath: Required(process.env.QUADSHEETS_CHROMIUM || '/usr/bin/chromium', 'Chromium'),
    headless: true,
    args,
  });
}

export async function LaunchFirefox() {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: Required(process.env.QUADSHEETS_FIREFOX || '/usr/bin/firefox-esr', 'Firefox'),
    headless: true,
  });
}

// Runs quadsheets.make(options) in the page a driver (engine.mjs) drives:
// the files' digests, or the refusal's message and status.
export async function MakeInPage(driver, options) {
  const result = await driver.evaluate(async (options) => {
    const base64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    };
    try {
      const files = await quadsheets.make(options);
      const encoded = {};
      for (const name of Object.keys(files)) encoded[name] = base64(files[name]);
      return {files: encoded, zip: base64(quadsheets.zip(files))};
    } catch (error) {
      return {refusal: {status: error.status, message: error.message}};
    }
  }, options);
  if (result.refusal) return result;
  const files = {};
  for (const name of Object.keys(result.files)) files[name] = Buffer.from(result.files[name], 'base64');
  return {files, digests: Digests(files), zip: Buffer.from(result.zip, 'base64')};
}
