// Drives `corvane studio` in headless Chromium: painting with the mouse and
// with a pen, undo, a blend mode, a filter, a selection, save and reopen, the
// server's refusals, and the time a dab batch takes to show on a large page.
// usage: node studio.test.mjs PROGRAM WORKDIR
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { writeFileSync, mkdirSync } from 'node:fs';
import assert from 'node:assert/strict';

const [prog, work] = process.argv.slice(2);
const require = createRequire(`${work}/`);
const { chromium } = require('playwright-core');
mkdirSync(work, { recursive: true });

const W = 800, H = 600;
const servers = [];

// Starts the server on a free port; resolves with its address.
function startServer(size) {
  const child = spawn(prog, ['studio', '--port', '0', '--size', size], { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(child);
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ url: m[0], port: Number(m[1]), child });
    });
    child.once('exit', (code) => reject(new Error(`server exited with ${code}`)));
  });
}

// Stops every server; each must end cleanly on SIGTERM (under the
// sanitizers, a leak or fault report makes the exit status non-zero).
async function stopServers() {
  let clean = true;
  for (const s of servers) {
    const done = s.exitCode !== null || s.signalCode !== null
      ? Promise.resolve()
      : new Promise((resolve) => s.once('exit', resolve));
    s.kill('SIGTERM');
    await done;
    if (s.exitCode !== 0) {
      console.log(`FAIL the server exited with ${s.exitCode ?? s.signalCode}`);
      clean = false;
    }
  }
  return clean;
}

const cases = [];
const test = (name, fn) => cases.push({ name, fn });

// ---- page helpers ----------------------------------------------------------

// The canvas shows page pixel (x, y) at canvas (x, y) at 100 % from the origin.
async function snapshot(page) {
  const text = await page.evaluate(async ([w, h]) => {
    await window.studio.idle();
    const c = document.getElementById('view');
    const data = c.getContext('2d').getImageData(0, 0, w, h).data;
    let s = '';
    for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(s);
  }, [W, H]);
  return Buffer.from(text, 'base64');
}

function pixel(snap, x, y) {
  const i = (y * W + x) * 4;
  return [snap[i], snap[i + 1], snap[i + 2]];
}

// 8-bit colours pass through 16-bit layers: allow a step of rounding.
function assertNear(actual, expected, what) {
  assert.ok(actual.every((v, i) => Math.abs(v - expected[i]) <= 2),
            `${what}: ${actual} is not ${expected}`);
}

// Distance from (x, y) to the polyline.
function distanceToPath(x, y, path) {
  let best = Infinity;
  for (let i = 1; i < path.length; i++) {
    const [ax, ay] = path[i - 1], [bx, by] = path[i];
    const dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const t = len2 ? Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / len2)) : 0;
    best = Math.min(best, Math.hypot(x - (ax + t * dx), y - (ay + t * dy)));
  }
  return best;
}

// Every changed pixel lies within `reach` of the path, every pixel within
// `core` of it changed.
function checkStroke(before, after, path, core, reach) {
  let changed = 0;
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const i = (y * W + x) * 4;
      const diff = before[i] !== after[i] || before[i + 1] !== after[i + 1] || before[i + 2] !== after[i + 2];
      const d = distanceToPath(x + 0.5, y + 0.5, path);
      if (diff) {
        changed++;
        assert.ok(d <= reach, `pixel (${x}, ${y}) changed ${d.toFixed(1)} px from the stroke`);
      } else {
        assert.ok(d > core, `pixel (${x}, ${y}) on the stroke did not change`);
      }
    }
  }
  return changed;
}

function countDiff(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  return n;
}

async function setBrush(page, { brush, size, color, opacity = 100 }) {
  await page.selectOption('#brush', String(brush));
  await page.evaluate(([s, c, o]) => {
    for (const [id, v] of [['size', s], ['color', c], ['opacity', o]]) {
      const el = document.getElementById(id);
      el.value = v;
      el.dispatchEvent(new Event('input'));
    }
  }, [size, color, opacity]);
}

async function tool(page, name) {
  await page.check(`input[name=tool][value=${name}]`);
}

async function canvasOrigin(page) {
  const box = await page.locator('#view').boundingBox();
  return { x: box.x, y: box.y };
}

