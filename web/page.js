// The page's form: the teacher's choices go to quadsheets.make as they are,
// and its files come back as links. Nothing here lays out a sheet: the PDFs
// are the program's, opened in the browser's own viewer.
(function () {
  'use strict';

  // The regions whose paper is Letter; everywhere else, A4.
  const kLetterRegions = new Set(['US', 'CA', 'MX', 'BZ', 'CL', 'CO', 'CR', 'GT', 'NI', 'PA', 'PH',
                                  'PR', 'SV', 'VE']);
  const kPaperKey = 'quadsheets.paper';
  // The default collection's seed; a fresh one is any other.
  const kStandardSeed = 4294967295;

  const $ = (id) => document.getElementById(id);
  let links = [];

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

  function Link(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    links.push(url);
    return url;
  }

  function Anchor(text, href, download) {
    const a = document.createElement('a');
    a.textContent = text;
    a.href = href;
    if (download) a.download = download;
    return a;
  }

  function ShowFiles(files, seed) {
    for (const url of links) URL.revokeObjectURL(url);
    links = [];
    const list = $('sets');
    list.replaceChildren();
    const pdfs = Object.keys(files).filter((name) => /\.PDF$/.test(name));
    for (const name of pdfs) {
      const url = Link(files[name], name, 'application/pdf');
      // A set's PDF is named for its set; any other PDF by its own name.
      const set = /^ROOTWK(\d)\.PDF$/.exec(name);
      const what = set ? 'set ' + set[1] + ' (' + name + ')' : name;
      const item = document.createElement('li');
      const heading = document.createElement('span');
      heading.className = 'set';
      heading.textContent = set ? 'Set ' + set[1] + ': sheets ' + set[1] + '0 to ' + set[1] + '9 and their key'
                                : name;
      const open = Anchor('Open', url);
      open.target = '_blank';
      open.rel = 'noopener';
      open.setAttribute('aria-label', 'Open ' + what);
      const print = document.createElement('button');
      print.type = 'button';
      print.textContent = 'Print';
      print.setAttribute('aria-label', 'Print ' + what);
      print.addEventListener('click', () => PrintPdf(url));
      const download = Anchor('Download', url, name);
      download.setAttribute('aria-label', 'Download ' + what);
      item.append(heading, open, print, download);
      list.append(item);
    }
    const zip = $('zip');
    const zip_name = quadsheets.zipName(seed);
    zip.href = Link(quadsheets.zip(files), zip_name, 'application/zip');
    zip.download = zip_name;
    zip.textContent = 'Download everything (' + zip_name + ')';
    $('results').hidden = false;
  }

  // Shows the PDF in the frame below, in the browser's own viewer, and asks
  // it to print; where a viewer will not print from a frame, the teacher
  // prints from the frame's own controls.
  function PrintPdf(url) {
    const viewer = $('viewer');
    viewer.hidden = false;
    viewer.onload = () => {
      try {
        viewer.contentWindow.print();
      } catch (e) {
        // The viewer's own print button remains.
      }
    };
    viewer.src = url;
    viewer.focus();
  }

  async function MakeWorksheets(event) {
    event.preventDefault();
    const seed = $('seed').value.trim();
    const options = {seed, paper: $('paper').value};
    if (!$('style-field').hidden && $('style').value !== '') options.style = $('style').value;
    if (!$('solutions-field').hidden && $('solutions').checked) options.solutions = true;
    $('seed-error').textContent = '';
    $('seed').removeAttribute('aria-invalid');
    $('make').disabled = true;
    $('status').textContent = 'Making the worksheets…';
    try {
      const files = await quadsheets.make(options);
      ShowFiles(files, seed);
      $('status').textContent = 'Ready: ' + Object.keys(files).length + ' files' +
                                (seed === '' ? ' of the standard collection.' : ' of collection ' + seed + '.');
    } catch (error) {
      $('status').textContent = 'Nothing was made.';
      $('seed-error').textContent = error.message;
      $('seed').setAttribute('aria-invalid', 'true');
      $('seed').focus();
    } finally {
      $('make').disabled = false;
    }
  }

  async function Start() {
    const paper = RememberedPaper() || PaperOfLanguages(navigator.languages);
    $('paper').value = paper === 'letter' ? 'letter' : 'a4';
    $('paper').addEventListener('change', () => RememberPaper($('paper').value));
    $('fresh-seed').addEventListener('click', () => {
      $('seed').value = FreshSeed();
      $('seed').focus();
    });
    $('choices').addEventListener('submit', MakeWorksheets);
    // What this build of the program offers, from its own usage.
    const usage = await quadsheets.usage();
    $('style-field').hidden = !/--pdf(\[=STYLE\]|=)/.test(usage);
    $('solutions-field').hidden = !/--solutions/.test(usage);
    $('make').disabled = false;
    $('status').textContent = 'Ready.';
    document.documentElement.dataset.ready = 'true';
  }

  window.quadsheetsPage = {PaperOfLanguages};
  Start().catch((error) => {
    $('status').textContent = 'This browser cannot run the page: ' + error.message;
  });
})();
