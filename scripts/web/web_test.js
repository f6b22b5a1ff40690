// The browser tests of the web build, in headless Chromium (Debian's) driven by playwright-core, each a real
// page with real events. Run through scripts/web-test, which builds what is missing, serves build-web/ and
// passes: node web_test.js URL_BASE Y4M_FILE SHOT_DIR NATIVE_PROGRAM WEB_NODE_SCRIPT
'use strict';
const path = require('path');
const fs = require('fs');
const {execFileSync} = require('child_process');
const {chromium} = require(path.join(process.env.JUGGLE_WEB_NODE_MODULES, 'playwright-core'));

const [base, y4m, shots, nativeProgram, webNode] = process.argv.slice(2);
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const cameraFlags = ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
                     '--use-file-for-fake-video-capture=' + y4m];
const figures = {};
let failures = 0;

function log(line) { console.log('web-test: ' + line); }
function check(ok, what) {
  if (!ok) failures++;
  log((ok ? 'ok   ' : 'FAIL ') + what);
  return ok;
}
const url = (args) => base + '/index.html' + (args === undefined ? '' : '?args=' + encodeURIComponent(args));

// Opens a page that collects the console; run(url) waits for "juggle: exit N" and returns {status, lines}.
async function openPage(context) {
  const page = await context.newPage();
  const state = {lines: [], waiters: []};
  page.on('console', (m) => {
    const text = m.text();
    state.lines.push(text);
    const exit = /^juggle: exit (\d+)$/.exec(text);
    if (exit) state.waiters.splice(0).forEach((w) => w(parseInt(exit[1], 10)));
  });
  page.on('pageerror', (e) => state.lines.push('page error: ' + e));
  // shot: {afterMs, file}: a screenshot while the game runs.
  const run = async (address, timeoutMs = 60000, shot = null) => {
    state.lines = [];
    const exited = new Promise((resolve) => state.waiters.push(resolve));
    const started = Date.now();
    await page.goto(address);
    if (shot) setTimeout(() => page.screenshot({path: path.join(shots, shot.file)}).catch(() => {}), shot.afterMs);
    const status = await Promise.race([exited, new Promise((r) => setTimeout(() => r('timeout'), timeoutMs))]);
    return {status, lines: state.lines.slice(), seconds: (Date.now() - started) / 1000};
  };
  return {page, state, run};
}

const find = (lines, re) => { for (const l of lines) { const m = re.exec(l); if (m) return m; } return null; };
function dump(lines) { lines.slice(-25).forEach((l) => log('  | ' + l)); }
async function readUi(page) {
  return page.evaluate(() => { try { return FS.readFile('/tmp/ui-state.txt', {encoding: 'utf8'}); }
                               catch (e) { return ''; } }).catch(() => '');
}
function writeServed(name, text) { fs.writeFileSync(path.join(process.env.JUGGLE_WEB_SERVED, name), text); }

