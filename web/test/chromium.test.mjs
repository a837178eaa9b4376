// The page in headless Chromium, opened from disk: its files are the native
// program's, byte for byte; its zip holds exactly them; a refusal is the
// program's own; a second make gives the same bytes; and it asks the network
// for nothing. Then the form, used as a teacher would.
import assert from 'node:assert/strict';
import {mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {describe, test} from 'node:test';

import {ArgumentsFor, Digests, GoldenDigests, LaunchChromium, MakeInPage, NativeDigests, NativeRefusal, PageOfSuite,
        fflate} from './harness.mjs';

const kTimeout = {timeout: 120000};

// Each collection with the options the program is given for it, and how
// many files it makes: the 110 texts and, a set, the typeset sheets and key
// (with the worked solutions, three), or the text style's one PDF.
const kCollections = [
  {what: 'the standard collection on A4', options: {seed: '', paper: 'a4'}, files: 130},
  {what: 'seed 2027 on Letter, with worked solutions', options: {seed: '2027', paper: 'letter', solutions: true},
   files: 140},
  {what: 'a seed above 2^31 on A4, the text style', options: {seed: '3000000000', paper: 'a4', style: 'text'},
   files: 120},
];

describe('the page in Chromium', {timeout: 600000}, () => {
  const opened = PageOfSuite(LaunchChromium);

  for (const {what, options, files} of kCollections) {
    test(`${what}: the native program's files, and a zip of exactly them`, kTimeout, async () => {
      const made = await MakeInPage(opened.page, options);
      assert.equal(made.refusal, undefined);
      const native = NativeDigests(ArgumentsFor(options));
      assert.equal(Object.keys(native).length, files);
      assert.deepEqual(made.digests, native);
      assert.deepEqual(Digests(fflate.unzipSync(made.zip)), native);
    });
  }

  test('the text files alone are the golden ones', kTimeout, async () => {
    for (const [seed, manifest] of [['', 'ROOTWK.sha256'], ['2027', 'ROOTWK-seed2027.sha256']]) {
      const made = await MakeInPage(opened.page, {seed, pdf: false});
      const golden = GoldenDigests(manifest);
      assert.equal(Object.keys(golden).length, 110);
      assert.deepEqual(made.digests, golden, manifest);
    }
  });

  test('a second make in the page gives the same bytes, the zip too', kTimeout, async () => {
    const first = await MakeInPage(opened.page, {seed: '2027', paper: 'a4'});
    const between = await MakeInPage(opened.page, {seed: '5', paper: 'letter'});
    assert.notDeepEqual(between.digests, first.digests);
    const second = await MakeInPage(opened.page, {seed: '2027', paper: 'a4'});
    assert.deepEqual(second.digests, first.digests);
    assert.deepEqual(first.digests, NativeDigests(ArgumentsFor({seed: '2027', paper: 'a4'})));
    assert.ok(second.zip.equals(first.zip), 'the same collection gave another zip');
  });

  test("a bad seed is refused with the program's own message and status", kTimeout, async () => {
    for (const seed of ['12x', '-1', '4294967296']) {
      const made = await MakeInPage(opened.page, {seed, paper: 'a4'});
      assert.deepEqual(made.refusal, NativeRefusal(ArgumentsFor({seed, paper: 'a4'})), seed);
      assert.equal(made.refusal.status, 2);
    }
  });

  test('the paper follows the first language that names a region', kTimeout, async () => {
    const kLanguages = [
      [['en-US'], 'letter'],
      [['de'], 'a4'],
      [['de', 'en-CA', 'en-GB'], 'letter'],
      [['fr-FR', 'en-US'], 'a4'],
      [['es-MX'], 'letter'],
      [['en-GB'], 'a4'],
      [['not a language', 'pt-BR'], 'a4'],
      [[], 'a4'],
    ];
    for (const [languages, paper] of kLanguages) {
      const chosen = await opened.page.evaluate((l) => quadsheetsPage.PaperOfLanguages(l), languages);
      assert.equal(chosen, paper, languages.join(','));
    }
  });

  test('the form: a seed, Letter, the button, the zip downloaded', kTimeout, async () => {
    const {page} = opened;
    const downloads = mkdtempSync(join(tmpdir(), 'quadsheets-downloads-'));
    try {
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      // A bad seed first: the program's refusal is shown, nothing is offered.
      await page.click('#seed', {clickCount: 3});
      await page.type('#seed', '20x7');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('seed-error').textContent !== '');
      const shown = await page.$eval('#seed-error', (e) => e.textContent);
      assert.equal(shown, NativeRefusal(['--seed=20x7']).message);
      assert.equal(await page.$eval('#results', (e) => e.hidden), true);
      // A fresh collection is a seed of its own, shown in the field.
      await page.click('#fresh-seed');
      const fresh = await page.$eval('#seed', (e) => e.value);
      assert.match(fresh, /^\d+$/);
      assert.ok(Number(fresh) < 4294967295, fresh);
      // Then the collection of seed 2027 on Letter, by keyboard and mouse.
      await page.click('#seed', {clickCount: 3});
      await page.type('#seed', '2027');
      await page.select('#paper', 'letter');
      await page.click('#make');
      await page.waitForFunction(() => !document.getElementById('results').hidden &&
                                       document.getElementById('seed-error').textContent === '');
      const links = await page.$$eval('#sets a[download]', (all) => all.map((a) => a.download));
      assert.deepEqual(links, Array.from({length: 10}, (_, q) => [`ROOTWK${q}.PDF`, `ROOTWK${q}X.PDF`]).flat());
      await page.click('#zip');
      const name = 'quadsheets-seed-2027.zip';
      for (let i = 0; i < 200 && !readdirSync(downloads).includes(name); ++i) {
        await new Promise((done) => setTimeout(done, 100));
      }
      assert.deepEqual(readdirSync(downloads), [name]);
      const zip = fflate.unzipSync(readFileSync(join(downloads, name)));
      assert.deepEqual(Digests(zip), NativeDigests(ArgumentsFor({seed: '2027', paper: 'letter'})));
      // The choice of paper is remembered for the next visit.
      await page.reload({waitUntil: 'load'});
      await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
      assert.equal(await page.$eval('#paper', (e) => e.value), 'letter');
      // The program offers PDF styles and worked solutions: so does the form.
      assert.equal(await page.$eval('#style-field', (e) => e.hidden), false);
      assert.equal(await page.$eval('#solutions-field', (e) => e.hidden), false);
      // The page carries its licence, and those of the zip library inlined
      // and of emscripten's C library.
      const notices = await page.$eval('footer', (e) => e.textContent);
      assert.equal(notices.split('Permission is hereby granted').length - 1, 3);
      assert.match(notices, /musl as a whole is licensed under the following standard MIT license/);
      // GMP and MPFR are compiled in: the LGPL 3 and the GPL 3 it builds
      // on are there in full, with how to build the page with others.
      assert.match(notices, /GNU LESSER GENERAL PUBLIC LICENSE\s+Version 3, 29 June 2007/);
      assert.match(notices, /GNU GENERAL PUBLIC LICENSE\s+Version 3, 29 June 2007/);
      assert.match(notices, /END OF TERMS AND CONDITIONS/);
      assert.match(notices, /scripts\/build-dependencies web/);
      // Every control has a label.
      const unlabelled = await page.$$eval('input, select', (all) =>
        all.filter((e) => e.labels.length === 0).map((e) => e.id));
      assert.deepEqual(unlabelled, []);
    } finally {
      rmSync(downloads, {recursive: true, force: true});
    }
  });

  test('the page asked the network for nothing and reported no error', kTimeout, async () => {
    assert.deepEqual(opened.requests.filter((url) => !/^(blob|data):/.test(url)), []);
    assert.deepEqual(opened.problems, []);
  });
});
