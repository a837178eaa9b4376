// One way for the page's suite to drive any of the three engines: Chromium
// and Firefox through puppeteer, WebKitGTK through WebDriver (webdriver.mjs).
// Each driver offers:
//   evaluate(fn, ...args)  runs `fn` (a function, or its source) in the page
//                          with JSON arguments; resolves to its promise's value
//   open(hash)             loads the page afresh (with "#hash"), until ready
//   click(selector), type(selector, text)   as a user does, by the engine
//   openedBy(action)       the address of the tab `action` opens (then closed)
//   setWidth(px)           the window's width
//   requests, problems     what the page asked of the network, errors it reported
//   close()
import {LaunchChromium, LaunchFirefox, pageUrl} from './harness.mjs';
import {LaunchWebKit} from './webdriver.mjs';

const kWaitLimitMs = 60000;

// The source of a function that waits in the page until `predicate` (a
// function's source) is true, and resolves to its value; it gives up after
// a minute, so that no test waits for ever.
export function WaitSource(predicate) {
  return `() => new Promise((resolve, reject) => {
    const start = performance.now();
    const tick = () => {
      let value;
      try { value = (${predicate})(); } catch (error) { return reject(error); }
      if (value) return resolve(value);
      if (performance.now() - start > ${kWaitLimitMs}) {
        const said = ['status', 'seed-error'].map((id) => document.getElementById(id))
          .filter((element) => element && element.textContent).map((element) => element.textContent);
        return reject(new Error('the page never came to: ' + ${JSON.stringify(String(predicate))} +
                                (said.length ? '; the page said: ' + said.join(' / ') : '')));
      }
      setTimeout(tick, 10);
    };
    tick();
  })`;
}

const Call = (fn, args) => `(${fn})(...${JSON.stringify(args)})`;
const kReady = () => document.documentElement.dataset.ready === 'true';

async function PuppeteerDriver(browser) {
  const page = await browser.newPage();
  const requests = [];
  const problems = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(pageUrl)) requests.push(request.url());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  const driver = {
    browser,
    page,
    requests,
    problems,
    evaluate: (fn, ...args) => page.evaluate(Call(fn, args)),
    async open(hash = '') {
      await page.goto('about:blank');
      await page.goto(pageUrl + (hash ? '#' + hash : ''), {waitUntil: 'load'});
      await driver.evaluate(WaitSource(kReady));
    },
    async click(selector) {
      await page.click(selector);
    },
    async type(selector, text) {
      await page.$eval(selector, (element) => { element.value = ''; });
      await page.type(selector, text);
    },
    async openedBy(action) {
      // The page itself is a file's; a tab it opens shows a blob.
      const opened = browser.waitForTarget((target) => target.type() === 'page' && target.url().startsWith('blob:'),
                                           {timeout: kWaitLimitMs});
      await action();
      const target = await opened;
      const url = target.url();
      const tab = await target.page();
      if (tab) await tab.close();
      return url;
    },
    async setWidth(width) {
      await page.setViewport({width, height: 900});
    },
    close: () => browser.close(),
  };
  return driver;
}

export const LaunchChromiumDriver = async () => PuppeteerDriver(await LaunchChromium());
export const LaunchFirefoxDriver = async () => PuppeteerDriver(await LaunchFirefox());

// WebDriver gives no count of the page's requests; the page's own policy
// (connect-src 'none') and the other engines' counts stand for it there.
export async function LaunchWebKitDriver() {
  const session = await LaunchWebKit();
  const driver = {
    requests: null,
    problems: [],
    evaluate: (fn, ...args) => session.evaluate(fn, ...args),
    async open(hash = '') {
      await session.navigate('about:blank');
      await session.navigate(pageUrl + (hash ? '#' + hash : ''));
      await driver.evaluate(WaitSource(kReady));
    },
    click: (selector) => session.click(selector),
    type: (selector, text) => session.type(selector, text),
    async openedBy(action) {
      const mine = await session.window();
      const before = new Set(await session.windows());
      await action();
      const started = Date.now();
      let tab = null;
      while (tab === null) {
        tab = (await session.windows()).find((handle) => !before.has(handle)) || null;
        if (tab === null && Date.now() - started > kWaitLimitMs) throw new Error('no new tab opened');
      }
      await session.switchTo(tab);
      let url = await session.url();
      while (url === 'about:blank' || url === '') {
        if (Date.now() - started > kWaitLimitMs) break;
        url = await session.url();
      }
      await session.closeWindow();
      await session.switchTo(mine);
      return url;
    },
    setWidth: (width) => session.setSize(width, 900),
    close: () => session.close(),
  };
  return driver;
}
