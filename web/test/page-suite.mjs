// The page's suite, the same in every engine (engine.mjs drives it): its
// files are the native program's; a sheet opened by its link shows the
// sheet's own equations and marks answers by the key; links it cannot take
// say so; the form as a teacher uses it (refusals in the page's words,
// results named, labelled and marked out of date, Print opening the right
// file); the paper's default and memory; no accessibility violation in
// four states; no sideways scrolling at 320 px and touch targets of 44 px;
// and no request to the network.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {WaitSource} from './engine.mjs';
import {ArgumentsFor, Digests, NativeDigests, NativeRefusal, NativeTexts, NativeUsage, MakeInPage, fflate,
        sha256} from './harness.mjs';

const modules = process.env.QUADSHEETS_WEB_MODULES || new URL('../../build/deps/web/npm/node_modules', import.meta.url).pathname;
const axeSource = readFileSync(createRequire(join(modules, 'index.js')).resolve('axe-core/axe.min.js'), 'utf8');
const kTimeout = {timeout: 300000};
const kMinus = '\u2212';

// Today's cases: each collection with the options the program is given for
// it, and how many files it makes (the 110 texts and, a set, the typeset
// sheets and key, with the worked solutions three, or the text style's one
// PDF); and the layouts and the quiz file where this program offers them.
function Collections() {
  const cases = [
    {what: 'the standard collection on A4', options: {seed: '', paper: 'a4'}, files: 130},
    {what: 'seed 2027 on Letter, with worked solutions', options: {seed: '2027', paper: 'letter', solutions: true},
     files: 140},
    {what: 'a seed above 2^31 on A4, the text style', options: {seed: '3000000000', paper: 'a4', style: 'text'},
     files: 120},
  ];
  const usage = NativeUsage();
  if (/--layout\b/.test(usage)) {
    cases.push({what: 'seed 5, the large layout', options: {seed: '5', paper: 'a4', layout: 'large'}, files: 130});
  }
  if (/--moodle\b/.test(usage)) {
    cases.push({what: 'seed 5 with its Moodle quiz', options: {seed: '5', paper: 'a4', moodle: true}, files: 131});
  }
  return cases;
}

// The equation of problem `n` (from 1) as a sheet's text shows it, its
// exponent line folded in ("9A2+2A=0"), the minus as MathML writes it.
function EquationOfText(text, n) {
  const lines = text.split('\r\n');
  const exponents = lines[3 * n + 4];
  const problem = lines[3 * n + 5];
  let out = '';
  for (let i = 20; i < problem.length; ++i) {
    if (problem[i] === '-') out += kMinus;
    else if (problem[i] !== ' ') out += problem[i];
    if (exponents[i + 1] === '2') out += '2';
  }
  return out;
}

// The key's two roots of every problem of sheet `sheet` (its set's column).
function KeyRoots(key, sheet) {
  const lines = key.split('\r\n');
  const roots = [];
  for (let n = 1; n <= 18; ++n) {
    const row = (r) => lines[3 * n + 5 + r].slice(8 * (sheet % 10), 8 * (sheet % 10) + 8).trim();
    roots.push([row(0), row(1)]);
  }
  return roots;
}

const Quoted = (message) => /'(?:[^'\\]|\\.)*'(?:\.\.\.)?/.exec(message)[0];

