// The browser edition's speed, side by side in one run: the page's make of
// a collection with its PDFs (quadsheets.make in headless Chromium) against
// the native release program's run of the same job, in interleaved rounds,
// and the page's load from navigation to ready. Prints the medians and the
// ratio (the target: at most 10).
//
//   node bench/web.mjs   (ROUNDS=10 RUNS=10; QUADSHEETS_PAGE and
//                         QUADSHEETS_NATIVE as for web/test)
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {LaunchChromium, OpenPage, nativePath} from '../web/test/harness.mjs';

const rounds = Number(process.env.ROUNDS || 10);
const runs = Number(process.env.RUNS || 10);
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

const browser = await LaunchChromium();
try {
  const {page} = await OpenPage(browser);
  const timeMake = () => page.evaluate(async (options) => {
    const start = performance.now();
    await quadsheets.make(options);
    return performance.now() - start;
  }, options);
  // One of each first, unmeasured: the caches are warm for both.
  NativeRun();
  await timeMake();
  const native = [];
  const made = [];
  const loads = [];
  for (let round = 0; round < rounds; ++round) {
    for (let i = 0; i < runs; ++i) native.push(NativeRun());
    for (let i = 0; i < runs; ++i) made.push(await timeMake());
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    loads.push(await page.evaluate(() => performance.now()));
  }
  const n = median(native);
  const m = median(made);
  console.log(`== ${rounds} interleaved rounds of ${runs} runs each: seed 2027 with its PDFs on A4`);
  console.log(`native release run:  median ${n.toFixed(2)} ms  (${native.length} runs)`);
  console.log(`page's make:         median ${m.toFixed(2)} ms  (${made.length} makes)`);
  console.log(`page/native = ${(m / n).toFixed(2)}`);
  console.log(`page load to ready:  median ${median(loads).toFixed(1)} ms  (${loads.length} loads)`);
} finally {
  await browser.close();
}
