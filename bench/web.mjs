// The browser edition's speed in each engine, side by side: Chromium,
// Firefox ESR and WebKitGTK, driven as the page's tests drive them
// (web/test/engine.mjs). For each engine, in interleaved rounds: the native
// release program's run of seed 2027 with its PDFs against the page's make
// of the same (quadsheets.make), in its workers and, for comparison, on the
// page's own thread; the page's load from navigation to ready; and a sheet
// chosen by its link until it is on screen, of a collection the page has
// not made yet (its texts made first) and of one it has. Prints the
// medians; the targets: ready within 300 ms, a make at most 2.5 times the
// native run, a chosen sheet within 100 ms.
//
//   node bench/web.mjs   (ROUNDS=5 RUNS=5 ENGINES=chromium,firefox,webkit;
//                         QUADSHEETS_PAGE and QUADSHEETS_NATIVE as for web/test)
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {LaunchChromiumDriver, LaunchFirefoxDriver, LaunchWebKitDriver} from '../web/test/engine.mjs';
import {nativePath} from '../web/test/harness.mjs';

const rounds = Number(process.env.ROUNDS || 5);
const runs = Number(process.env.RUNS || 5);
const kEngines = {chromium: LaunchChromiumDriver, firefox: LaunchFirefoxDriver, webkit: LaunchWebKitDriver};
const engines = (process.env.ENGINES || 'chromium,firefox,webkit').split(',');
const args = ['--seed=2027', '--pdf', '--paper=a4'];
const options = {seed: '2027', paper: 'a4'};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// A native run, each into an empty folder of its own, timed from its start
// to its end as a person starting it would see.
function NativeRun() {
  const dir = mkdtempSync(join(tmpdir(), 'quadsheets-bench-'));
  try {
    const start = process.hrtime.bigint();
    execFileSync(nativePath, ['-C', dir, ...args], {stdio: 'ignore'});
    return Number(process.hrtime.bigint() - start) / 1e6;
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

const timeMake = (driver) => driver.evaluate(async (options) => {
  const start = performance.now();
  await quadsheets.make(options);
  return performance.now() - start;
}, options);

// From the link's change until the sheet stands in the page.
const timeSheet = (driver, hash) => driver.evaluate((hash) => new Promise((resolve) => {
  const root = document.documentElement;
  const start = performance.now();
  const observer = new MutationObserver(() => {
    if (root.dataset.sheet === '37') {
      observer.disconnect();
      resolve(performance.now() - start);
    }
  });
  observer.observe(root, {attributes: true, attributeFilter: ['data-sheet']});
  location.hash = hash;
}), hash);

const figures = [];
let seed = 100;
for (const engine of engines) {
  const driver = await kEngines[engine]();
  try {
    await driver.open();
    // One of each first, unmeasured: the caches are warm for both.
    NativeRun();
    await timeMake(driver);
    const native = [];
    const made = [];
    const here = [];
    const loads = [];
    const fresh = [];
    const known = [];
    for (let round = 0; round < rounds; ++round) {
      for (let i = 0; i < runs; ++i) native.push(NativeRun());
      for (let i = 0; i < runs; ++i) made.push(await timeMake(driver));
      const usual = await driver.evaluate(() => quadsheets.configure({}));
      await driver.evaluate(() => quadsheets.configure({workers: 0}));
      await timeMake(driver);
      for (let i = 0; i < runs; ++i) here.push(await timeMake(driver));
      await driver.evaluate((usual) => quadsheets.configure(usual), usual);
      await driver.open();
      loads.push(Number(await driver.evaluate(() => document.documentElement.dataset.readyAt)));
      for (let i = 0; i < runs; ++i) {
        const hash = `seed=${++seed}&sheet=37`;
        fresh.push(await timeSheet(driver, hash));
        await driver.evaluate(() => { location.hash = ''; });
        known.push(await timeSheet(driver, hash));
        await driver.evaluate(() => { location.hash = ''; });
      }
    }
    figures.push({engine, native: median(native), make: median(made), here: median(here), load: median(loads),
                  fresh: median(fresh), known: median(known), count: made.length});
  } finally {
    await driver.close();
  }
}

console.log(`== ${rounds} interleaved rounds of ${runs} each: seed 2027 with its PDFs on A4; medians in ms`);
console.log('engine     native run   page make   make/native   on its thread   /native   ready' +
            '   sheet (texts made)   sheet (made before)');
for (const f of figures) {
  console.log(`${f.engine.padEnd(10)} ${f.native.toFixed(1).padStart(10)}   ${f.make.toFixed(1).padStart(9)}` +
              `   ${(f.make / f.native).toFixed(2).padStart(11)}   ${f.here.toFixed(1).padStart(13)}` +
              `   ${(f.here / f.native).toFixed(2).padStart(7)}   ${f.load.toFixed(1).padStart(5)}` +
              `   ${f.fresh.toFixed(1).padStart(18)}   ${f.known.toFixed(1).padStart(19)}`);
}