async function mouseStroke(page, path) {
  const o = await canvasOrigin(page);
  await page.mouse.move(o.x + path[0][0], o.y + path[0][1]);
  await page.mouse.down();
  for (let i = 1; i < path.length; i++) {
    await page.mouse.move(o.x + path[i][0], o.y + path[i][1], { steps: 12 });
  }
  await page.mouse.up();
  await page.evaluate(() => window.studio.idle());
}

// A pen pointer with pressure, through the DevTools input domain.
async function penStroke(page, cdp, points) {
  const o = await canvasOrigin(page);
  const send = (type, [x, y, force]) => cdp.send('Input.dispatchMouseEvent', {
    type, x: o.x + x, y: o.y + y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1,
    clickCount: 1, pointerType: 'pen', force,
  });
  await send('mousePressed', points[0]);
  for (const p of points.slice(1)) await send('mouseMoved', p);
  await send('mouseReleased', points[points.length - 1]);
  await page.evaluate(() => window.studio.idle());
}

async function click(page, selector) {
  await page.click(selector);
  await page.evaluate(() => window.studio.idle());
}

// ---- the cases -------------------------------------------------------------

let server, browser, page, cdp, blank, afterMouse;
const mousePath = [[100, 100], [300, 100], [300, 200]];

test('the page loads and shows the white page', async () => {
  await page.goto(server.url);
  await page.evaluate(() => window.studio.ready);
  blank = await snapshot(page);
  assert.deepEqual(pixel(blank, 10, 10), [255, 255, 255]);
  assert.deepEqual(pixel(blank, W - 1, H - 1), [255, 255, 255]);
  const names = await page.locator('#layer-mode option').allTextContents();
  assert.ok(names.includes('Difference') && names.includes('Multiply'));
});

test('a mouse stroke changes the pixels along it and nowhere else', async () => {
  await tool(page, 'paint');
  await setBrush(page, { brush: 0, size: 20, color: '#d01010' });
  await mouseStroke(page, mousePath);
  afterMouse = await snapshot(page);
  checkStroke(blank, afterMouse, mousePath, 6, 13);
  assertNear(pixel(afterMouse, 200, 100), [208, 16, 16], 'stroke colour');
});

test('the view zooms and pans over the rendered page', async () => {
  const grey = [138, 138, 138];
  // 50 %: page (200, 100) shows at canvas (100, 50); past the page's half the viewport is bare.
  await page.evaluate(() => window.studio.showAt(3, 0, 0));
  let snap = await snapshot(page);
  assertNear(pixel(snap, 100, 50), [208, 16, 16], 'stroke at 50 %');
  assert.deepEqual(pixel(snap, 150, 200), [255, 255, 255]);
  assert.deepEqual(pixel(snap, W / 2 + 10, 10), grey);
  // 200 % from page (150, 50): page (200, 100) shows at canvas (100, 100).
  await page.evaluate(() => window.studio.showAt(5, 150, 50));
  snap = await snapshot(page);
  assertNear(pixel(snap, 100, 100), [208, 16, 16], 'stroke at 200 %');
  assert.deepEqual(pixel(snap, 100, 160), [255, 255, 255]);
  // A pan drag of 100 px to the left at 100 %: page (200, 100) shows at canvas (100, 100).
  await page.evaluate(() => window.studio.showAt(4, 0, 0));
  await tool(page, 'pan');
  const o = await canvasOrigin(page);
  await page.mouse.move(o.x + 500, o.y + 300);
  await page.mouse.down();
  await page.mouse.move(o.x + 400, o.y + 300, { steps: 5 });
  await page.mouse.up();
  snap = await snapshot(page);
  assertNear(pixel(snap, 100, 100), [208, 16, 16], 'stroke after the pan');
  assertNear(pixel(snap, 200, 150), [208, 16, 16], 'corner after the pan');
  assert.deepEqual(pixel(snap, 150, 150), [255, 255, 255]);
  await page.evaluate(() => window.studio.showAt(4, 0, 0));
  await tool(page, 'paint');
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
});

