// Runs before the game starts, in a browser page and under Node.js (scripts/web-node).
//
// Browser: the player's data folder is /save, kept in IndexedDB (IDBFS): it is read back before the game
// starts and written out whenever the game flushes its settings, when the page is hidden or closed, and at
// the end of a run. Node.js: the host's folders are mounted at their own paths (NODEFS) and the working
// folder is the host's, so the game reads and writes the same files as the desktop program.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  ENV['JUGGLE_STREAMING_DIR'] = '/game/data/streaming';
  if (ENVIRONMENT_IS_NODE) {
    var fs = require('fs');
    var path = require('path');
    ['HOME', 'XDG_DATA_HOME', 'JUGGLE_DATA_DIR', 'SDL_VIDEODRIVER', 'OPENCV_LOG_LEVEL'].forEach(function(k) {
      if (process.env[k] !== undefined) ENV[k] = process.env[k];
    });
    fs.readdirSync('/').forEach(function(name) {
      // /usr stays the page's own: its font comes with the page's data.
      if (['dev', 'proc', 'sys', 'game', 'usr'].indexOf(name) >= 0) return;
      var host = path.join('/', name);
      try {
        if (!fs.statSync(host).isDirectory()) return;
        FS.mkdirTree(host);
        FS.mount(NODEFS, {root: host}, host);
      } catch (e) {
        // A folder that cannot be mounted is simply not reachable from the game.
      }
    });
    try { FS.chdir(process.env['JUGGLE_WEB_CWD'] || process.cwd()); } catch (e) {}
    return;
  }
  ENV['JUGGLE_DATA_DIR'] = '/save';
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('juggle-saves');
  FS.syncfs(true, function(err) {
    if (err) console.error('juggle: the saved games could not be read from the browser storage: ' + err);
    removeRunDependency('juggle-saves');
  });
});

// A run that ends before its first frame (bad options, a refused start) returns from main: the page reports
// its status the same way, once the saves are stored.
Module['onExit'] = function(status) {
  if (Module['juggleExitReported']) return;
  Module['juggleExitReported'] = true;
  var report = function() {
    out('juggle: exit ' + status);
    if (Module['onJuggleExit']) Module['onJuggleExit'](status);
  };
  if (Module['juggleSync']) Module['juggleSync'](report); else report();
};

// Copies /save to IndexedDB. Calls that come while a copy runs are folded into one more copy after it;
// every callback is called once the copy that covers its call is done.
(function() {
  var running = false, again = false, waiting = [], current = [], tries = 0;
  function start() {
    running = true;
    again = false;
    current = current.concat(waiting);
    waiting = [];
    FS.syncfs(false, function(err) {
      running = false;
      if (err && ++tries < 3) {
        // A file the game replaced while it was being copied (the settings journal at a checkpoint): again.
        start();
        return;
      }
      if (err) console.error('juggle: the saves could not be stored in the browser storage (' + err.message +
                             (err.errno !== undefined ? ', errno ' + err.errno : '') + '); they are kept ' +
                             'in memory and stored at the next save');
      tries = 0;
      var cbs = current;
      current = [];
      cbs.forEach(function(cb) { cb(); });
      if (again) start();
    });
  }
  Module['juggleSync'] = function(cb) {
    if (ENVIRONMENT_IS_NODE) { if (cb) cb(); return; }
    if (cb) waiting.push(cb);
    if (running) { again = true; return; }
    start();
  };
  if (!ENVIRONMENT_IS_NODE && typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden' && runtimeInitialized) Module['juggleSync']();
    });
    addEventListener('pagehide', function() { if (runtimeInitialized) Module['juggleSync'](); });
  }
})();