async function cameraRun(browser) {
  log('[1/5] camera run: the fake camera plays a generated leg sequence into the vision developer screen');
  const context = await browser.newContext({viewport: {width: 540, height: 960}});
  const {page, run} = await openPage(context);
  // The developer screen says how many feet the last result gave ("accepted N"): watched while it runs.
  let mostAccepted = 0, watching = true;
  const watch = (async () => {
    await page.waitForTimeout(2000);
    while (watching) {
      const m = /accepted (\d+)/.exec(await readUi(page));
      if (m) mostAccepted = Math.max(mostAccepted, +m[1]);
      await page.waitForTimeout(200);
    }
  })();
  const r = await run(url('--scene VisionDev --vision webcam --frames 900 --ui-state /tmp/ui-state.txt'), 90000,
                      {afterMs: 10000, file: 'camera-vision-dev.png'});
  watching = false;
  await watch;
  const vision = find(r.lines, /^vision: results received (\d+), detections accepted (\d+)/);
  const camera = find(r.lines, /^camera: .*pictures shown (\d+); capture to foot mark drawn p50 ([\d.]+) ms, p99 ([\d.]+) ms/);
  const frames = find(r.lines, /^frames: (\d+), .*wall: ([\d.]+) s .*frame time p50: ([\d.]+) ms, p99: ([\d.]+) ms/);
  if (!check(r.status === 0 && vision && camera && frames, 'the camera run ended with exit 0 and its summary')) {
    dump(r.lines);
    await context.close();
    return;
  }
  const results = +vision[1], accepted = +vision[2], wall = +frames[2];
  const rate = results / wall;
  figures.cameraRate = rate;
  figures.frameP50 = +frames[3];
  figures.frameP99 = +frames[4];
  figures.latencyP50 = +camera[2];
  figures.latencyP99 = +camera[3];
  figures.displayMs = wall * 1000 / +frames[1];
  log(`  ${vision[0]}`);
  log(`  ${camera[0]}`);
  // Every new camera picture is looked at once and answered: results follow the pictures (30 a second, or
  // the display's rate when that is lower), not the display frames.
  const pictures = +camera[1];
  check(results >= 0.9 * pictures && results <= pictures + 2,
        `results come at the camera's rate (${results} results for ${pictures} camera pictures; ` +
        `${rate.toFixed(1)} a second)`);
  // Both feet: the screen showed two accepted feet, and the summary has two feet in most results (the empty
  // floor and the walk-in come first).
  check(mostAccepted >= 2 && accepted >= 1.2 * results,
        `both feet accepted (the screen showed ${mostAccepted} at most; ${accepted} detections in ${results} results)`);
  await context.close();
}

async function tutorialShot(browser) {
  const context = await browser.newContext({viewport: {width: 540, height: 960}});
  const {page, run} = await openPage(context);
  writeServed('tutorial.txt', 'expect-scene Splash\nclick PLAY LEVELS\nclick I\'M READY\nwait 10\n');
  const r = await run(url('--vision webcam --input-script web-test/tutorial.txt'), 60000,
                      {afterMs: 4500, file: 'camera-tutorial.png'});
  if (r.status !== 0) dump(r.lines);
  await context.close();
}

async function purchase(browser) {
  log('[2/5] a purchase, then a reload in the same browser profile');
  const context = await browser.newContext({viewport: {width: 540, height: 960}});
  const {page, run} = await openPage(context);
  writeServed('shop-buy.txt', 'expect-scene Splash\nclick SHOP\nexpect-scene Shop\n' +
                                  'expect-text x150\nclick FISH\nexpect-text Buy these shoes?\nclick YES\n' +
                                  'expect-text x50\nwait 0.5\n');
  const first = await run(url('--set FISH_WALLET_CURRENT=150 --input-script web-test/shop-buy.txt'));
  if (!check(first.status === 0, 'SHOP, FISH, YES: the fish bought for 100 of 150')) dump(first.lines);
  // The first tab still holds the saves: a second tab of the page is refused, as a second copy of the program.
  const other = await context.newPage();
  const otherLines = [];
  other.on('console', (m) => otherLines.push(m.text()));
  await other.goto(url('--frames 60'));
  await other.waitForTimeout(2500);
  const refused = await other.evaluate(() => document.getElementById('message').textContent);
  check(/already open in another tab/.test(refused) && !otherLines.some((l) => /^juggle: exit/.test(l)),
        'a second tab on the same saves is refused with a message');
  await other.close();
  writeServed('shop-check.txt', 'expect-scene Splash\nclick SHOP\nexpect-scene Shop\nexpect-text x50\nwait 3\n');
  // While the shop is on the screen: its picture and what it shows.
  let ui = '';
  const look = (async () => {
    await page.waitForTimeout(500);
    for (let i = 0; i < 100 && !/^text x50$/m.test(ui); i++) {
      await page.waitForTimeout(100);
      ui = await readUi(page);
    }
    await page.waitForTimeout(700);
    ui = await readUi(page);
    await page.screenshot({path: path.join(shots, 'shop.png')}).catch(() => {});
  })();
  const second = await run(url('--input-script web-test/shop-check.txt --ui-state /tmp/ui-state.txt'));
  await look;
  // An owned pair shows no price under its name.
  const texts = ui.split('\n').filter((l) => l.startsWith('text ')).map((l) => l.substring(5));
  const fish = texts.indexOf('FISH'), penguin = texts.indexOf('PENGUIN');
  const owned = fish >= 0 && penguin > fish && !texts.slice(fish + 1, penguin).some((t) => /^x\d+$/.test(t));
  if (!check(second.status === 0, 'after the reload the shop shows x50')) dump(second.lines);
  if (!check(owned, 'after the reload the FISH shoes are owned (no price under them)'))
    log('  screen: ' + ui.split('\n').filter((l) => l.startsWith('text')).join(' / '));
  await context.close();
}

