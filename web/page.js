// The page around the emulated PC (platform/host_web.cpp): the canvas and
// its scale, the text screen, the page's mouse and keys, the waits that
// give the browser its turn, the program's command line from the page's
// address, the folder of files it starts in, and the files the program
// writes offered as downloads.
//
//   vesademo.html?resolution=N&depth=N&scale=S     (vesaedit.html takes the same)
//
// resolution answers the menu (1 to 5), depth sets the bits per pixel (8,
// 15, 16, 24 or 32), as the program's --resolution and --depth do. scale
// fixes the whole number of device pixels each pixel of the screen takes,
// with the canvas at the page's top-left corner; without it the screen
// takes the largest whole scale that fits the page, centred between black
// bars. Scales count device pixels, so that a pixel is always sharp.
//
// Runs before the program (emscripten's pre-js): it sets up Module, which
// the emscripten runtime reads as it starts. A program's own pre-js, before
// this one, may set Module.webProgram: its name, the folder of the page's
// memory it starts in with the files there (name: the bytes as hex), and
// the arguments after the address's options (apps/edit/web/program.js.in).
// Without it the page is the demonstration's, in the memory's root.
var WebPage = (function() {
  'use strict';

  var program = Module.webProgram || {name: 'vesademo'};
  var params = new URLSearchParams(window.location.search);
  var args = [];
  ['resolution', 'depth'].forEach(function(name) {
    if (params.has(name)) args.push('--' + name + '=' + params.get(name));
  });
  args = args.concat(program.arguments || []);
  var fixedScale = /^[1-9][0-9]?$/.test(params.get('scale') || '') ? Number(params.get('scale')) : 0;

  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', {alpha: false});
  var graphics = false;  // a graphics mode shows (else the text screen)
  var ended = false;     // the program has ended: a key or a click starts it again
  var running = false;   // the runtime is up: the host takes events

  // ---- Scale --------------------------------------------------------------------------

  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var width = canvas.width, height = canvas.height;
    var roomX = Math.floor(window.innerWidth * ratio), roomY = Math.floor(window.innerHeight * ratio);
    var scale = fixedScale || Math.max(1, Math.floor(Math.min(roomX / width, roomY / height)));
    var left = fixedScale ? 0 : Math.max(0, Math.floor((roomX - width * scale) / 2));
    var top = fixedScale ? 0 : Math.max(0, Math.floor((roomY - height * scale) / 2));
    canvas.style.width = (width * scale / ratio) + 'px';
    canvas.style.height = (height * scale / ratio) + 'px';
    canvas.style.left = (left / ratio) + 'px';
    canvas.style.top = (top / ratio) + 'px';
  }
  window.addEventListener('resize', layout);

  // ---- The text screen ----------------------------------------------------------------
  // 25 rows of 40 or 80 columns of CP437 characters in the video BIOS's
  // 8 x 16 glyphs, light grey on black, drawn 640 x 400 (a 40-column glyph
  // twice as wide), as the PC's text mode shows them.

  var ROWS = 25, TEXT_WIDTH = 640, TEXT_HEIGHT = 400, GLYPH_ROWS = 16;
  var text = {columns: 80, cells: new Uint8Array(80 * ROWS), row: 0, column: 0, escape: null, drawPending: false};
  var glyphs = null;

  function textClear(columns) {
    text.columns = columns === 40 ? 40 : 80;
    text.cells = new Uint8Array(text.columns * ROWS).fill(32);
    text.row = text.column = 0;
    text.escape = null;
  }

  function textNewLine() {
    text.column = 0;
    if (++text.row < ROWS) return;
    text.row = ROWS - 1;
    text.cells.copyWithin(0, text.columns);
    text.cells.fill(32, text.columns * (ROWS - 1));
  }

  // One byte the program wrote; the few control codes a DOS console acts
  // on, and the two escape sequences a terminal clears with (ESC[2J, ESC[H).
  function textPut(byte) {
    if (text.escape !== null) {
      text.escape += String.fromCharCode(byte);
      if (byte >= 0x40 && byte <= 0x7E && text.escape.length > 1) {
        if (text.escape === '[2J') text.cells.fill(32);
        if (text.escape === '[H') text.row = text.column = 0;
        text.escape = null;
      }
      return;
    }
    switch (byte) {
      case 0x1B: text.escape = ''; return;
      case 0x0A: textNewLine(); break;
      case 0x0D: text.column = 0; break;
      case 0x08: if (text.column > 0) text.column--; break;
      case 0x09: text.column = Math.min(text.columns - 1, (text.column + 8) & ~7); break;
      case 0x07: break;
      default:
        if (text.column >= text.columns) textNewLine();
        text.cells[text.row * text.columns + text.column++] = byte;
    }
    textDrawSoon();
  }

  function textWrite(string) {
    for (var i = 0; i < string.length; i++) textPut(string.charCodeAt(i) & 0xFF);
  }

  function textDrawSoon() {
    if (text.drawPending) return;
    text.drawPending = true;
    setTimeout(textDraw, 0);
  }

  function textDraw() {
    text.drawPending = false;
    if (graphics) return;
    if (!glyphs && running) glyphs = HEAPU8.slice(Module._WebFontTable(), Module._WebFontTable() + 256 * GLYPH_ROWS);
    var image = context.createImageData(TEXT_WIDTH, TEXT_HEIGHT);
    var pixels = new Uint32Array(image.data.buffer);
    pixels.fill(0xFF000000);
    var cellWidth = TEXT_WIDTH / text.columns, stretch = cellWidth / 8;
    var grey = 0xFFAAAAAA;
    for (var row = 0; row < ROWS; row++) {
      for (var column = 0; column < text.columns; column++) {
        var code = text.cells[row * text.columns + column];
        var cursor = row === text.row && column === Math.min(text.column, text.columns - 1) && !ended;
        for (var y = 0; y < GLYPH_ROWS; y++) {
          var bits = glyphs ? glyphs[code * GLYPH_ROWS + y] : 0;
          if (cursor && y >= 14) bits = 0xFF;  // the underline cursor of the text mode
          if (!bits) continue;
          var at = (row * GLYPH_ROWS + y) * TEXT_WIDTH + column * cellWidth;
          for (var x = 0; x < cellWidth; x++) {
            if (bits & (0x80 >> Math.floor(x / stretch))) pixels[at + x] = grey;
          }
        }
      }
    }
    context.putImageData(image, 0, 0);
  }

  function showText(columns) {
    graphics = false;
    canvas.className = 'text';
    document.title = program.name;
    canvas.width = TEXT_WIDTH;
    canvas.height = TEXT_HEIGHT;
    textClear(columns);
    layout();
    textDraw();
  }

  // ---- The text screen's input --------------------------------------------------------
  // A line, as DOS reads one: typed characters echo, Backspace takes the last
  // back, Enter ends it.

  var lineWanted = null, line = [];

  function readLine(done) {
    lineWanted = done;
    line = [];
    state.readingLine = true;
    textDrawSoon();
  }

  function lineKey(event) {
    if (event.key === 'Enter') {
      var bytes = new Uint8Array(line.concat([0x0A]));
      var done = lineWanted;
      lineWanted = null;
      state.readingLine = false;
      textPut(0x0D);
      textPut(0x0A);
      done(bytes);
    } else if (event.key === 'Backspace') {
      if (line.length === 0) return;
      line.pop();
      textPut(0x08);
      textPut(0x20);
      textPut(0x08);
    } else if (characterOf(event) > 0 && line.length < 254) {
      var code = Module._WebCp437(characterOf(event));
      if (code < 0) return;
      line.push(code);
      textPut(code);
    }
  }

  // ---- The pointer --------------------------------------------------------------------

  // A point of the page as a pixel of the screen: through the canvas's
  // place and scale; beyond its edges for a point outside it.
  function screenPoint(event) {
    var box = canvas.getBoundingClientRect();
    return {
      x: Math.floor((event.clientX - box.left) * canvas.width / box.width),
      y: Math.floor((event.clientY - box.top) * canvas.height / box.height),
    };
  }

  function takesInput() {
    return running && graphics && !ended;
  }

  window.addEventListener('mousemove', function(event) {
    if (!takesInput()) return;
    var point = screenPoint(event);
    Module._WebInputMove(point.x, point.y);
    inputArrived(event);
  });

  function mouseButton(event, down) {
    if (ended && down) return window.location.reload();
    if (!takesInput()) return;
    event.preventDefault();
    var point = screenPoint(event);
    Module._WebInputButton(event.button, down ? 1 : 0, point.x, point.y);
    inputArrived(event);
  }
  window.addEventListener('mousedown', function(event) { mouseButton(event, true); });
  window.addEventListener('mouseup', function(event) { mouseButton(event, false); });
  window.addEventListener('contextmenu', function(event) { event.preventDefault(); });

  // ---- Keys ---------------------------------------------------------------------------
  // A key by its place (KeyboardEvent.code) as its USB usage, which the host
  // turns into the set-1 code of that place; its character is what the
  // person's layout types with it (KeyboardEvent.key), which the host turns
  // into CP437.

  var USAGES = {
    Enter: 0x28, Escape: 0x29, Backspace: 0x2A, Tab: 0x2B, Space: 0x2C, Minus: 0x2D, Equal: 0x2E,
    BracketLeft: 0x2F, BracketRight: 0x30, Backslash: 0x31, Semicolon: 0x33, Quote: 0x34, Backquote: 0x35,
    Comma: 0x36, Period: 0x37, Slash: 0x38, CapsLock: 0x39, PrintScreen: 0x46, ScrollLock: 0x47, Pause: 0x48,
    Insert: 0x49, Home: 0x4A, PageUp: 0x4B, Delete: 0x4C, End: 0x4D, PageDown: 0x4E, ArrowRight: 0x4F,
    ArrowLeft: 0x50, ArrowDown: 0x51, ArrowUp: 0x52, NumLock: 0x53, NumpadDivide: 0x54, NumpadMultiply: 0x55,
    NumpadSubtract: 0x56, NumpadAdd: 0x57, NumpadEnter: 0x58, Numpad0: 0x62, NumpadDecimal: 0x63,
    IntlBackslash: 0x64, ContextMenu: 0x65, IntlRo: 0x87, KanaMode: 0x88, IntlYen: 0x89, Convert: 0x8A,
    NonConvert: 0x8B, ControlLeft: 0xE0, ShiftLeft: 0xE1, AltLeft: 0xE2, MetaLeft: 0xE3, OSLeft: 0xE3,
    ControlRight: 0xE4, ShiftRight: 0xE5, AltRight: 0xE6, MetaRight: 0xE7, OSRight: 0xE7,
  };
  var i;
  for (i = 0; i < 26; i++) USAGES['Key' + String.fromCharCode(65 + i)] = 0x04 + i;
  for (i = 1; i <= 9; i++) USAGES['Digit' + i] = 0x1D + i;
  USAGES.Digit0 = 0x27;
  for (i = 1; i <= 12; i++) USAGES['F' + i] = 0x39 + i;
  for (i = 1; i <= 9; i++) USAGES['Numpad' + i] = 0x58 + i;

  var MODIFIER_SHIFT = 1, MODIFIER_CTRL = 2, MODIFIER_LEFT_ALT = 4, MODIFIER_ALT_GRAPH = 8;
  var leftAltDown = false;
  var keysDown = {};  // usage: true for every key the program saw go down and not yet up

  // The key's character as a Unicode code point; 0 for a key with a name
  // (F1, ArrowUp, the keypad without Num Lock); -1 for a dead key or an
  // input method's, which type nothing themselves.
  function characterOf(event) {
    var key = event.key || '';
    if (key === 'Dead' || key === 'Process') return -1;
    var point = key.codePointAt(0);
    return key.length > 0 && key.length === (point > 0xFFFF ? 2 : 1) ? point : 0;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? MODIFIER_SHIFT : 0) | (event.ctrlKey ? MODIFIER_CTRL : 0) |
        (leftAltDown ? MODIFIER_LEFT_ALT : 0) |
        (event.getModifierState && event.getModifierState('AltGraph') ? MODIFIER_ALT_GRAPH : 0);
  }

  function key(event, down) {
    if (event.isComposing) return;
    if (event.code === 'AltLeft') leftAltDown = down;
    if (ended) {
      if (down) window.location.reload();
      return;
    }
    if (lineWanted && down && !graphics) {
      event.preventDefault();
      lineKey(event);
      return;
    }
    if (!takesInput()) return;
    var usage = USAGES[event.code] || 0;
    if (!usage) return;
    // Every key is the program's but the browser's full screen and its tools,
    // which the program sees and the browser acts on too.
    if (event.code !== 'F11' && event.code !== 'F12') event.preventDefault();
    if (!down && !keysDown[usage]) return;
    if (down) keysDown[usage] = true; else delete keysDown[usage];
    Module._WebInputKey(down ? 1 : 0, usage, characterOf(event), modifiersOf(event));
    inputArrived(event);
  }
  window.addEventListener('keydown', function(event) { key(event, true); });
  window.addEventListener('keyup', function(event) { key(event, false); });

  // A page that loses the focus never hears of the keys and buttons let go
  // meanwhile: the program is told they came up.
  window.addEventListener('blur', function() {
    leftAltDown = false;
    if (!takesInput()) return;
    Object.keys(keysDown).forEach(function(usage) { Module._WebInputKey(0, Number(usage), 0, 0); });
    keysDown = {};
    Module._WebInputFocusLost();
    inputArrived(null);
  });

  // ---- Waits --------------------------------------------------------------------------
  // A yield resumes from a message the page sends itself (which, unlike a
  // timer of 0 ms, the browser does not hold back); a wait from its timer,
  // or at once from inside the handler of the input event that ends it: a
  // message sent from there would wait behind the frame the browser draws
  // after an input, and the program's answer with it. Never twice.

  var resume = null, timer = null, waitingForInput = false;
  var channel = new MessageChannel();

  function resumeNow() {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    waitingForInput = false;
    var go = resume;
    resume = null;
    if (go) go();
  }
  channel.port1.onmessage = resumeNow;

  // What a test or a measurement of the page reads: inputs forwarded, the
  // input the program had seen when it last settled with its picture shown,
  // the pictures presented, the files offered, whether the program waits
  // for a line at the text screen or has ended, and when the last input came
  // and the first picture after it was presented (performance.now() times).
  var state = {
    inputs: 0, settledAt: -1, presents: 0, downloads: [], readingLine: false, ended: false, lastInputTime: 0,
    firstPresentAfterInput: 0,
  };

  // ms 0: a yield; otherwise a wait that input ends (-1: only input).
  // settled: the program has seen every input and its picture is shown.
  function wait(ms, settled, go) {
    resume = go;
    waitingForInput = ms !== 0;
    if (settled) state.settledAt = state.inputs;
    if (ms === 0) return channel.port2.postMessage(0);
    if (ms > 0) timer = setTimeout(resumeNow, ms);
  }

  function inputArrived(event) {
    state.inputs++;
    state.lastInputTime = event ? event.timeStamp : performance.now();
    state.firstPresentAfterInput = 0;
    if (resume && waitingForInput) resumeNow();
  }

  // ---- Graphics -----------------------------------------------------------------------
  // The host keeps the whole picture in the canvas's byte order in its
  // memory and names the part that changed; the canvas takes that part.

  var image = null, picture = null;  // the ImageData over the host's picture, and where it is

  function showGraphics(width, height) {
    graphics = true;
    canvas.className = 'graphics';
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    image = picture = null;
    document.title = program.name + ' \u2014 ' + width + 'x' + height;
    layout();
  }

  // The picture at address, seen anew when the memory it lies in has grown.
  function pictureImage() {
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== picture.address ||
        image.width !== picture.width || image.height !== picture.height) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, picture.address, picture.width * picture.height * 4),
                            picture.width, picture.height);
    }
    return image;
  }

  function present(address, width, height, x, y, w, h) {
    if (!graphics) return;
    picture = {address: address, width: width, height: height};
    context.putImageData(pictureImage(), 0, 0, x, y, w, h);
    state.presents++;
    if (!state.firstPresentAfterInput) state.firstPresentAfterInput = performance.now();
  }

  // A browser may drop a canvas's pixels (its graphics card reset, memory
  // short) and give it back blank: it is drawn whole again.
  canvas.addEventListener('contextrestored', function() {
    if (!graphics) return textDraw();
    if (picture && running) context.putImageData(pictureImage(), 0, 0);
  });

  // ---- Files --------------------------------------------------------------------------
  // A file the program wrote (the screenshot of F5, a text the editor saved)
  // is offered as a download once the program closes it. One written under
  // a hidden name (a dot first) is a new file that is to take another's
  // place: it is offered under that name once it has taken it, and not at
  // all if it is deleted instead.

  function offerDownload(path) {
    var name = path.substring(path.lastIndexOf('/') + 1);
    var blob = new Blob([FS.readFile(path)], {type: 'application/octet-stream'});
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
    state.downloads.push(name);
  }

  var replacing = {};  // path: true for each hidden file written and closed, until renamed or deleted

  function watchFiles() {
    var close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function(stream) {
      var path = stream.path, writing = (stream.flags & 3) !== 0;
      var result = close.apply(this, arguments);
      if (!writing || !path || path.indexOf('/dev/') === 0) return result;
      if (PATH.basename(path).charAt(0) === '.') replacing[PATH_FS.resolve(path)] = true;
      else offerDownload(path);
      return result;
    };
    FS.rename = function(from, to) {
      var result = rename.apply(this, arguments);
      var written = PATH_FS.resolve(from);
      if (replacing[written]) {
        delete replacing[written];
        offerDownload(PATH_FS.resolve(to));
      }
      return result;
    };
    FS.unlink = function(path) {
      var result = unlink.apply(this, arguments);
      delete replacing[PATH_FS.resolve(path)];
      return result;
    };
  }

  // The program's folder and its files, which it starts in.
  function makeFolder() {
    if (!program.folder) return;
    FS.mkdirTree(program.folder);
    Object.keys(program.files || {}).forEach(function(name) {
      var hex = program.files[name], bytes = new Uint8Array(hex.length / 2);
      for (var i = 0; i < bytes.length; i++) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
      FS.writeFile(PATH.join2(program.folder, name), bytes);
    });
    FS.chdir(program.folder);
  }

  // ---- The program --------------------------------------------------------------------

  function ended_(message) {
    ended = true;
    state.ended = true;
    running = false;
    if (graphics) showText(80);
    textWrite('\r\n' + message + '\r\n');
    textDraw();
  }

  Module.arguments = args;
  Module.thisProgram = program.name;
  Module.stdin = function() { return null; };  // a C read of standard input sees its end
  Module.stdout = textPut;
  Module.stderr = textPut;
  // After what emscripten itself runs first (its own file set-up).
  Module.preRun = (Module.preRun || []).concat([makeFolder, watchFiles]);
  Module.onRuntimeInitialized = function() {
    running = true;
    textDraw();
  };
  Module.onExit = function() { ended_('Press a key to start the program again.'); };
  Module.onAbort = function(what) { ended_('The program stopped: ' + what); };

  showText(80);

  return {
    wait: wait,
    showGraphics: showGraphics,
    showText: showText,
    present: present,
    readLine: readLine,
    state: state,
  };
})();
window.webPage = WebPage;