test('a pen stroke follows the pressure', async () => {
  const before = await snapshot(page);
  // Pressure climbs from 0.1 to 1 along a line at y = 400.
  const pts = [];
  for (let i = 0; i <= 40; i++) pts.push([100 + i * 12, 400, 0.1 + 0.9 * i / 40]);
  await setBrush(page, { brush: 0, size: 40, color: '#106010' });
  await penStroke(page, cdp, pts);
  const after = await snapshot(page);
  const line = pts.map(([x, y]) => [x, y]);
  checkStroke(before, after, line, 1, 23);
  // The stroke is thin where the pen pressed lightly and wide where it pressed hard.
  const height = (x) => { let n = 0; for (let y = 370; y < 430; y++) if (countDiff(pixel(before, x, y), pixel(after, x, y))) n++; return n; };
  const thin = height(130), wide = height(560);
  assert.ok(thin < 14 && wide > 30, `stroke heights ${thin} at light and ${wide} at full pressure`);
  // Undo takes the pen stroke away: the page is as after the mouse stroke.
  await click(page, '#undo');
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
});

test('undo restores the pixels, redo brings the stroke back', async () => {
  await click(page, '#undo');
  assert.equal(countDiff(await snapshot(page), blank), 0);
  await click(page, '#redo');
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
});

test('the eraser takes paint away, undo brings it back', async () => {
  await setBrush(page, { brush: 6, size: 30, color: '#000000' });
  await mouseStroke(page, [[200, 70], [200, 130]]);
  const snap = await snapshot(page);
  assertNear(pixel(snap, 200, 100), [255, 255, 255], 'erased stroke');
  assertNear(pixel(snap, 120, 100), [208, 16, 16], 'stroke beside the eraser');
  await click(page, '#undo');
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
});

test('a blend mode on the layer changes the view', async () => {
  await page.selectOption('#layer-mode', 'Difference');
  await page.evaluate(() => window.studio.idle());
  const snap = await snapshot(page);
  // Red over white by difference: |255 - 208|, |255 - 16|, |255 - 16|.
  const [r, g, b] = pixel(snap, 200, 100);
  assert.ok(r < 80 && g > 200 && b > 200, `difference shows ${r},${g},${b}`);
  assert.deepEqual(pixel(snap, 600, 500), [255, 255, 255]);
  await page.selectOption('#layer-mode', 'Normal');
  await page.evaluate(() => window.studio.idle());
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
});

test('a filter from the menu runs on the current layer', async () => {
  const filters = await page.locator('#filter option').allTextContents();
  assert.ok(filters.includes('Horizontal Flip'), 'the menu lists Horizontal Flip');
  await page.selectOption('#filter', 'Horizontal Flip');
  await click(page, '#filter-run');
  const snap = await snapshot(page);
  // The stroke's layer is mirrored: column x moves to W - 1 - x.
  assert.deepEqual(pixel(snap, 200, 100), [255, 255, 255]);
  assertNear(pixel(snap, W - 1 - 200, 100), [208, 16, 16], 'mirrored stroke');
  await click(page, '#undo');
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
});

test('a rectangle selection keeps a stroke inside it', async () => {
  await tool(page, 'rect');
  const o = await canvasOrigin(page);
  await page.mouse.move(o.x + 400, o.y + 250);
  await page.mouse.down();
  await page.mouse.move(o.x + 500, o.y + 350, { steps: 4 });
  await page.mouse.up();
  await page.evaluate(() => window.studio.idle());
  await tool(page, 'paint');
  const before = await snapshot(page);
  await setBrush(page, { brush: 0, size: 16, color: '#2020d0' });
  await mouseStroke(page, [[350, 300], [550, 300]]);
  const after = await snapshot(page);
  assertNear(pixel(after, 450, 300), [32, 32, 208], 'paint inside the selection');
  // Outside the selection only the protected-area tint shows, never the paint.
  for (const x of [360, 390, 510, 540]) assert.deepEqual(pixel(after, x, 300), pixel(before, x, 300), `x = ${x}`);
  await click(page, '#select-none');
  await click(page, '#undo');
});

test('the magic wand selects the region under the click', async () => {
  await tool(page, 'wand');
  await page.selectOption('#wand-mode', 'Connected');
  const o = await canvasOrigin(page);
  await page.mouse.click(o.x + 200, o.y + 100);   // inside the red stroke
  await page.evaluate(() => window.studio.idle());
  const snap = await snapshot(page);
  // The white page around the stroke is protected now, so it shows the tint.
  assertNear(pixel(snap, 200, 100), [208, 16, 16], 'selected stroke');
  assert.notDeepEqual(pixel(snap, 600, 500), [255, 255, 255]);
  await click(page, '#select-none');
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
  await tool(page, 'paint');
});

