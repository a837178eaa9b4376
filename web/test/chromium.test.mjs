// The page in headless Chromium, opened from disk: the suite every engine
// runs (page-suite.mjs), then what Chromium alone is asked here: the text
// files alone are the golden ones, a second make gives the same bytes, the
// interface refuses with the program's own message and status, and a zip
// downloaded by the form holds the native program's files.
import assert from 'node:assert/strict';
import {mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {LaunchChromiumDriver} from './engine.mjs';
import {ArgumentsFor, Digests, GoldenDigests, MakeInPage, NativeDigests, NativeRefusal, fflate} from './harness.mjs';
import {PageSuite} from './page-suite.mjs';

const kTimeout = {timeout: 120000};

PageSuite('Chromium', LaunchChromiumDriver);

describe('the page in Chromium, beyond the suite', {timeout: 600000}, () => {
  let driver = null;
  before(async () => {
    driver = await LaunchChromiumDriver();
    await driver.open();
  });
  after(async () => {
    if (driver) await driver.close();
  });

  test('the text files alone are the golden ones', kTimeout, async () => {
    for (const [seed, manifest] of [['', 'ROOTWK.sha256'], ['2027', 'ROOTWK-seed2027.sha256']]) {
      const made = await MakeInPage(driver, {seed, pdf: false});
      const golden = GoldenDigests(manifest);
      assert.equal(Object.keys(golden).length, 110);
      assert.deepEqual(made.digests, golden, manifest);
    }
  });

  test('a second make in the page gives the same bytes, the zip too', kTimeout, async () => {
    const first = await MakeInPage(driver, {seed: '2027', paper: 'a4'});
    const between = await MakeInPage(driver, {seed: '5', paper: 'letter'});
    assert.notDeepEqual(between.digests, first.digests);
    const second = await MakeInPage(driver, {seed: '2027', paper: 'a4'});
    assert.deepEqual(second.digests, first.digests);
    assert.deepEqual(first.digests, NativeDigests(ArgumentsFor({seed: '2027', paper: 'a4'})));
    assert.ok(second.zip.equals(first.zip), 'the same collection gave another zip');
  });

  test("the interface refuses a bad seed with the program's own message and status", kTimeout, async () => {
    for (const seed of ['12x', '-1', '4294967296']) {
      const made = await MakeInPage(driver, {seed, paper: 'a4'});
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
      const chosen = await driver.evaluate((l) => quadsheetsPage.PaperOfLanguages(l), languages);
      assert.equal(chosen, paper, languages.join(','));
    }
  });

  test('the form: a fresh seed, then seed 2027 on Letter, the zip downloaded', kTimeout, async () => {
    const {page} = driver;
    const downloads = mkdtempSync(join(tmpdir(), 'quadsheets-downloads-'));
    try {
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      // A fresh collection is a seed of its own, shown in the field.
      await page.click('#fresh-seed');
      const fresh = await page.$eval('#seed', (e) => e.value);
      assert.match(fresh, /^\d+$/);
      assert.ok(Number(fresh) < 4294967295, fresh);
      await page.click('#seed', {clickCount: 3});
      await page.type('#seed', '2027');
      await page.select('#paper', 'letter');
      await page.keyboard.press('Enter');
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
    assert.deepEqual(driver.requests.filter((url) => !/^(blob|data|about):/.test(url)), []);
    assert.deepEqual(driver.problems, []);
  });
});
