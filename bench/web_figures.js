// Figures of the browser host, measured in headless Chromium on the page
// scripts/web built (bench_web.sh runs it):
//
//   node web_figures.js PAGE_DIR
//
// prints, as "name: median (min-max)  what it is":
//   web_idle_cpu_percent    CPU time of every process of the browser while the
//                           page shows the demonstration at 640x480x32 and
//                           nothing happens, percent of one core: five 2 s samples
//   web_input_to_frame_ms   from an input event (its timeStamp) to the canvas
//                           holding the picture it changed: the pointer moved
//                           over the desktop, a check box clicked, 30 inputs
//                           each to a settled program
'use strict';

const fs = require('fs');
const path = require('path');
const {Browser} = require('../tests/web/cdp.js');

const TICKS_PER_SECOND = 100;  // the kernel's USER_HZ, which /proc counts CPU time in

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function ticks(pids) {
  let sum = 0;
  for (const pid of pids) {
    try {
      const fields = fs.readFileSync('/proc/' + pid + '/stat', 'utf8').split(') ')[1].split(' ');
      sum += Number(fields[11]) + Number(fields[12]);  // utime and stime
    } catch (e) {
      // A process that has ended since.
    }
  }
  return sum;
}

function report(name, samples, digits, text) {
  samples.sort((a, b) => a - b);
  const median = samples[Math.floor((samples.length - 1) / 2)];
  console.log(name + ': ' + median.toFixed(digits) + ' (' + samples[0].toFixed(digits) + '-' +
              samples[samples.length - 1].toFixed(digits) + ')  ' + text);
}

async function main() {
  const folder = path.resolve(process.argv[2] || '');
  const url = 'file://' + folder + '/vesademo.html?resolution=2&depth=32&scale=1';
  const browser = await Browser.start({});
  try {
    const page = await browser.open(url);
    const state = () => page.evaluate('webPage.state');
    const settled = async () => {
      for (let i = 0; i < 2000; i++) {
        const now = await state();
        if (now.settledAt === now.inputs) return now;
        await sleep(2);
      }
      throw new Error('the page did not settle');
    };
    await settled();
    await sleep(1000);

    const pids = browser.processIds();
    const idle = [];
    for (let i = 0; i < 5; i++) {
      const before = ticks(pids);
      await sleep(2000);
      idle.push(100 * (ticks(pids) - before) / TICKS_PER_SECOND / 2);
    }
    report('web_idle_cpu_percent', idle, 2,
           'absolute: CPU time of the browser (every process) showing the demonstration idle at 640x480x32, ' +
           'percent of one core, median of five 2 s samples; lower is better');

    const mouse = (type, x, y) => page.send('Input.dispatchMouseEvent', {
      type, x: x + 0.5, y: y + 0.5, button: type === 'mouseMoved' ? 'none' : 'left',
      buttons: type === 'mousePressed' ? 1 : 0, clickCount: type === 'mouseMoved' ? 0 : 1,
    });
    const latencies = [];
    for (let round = 0; round < 30; round++) {
      const before = await state();
      if (round % 3 === 2) {
        // Check box 1 of the check form, toggled: its form comes to the front and its box changes.
        await mouse('mouseMoved', 60, 88);
        await settled();
        await mouse('mousePressed', 60, 88);
        await mouse('mouseReleased', 60, 88);
      } else {
        await mouse('mouseMoved', 400 + 40 * (round % 2), 300 + 30 * (round % 2));
      }
      const after = await settled();
      if (after.presents === before.presents || !after.firstPresentAfterInput) {
        throw new Error('an input changed nothing on the canvas');
      }
      latencies.push(after.firstPresentAfterInput - after.lastInputTime);

      await sleep(50);
    }
    report('web_input_to_frame_ms', latencies, 1,
           'absolute: from an input event to the canvas holding its picture (pointer moves, check box clicks), ' +
           'median of 30; lower is better');
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error('web_figures.js: ' + (error.stack || error));
  process.exit(1);
});