test('layers hide, stack and reorder', async () => {
  const slot2 = '#layers li[data-slot="2"] input[type=checkbox]';
  await page.uncheck(slot2);
  await page.evaluate(() => window.studio.idle());
  assert.deepEqual(pixel(await snapshot(page), 200, 100), [255, 255, 255]);
  await page.check(slot2);
  await page.evaluate(() => window.studio.idle());
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
  // A new layer on top: its blue crosses the red stroke above it.
  await click(page, '#layer-add');
  await setBrush(page, { brush: 0, size: 20, color: '#1010d0' });
  await mouseStroke(page, [[200, 60], [200, 140]]);
  assertNear(pixel(await snapshot(page), 200, 100), [16, 16, 208], 'blue on top');
  await click(page, '#layer-down');
  assertNear(pixel(await snapshot(page), 200, 100), [208, 16, 16], 'red on top after the move');
  const names = await page.evaluate(() => window.studio.state.layers.map((l) => l.name));
  assert.deepEqual(names, ['Background', 'Layer 2', 'Layer 1']);
  await click(page, '#layer-delete');
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
});

test('a saved PNG reads back in the engine with the same pixels', async () => {
  const bytes = await page.evaluate(async () => {
    const res = await fetch('/api/save.png');
    return Array.from(new Uint8Array(await res.arrayBuffer()));
  });
  const file = `${work}/saved.png`;
  writeFileSync(file, Buffer.from(bytes));
  assert.deepEqual(bytes.slice(1, 4), [80, 78, 71]);  // "PNG"
  // Opening the file makes the engine read it as the new page.
  await page.setInputFiles('#open', file);
  // (the page's policy forbids string evaluation, so poll instead of waitForFunction)
  for (let i = 0; i < 100 && await page.evaluate(() => window.studio.state.layers[0].name) !== 'Image'; i++)
    await page.waitForTimeout(50);
  await page.evaluate(() => window.studio.idle());
  assert.equal(countDiff(await snapshot(page), afterMouse), 0);
});

test('the server refuses foreign requests, big bodies and bad numbers', async () => {
  const base = `http://127.0.0.1:${server.port}`;
  const own = { Origin: base };
  const status = async (path, init = {}) => (await fetch(base + path, init)).status;
  assert.equal(await status('/api/undo', { method: 'POST' }), 403);  // no Origin
  assert.equal(await status('/api/undo', { method: 'POST', headers: { Origin: 'http://evil.example' } }), 403);
  assert.equal(await status('/api/state', { headers: { Origin: 'http://evil.example' } }), 403);
  assert.equal(await status('/api/undo', { method: 'POST', headers: own }), 200);
  assert.equal(await status('/api/tile?x=0&y=0&w=10&h=10&scale=0'), 400);
  assert.equal(await status('/api/tile?x=-5&y=0&w=10&h=10&scale=1'), 400);
  assert.equal(await status('/api/tile?x=1e3&y=0&w=10&h=10&scale=1'), 400);
  const stroke = '/api/stroke?phase=dab&brush=0&size=10&opacity=100&color=ff0000&scale=1&vx=0&vy=0&vw=10&vh=10';
  assert.equal(await status(stroke, { method: 'POST', headers: own, body: 'NaN 5 1' }), 400);
  assert.equal(await status(stroke, { method: 'POST', headers: own, body: '5 5 7' }), 400);
  assert.equal(await status(stroke.replace('size=10', 'size=100000'), { method: 'POST', headers: own, body: '5 5 1' }), 400);
  // Off the page is no fault: a dab there changes nothing on view.
  assert.equal(await status(stroke.replace('size=10', 'size=40'), { method: 'POST', headers: own, body: '-500 -500 1' }), 200);
  // A huge tile comes back cut to the largest tile side.
  const big = await fetch(`${base}/api/tile?x=0&y=0&w=10000&h=10000&scale=16`);
  assert.equal(big.status, 200);
  assert.equal(big.headers.get('X-Tile'), '0 0 256 256 4096 4096');
  assert.equal(await status('/api/open', { method: 'POST', headers: own, body: 'push graphic-context\nimage over 0,0 0,0 "/etc/hosts"' }), 400);
  assert.equal(await status('/api/layer?op=set&slot=2&visible=1&opacity=50&mode=Bogus', { method: 'POST', headers: own }), 400);
  assert.equal(await status('/api/open', { method: 'POST', headers: own, body: Buffer.alloc(49 << 20) }), 413);
  assert.equal(await status('/api/open', { method: 'POST', headers: own, body: 'not an image' }), 400);
  for (const path of ['/../../etc/passwd', '/%2e%2e/etc/passwd', '/studio.js/../../x', '/.hidden.js', '/nothing.js'])
    assert.equal(await status(path), 404, path);
  assert.equal(await status('/studio.js'), 200);
});