// `agreeing`: how many instances must agree on a result in this engine
// (two in WebKit's, whose runs are checked against each other).
export function PageSuite(engine, launch, {pdfViewer = true, agreeing = 1} = {}) {
  describe(`the page in ${engine}`, {timeout: 1800000}, () => {
    let driver = null;
    before(async () => {
      driver = await launch();
      await driver.open();
    });
    after(async () => {
      if (driver) await driver.close();
    });
    const text = (selector) => driver.evaluate((s) => document.querySelector(s).textContent, selector);
    const hidden = (selector) => driver.evaluate((s) => document.querySelector(s).hidden, selector);
    const waitFor = (predicate) => driver.evaluate(WaitSource(predicate));
    const setValue = (selector, value) => driver.evaluate((s, v) => {
      const element = document.querySelector(s);
      element.value = v;
      element.dispatchEvent(new Event('change', {bubbles: true}));
    }, selector, value);
    const axe = async (state) => {
      const violations = await driver.evaluate(`async () => {
        if (!window.axe) { ${axeSource}\n }
        const result = await axe.run(document, {resultTypes: ['violations']});
        return result.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
      }`);
      assert.deepEqual(violations, [], `${state}: accessibility violations`);
    };
    // No sideways scrolling, and every visible control a target of 44 px.
    const fitsAndTargets = async (state) => {
      const found = await driver.evaluate(() => {
        const small = [];
        const controls = document.querySelectorAll('button, a, select, input:not([type=checkbox]), summary, ' +
                                                   '.check label');
        for (const element of controls) {
          const box = element.getBoundingClientRect();
          if (box.width === 0 && box.height === 0) continue;  // not shown
          if (box.height < 44 || box.width < 44) {
            small.push(`${element.id || element.textContent.trim().slice(0, 30)}: ${box.width}x${box.height}`);
          }
        }
        return {width: document.documentElement.scrollWidth, view: document.documentElement.clientWidth, small};
      });
      assert.ok(found.width <= found.view, `${state}: ${found.width} px wide in a view of ${found.view}`);
      assert.deepEqual(found.small, [], `${state}: targets under 44 px`);
    };

    for (const {what, options, files} of Collections()) {
      test(`${what}: the native program's files, and a zip of exactly them`, kTimeout, async () => {
        const made = await MakeInPage(driver, options);
        assert.equal(made.refusal, undefined);
        const native = NativeDigests(ArgumentsFor(options));
        assert.equal(Object.keys(native).length, files);
        assert.deepEqual(made.digests, native);
        assert.deepEqual(Digests(fflate.unzipSync(made.zip)), native);
      });
    }

    test('a sheet opened by its link: its own equations, labelled fields, marked by the key', kTimeout, async () => {
      const texts = NativeTexts(['--seed=2027']);
      const sheet = texts['ROOTWK37.QIZ'];
      const roots = KeyRoots(texts['ROOTWK3X.KEY'], 37);
      await driver.open('seed=2027&sheet=37');
      assert.equal(await hidden('#maker'), true);
      assert.match(await text('#sheet-heading'), /Quadratic Equations #37 Seed 2027$/);
      const shown = await driver.evaluate(() => Array.from(document.querySelectorAll('#sheet-view math'),
                                                           (m) => m.textContent));
      assert.deepEqual(shown, Array.from({length: 18}, (_, n) => EquationOfText(sheet, n + 1)));
      const labels = await driver.evaluate(() => Array.from(document.querySelectorAll('#sheet-view input'),
                                                            (i) => i.labels[0].textContent));
      const letter = (n) => /^\s*\d+\.\s+([A-Z])=/.exec(sheet.split('\r\n')[3 * n + 5])[1];
      assert.deepEqual(labels, Array.from({length: 36}, (_, i) =>
        `Problem ${(i >> 1) + 1}, ${i % 2 ? 'second' : 'first'} root: ${letter((i >> 1) + 1)} =`));
      // As pupils write: in the key's order, swapped, with the minus sign
      // and a comma, without the leading zero, one root twice, none, wrong.
      const written = (value) => value.replace('-', kMinus).replace('.', ',');
      const answers = roots.map(([smaller, larger], p) => {
        switch (p) {
          case 1: return [larger, smaller];
          case 2: return [written(smaller), written(larger)];
          case 3: return [smaller.replace(/^(-?)0\./, '$1.'), larger.replace(/^(-?)0\./, '$1.')];
          case 4: return [smaller, smaller];
          case 5: return ['', ''];
          case 6: return ['99.99', larger];
          default: return [smaller, larger];
        }
      });
      const expected = answers.map(([first, second], p) => {
        if (p === 4) return [true, roots[p][0] === roots[p][1]];
        if (p === 5) return [false, false];
        if (p === 6) return [false, true];
        return [true, true];
      }).flat();
      for (let i = 0; i < 36; ++i) {
        const answer = answers[i >> 1][i % 2];
        if (answer !== '') await driver.type(`#answer-${(i >> 1) + 1}-${i % 2 + 1}`, answer);
      }
      await driver.click('#check');
      const score = await waitFor(() => document.getElementById('score').textContent);
      assert.equal(score, `Score: ${expected.filter(Boolean).length} of 36.`);
      const marks = await driver.evaluate(() => Array.from(document.querySelectorAll('#sheet-view .mark'),
                                                           (m) => [m.textContent, m.className]));
      assert.deepEqual(marks, expected.map((right) => right ? ['right', 'mark right'] : ['wrong', 'mark wrong']));
      await axe('a marked sheet');
      await driver.setWidth(320);
      await fitsAndTargets('a marked sheet at 320 px');
      await driver.setWidth(1024);
      // A changed answer is no longer marked.
      await driver.type('#answer-7-1', '1');
      assert.equal(await text('#mark-7-1'), '');
      // The link of a sheet of the standard collection names no seed.
      await driver.open('sheet=05');
      const standard = NativeTexts([])['ROOTWK05.QIZ'];
      assert.equal(await driver.evaluate(() => document.querySelector('#sheet-view math').textContent),
                   EquationOfText(standard, 1));
      assert.match(await text('#sheet-link'), /#sheet=05$/);
    });

    test('a link followed while an earlier link\'s collection is being made: the later sheet stays', kTimeout,
         async () => {
      await driver.open('seed=2027&sheet=37');
      // The next make (seed 31's texts) waits until the test lets it go.
      await driver.evaluate(() => {
        const make = quadsheets.make;
        quadsheets.make = (options) => new Promise((resolve) => {
          window.heldMake = () => { quadsheets.make = make; const made = make(options); resolve(made); return made; };
        });
        location.hash = 'seed=31&sheet=1';
      });
      await waitFor(() => typeof window.heldMake === 'function');
      // Seed 2027's texts are the page's already: its sheet 2 comes at once.
      await driver.evaluate(() => { location.hash = 'seed=2027&sheet=2'; });
      await waitFor(() => document.documentElement.dataset.sheet === '2');
      const shown = await driver.evaluate(async () => {
        await Promise.allSettled([window.heldMake()]);
        // Every step the earlier link had left runs before the next task.
        for (let i = 0; i < 3; ++i) await new Promise((done) => setTimeout(done, 0));
        return [document.documentElement.dataset.sheet, document.getElementById('sheet-heading').textContent];
      });
      assert.equal(shown[0], '2');
      assert.match(shown[1], /#2 Seed 2027$/);
    });

    test('a link the page cannot take says so and shows no sheet', kTimeout, async () => {
      const kLinks = [
        ['seed=abc&sheet=1', /seed 'abc' names no collection/],
        ['seed=4294967296&sheet=1', /seed '4294967296' names no collection/],
        ['seed=1e1&sheet=1', /seed '1e1' names no collection/],
        ['sheet=100', /a sheet is 00 to 99/],
        ['sheet=-1', /a sheet is 00 to 99/],
        ['sheet=1e1', /a sheet is 00 to 99/],
        ['seed=5&seed=5&sheet=1', /names the seed twice/],
        ['sheet=1&sheet=2', /names the sheet twice/],
        ['seed=5', /names no sheet/],
        ['seed=&sheet=3', /names a seed but gives none/],
        ['sheet=', /names a sheet but gives none/],
        ['colour=red&sheet=1', /only a seed and a sheet/],
      ];
      for (const [link, words] of kLinks) {
        await driver.open(link);
        const shown = await driver.evaluate(() => ({
          error: document.getElementById('link-error').textContent,
          sheet: document.getElementById('sheet').hidden,
          maker: document.getElementById('maker').hidden,
          equations: document.querySelectorAll('#sheet-view math').length,
          check: document.getElementById('check').hidden,
        }));
        assert.match(shown.error, words, link);
        assert.deepEqual({...shown, error: ''}, {error: '', sheet: false, maker: true, equations: 0, check: true}, link);
      }
      await axe('an error');
    });

    test('the form as a teacher uses it', kTimeout, async () => {
      await driver.open();
      await axe('the form');
      await driver.setWidth(320);
      await fitsAndTargets('the form at 320 px');
      await driver.setWidth(1024);
      // A refusal in the page's words, the seed as the program quotes it:
      // a full-width digit, and a very long seed cut short.
      for (const seed of ['\uff15', '9'.repeat(2000)]) {
        await driver.type('#seed', seed);
        await driver.click('#make');
        const shown = await waitFor(() => document.getElementById('seed-error').textContent);
        assert.equal(shown, 'That seed cannot be used: a seed is a whole number from 0 to 4294967295, written ' +
                            `with the digits 0 to 9 alone. You typed ${Quoted(NativeRefusal([`--seed=${seed}`]).message)}.`);
        assert.doesNotMatch(shown, /--help|quadsheets/);
        assert.ok(shown.length < 1000, 'the seed was echoed whole');
        assert.equal(await hidden('#results'), true);
      }
      await axe('an error');
      // Seed 007 on Letter with worked solutions: seed 7's files.
      await driver.type('#seed', '007');
      await setValue('#paper', 'letter');
      await driver.click('#solutions');
      await driver.click('#make');
      await waitFor(() => !document.getElementById('results').hidden);
      const args = ArgumentsFor({seed: '7', paper: 'letter', solutions: true});
      const native = NativeDigests(args);
      // The layout is named where the program offers a choice of it.
      const layout = /--layout\b/.test(NativeUsage()) ? ', compact layout' : '';
      assert.equal(await text('#made-for'), `Made for collection 7, Letter paper, typeset PDFs${layout}, with worked solutions.`);
      assert.equal(await driver.evaluate(() => document.getElementById('zip').download), 'quadsheets-seed-7.zip');
      const rows = await driver.evaluate(() => Array.from(document.querySelectorAll('#sets > li'), (row) => ({
        heading: row.querySelector('h3').textContent,
        files: Array.from(row.querySelectorAll('li'), (item) => ({
          words: item.querySelector('.file').textContent,
          controls: Array.from(item.querySelectorAll('.action'), (c) => c.getAttribute('aria-label')),
          name: item.querySelector('a[download]').download,
          url: item.querySelector('a[download]').href,
        })),
      })));
      assert.equal(rows.length, 10);
      const kWhat = [['the ten sheets', ''], ['the answer key', 'X'], ['the worked solutions', 'S']];
      for (let set = 0; set < 10; ++set) {
        assert.equal(rows[set].heading, `Set ${set}: sheets ${set}0 to ${set}9`);
        assert.deepEqual(rows[set].files.map((f) => [f.words, f.name, f.controls]), kWhat.map(([what, letter]) => {
          const name = `ROOTWK${set}${letter}.PDF`;
          return [`${what[0].toUpperCase()}${what.slice(1)} (${name})`, name,
                  [`Print ${what} of set ${set} (${name})`, `Download ${what} of set ${set} (${name})`]];
        }));
        for (const file of rows[set].files) {
          const bytes = Buffer.from(await driver.evaluate((url) => quadsheetsPage.BytesOf(url), file.url), 'base64');
          assert.equal(sha256(bytes), native[file.name], file.name);
        }
      }
      await axe('the results');
      await driver.setWidth(320);
      await fitsAndTargets('the results at 320 px');
      await driver.setWidth(1024);
      // Print opens the key of set 3 in a tab of its own, the viewer's.
      const key = rows[3].files[1];
      const opened = await driver.openedBy(() => driver.click('#sets > li:nth-child(4) li:nth-child(2) button'));
      assert.equal(opened, key.url, 'the tab opened another file');
      assert.equal(await text('#print-note'),
                   'ROOTWK3X.PDF is open in a new tab: print it there with the viewer\'s print button (or Ctrl+P).');
      // A changed form marks the results out of date; put back, they are not.
      assert.equal(await hidden('#stale'), true);
      await driver.type('#seed', '8');
      assert.equal(await hidden('#stale'), false);
      await driver.type('#seed', '007');
      assert.equal(await hidden('#stale'), true);
      await setValue('#paper', 'a4');
      assert.equal(await hidden('#stale'), false);
      // The sheet a teacher picks, shown on screen.
      await driver.type('#show-sheet', '42');
      await driver.click('#show');
      await waitFor(() => document.documentElement.dataset.sheet === '42');
      assert.match(await text('#sheet-heading'), /#42 Seed 7$/);
      await driver.open();
      // A refused make takes the older results away.
      await driver.type('#seed', '007');
      await driver.click('#make');
      await waitFor(() => !document.getElementById('results').hidden);
      await driver.type('#seed', 'x');
      await driver.click('#make');
      await waitFor(() => document.getElementById('seed-error').textContent);
      assert.equal(await hidden('#results'), true);
      assert.equal(await driver.evaluate(() => document.querySelectorAll('#sets li').length), 0);
      // The standard collection's zip is named for it.
      await driver.type('#seed', '');
      await driver.click('#make');
      await waitFor(() => !document.getElementById('results').hidden);
      assert.equal(await driver.evaluate(() => document.getElementById('zip').download), 'quadsheets-standard.zip');
      assert.match(await text('#made-for'), /^Made for the standard collection, /);
    });

    test('the paper: Letter where the language says so, and the teacher\'s choice remembered', kTimeout, async () => {
      const kLanguages = [[['en-PH'], 'letter'], [['fil-PH'], 'letter'], [['en-US'], 'letter'], [['de-DE'], 'a4'],
                          [['fil'], 'a4'], [['en-GB', 'en-US'], 'a4']];
      for (const [languages, paper] of kLanguages) {
        assert.equal(await driver.evaluate((l) => quadsheetsPage.PaperOfLanguages(l), languages), paper,
                     languages.join(','));
      }
      // With nothing remembered, the languages' paper.
      await driver.evaluate(() => localStorage.removeItem('quadsheets.paper'));
      await driver.open();
      const usual = await driver.evaluate(() => quadsheetsPage.PaperOfLanguages(navigator.languages));
      assert.equal(await driver.evaluate(() => document.getElementById('paper').value), usual);
      const other = usual === 'a4' ? 'letter' : 'a4';
      await setValue('#paper', other);
      await driver.open();
      assert.equal(await driver.evaluate(() => document.getElementById('paper').value), other);
      await setValue('#paper', usual);
    });

    test('the form offers what the program takes', kTimeout, async () => {
      const usage = NativeUsage();
      const offered = await driver.evaluate(() => ['style', 'solutions', 'layout', 'moodle'].map(
        (name) => document.getElementById(name + '-field').getClientRects().length > 0));
      assert.deepEqual(offered, [/--pdf\[=STYLE\]/.test(usage), /--solutions\b/.test(usage),
                                 /--layout\b/.test(usage), /--moodle\b/.test(usage)]);
    });

    test('the layouts and the Moodle quiz from the form, where the program offers them', kTimeout, async () => {
      const usage = NativeUsage();
      const layouts = /--layout\b/.test(usage);
      const moodle = /--moodle\b/.test(usage);
      await driver.open();
      const visible = (name) => driver.evaluate((n) => document.getElementById(n + '-field').getClientRects().length > 0,
                                                name);
      assert.equal(await visible('layout'), layouts);
      assert.equal(await visible('moodle'), moodle);
      if (!layouts && !moodle) return;  // this program offers neither: the form hides both, as checked
      const paper = await driver.evaluate(() => document.getElementById('paper').value);
      await driver.type('#seed', '5');
      if (layouts) await setValue('#layout', 'large');
      if (moodle) await driver.click('#moodle');
      for (const style of ['', 'text']) {
        await setValue('#style', style);
        // The layout is the typeset pages': the text style takes none.
        if (layouts) assert.equal(await driver.evaluate(() => document.getElementById('layout').disabled), style === 'text');
        await driver.evaluate(() => { document.getElementById('made-for').textContent = ''; });
        await driver.click('#make');
        const made = style === 'text' ? 'plain text PDFs' : 'typeset PDFs';
        await waitFor(`() => document.getElementById('made-for').textContent.includes(${JSON.stringify(made)})`);
        const native = NativeDigests(ArgumentsFor({seed: '5', paper, style, moodle,
                                                   layout: layouts && style === '' ? 'large' : ''}));
        const offered = await driver.evaluate(() => Array.from(document.querySelectorAll('#sets a[download]'),
                                                               (a) => [a.download, a.href]));
        assert.deepEqual(offered.map(([name]) => name).sort(),
                         Object.keys(native).filter((name) => !/\.(QIZ|KEY)$/.test(name)).sort());
        for (const [name, url] of offered) {
          const bytes = Buffer.from(await driver.evaluate((u) => quadsheetsPage.BytesOf(u), url), 'base64');
          assert.equal(sha256(bytes), native[name], name);
        }
        if (moodle) {
          assert.match(await text('#sets'), /The Moodle quiz \(ROOTWKMD\.XML\)/);
        }
      }
      await setValue('#style', '');
    });

    test('the form reads its choices from any usage text the program may give', kTimeout, async () => {
      const kUsages = [
        ['--pdf[=STYLE]  --solutions', {style: true, solutions: true, layout: false, moodle: false}, []],
        ['--pdf  --paper=NAME', {style: false, solutions: false, layout: false, moodle: false}, []],
        ['--pdf[=STYLE] --moodle  write ROOTWKMD.XML', {style: true, solutions: false, layout: false, moodle: true}, []],
        ['--layout=compact|roomy|large  the typeset pages\' layout (default: roomy)\n  --paper=NAME',
         {style: false, solutions: false, layout: true, moodle: false}, ['compact', 'roomy', 'large', 'roomy']],
        ['--layout=LAYOUT  compact, roomy or large; the default is large',
         {style: false, solutions: false, layout: true, moodle: false}, ['compact', 'roomy', 'large', 'large']],
        ['--layout=compact|roomy|large  roomy (the default)\n  --paper=NAME  (default: compact)',
         {style: false, solutions: false, layout: true, moodle: false}, ['compact', 'roomy', 'large', 'roomy']],
        ['--moodled --layouts', {style: false, solutions: false, layout: false, moodle: false}, []],
      ];
      await driver.open();
      for (const [usage, fields, layouts] of kUsages) {
        const shown = await driver.evaluate((usage) => {
          quadsheetsPage.OfferWhatTheProgramTakes(usage);
          const visible = (name) => document.getElementById(name + '-field').getClientRects().length > 0;
          const layout = document.getElementById('layout');
          return {
            fields: {style: visible('style'), solutions: visible('solutions'), layout: visible('layout'),
                     moodle: visible('moodle')},
            layouts: visible('layout') ? [...Array.from(layout.options, (o) => o.value), layout.value] : [],
          };
        }, usage);
        assert.deepEqual(shown, {fields, layouts}, usage);
      }
      await driver.open();
    });

    // Make pressed: the make fails with `words`.
    const fails = async (words) => {
      await driver.click('#make');
      await waitFor(`() => document.getElementById('status').textContent === 'Nothing was made.'`);
      assert.equal(await text('#seed-error'), words);
    };
    // Make pressed: the make fails with `words`; pressed again, it works.
    const failsThenWorks = async (words) => {
      await fails(words);
      await driver.click('#make');
      await waitFor(`() => !document.getElementById('results').hidden`);
      assert.match(await text('#status'), /^Ready: \d+ files\.$/);
    };

    // The workers from now on run their script with `source` added, which
    // may replace its functions; `settings` for quadsheets.configure.
    const workerFault = (source, settings = {}) => driver.evaluate(async (source, settings) => {
      const script = document.getElementById('quadsheets-worker');
      if (script.dataset.sound === undefined) script.dataset.sound = script.textContent;
      script.textContent = script.dataset.sound + '\n' + source;
      await quadsheets.configure(settings);
    }, source, settings);
    // The workers made from now on run their script as it is; with
    // `settings`, they are made now.
    const workerSound = (settings) => driver.evaluate(async (settings) => {
      const script = document.getElementById('quadsheets-worker');
      script.textContent = script.dataset.sound;
      if (settings) await quadsheets.configure(settings);
    }, settings);

    test('a make whose program the browser cannot start says so, and the next make works', kTimeout, async () => {
      await driver.open();
      // In the workers, no instance can be made, as where the browser has
      // no memory for one.
      await workerFault(`QuadsheetsRuns.Instantiate = () => {
        const made = {out: [], err: [], status: null, program: Promise.reject(new RangeError('Out of memory'))};
        made.program.catch(() => {});
        return made;
      };`);
      await fails('The worksheets could not be made: Out of memory.');
      await workerSound({});
      // On the page's own thread, the browser refuses the next instance once.
      await driver.evaluate(async () => {
        await quadsheets.configure({workers: 0});
        const instantiate = WebAssembly.instantiate;
        WebAssembly.instantiate = () => {
          WebAssembly.instantiate = instantiate;
          return Promise.reject(new RangeError('Out of memory'));
        };
      });
      await failsThenWorks('The worksheets could not be made: Out of memory.');
      // A sheet on screen whose instances the browser refuses: no sheet;
      // asked again, with the browser sound, the sheet.
      await driver.open();
      const sheet = NativeTexts(['--seed=2027'])['ROOTWK37.QIZ'];
      const shown = await driver.evaluate(async (sheet, refusals) => {
        const factory = window.QuadsheetsProgram;
        window.QuadsheetsProgram = () => {
          if (--refusals === 0) window.QuadsheetsProgram = factory;
          return Promise.reject(new RangeError('Out of memory'));
        };
        let refused = null;
        await quadsheets.sheetView(sheet).catch((error) => { refused = error.message; });
        return {refused, view: await quadsheets.sheetView(sheet)};
      }, sheet, agreeing);
      assert.equal(shown.refused, 'Out of memory');
      assert.match(shown.view, /<math/);
    });

    // The next `count` runs that make set 5's PDFs, and the next `count`
    // instances that show sheets, are faulty: `stop`, the run is stopped as
    // an engine's trap stops it; `wrong`, what it gives back has one byte
    // changed (a different one each), as from an engine that computed
    // wrongly.
    const faulty = (fault, count) => driver.evaluate((fault, count) => {
      const runOnce = quadsheets.runOnce;
      let runs = count;
      quadsheets.runOnce = async (args, sets, environment) => {
        if ((sets >> 5 & 1) === 0) return runOnce(args, sets, environment);
        const nth = count - runs;
        if (--runs === 0) quadsheets.runOnce = runOnce;
        if (fault === 'stop') throw new WebAssembly.RuntimeError('Out of bounds memory access');
        const run = await runOnce(args, sets, environment);
        if (run.files['ROOTWK5.PDF']) run.files['ROOTWK5.PDF'][1000 + nth] ^= 1;
        return run;
      };
      const factory = window.QuadsheetsProgram;
      let screens = count;
      window.QuadsheetsProgram = (settings) => {
        const nth = count - screens;
        if (--screens === 0) window.QuadsheetsProgram = factory;
        return factory(settings).then((program) => {
          const ccall = program.ccall;
          program.ccall = (...call) => ccall(...call).replace(/\d/, (digit) => String((Number(digit) + 1 + nth) % 10));
          return program;
        });
      };
    }, fault, count);
    const kAttempts = agreeing + 2;
    const kOptions = {seed: '2027', paper: 'letter', solutions: true};

    test('a run the browser stops is run again; a make stopped every time says so, and the next works', kTimeout,
         async () => {
      await driver.open();
      const native = NativeDigests(ArgumentsFor(kOptions));
      await faulty('stop', 1);
      assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native);
      await faulty('stop', kAttempts);
      await failsThenWorks(
          'The worksheets could not be made: the browser stopped the program (Out of bounds memory access).');
      // Stopped in the workers themselves, every run.
      await workerFault(`QuadsheetsRuns.Run = () => { throw new WebAssembly.RuntimeError('Out of bounds memory access'); };`);
      await fails('The worksheets could not be made: the browser stopped the program (Out of bounds memory access).');
      await workerSound({});
      assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native);
    });

    test(`${agreeing} instance${agreeing === 1 ? '' : 's'} must agree on a result: a wrong one is outvoted`, kTimeout,
         async () => {
      await driver.open();
      assert.equal(await driver.evaluate(() => quadsheets.agreeing), agreeing);
      if (agreeing === 1) return;
      const native = NativeDigests(ArgumentsFor(kOptions));
      await faulty('wrong', 1);
      assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native);
      // Results that never agree are no result.
      await faulty('wrong', kAttempts);
      const made = await MakeInPage(driver, kOptions);
      assert.equal(made.refusal && made.refusal.message, 'the browser ran the program to different ends each time');
      // A sheet on screen as well: the page's lasting instance for sheets,
      // made wrong here, is outvoted and left.
      const sheet = NativeTexts(['--seed=2027'])['ROOTWK37.QIZ'];
      const view = () => driver.evaluate((sheet) => quadsheets.sheetView(sheet), sheet);
      const right = await view();
      assert.match(right, /<math/);
      await driver.open();
      await faulty('wrong', 1);
      assert.equal(await view(), right);
      assert.equal(await view(), right);
    });

    test('a make\'s PDFs are shared among runs in workers, or made on the page\'s thread where it has none', kTimeout,
         async () => {
      await driver.open();
      const native = NativeDigests(ArgumentsFor(kOptions));
      // Each run the page asks for: the sets whose PDFs it makes.
      const MakeCounting = (settings) => driver.evaluate(async (settings, options) => {
        await quadsheets.configure(settings);
        const runOnce = quadsheets.runOnce;
        const asked = [];
        quadsheets.runOnce = (args, sets, environment) => {
          asked.push(sets);
          return runOnce(args, sets, environment);
        };
        try {
          await quadsheets.make(options);
        } finally {
          quadsheets.runOnce = runOnce;
        }
        return asked;
      }, settings, kOptions);
      // Four workers: every set's PDFs in as many runs as must agree, of
      // neighbouring sets, in 4 shares (2 where two runs must agree).
      const shares = 4 / agreeing;
      const asked = await MakeCounting({workers: 4});
      assert.equal(asked.length, shares * agreeing);
      for (let set = 0; set < 10; ++set) {
        assert.equal(asked.filter((sets) => sets >> set & 1).length, agreeing, `set ${set}`);
      }
      assert.deepEqual(new Set(asked).size, shares);
      assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native);
      // None: one run of every set, on the page's thread.
      assert.deepEqual(await MakeCounting({workers: 0}), Array(agreeing).fill(1023));
      assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native);
      // A browser that refuses the page its workers: the same.
      await driver.evaluate(async () => {
        window.Worker = function () { throw new DOMException('The page may not start a worker.', 'SecurityError'); };
      });
      assert.deepEqual(await MakeCounting({workers: 4}), Array(agreeing).fill(1023));
      assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native);
    });

    test('a warm-up\'s runs are the workers\' own, handed over only while no run of the page\'s waits', kTimeout,
         async () => {
      await driver.open();
      const native = NativeDigests(ArgumentsFor(kOptions));
      // The runs handed to the workers made from now on; configuring them
      // drops the warm-up the page began when it was ready. A warm-up, and
      // a make at once: its files are its own, not the warm-up's.
      const {digests, posted, shares} = await driver.evaluate(async (options) => {
        const posted = window.posted = [];
        const PageWorker = window.Worker;
        window.Worker = function (url) {
          const worker = new PageWorker(url);
          const post = worker.postMessage.bind(worker);
          worker.postMessage = (message, transfer) => {
            if (message.args) posted.push(message.args.join(' '));
            post(message, transfer);
          };
          return worker;
        };
        await quadsheets.configure({workers: 4});
        const warmedUp = quadsheets.warmUp();
        // Once its first runs are handed over.
        while (posted.length < 4) await new Promise((resolve) => setTimeout(resolve, 0));
        const files = await quadsheets.make(options);
        await warmedUp;
        const digests = {};
        for (const [name, bytes] of Object.entries(files)) {
          digests[name] = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)),
                                     (b) => b.toString(16).padStart(2, '0')).join('');
        }
        return {digests, posted: [...posted], shares: quadsheets.shares().length};
      }, kOptions);
      assert.deepEqual(digests, native);
      // The warm-up had every worker busy when the make asked; the make's
      // runs were handed over at the next ends of runs, and the warm-up's
      // others dropped.
      const warm = '--pdf --paper=a4';
      const make = ArgumentsFor(kOptions).join(' ');
      assert.deepEqual(posted, [...Array(4).fill(warm), ...Array(shares * agreeing).fill(make)]);
      // A make of the texts alone leaves a warm-up be, which ends. So does
      // one that the workers, configured anew, drop; with no workers there
      // is none. The makes are sound.
      const warmUps = await driver.evaluate(async () => {
        const before = window.posted.length;
        const warming = quadsheets.warmUp();
        await quadsheets.make({pdf: false});
        await warming;
        return window.posted.slice(before).filter((args) => args === '--pdf --paper=a4').length;
      });
      assert.ok(warmUps > shares * agreeing && warmUps % (shares * agreeing) === 0, `${warmUps} warm-up runs`);
      // A warm-up asked for just before a make with PDFs has no runs.
      const late = await driver.evaluate(async (options) => {
        const before = window.posted.length;
        const warming = quadsheets.warmUp();
        await quadsheets.make(options);
        await warming;
        return window.posted.slice(before);
      }, kOptions);
      assert.deepEqual(late, Array(shares * agreeing).fill(make));
      for (const workers of [4, 0]) {
        await driver.evaluate(async (workers) => {
          const warming = quadsheets.warmUp();
          await quadsheets.configure({workers});
          await warming;
        }, workers);
        assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native, `${workers} workers`);
      }
    });

    test('a run\'s files are read back from the program\'s memory whole, each by itself', kTimeout, async () => {
      await driver.open();
      // A run on the page's thread, as a worker makes it: texts, one set's
      // PDFs, worked solutions and the quiz.
      const args = ['--seed=2027', '--pdf', '--paper=a4', '--solutions', '--moodle'];
      const read = await driver.evaluate(async (args) => {
        const text = document.getElementById('quadsheets-program').textContent.trim();
        const module = await WebAssembly.compile(Uint8Array.from(atob(text), (c) => c.charCodeAt(0)));
        const made = QuadsheetsRuns.Instantiate(module);
        const program = await made.program;
        const [run, buffers] = QuadsheetsRuns.Run(made, program, {args, sets: 1 << 3});
        const files = {};
        for (const [name, bytes] of Object.entries(run.files)) {
          let binary = '';
          for (let i = 0; i < bytes.length; i += 0x8000) {
            binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          }
          const own = bytes instanceof Uint8Array && bytes.buffer.byteLength === bytes.length;
          files[name] = {base64: btoa(binary), own};
        }
        return {status: run.status, files, handed: buffers.length, names: Object.keys(run.files)};
      }, args);
      assert.equal(read.status, 0);
      const native = NativeDigests(args);
      const expected = Object.keys(native).filter((name) => !/^ROOTWK\d[XS]?\.PDF$/.test(name) || name[6] === '3');
      assert.deepEqual(read.names, expected);
      const digests = {};
      for (const [name, file] of Object.entries(read.files)) {
        digests[name] = sha256(Buffer.from(file.base64, 'base64'));
        assert.ok(file.own, `${name} is a view of more than its bytes`);
      }
      assert.deepEqual(digests, Object.fromEntries(expected.map((name) => [name, native[name]])));
      assert.equal(read.handed, expected.length);
    });

    test('a worker\'s next instance runs on the memory of its last, zeroed, unless that memory grew', kTimeout,
         async () => {
      await driver.open();
      // Runs in a row as a worker makes them, each on the memory the one
      // before left where Reused gives it: a make's with its PDFs, the
      // texts alone (a state left behind would show in them), then worked
      // solutions, which grow the memory, and a run after that.
      const kRuns = [['--seed=2027', '--pdf', '--paper=a4'], ['--seed=5'],
                     ['--seed=5', '--pdf', '--paper=a4', '--solutions', '--moodle'], ['--seed=2027']];
      const runs = await driver.evaluate(async (kRuns) => {
        const text = document.getElementById('quadsheets-program').textContent.trim();
        const module = await WebAssembly.compile(Uint8Array.from(atob(text), (c) => c.charCodeAt(0)));
        const runs = [];
        let memory = null;
        for (const args of kRuns) {
          const made = QuadsheetsRuns.Instantiate(module, memory);
          const program = await made.program;
          const given = memory !== null && made.memory === memory;
          const [run] = QuadsheetsRuns.Run(made, program, {args, sets: 1023});
          const digests = {};
          for (const [name, bytes] of Object.entries(run.files)) {
            digests[name] = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)),
                                       (b) => b.toString(16).padStart(2, '0')).join('');
          }
          memory = QuadsheetsRuns.Reused(made);
          const zero = memory !== null && new Uint8Array(memory.buffer).every((byte) => byte === 0);
          runs.push({status: run.status, digests, given, reused: memory !== null, zero});
        }
        return runs;
      }, kRuns);
      assert.deepEqual(runs.map(({given, reused, zero}) => [given, reused, zero]),
                       [[false, true, true], [true, true, true], [true, false, false], [false, true, true]]);
      kRuns.forEach((args, i) => {
        assert.equal(runs[i].status, 0, args.join(' '));
        assert.deepEqual(runs[i].digests, NativeDigests(args), args.join(' '));
      });
    });

    test('a run that outlasts the time limit is ended and run again; a make that always does says so', kTimeout,
         async () => {
      await driver.open();
      const native = NativeDigests(ArgumentsFor(kOptions));
      // No run in the workers there are now ever ends, or none of their
      // instances is ever made; the workers that replace them are sound.
      // Each is ended, its run made again.
      const kHangs = 'QuadsheetsRuns.Run = () => { for (;;); };';
      const kNeverMade = 'QuadsheetsRuns.Instantiate = () => ({out: [], err: [], status: null, program: new Promise(() => {})});';
      for (const fault of [kHangs, kNeverMade]) {
        await workerFault(fault, {timeLimitMs: 10000, workers: 2 * agreeing});
        await workerSound();
        assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native, fault);
      }
      // No run ever ends.
      await workerFault(kHangs, {timeLimitMs: 500});
      await fails('The worksheets could not be made: the program did not end within 0.5 seconds.');
      await workerSound({timeLimitMs: 30000});
      assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native);
      // On the page's own thread, where nothing can end a run, an instance
      // is never made, once for a make and once for a sheet on screen: the
      // wait ends at the limit, and a new instance makes the result.
      const sheet = NativeTexts(['--seed=2027'])['ROOTWK37.QIZ'];
      const view = () => driver.evaluate((sheet) => Promise.race([
        quadsheets.sheetView(sheet),
        new Promise((_, reject) => setTimeout(() => reject(new Error('no sheet within a minute')), 60000))]), sheet);
      const right = await view();
      for (const call of ['make', 'sheet']) {
        await driver.open();
        await driver.evaluate(async () => {
          await quadsheets.configure({workers: 0, timeLimitMs: 3000});
          const instantiate = QuadsheetsRuns.Instantiate;
          QuadsheetsRuns.Instantiate = () => {
            QuadsheetsRuns.Instantiate = instantiate;
            window.neverMade = true;
            return {out: [], err: [], status: null, program: new Promise(() => {})};
          };
        });
        if (call === 'make') assert.deepEqual((await MakeInPage(driver, kOptions)).digests, native);
        else assert.equal(await view(), right);
        assert.equal(await driver.evaluate(() => window.neverMade), true, call);
      }
    });

    test('a make whose runs differ in their texts is no result', kTimeout, async () => {
      await driver.open();
      // The runs that make set 5's PDFs, in their own share, agree on a
      // sheet that the other shares' runs write differently.
      await driver.evaluate(async (agreeing) => {
        await quadsheets.configure({workers: 2 * agreeing});
        const runOnce = quadsheets.runOnce;
        quadsheets.runOnce = async (args, sets, environment) => {
          const run = await runOnce(args, sets, environment);
          if (sets >> 5 & 1) run.files['ROOTWK00.QIZ'][100] ^= 1;
          return run;
        };
      }, agreeing);
      const made = await MakeInPage(driver, kOptions);
      assert.equal(made.refusal && made.refusal.message, 'the browser ran the program to different ends each time');
    });

    test('the page asked the network for nothing and reported no error', kTimeout, async () => {
      if (driver.requests !== null) {
        assert.deepEqual(driver.requests.filter((url) => !/^(blob|data|about):/.test(url)), []);
      }
      assert.deepEqual(driver.problems, []);
    });
  });
}