async function offline(browser) {
  log('[3/5] offline: once loaded, the page starts again without a network');
  const context = await browser.newContext({viewport: {width: 540, height: 960}});
  const {page, run} = await openPage(context);
  const navigated = Date.now();
  const first = await run(url('--frames 240'), 60000, {afterMs: 2500, file: 'menu.png'});
  const loadInfo = await page.evaluate(() => ({main: window.juggleMainAt || 0}));
  const firstFrame = find(first.lines, /first frame ([\d.]+) ms after main/);
  if (firstFrame) figures.loadMs = loadInfo.main + +firstFrame[1];
  const menuFrames = find(first.lines, /frame time p50: ([\d.]+) ms, p99: ([\d.]+) ms/);
  if (menuFrames) figures.menu = [+menuFrames[1], +menuFrames[2]];
  figures.firstLoadWallS = (Date.now() - navigated) / 1000;
  check(first.status === 0, 'the first load plays 240 frames of the menu');
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await context.setOffline(true);
  const second = await run(url('--frames 120'));
  if (!check(second.status === 0, 'offline, the page starts again and plays 120 frames')) dump(second.lines);
  await context.close();
}

async function touch(browser) {
  log('[4/5] touch: a level started and a kick counted with touch events');
  const context = await browser.newContext({viewport: {width: 540, height: 960}, hasTouch: true, isMobile: true});
  const {page, state} = await openPage(context);
  const cdp = await context.newCDPSession(page);
  const exited = new Promise((resolve) => state.waiters.push(resolve));
  await page.goto(url('--vision pointer --ui-state /tmp/ui-state.txt --frames 3000'));
  const ui = () => page.evaluate(() => { try { return FS.readFile('/tmp/ui-state.txt', {encoding: 'utf8'}); }
                                         catch (e) { return ''; } });
  // The canvas is the game's window: window pixels map onto it by its size on the page.
  const box = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect();
                                          return {x: r.left, y: r.top, w: r.width, h: r.height}; });
  const toPage = (x, y) => ({x: box.x + x * box.w / 540, y: box.y + y * box.h / 960});
  const touchAt = async (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const tap = async (x, y) => {
    const p = toPage(x, y);
    await touchAt('touchStart', [{x: p.x, y: p.y, id: 1}]);
    await page.waitForTimeout(80);
    await touchAt('touchEnd', []);
  };
  const button = async (label, timeoutMs = 8000) => {
    const until = Date.now() + timeoutMs;
    while (Date.now() < until) {
      const m = new RegExp('^button \\S+ ([\\d.-]+) ([\\d.-]+) [\\d.]+ [\\d.]+ \\| ' +
                           label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$', 'm').exec(await ui());
      if (m) return {x: +m[1], y: +m[2]};
      await page.waitForTimeout(100);
    }
    return null;
  };
  let started = false;
  for (const label of ['PLAY LEVELS', 'I\'M READY', 'OK!', 'START']) {
    const b = await button(label);
    if (!b) { log(`  no "${label}" button on the screen`); break; }
    await tap(b.x, b.y);
    if (label === 'START') { started = true; break; }
    await page.waitForTimeout(400);
  }
  check(started, 'PLAY LEVELS, I\'M READY, OK! and START pressed with touches');
  // A finger takes the left foot and keeps it under the falling ball, bouncing it up and down.
  const kicksSeen = async () => {
    const m = /^text Kicks: (\d+)\/\d+$/m.exec(await readUi(page));
    return m ? +m[1] : -1;
  };
  // Up to three rounds: a round the ball got past the foot ends with FAIL, and RETRY starts another.
  let kicks = 0;
  for (let round = 0; round < 3 && kicks <= 0; round++) {
    if (round > 0) {
      const retry = await button('RETRY');
      if (!retry) break;
      await tap(retry.x, retry.y);
      const again = await button('START', 3000);
      if (again) await tap(again.x, again.y);
    }
    const foot = toPage(175, 815);
    await touchAt('touchStart', [{x: foot.x, y: foot.y, id: 1}]);
    const under = toPage(270, 815);
    await touchAt('touchMove', [{x: under.x, y: under.y, id: 1}]);
    if (round === 0)
      setTimeout(() => page.screenshot({path: path.join(shots, 'level-touch.png')}).catch(() => {}), 600);
    for (let i = 0; i < 60 && kicks <= 0; i++) {
      for (const y of [860, 830, 800, 770, 740, 770, 800, 830]) {
        const p = toPage(270, y);
        await touchAt('touchMove', [{x: p.x, y: p.y, id: 1}]);
        await page.waitForTimeout(16);
      }
      const screen = await ui();
      kicks = await kicksSeen();
      if (kicks <= 0 && /^text FAIL$/m.test(screen)) break;
    }
    if (kicks > 0) await page.screenshot({path: path.join(shots, 'level-play.png')}).catch(() => {});
    await touchAt('touchEnd', []);
  }
  if (!check(kicks > 0, `a kick counted (${kicks} on the kick counter)`)) {
    log('  screen: ' + (await ui()).split('\n').filter((l) => l.startsWith('text')).join(' / '));
  }
  // The page goes to the background (another tab, the screen off): play pauses as on a lost focus.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
    document.dispatchEvent(new Event('visibilitychange'));
  });
  let paused = false;
  for (let i = 0; i < 30 && !paused; i++) {
    await page.waitForTimeout(100);
    paused = /^text PAUSED$/m.test(await ui());
  }
  check(paused, 'a hidden page pauses the level (the pause panel is shown)');
  await context.close();
  void exited;
}

