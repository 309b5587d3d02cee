// Headless Chromium driven through its DevTools protocol, over the pipe
// the browser opens with --remote-debugging-pipe (file descriptors 3 and 4,
// messages of JSON ended by a zero byte): no socket, no port, nothing of the
// browser's own but Debian's chromium package.
//
//   const browser = await Browser.start({downloads: dir});
//   const page = await browser.open(url);       // a new tab, loaded
//   await page.send('Runtime.evaluate', {...});  // any protocol command
//   await browser.close();
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function chromiumPath() {
  for (const name of ['/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (fs.existsSync(name)) return name;
  }
  throw new Error('chromium is not installed (scripts/install-deps installs it)');
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The value of a JavaScript expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const reply = await this.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
    if (reply.exceptionDetails) {
      throw new Error('in the page: ' + (reply.exceptionDetails.exception || {}).description ||
                      reply.exceptionDetails.text);
    }
    return reply.result.value;
  }
}

class Browser {
  // options.downloads: the folder downloads are saved to.
  static async start(options = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vesademo-chromium-'));
    const flags = [
      '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-extensions', '--mute-audio',
      '--disable-features=Translate', '--user-data-dir=' + profile, '--remote-debugging-pipe',
      // A container's small /dev/shm would not hold a large page's shared memory.
      '--disable-dev-shm-usage',
      '--window-size=' + (options.windowSize || '1600,1200'),
    ];
    // The browser's sandbox needs user namespaces that root may not have.
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    flags.push('about:blank');
    const child = spawn(chromiumPath(), flags, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    const browser = new Browser(child, profile);
    child.stderr.on('data', (data) => { browser.log += data; });
    if (options.downloads) {
      await browser.send('Browser.setDownloadBehavior',
                         {behavior: 'allow', downloadPath: options.downloads, eventsEnabled: true});
    }
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.log = '';
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.buffer = Buffer.alloc(0);
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.on('exit', (code, signal) => {
      for (const {reject} of this.waiting.values()) {
        reject(new Error('chromium ended (' + (signal || code) + '): ' + this.log.slice(-2000)));
      }
      this.waiting.clear();
    });
    child.stdio[4].on('data', (data) => this.receive(data));
  }

  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    let end;
    while ((end = this.buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString('utf8'));
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id !== undefined) {
        const waiter = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (!waiter) continue;
        if (message.error) waiter.reject(new Error(waiter.method + ': ' + message.error.message));
        else waiter.resolve(message.result);
      } else {
        for (const listener of this.listeners.slice()) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {resolve, reject, method});
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // The next event of this name (and session) for which test(params) holds.
  event(method, test = () => true, sessionId = undefined) {
    return new Promise((resolve) => {
      const listener = (message) => {
        if (message.method !== method || (sessionId && message.sessionId !== sessionId)) return;
        if (!test(message.params)) return;
        this.listeners.splice(this.listeners.indexOf(listener), 1);
        resolve(message.params);
      };
      this.listeners.push(listener);
    });
  }

  // A new tab showing url, once it has loaded.
  async open(url) {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, sessionId);
    page.targetId = targetId;
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    const loaded = this.event('Page.loadEventFired', () => true, sessionId);
    await page.send('Page.navigate', {url});
    await loaded;
    return page;
  }

  // Every process of the browser, for measuring its CPU time.
  processIds() {
    const all = new Set([this.child.pid]);
    let grew = true;
    while (grew) {
      grew = false;
      for (const entry of fs.readdirSync('/proc')) {
        if (!/^[0-9]+$/.test(entry)) continue;
        let stat;
        try {
          stat = fs.readFileSync('/proc/' + entry + '/stat', 'utf8');
        } catch (e) {
          continue;
        }
        const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
        if (all.has(parent) && !all.has(Number(entry))) {
          all.add(Number(entry));
          grew = true;
        }
      }
    }
    return [...all];
  }

  async close() {
    let patience;
    try {
      await Promise.race([this.send('Browser.close'), new Promise((resolve) => { patience = setTimeout(resolve, 3000); })]);
    } catch (e) {
      // Already gone.
    }
    clearTimeout(patience);
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

module.exports = {Browser};
