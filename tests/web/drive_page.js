// Opens a program's page in headless Chromium, from a server of its own on
// 127.0.0.1, and drives it with the browser's own mouse and key events by a
// plan of text lines, writing what the page shows to files:
//
//   node drive_page.js PAGE_DIR ADDRESS PLAN OUT_DIR
//
// ADDRESS is the page's file in PAGE_DIR and its query (vesademo.html?depth=16).
//
//   move X Y          the mouse moves to the middle of screen pixel (X, Y), wherever the canvas is
//   press X Y         the left button goes down there
//   release X Y       and comes up
//   key CODE KEY      a key goes down and up: KeyboardEvent.code and .key (its text when one
//                     character; U+XXXX stands for that character, U+0020 for a space)
//   settle            waits until the program has seen every input and its picture is shown
//   shot FILE         the canvas as a binary PPM
//   layout FILE       where the canvas is and how big the page is, in CSS pixels: its left, top,
//                     width and height, the page's width and height; device pixels per CSS
//                     pixel; the page's pointer over the canvas (CSS cursor)
//   download NAME FILE  waits for the page's download NAME and copies it to FILE
//   reading           waits until the program reads a line at the text screen (the menu)
//   ended             waits until the program has ended and the page shows the text screen
//
// Each file is named relative to OUT_DIR. Ends with status 0 when every line
// was carried out; otherwise prints why and ends with status 1.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {Browser} = require('./cdp.js');

const WAIT_MS = 20000;

// The page's folder over HTTP, files only.
function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '');
    const file = path.join(folder, name || 'vesademo.html');
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const type = file.endsWith('.html') ? 'text/html; charset=utf-8' : 'application/octet-stream';
    response.writeHead(200, {'Content-Type': type});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function until(what, test) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    if (await test()) return;
    if (Date.now() > deadline) throw new Error('timed out waiting until ' + what);
    await sleep(10);
  }
}

const KEY_CODES = {Escape: 27, Enter: 13, Backspace: 8, Tab: 9, Space: 32, F2: 113, F5: 116};

function keyEvent(type, code, key) {
  const event = {type, code, key};
  if (/^Key[A-Z]$/.test(code)) event.windowsVirtualKeyCode = code.charCodeAt(3);
  else if (/^Digit[0-9]$/.test(code)) event.windowsVirtualKeyCode = code.charCodeAt(5);
  else if (KEY_CODES[code]) event.windowsVirtualKeyCode = KEY_CODES[code];
  if (type === 'keyDown' && [...key].length === 1) event.text = key;
  return event;
}

// The canvas as RGB rows.
async function canvasPpm(page) {
  const shown = await page.evaluate(`(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let bytes = '';
    for (let i = 0; i < data.length; i += 4) {
      bytes += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    }
    return {width: canvas.width, height: canvas.height, rgb: btoa(bytes)};
  })()`);
  const header = Buffer.from('P6\n' + shown.width + ' ' + shown.height + '\n255\n');
  return Buffer.concat([header, Buffer.from(shown.rgb, 'base64')]);
}

async function main() {
  const [folder, address, planFile, outDir] = process.argv.slice(2);
  if (!outDir) throw new Error('usage: node drive_page.js PAGE_DIR ADDRESS PLAN OUT_DIR');
  const plan = fs.readFileSync(planFile, 'utf8').split('\n').map((line) => line.trim()).filter((line) => line);
  const server = await serve(path.resolve(folder));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'vesademo-downloads-'));
  const browser = await Browser.start({downloads});
  const completed = new Set();
  browser.listeners.push((message) => {
    if (message.method === 'Browser.downloadProgress' && message.params.state === 'completed') {
      completed.add(message.params.guid);
    }
  });
  const begun = {};
  browser.listeners.push((message) => {
    if (message.method === 'Browser.downloadWillBegin') begun[message.params.suggestedFilename] = message.params.guid;
  });
  const problems = [];
  browser.listeners.push((message) => {
    if (message.method === 'Runtime.exceptionThrown') {
      problems.push(JSON.stringify(message.params.exceptionDetails).slice(0, 1000));
    }
  });
  try {
    const url = 'http://127.0.0.1:' + server.address().port + '/' + address;
    const page = await browser.open(url);
    const state = () => page.evaluate('webPage.state');
    const box = () => page.evaluate(`(() => {
      const canvas = document.getElementById('screen'), box = canvas.getBoundingClientRect();
      return {left: box.left, top: box.top, width: box.width, height: box.height,
              columns: canvas.width, rows: canvas.height, pageWidth: window.innerWidth,
              pageHeight: window.innerHeight, ratio: window.devicePixelRatio, cursor: getComputedStyle(canvas).cursor};
    })()`);
    const mouse = async (type, x, y, pressed) => {
      const at = await box();
      await page.send('Input.dispatchMouseEvent', {
        type, x: at.left + (x + 0.5) * at.width / at.columns, y: at.top + (y + 0.5) * at.height / at.rows,
        button: type === 'mouseMoved' && !pressed ? 'none' : 'left', buttons: pressed ? 1 : 0,
        clickCount: type === 'mouseMoved' ? 0 : 1,
      });
    };
    let pressed = false;
    for (const line of plan) {
      const [command, ...words] = line.split(/\s+/);
      const number = (i) => Number(words[i]);
      switch (command) {
        case 'move': await mouse('mouseMoved', number(0), number(1), pressed); break;
        case 'press': pressed = true; await mouse('mousePressed', number(0), number(1), true); break;
        case 'release': pressed = false; await mouse('mouseReleased', number(0), number(1), false); break;
        case 'key': {
          const key = /^U\+[0-9A-F]{4,6}$/.test(words[1]) ? String.fromCodePoint(parseInt(words[1].slice(2), 16))
                                                            : words[1];
          await page.send('Input.dispatchKeyEvent', keyEvent('keyDown', words[0], key));
          await page.send('Input.dispatchKeyEvent', keyEvent('keyUp', words[0], key));
          break;
        }
        case 'settle':
          await until('the program has settled', async () => {
            const now = await state();
            return now.settledAt === now.inputs;
          });
          break;
        case 'shot': fs.writeFileSync(path.join(outDir, words[0]), await canvasPpm(page)); break;
        case 'layout': {
          const at = await box();
          fs.writeFileSync(path.join(outDir, words[0]), [at.left, at.top, at.width, at.height, at.pageWidth,
                                                         at.pageHeight, at.ratio, at.cursor].join(' ') + '\n');
          break;
        }
        case 'download':
          await until('the download of ' + words[0] + ' has completed',
                      async () => begun[words[0]] !== undefined && completed.has(begun[words[0]]));
          fs.copyFileSync(path.join(downloads, words[0]), path.join(outDir, words[1]));
          break;
        case 'reading':
          await until('the program reads a line', async () => (await state()).readingLine);
          break;
        case 'ended':
          await until('the program has ended', () => page.evaluate(
              'document.getElementById("screen").className === "text" && webPage.state.ended'));
          break;
        default: throw new Error('unknown plan line: ' + line);
      }
    }
    if (problems.length) throw new Error('the page threw: ' + problems.join('\n'));
  } finally {
    await browser.close();
    // The browser's kept-alive connection would hold the server open for seconds.
    if (server.closeAllConnections) server.closeAllConnections();
    server.close();
    fs.rmSync(downloads, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