async function cameraLost(browser) {
  log('[camera lost] the camera stops during play: a message, and the pointer moves the feet');
  const context = await browser.newContext({viewport: {width: 540, height: 960}});
  const {page, state} = await openPage(context);
  const exited = new Promise((resolve) => state.waiters.push(resolve));
  await page.goto(url('--scene VisionDev --vision webcam --frames 1500 --ui-state /tmp/ui-state.txt ' +
                      '--record-vision /tmp/lost.replay'));
  const accepted = async () => { const m = /accepted (\d+)/.exec(await readUi(page)); return m ? +m[1] : -1; };
  // The detector sees the fake camera's feet first.
  let before = 0;
  for (let i = 0; i < 100 && before < 1; i++) { await page.waitForTimeout(100); before = await accepted(); }
  // The camera goes away as a track stopped from the page: no "ended" event, the pictures just stop.
  await page.evaluate(() => {
    const v = window.Module.juggleCamera.video;
    if (v.srcObject) v.srcObject.getTracks().forEach((t) => t.stop());
  });
  const said = (re) => state.lines.some((l) => re.test(l));
  const noticeText = () => page.evaluate(() => {
    const n = document.getElementById('notice');
    return n && n.style.display !== 'none' ? n.textContent : '';
  });
  let told = false, shown = '';
  for (let i = 0; i < 60 && !(told && shown); i++) {
    await page.waitForTimeout(100);
    told = said(/stopped delivering pictures/) && said(/was lost .*playing with the pointer/);
    shown = await noticeText();
  }
  check(told && /camera stopped.*mouse or touch/.test(shown),
        'a stopped camera is reported (console and page) and the game goes on with the pointer');
  if (shown) log('  page: ' + shown);
  await page.screenshot({path: path.join(shots, 'camera-lost.png')}).catch(() => {});
  // The left mouse button drags the left foot: its x in the results follows the pointer.
  const box = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect();
                                          return {x: r.left, y: r.top, w: r.width, h: r.height}; });
  const lastFeet = () => page.evaluate(() => {
    let text = '';
    try { text = FS.readFile('/tmp/lost.replay', {encoding: 'utf8'}); } catch (e) { return null; }
    const lines = text.trim().split('\n').filter((l) => /"Recog"/.test(l));
    if (!lines.length) return null;
    const xs = [...lines[lines.length - 1].matchAll(/"x":([\d.-]+)/g)].map((m) => +m[1]);
    return xs.length === 2 ? Math.min(...xs) : null;
  });
  const dragTo = async (fx) => {
    for (let i = 0; i < 6; i++) {
      await page.mouse.move(box.x + box.w * fx, box.y + box.h * 0.8);
      await page.waitForTimeout(80);
    }
    return lastFeet();
  };
  await page.mouse.move(box.x + box.w * 0.3, box.y + box.h * 0.85);
  await page.mouse.down();
  const near = await dragTo(0.2), far = await dragTo(0.45);
  await page.mouse.up();
  check(near !== null && far !== null && far - near > 20,
        `a mouse drag moves a foot after the loss (its left edge at ${near} then ${far} detection pixels)`);
  const status = await Promise.race([exited, new Promise((r) => setTimeout(() => r('timeout'), 60000))]);
  if (!check(status === 0, `the run ends normally after the loss (exit ${status})`)) dump(state.lines);
  await context.close();
}

