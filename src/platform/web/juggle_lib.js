// The page's side of the browser build: the calls the game's platform layer makes into the page.
mergeInto(LibraryManager.library, {
  // Whether the game runs in a page (1) or under Node.js (0).
  juggle_web_has_document: function() {
    return typeof document !== 'undefined' ? 1 : 0;
  },
  // The stored settings or the event log were flushed: copy them to the page's lasting storage.
  juggle_web_persist: function() {
    if (Module['juggleSync']) Module['juggleSync']();
  },
  // The last frame was played and the session closed: store the saves, then report the exit status.
  juggle_web_finish: function(status) {
    Module['juggleExitReported'] = true;
    var done = function() {
      out('juggle: exit ' + status);
      if (Module['onJuggleExit']) Module['onJuggleExit'](status);
      try {
        exit(status);
      } catch (e) {
        if (!(e instanceof ExitStatus) && e !== 'unwind') throw e;
      }
    };
    if (Module['juggleSync']) Module['juggleSync'](done); else done();
  },

  // The page's camera (Module.juggleCamera, opened by the page before the game starts).
  // 0: none opened, 1: refused or failed (juggle_camera_error says why), 2: stopped, 3: delivering.
  juggle_camera_state: function() {
    var c = Module['juggleCamera'];
    if (!c) return 0;
    if (c.error) return 1;
    return c.ended ? 2 : 3;
  },
  juggle_camera_error: function(buffer, size) {
    var c = Module['juggleCamera'];
    var text = !c ? 'the page did not open a camera (it opens one for --camera 0)'
                  : (c.ended ? 'the camera was stopped' : String(c.error || ''));
    stringToUTF8(text, buffer, size);
  },
  // Pictures the camera's video has shown so far; -1 once its track ended.
  juggle_camera_frames: function() {
    var c = Module['juggleCamera'];
    return c && !c.ended && !c.error ? c.frames : -1;
  },
  // Opens the camera's stream again (the page keeps the same video element); 0 when it cannot.
  juggle_camera_restart: function() {
    var c = Module['juggleCamera'];
    if (!c || !c.restart || c.ended || c.error) return 0;
    c.restart();
    return 1;
  },
  // The game gave the camera up (the reason as text): the page tells the player at once.
  juggle_camera_lost: function(reason) {
    if (Module['juggleCameraLost']) Module['juggleCameraLost'](UTF8ToString(reason));
  },
  juggle_camera_width: function() { return Module['juggleCamera'].video.videoWidth | 0; },
  juggle_camera_height: function() { return Module['juggleCamera'].video.videoHeight | 0; },
  juggle_camera_fps: function() { return +(Module['juggleCamera'].fps || 0); },
  // Copies the video's current picture (w x h RGBA) to `pointer`; 0 when it cannot be read.
  juggle_camera_copy: function(pointer, w, h) {
    var c = Module['juggleCamera'];
    if (!c.canvas) {
      c.canvas = document.createElement('canvas');
      c.ctx = c.canvas.getContext('2d', {willReadFrequently: true});
    }
    if (c.canvas.width !== w || c.canvas.height !== h) {
      c.canvas.width = w;
      c.canvas.height = h;
    }
    try {
      c.ctx.drawImage(c.video, 0, 0, w, h);
      HEAPU8.set(c.ctx.getImageData(0, 0, w, h).data, pointer);
      c.copied = (c.copied || 0) + 1;
      return 1;
    } catch (e) {
      return 0;
    }
  },
});
