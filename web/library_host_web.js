// The browser host's calls into the page (platform/host_web.cpp declares
// them): each hands over to WebPage (web/page.js), which owns the canvas,
// the text screen and the page's events. The two that wait put the
// program's stack aside (Asyncify) and resume it from the page's callback.
mergeInto(LibraryManager.library, {
  WebHostWait__deps: ['$callUserCallback'],
  WebHostWait: function(ms, settled) {
    return Asyncify.handleSleep(function(wakeUp) {
      WebPage.wait(ms, settled, function() { callUserCallback(wakeUp); });
    });
  },

  WebShowGraphics: function(width, height) {
    WebPage.showGraphics(width, height);
  },

  WebShowText: function(columns) {
    WebPage.showText(columns);
  },

  WebPresent: function(rgba, width, height, x, y, w, h) {
    WebPage.present(rgba, width, height, x, y, w, h);
  },

  WebConsoleReadLine__deps: ['$callUserCallback'],
  WebConsoleReadLine: function(buffer, size) {
    return Asyncify.handleSleep(function(wakeUp) {
      WebPage.readLine(function(bytes) {
        var count = Math.min(bytes.length, size);
        HEAPU8.set(bytes.subarray(0, count), buffer);
        callUserCallback(function() { wakeUp(count); });
      });
    });
  },
});
