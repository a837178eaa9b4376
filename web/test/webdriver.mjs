// WebKitGTK for the page's tests: Debian's MiniBrowser driven through
// Debian's WebKitWebDriver by the W3C WebDriver protocol, spoken here
// directly (a few commands over HTTP), on a display of its own (Xvfb).
//
//   QUADSHEETS_WEBKIT_DRIVER   WebKitWebDriver (/usr/bin/WebKitWebDriver)
//   QUADSHEETS_MINIBROWSER     MiniBrowser (Debian's, under /usr/lib)
//
// Xvfb says on a pipe (-displayfd) that its display is up. WebKitWebDriver
// says nothing when it listens; it is asked for its /status, which answers
// ready: true, until it does or a minute has passed.
import {spawn} from 'node:child_process';
import {existsSync} from 'node:fs';
import {request} from 'node:http';
import {createServer} from 'node:net';

const kWebKitDriver = process.env.QUADSHEETS_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const kMiniBrowserPlaces = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
                            '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser'];
const kStartLimitMs = 60000;
// W3C WebDriver's name for the key of an element in JSON.
const kElement = 'element-6066-11e4-a52e-4f735466cecf';

function MiniBrowser() {
  const path = process.env.QUADSHEETS_MINIBROWSER || kMiniBrowserPlaces.find((p) => existsSync(p));
  if (!path || !existsSync(path)) throw new Error(`MiniBrowser not found (${path || kMiniBrowserPlaces.join(', ')})`);
  return path;
}

function FreePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts Xvfb on a free display; resolves to the display and the process.
function StartXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                       {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
    let said = '';
    let errors = '';
    xvfb.stderr.on('data', (data) => { errors += data; });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before its display was up: ${errors}`)));
    xvfb.stdio[3].on('data', (data) => {
      said += data;
      if (said.includes('\n')) resolve({display: ':' + said.trim(), process: xvfb});
    });
  });
}

// One HTTP exchange with the driver (node:http: the web preset runs Node
// without its fetch): resolves to {ok, json}; rejects when nothing listens.
function Exchange(method, url, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
    const sent = request(url, {method, headers: data ? {'Content-Type': 'application/json',
                                                         'Content-Length': data.length} : {}}, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => {
        const text = Buffer.concat(parts).toString('utf8');
        let json = null;
        try {
          json = JSON.parse(text);
        } catch (error) {
          return reject(new Error(`WebDriver ${method} ${url}: not JSON: ${text.slice(0, 200)}`));
        }
        resolve({ok: response.statusCode >= 200 && response.statusCode < 300, json});
      });
      response.on('error', reject);
    });
    sent.on('error', reject);
    sent.end(data || undefined);
  });
}

class Session {
  constructor(base, id, processes) {
    this.base = base;
    this.id = id;
    this.processes = processes;
  }

  async command(method, path, body) {
    const response = await Exchange(method, `${this.base}/session/${this.id}${path}`, body);
    const answer = response.json;
    if (!response.ok) {
      const error = answer.value || {};
      throw new Error(`WebDriver ${method} ${path}: ${error.error}: ${error.message}`);
    }
    return answer.value;
  }

  // Runs `fn` (a function) in the page with `args` and resolves to what its
  // promise resolves to; a throw in the page is a rejection here.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()})(...Array.from(arguments).slice(0, -1)))
        .then((value) => done({value}), (error) => done({error: String(error && error.message !== undefined ? error.message + ' at ' + error.stack : error)}));`;
    const result = await this.command('POST', '/execute/async', {script, args});
    if (result && result.error) throw new Error(result.error);
    return result ? result.value : undefined;
  }

  async element(selector) {
    const found = await this.command('POST', '/element', {using: 'css selector', value: selector});
    return found[kElement];
  }

  async click(selector) {
    await this.command('POST', `/element/${await this.element(selector)}/click`, {});
  }

  async type(selector, text) {
    const element = await this.element(selector);
    await this.command('POST', `/element/${element}/clear`, {});
    if (text !== '') await this.command('POST', `/element/${element}/value`, {text});
  }

  async navigate(url) {
    await this.command('POST', '/url', {url});
  }

  async url() {
    return this.command('GET', '/url');
  }

  async windows() {
    return this.command('GET', '/window/handles');
  }

  async window() {
    return this.command('GET', '/window');
  }

  async switchTo(handle) {
    await this.command('POST', '/window', {handle});
  }

  async closeWindow() {
    return this.command('DELETE', '/window');
  }

  async setSize(width, height) {
    await this.command('POST', '/window/rect', {width, height});
  }

  async close() {
    try {
      await Exchange('DELETE', `${this.base}/session/${this.id}`);
    } finally {
      for (const child of this.processes) child.kill();
    }
  }
}

// Starts Xvfb, WebKitWebDriver and, through it, MiniBrowser; resolves to a
// session.
export async function LaunchWebKit() {
  if (!existsSync(kWebKitDriver)) throw new Error(`WebKitWebDriver not found at ${kWebKitDriver}`);
  const browser = MiniBrowser();
  const xvfb = await StartXvfb();
  const port = await FreePort();
  const driver = spawn(kWebKitDriver, [`--port=${port}`], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: {...process.env, DISPLAY: xvfb.display, WEBKIT_DISABLE_COMPOSITING_MODE: '1'},
  });
  const processes = [driver, xvfb.process];
  const base = `http://127.0.0.1:${port}`;
  try {
    const started = Date.now();
    for (;;) {
      const status = await Exchange('GET', `${base}/status`).then((r) => r.json, () => null);
      if (status && status.value && status.value.ready) break;
      if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended (${driver.exitCode})`);
      if (Date.now() - started > kStartLimitMs) throw new Error('WebKitWebDriver did not answer within a minute');
      await new Promise((done) => setTimeout(done, 50));
    }
    const response = await Exchange('POST', `${base}/session`, {capabilities: {alwaysMatch: {
      'webkitgtk:browserOptions': {binary: browser, args: ['--automation']},
    }}});
    const answer = response.json;
    if (!response.ok) throw new Error(`WebKit session refused: ${JSON.stringify(answer.value)}`);
    const session = new Session(base, answer.value.sessionId, processes);
    await session.command('POST', '/timeouts', {script: 120000, pageLoad: 120000});
    return session;
  } catch (error) {
    for (const child of processes) child.kill();
    throw error;
  }
}
