// The page: the teacher's form, whose choices go to quadsheets.make as they
// are and whose files come back as a list to print or download; and a sheet
// on screen, opened by a link (#seed=N&sheet=NN), whose HTML and marks are
// the program's own (quadsheets.sheetView, quadsheets.markSheet). Nothing
// here lays out a sheet or decides whether an answer is right.
(function () {
  'use strict';

  // The regions whose paper is Letter; everywhere else, A4.
  const kLetterRegions = new Set(['US', 'CA', 'MX', 'BZ', 'CL', 'CO', 'CR', 'GT', 'NI', 'PA', 'PH',
                                  'PR', 'SV', 'VE']);
  const kPaperKey = 'quadsheets.paper';
  // The default collection's seed; a fresh one is any other.
  const kStandardSeed = 4294967295;
  const kSeedRule = 'a seed is a whole number from 0 to 4294967295, written with the digits 0 to 9 alone';
  const kPaperNames = {a4: 'A4', letter: 'Letter'};
  // What each of a set's files holds, in the order a row lists them: the
  // file's name from its set's digit, and its words.
  const kSetFiles = [
    {name: (set) => `ROOTWK${set}.PDF`, what: 'the ten sheets', text: 'the ten sheets and the answer key, as text'},
    {name: (set) => `ROOTWK${set}X.PDF`, what: 'the answer key'},
    {name: (set) => `ROOTWK${set}S.PDF`, what: 'the worked solutions'},
  ];
  const kMoodleFile = 'ROOTWKMD.XML';
  // The longest answer handed to the marking: no right answer comes near.
  const kLongestAnswer = 64;

  const $ = (id) => document.getElementById(id);
  // The files offered now, by their blob addresses.
  const links = new Map();
  // The files of the last few collections made, by seed ('' the standard
  // one), the oldest dropped first.
  const made = new Map();
  const kCollectionsKept = 4;
  // Counts the links followed: a sheet whose collection was still being
  // made when another link was followed is not shown.
  let route = 0;
  // The choices the shown results were made for.
  let madeFor = null;
  // The sheet on screen: its text.
  let shownSheet = null;

  // The paper of the first language that names a region; A4 when none does.
  function PaperOfLanguages(languages) {
    for (const language of languages || []) {
      let region = '';
      try {
        region = new Intl.Locale(language).region || '';
      } catch (e) {
        continue;
      }
      if (region !== '') return kLetterRegions.has(region.toUpperCase()) ? 'letter' : 'a4';
    }
    return 'a4';
  }

  function RememberedPaper() {
    try {
      return localStorage.getItem(kPaperKey);
    } catch (e) {
      return null;
    }
  }

  function RememberPaper(paper) {
    try {
      localStorage.setItem(kPaperKey, paper);
    } catch (e) {
      // A page opened from disk may have no storage; the choice still holds.
    }
  }

  function FreshSeed() {
    const value = new Uint32Array(1);
    do crypto.getRandomValues(value); while (value[0] === kStandardSeed);
    return String(value[0]);
  }

  // A seed the program took, as names show it: without leading zeros.
  const SeedName = (seed) => seed.replace(/^0+(?=\d)/, '');

  // The quoted input of a refusal, as the program's quoting shows it (and
  // its mark of a value cut short), or '' when the message quotes nothing.
  function QuotedInput(message) {
    const quoted = /'(?:[^'\\]|\\.)*'(?:\.\.\.)?/.exec(message);
    return quoted ? quoted[0] : '';
  }

  // A refusal in the page's words; the seed is the one thing a teacher types.
  function RefusalWords(error) {
    if (/ seed /.test(error.message)) {
      return `That seed cannot be used: ${kSeedRule}. You typed ${QuotedInput(error.message)}.`;
    }
    const words = error.message.replace(/^quadsheets: /, '').replace(/; try '[^']*--help'$/, '');
    return `The worksheets could not be made: ${words}.`;
  }

  function Link(bytes, type) {
    const blob = new Blob([bytes], {type});
    const url = URL.createObjectURL(blob);
    links.set(url, blob);
    return url;
  }

  function Control(tag, text, label) {
    const element = document.createElement(tag);
    element.textContent = text;
    element.className = 'action';
    element.setAttribute('aria-label', label);
    return element;
  }

  // Opens a PDF in the browser's own viewer, in a new tab, where its print
  // button is; says where it went, or that the browser kept it from opening.
  function PrintPdf(url, name) {
    const opened = window.open(url, '_blank');
    $('print-note').textContent = opened
        ? `${name} is open in a new tab: print it there with the viewer's print button (or Ctrl+P).`
        : `The browser did not open ${name} in a new tab (a pop-up blocker may have stopped it): ` +
          'download it and print it from your PDF viewer.';
  }

  // One file of a row: what it holds, then Print (for PDFs) and Download.
  function FileItem(files, name, what, whose) {
    const item = document.createElement('li');
    const words = document.createElement('span');
    words.className = 'file';
    words.textContent = `${what[0].toUpperCase()}${what.slice(1)} (${name})`;
    const pdf = /\.PDF$/.test(name);
    const url = Link(files[name], pdf ? 'application/pdf' : 'application/xml');
    item.append(words);
    if (pdf) {
      const print = Control('button', 'Print', `Print ${what}${whose} (${name})`);
      print.type = 'button';
      print.addEventListener('click', () => PrintPdf(url, name));
      item.append(print);
    }
    const download = Control('a', 'Download', `Download ${what}${whose} (${name})`);
    download.href = url;
    download.download = name;
    item.append(download);
    return item;
  }

  function Choices() {
    const typeset = $('style-field').hidden || $('style').value === '';
    return {
      seed: $('seed').value.trim(),
      paper: $('paper').value,
      style: $('style-field').hidden ? '' : $('style').value,
      layout: $('layout-field').hidden || !typeset ? '' : $('layout').value,
      solutions: !$('solutions-field').hidden && $('solutions').checked,
      moodle: !$('moodle-field').hidden && $('moodle').checked,
    };
  }

  function MadeForWords(choices) {
    const parts = [choices.seed === '' ? 'the standard collection' : 'collection ' + SeedName(choices.seed),
                   (kPaperNames[choices.paper] || choices.paper) + ' paper',
                   choices.style === 'text' ? 'plain text PDFs' : 'typeset PDFs'];
    if (choices.layout) parts.push(choices.layout + ' layout');
    if (choices.solutions) parts.push('with worked solutions');
    if (choices.moodle) parts.push('with the Moodle quiz');
    return 'Made for ' + parts.join(', ') + '.';
  }

  function ClearResults() {
    for (const url of links.keys()) URL.revokeObjectURL(url);
    links.clear();
    madeFor = null;
    $('sets').replaceChildren();
    $('print-note').textContent = '';
    $('results').hidden = true;
  }

  function ShowFiles(files, choices) {
    ClearResults();
    const list = $('sets');
    const text = choices.style === 'text';
    for (let set = 0; set < 10; ++set) {
      const row = document.createElement('li');
      const heading = document.createElement('h3');
      heading.textContent = `Set ${set}: sheets ${set}0 to ${set}9`;
      const items = document.createElement('ul');
      for (const file of kSetFiles) {
        const name = file.name(set);
        if (!(name in files)) continue;
        items.append(FileItem(files, name, text && file.text ? file.text : file.what, ` of set ${set}`));
      }
      row.append(heading, items);
      list.append(row);
    }
    if (kMoodleFile in files) {
      const row = document.createElement('li');
      const heading = document.createElement('h3');
      heading.textContent = 'Every sheet';
      const items = document.createElement('ul');
      items.append(FileItem(files, kMoodleFile, 'the Moodle quiz', ''));
      row.append(heading, items);
      list.append(row);
    }
    const zip = $('zip');
    const zip_name = quadsheets.zipName(SeedName(choices.seed));
    zip.href = Link(quadsheets.zip(files), 'application/zip');
    zip.download = zip_name;
    zip.textContent = `Download everything (${zip_name})`;
    madeFor = choices;
    $('made-for').textContent = MadeForWords(choices);
    $('stale').hidden = true;
    $('results').classList.remove('stale');
    $('results').hidden = false;
  }

  // The results say so when the form no longer asks for what they hold.
  function MarkStale() {
    if (madeFor === null) return;
    const now = Choices();
    const same = Object.keys(now).every((key) => now[key] === madeFor[key]);
    $('stale').hidden = same;
    $('results').classList.toggle('stale', !same);
  }

  async function MakeWorksheets(event) {
    event.preventDefault();
    const choices = Choices();
    const options = {seed: choices.seed, paper: choices.paper};
    if (choices.style !== '') options.style = choices.style;
    if (choices.layout !== '') options.layout = choices.layout;
    if (choices.solutions) options.solutions = true;
    if (choices.moodle) options.moodle = true;
    $('seed-error').textContent = '';
    $('seed').removeAttribute('aria-invalid');
    $('make').disabled = true;
    $('status').textContent = 'Making the worksheets…';
    try {
      const files = await quadsheets.make(options);
      Keep(choices.seed, files);
      ShowFiles(files, choices);
      $('status').textContent = `Ready: ${Object.keys(files).length} files.`;
    } catch (error) {
      ClearResults();
      $('status').textContent = 'Nothing was made.';
      $('seed-error').textContent = RefusalWords(error);
      $('seed').setAttribute('aria-invalid', 'true');
      $('seed').focus();
    } finally {
      $('make').disabled = false;
    }
  }

  function Keep(seed, files) {
    made.delete(SeedName(seed));
    made.set(SeedName(seed), files);
    while (made.size > kCollectionsKept) made.delete(made.keys().next().value);
  }

  // A link to a sheet: "seed=N&sheet=NN" in either order, the seed left out
  // for the standard collection. Returns {seed, sheet} or {error}.
  function ReadLink(hash) {
    const found = {};
    for (const part of hash.split('&')) {
      const equals = part.indexOf('=');
      const key = equals < 0 ? part : part.slice(0, equals);
      let value = equals < 0 ? null : part.slice(equals + 1);
      try {
        if (value !== null) value = decodeURIComponent(value);
      } catch (e) {
        return {error: 'This link is damaged: it cannot be read.'};
      }
      if (key !== 'seed' && key !== 'sheet') {
        return {error: 'This link names something the page does not know: only a seed and a sheet.'};
      }
      if (key in found) return {error: `This link names the ${key} twice.`};
      if (value === null || value === '') return {error: `This link names a ${key} but gives none.`};
      found[key] = value;
    }
    if (!('sheet' in found)) return {error: 'This link names no sheet: it needs sheet=00 to sheet=99.'};
    if (!/^\d{1,2}$/.test(found.sheet)) {
      return {error: 'This link names no sheet of a collection: a sheet is 00 to 99.'};
    }
    return {seed: found.seed || '', sheet: Number(found.sheet)};
  }

  const SheetName = (sheet) => 'ROOTWK' + String(sheet).padStart(2, '0') + '.QIZ';
  const SheetHash = (seed, sheet) =>
    (seed === '' ? '' : 'seed=' + SeedName(seed) + '&') + 'sheet=' + String(sheet).padStart(2, '0');

  function ShowMaker() {
    ++route;
    $('sheet').hidden = true;
    $('maker').hidden = false;
    shownSheet = null;
  }

  function SheetError(words) {
    $('sheet-view').replaceChildren();
    $('check').hidden = true;
    $('score').textContent = '';
    $('sheet-link-line').hidden = true;
    $('sheet-status').textContent = '';
    $('link-error').textContent = words;
    shownSheet = null;
  }

  // Shows the sheet a link names, from the collection's texts as the
  // program writes them (made now unless this page made them already).
  async function ShowSheet(hash) {
    $('maker').hidden = true;
    $('sheet').hidden = false;
    const current = ++route;
    const link = ReadLink(hash);
    if (link.error) return SheetError(link.error);
    $('link-error').textContent = '';
    $('sheet-status').textContent = 'Opening the sheet…';
    let files = made.get(SeedName(link.seed));
    if (!files) {
      try {
        files = await quadsheets.make({seed: link.seed, pdf: false});
      } catch (error) {
        if (current !== route) return;
        return SheetError(/ seed /.test(error.message)
            ? `This link's seed ${QuotedInput(error.message)} names no collection: ${kSeedRule}.`
            : RefusalWords(error));
      }
      if (current !== route) return;
      Keep(link.seed, files);
    }
    const text = files[SheetName(link.sheet)];
    const html = text ? await quadsheets.sheetView(text) : '';
    if (current !== route) return;
    if (html === '') return SheetError('The page could not read this sheet.');
    $('sheet-view').innerHTML = html;
    shownSheet = text;
    $('check').hidden = false;
    $('score').textContent = '';
    const address = location.href.replace(/#.*$/, '') + '#' + SheetHash(link.seed, link.sheet);
    $('sheet-link').href = address;
    $('sheet-link').textContent = address;
    $('sheet-link-line').hidden = false;
    $('sheet-status').textContent = link.seed === '' ? 'A sheet of the standard collection.'
                                                     : `A sheet of collection ${SeedName(link.seed)}.`;
    document.documentElement.dataset.sheet = String(link.sheet);
  }

  function AnswerFields() {
    return Array.from($('sheet-view').querySelectorAll('input[id^="answer-"]'));
  }

  async function CheckAnswers(event) {
    event.preventDefault();
    if (shownSheet === null) return;
    const fields = AnswerFields();
    const answers = fields.map((field) => (field.value.length > kLongestAnswer ? 'too long' : field.value));
    const marked = await quadsheets.markSheet(shownSheet, answers);
    fields.forEach((field, i) => {
      const mark = $('mark-' + field.id.slice('answer-'.length));
      mark.textContent = marked.right[i] ? 'right' : 'wrong';
      mark.className = 'mark ' + (marked.right[i] ? 'right' : 'wrong');
      field.classList.toggle('right', marked.right[i]);
      field.classList.toggle('wrong', !marked.right[i]);
    });
    $('score').textContent = `Score: ${marked.score} of ${answers.length}.`;
  }

  // An answer changed after marking is no longer marked.
  function ForgetMark(event) {
    const field = event.target;
    if (!field.id || !field.id.startsWith('answer-')) return;
    const mark = $('mark-' + field.id.slice('answer-'.length));
    if (mark) {
      mark.textContent = '';
      mark.className = 'mark';
    }
    field.classList.remove('right', 'wrong');
  }

  function Route() {
    delete document.documentElement.dataset.sheet;
    const hash = location.hash.replace(/^#/, '');
    if (hash === '') return ShowMaker();
    return ShowSheet(hash);
  }

  // The choices of this build's program, from its own usage text: the
  // PDF styles, worked solutions, the typeset layouts and the quiz file.
  function OfferWhatTheProgramTakes(usage) {
    $('style-field').hidden = !/--pdf(\[=STYLE\]|=)/.test(usage);
    $('solutions-field').hidden = !/--solutions\b/.test(usage);
    $('moodle-field').hidden = !/--moodle\b/.test(usage);
    const layout = /--layout\b/.test(usage);
    $('layout-field').hidden = !layout;
    if (layout) {
      const listed = /--layout=([a-z]+(?:\|[a-z]+)+)/.exec(usage);
      const names = listed ? listed[1].split('|') : ['compact', 'roomy', 'large'];
      // The option's own lines, up to the next option: the layout they call
      // the default ("default: roomy", "the default is roomy", "roomy (the
      // default)") is the one chosen at first.
      const own = usage.slice(usage.indexOf('--layout')).split(/\n\s*-/)[0];
      const name = `(${names.join('|')})`;
      const usual = new RegExp(`default\\W+(?:is\\W+)?${name}\\b|\\b${name}\\W+\\(?the default`).exec(own);
      $('layout').replaceChildren(...names.map((name) => new Option(name, name)));
      if (usual) $('layout').value = usual[1] || usual[2];
    }
  }

  function FollowStyle() {
    $('layout').disabled = $('style').value === 'text';
  }

  async function Start() {
    const paper = RememberedPaper() || PaperOfLanguages(navigator.languages);
    $('paper').value = paper === 'letter' ? 'letter' : 'a4';
    $('paper').addEventListener('change', () => RememberPaper($('paper').value));
    $('fresh-seed').addEventListener('click', () => {
      $('seed').value = FreshSeed();
      $('seed').focus();
      MarkStale();
    });
    $('choices').addEventListener('submit', MakeWorksheets);
    $('choices').addEventListener('input', MarkStale);
    $('choices').addEventListener('change', MarkStale);
    $('style').addEventListener('change', FollowStyle);
    $('answers').addEventListener('submit', CheckAnswers);
    $('answers').addEventListener('input', ForgetMark);
    $('show').addEventListener('click', () => {
      const sheet = $('show-sheet').value.trim();
      const seed = madeFor ? madeFor.seed : '';
      location.hash = /^\d{1,2}$/.test(sheet) ? SheetHash(seed, Number(sheet))
                                              : (seed === '' ? '' : 'seed=' + SeedName(seed) + '&') +
                                                'sheet=' + encodeURIComponent(sheet);
    });
    // The workers that run the program start while the page asks what it takes.
    const started = quadsheets.ready();
    OfferWhatTheProgramTakes(await quadsheets.usage());
    await started;
    FollowStyle();
    window.addEventListener('hashchange', () => Route().catch(Failed));
    await Route();
    $('make').disabled = false;
    $('status').textContent = 'Ready.';
    // When the page became ready, in ms from its navigation (bench/web.mjs).
    document.documentElement.dataset.readyAt = performance.now().toFixed(1);
    document.documentElement.dataset.ready = 'true';
    // The engine compiles the program's hot code now rather than in a
    // teacher's first make; a page opened on a sheet, a pupil's, makes no
    // PDFs.
    if (location.hash === '') quadsheets.warmUp();
  }

  function Failed(error) {
    $('status').textContent = 'This browser cannot run the page: ' + error.message;
  }

  // What a file offered at `url` holds, in base64, for the page's tests.
  async function BytesOf(url) {
    const blob = links.get(url);
    if (!blob) return null;
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  window.quadsheetsPage = {PaperOfLanguages, ReadLink, BytesOf, OfferWhatTheProgramTakes};
  Start().catch(Failed);
})();