async function soundStart() {
  log('[sound] sound starts at the first click (the autoplay rule of browsers)');
  // A browser that let the page's audio run before any gesture did not keep the rule it was started with
  // (seen once on a loaded machine): the page cannot have started it, so that browser is tried once more.
  for (let attempt = 1; attempt <= 2; attempt++) {
    const outcome = await soundStartOnce(attempt === 2);
    if (outcome !== 'browser let audio run') return;
    log('[sound] the browser let the audio run before any gesture: trying a new browser');
  }
}

async function soundStartOnce(last) {
  // A browser that keeps the autoplay rule (the other tests' browsers lift it).
  const strict = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true,
                                        args: flags.filter((f) => !/^--autoplay-policy/.test(f))});
  try {
    const context = await strict.newContext({viewport: {width: 540, height: 960}});
    // Every audio context the page makes is kept where the test can read its state.
    await context.addInitScript(() => {
      window.juggleAudioContexts = [];
      for (const name of ['AudioContext', 'webkitAudioContext']) {
        const Original = window[name];
        if (!Original) continue;
        window[name] = class extends Original {
          constructor(...a) { super(...a); window.juggleAudioContexts.push(this); }
        };
      }
    });
    const {page} = await openPage(context);
    await page.goto(url('--vision pointer --frames 1200'));
    const states = () => page.evaluate(() => (window.juggleAudioContexts || []).map((c) => c.state));
    let before = [];
    for (let i = 0; i < 50 && before.length === 0; i++) { await page.waitForTimeout(100); before = await states(); }
    await page.waitForTimeout(300);
    before = await states();
    const box = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect();
                                            return {x: r.left, y: r.top, w: r.width, h: r.height}; });
    // A click where the menu has no button.
    await page.mouse.click(box.x + box.w * 0.5, box.y + box.h * 0.97);
    let after = [];
    for (let i = 0; i < 30; i++) {
      await page.waitForTimeout(100);
      after = await states();
      if (after.length && after.every((s) => s === 'running')) break;
    }
    if (!last && before.includes('running')) {
      await context.close();
      return 'browser let audio run';
    }
    check(before.length > 0 && !before.includes('running') && after.length > 0 &&
          after.every((s) => s === 'running'),
          `the audio waits for a gesture and runs after the first click (before: ${before.join(', ') || 'none'}; ` +
          `after: ${after.join(', ') || 'none'})`);
    await context.close();
  } finally {
    await strict.close();
  }
}