test('a short painting, kept as a screenshot', async () => {
  const strokes = [
    [1, 60, '#2a6fdb', [[60, 420], [200, 330], [380, 380], [560, 300], [760, 360]]],
    [2, 48, '#e0a020', [[80, 520], [300, 470], [520, 540], [740, 480]]],
    [4, 50, '#000000', [[120, 300], [700, 420]]],
    [5, 30, '#c02060', [[420, 120], [520, 220], [640, 140]]],
    [6, 40, '#000000', [[90, 100], [220, 180]]],
  ];
  for (const [brush, size, color, path] of strokes) {
    await setBrush(page, { brush, size, color });
    await mouseStroke(page, path);
  }
  await click(page, '#layer-add');
  await page.selectOption('#layer-mode', 'Multiply');
  await setBrush(page, { brush: 3, size: 90, color: '#80c0ff' });
  await mouseStroke(page, [[150, 200], [650, 250]]);
  const shot = `${work}/studio.png`;
  await page.screenshot({ path: shot });
  console.log(`screenshot: ${shot}`);
});

// ---- the latency figure ------------------------------------------------------

async function measureLatency() {
  const big = await startServer('4096x4096');
  const p = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await p.goto(big.url);
  await p.evaluate(() => window.studio.ready);
  await p.evaluate(() => window.studio.setZoomIndex(4));  // 100 %
  await p.evaluate(() => window.studio.idle());
  await setBrush(p, { brush: 1, size: 64, color: '#3050a0' });
  await p.evaluate(() => { window.studio.batchTimes.length = 0; });
  const o = await canvasOrigin(p);
  await p.mouse.move(o.x + 100, o.y + 300);
  await p.mouse.down();
  for (let i = 1; i <= 60; i++) await p.mouse.move(o.x + 100 + i * 12, o.y + 300 + 80 * Math.sin(i / 8));
  await p.mouse.up();
  await p.evaluate(() => window.studio.idle());
  const times = (await p.evaluate(() => window.studio.batchTimes.slice())).sort((a, b) => a - b);
  const q = (f) => times[Math.min(times.length - 1, Math.floor(f * times.length))].toFixed(1);
  console.log(`dab batch latency, 64 px brush on 4096 x 4096: median ${q(0.5)} ms, ` +
              `90th percentile ${q(0.9)} ms, max ${times[times.length - 1].toFixed(1)} ms over ${times.length} batches`);
  await p.close();
}

// ---- run -------------------------------------------------------------------

let failures = 0;
try {
  server = await startServer(`${W}x${H}`);
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
                                    args: ['--no-sandbox', '--disable-gpu'] });
  page = await browser.newPage({ viewport: { width: 1300, height: 860 } });
  cdp = await page.context().newCDPSession(page);
  page.on('pageerror', (e) => { console.log(`page error: ${e.message}`); failures++; });
  for (const c of cases) {
    try {
      await c.fn();
      console.log(`ok   ${c.name}`);
    } catch (e) {
      failures++;
      console.log(`FAIL ${c.name}\n     ${e.message.split('\n').join('\n     ')}`);
    }
  }
  if (failures === 0) await measureLatency();
} catch (e) {
  failures++;
  console.log(`FAIL ${e.stack || e}`);
} finally {
  if (browser) await browser.close();
  if (!(await stopServers())) failures++;
}
process.exit(failures ? 1 : 0);