function nodeParity() {
  log('[5/5] under Node.js: the same level lines and state hash as the desktop program');
  const args = ['--headless', '--seed', '1', '--levels', '3'];
  const pick = (text) => text.split('\n').filter((l) => /^level \d+ |^state hash:/.test(l)).join('\n');
  const opts = {encoding: 'utf8', env: Object.assign({}, process.env,
                {JUGGLE_DATA_DIR: fs.mkdtempSync('/tmp/juggle-web-parity-')}), stdio: ['ignore', 'pipe', 'pipe']};
  const native = pick(execFileSync(nativeProgram, args, opts));
  opts.env.JUGGLE_DATA_DIR = fs.mkdtempSync('/tmp/juggle-web-parity-');
  const web = pick(execFileSync(webNode, args, opts));
  native.split('\n').forEach((l) => log('  native: ' + l));
  const same = native === web && /state hash:/.test(native);
  if (!same) web.split('\n').forEach((l) => log('  node:   ' + l));
  check(same, 'the level lines and the state hash are the same');
}

(async () => {
  const plain = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true, args: flags});
  const withCamera =
      await chromium.launch({executablePath: '/usr/bin/chromium', headless: true, args: flags.concat(cameraFlags)});
  try {
    await cameraRun(withCamera);
    await tutorialShot(withCamera);
    await purchase(plain);
    await offline(plain);
    await touch(plain);
    await cameraLost(withCamera);
  } finally {
    await plain.close();
    await withCamera.close();
  }
  await soundStart();
  nodeParity();
  const size = (f) => fs.statSync(path.join(process.env.JUGGLE_WEB_SERVED, '..', f)).size;
  const gz = (f) => require('zlib').gzipSync(fs.readFileSync(path.join(process.env.JUGGLE_WEB_SERVED, '..', f)), {level: 9}).length;
  const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
  const packed = gz('juggle.wasm') + gz('juggle.data');
  log(`size: juggle.wasm ${mb(size('juggle.wasm'))} (${mb(gz('juggle.wasm'))} gzipped), juggle.data ` +
      `${mb(size('juggle.data'))} (${mb(gz('juggle.data'))} gzipped), juggle.js ${mb(size('juggle.js'))}; ` +
      `wasm + data gzipped ${mb(packed)} (goal <= 3 MB)`);
  check(packed <= 3 * 1048576, 'wasm + data gzipped within 3 MB');
  if (figures.loadMs !== undefined)
    log(`load: first frame ${figures.loadMs.toFixed(0)} ms after the page load began (goal <= 2000 ms)`);
  if (figures.frameP99 !== undefined)
    log(`frame time with the camera at 540 x 960: p50 ${figures.frameP50.toFixed(2)} ms, p99 ` +
        `${figures.frameP99.toFixed(2)} ms (goal p99 <= 16.7 ms)`);
  if (figures.menu)
    log(`frame time in the menu (no camera), for comparison: p50 ${figures.menu[0].toFixed(2)} ms, p99 ` +
        `${figures.menu[1].toFixed(2)} ms`);
  if (figures.latencyP99 !== undefined)
    log(`camera picture to foot mark: p50 ${figures.latencyP50.toFixed(1)} ms, p99 ${figures.latencyP99.toFixed(1)} ms ` +
        `(goal <= 2 display frames, 33.3 ms); the display ran a frame every ${figures.displayMs.toFixed(1)} ms: ` +
        `p50 ${(figures.latencyP50 / figures.displayMs).toFixed(1)}, p99 ` +
        `${(figures.latencyP99 / figures.displayMs).toFixed(1)} display frames`);
  log(failures === 0 ? 'all tests passed' : `${failures} check(s) failed`);
  process.exit(failures === 0 ? 0 : 1);
})().catch((e) => { console.error('web-test: ' + (e && e.stack || e)); process.exit(1); });
