// corvane studio: the page shows what the engine renders and sends it the
// pen. Every pixel on the canvas comes from the server's tiles.
'use strict';

const $ = (id) => document.getElementById(id);
const SCALES = [-8, -4, -3, -2, 1, 2, 3, 4, 8];  // < 0: reduced by the step, > 0: enlarged

const view = {
  canvas: null, ctx: null, overlay: null, octx: null,
  scaleIndex: 4,     // into SCALES
  x: 0, y: 0,        // page pixel at the canvas's top-left corner
  page: { width: 0, height: 0 },
};
let state = null;
let queue = Promise.resolve();  // server requests run one after another
let pending = 0;
const batchTimes = [];          // ms from a batch's send to its tile on the canvas

function scale() { return SCALES[view.scaleIndex]; }
function zoom() { const s = scale(); return s > 0 ? s : 1 / -s; }
function step() { const s = scale(); return s > 0 ? 1 : -s; }

function enqueue(task) {
  pending++;
  const run = queue.then(task).catch((e) => { $('status').textContent = String(e.message || e); })
    .finally(() => { pending--; });
  queue = run;
  return run;
}

async function call(path, init) {
  const res = await fetch(path, init);
  if (!res.ok) {
    let text = res.statusText;
    try { text = (await res.json()).error; } catch (_) { /* not JSON */ }
    throw new Error(text);
  }
  return res;
}

async function post(path, body) {
  return call(path, { method: 'POST', body: body ?? '' });
}

async function setState(res) {
  state = await res.json();
  showState();
}

// ---- the view ------------------------------------------------------------

function visibleRect() {
  const z = zoom();
  const w = Math.ceil(view.canvas.width / z), h = Math.ceil(view.canvas.height / z);
  const x0 = Math.max(0, view.x), y0 = Math.max(0, view.y);
  const x1 = Math.min(view.page.width, view.x + w), y1 = Math.min(view.page.height, view.y + h);
  return { x: x0, y: y0, w: Math.max(0, x1 - x0), h: Math.max(0, y1 - y0) };
}

// Places a tile answer: "x y w h outWidth outHeight" in X-Tile, RGBA rows in the body.
async function drawTile(res) {
  const [x, y, , , ow, oh] = (res.headers.get('X-Tile') || '0 0 0 0 0 0').split(' ').map(Number);
  const bytes = new Uint8ClampedArray(await res.arrayBuffer());
  if (ow === 0 || oh === 0 || bytes.length !== ow * oh * 4) return;
  const z = zoom();
  view.ctx.putImageData(new ImageData(bytes, ow, oh), Math.round((x - view.x) * z),
                        Math.round((y - view.y) * z));
}

function alignView() {
  const s = step();
  view.x = Math.floor(view.x / s) * s;
  view.y = Math.floor(view.y / s) * s;
}

function redraw() {
  return enqueue(async () => {
    alignView();
    view.ctx.fillStyle = '#8a8a8a';
    view.ctx.fillRect(0, 0, view.canvas.width, view.canvas.height);
    const r = visibleRect();
    if (r.w <= 0 || r.h <= 0) return;
    await drawTile(await call(`/api/tile?x=${r.x}&y=${r.y}&w=${r.w}&h=${r.h}&scale=${scale()}`));
  });
}

function resize() {
  const box = $('viewport');
  for (const c of [view.canvas, view.overlay]) {
    c.width = box.clientWidth;
    c.height = box.clientHeight;
  }
  redraw();
}

function setZoom(index, cx, cy) {
  index = Math.max(0, Math.min(SCALES.length - 1, index));
  if (index === view.scaleIndex) return;
  cx ??= view.canvas.width / 2;
  cy ??= view.canvas.height / 2;
  const before = zoom();
  const px = view.x + cx / before, py = view.y + cy / before;
  view.scaleIndex = index;
  const z = zoom();
  view.x = Math.round(px - cx / z);
  view.y = Math.round(py - cy / z);
  $('zoom-label').textContent = `${Math.round(z * 1000) / 10}%`;
  redraw();
}

function fitZoom() {
  const fits = SCALES.map((s, i) => [i, s > 0 ? s : 1 / -s])
    .filter(([, z]) => view.page.width * z <= view.canvas.width && view.page.height * z <= view.canvas.height);
  const best = fits.length ? fits[fits.length - 1][0] : 0;
  view.scaleIndex = Math.min(best, 4);
  view.x = 0; view.y = 0;
  $('zoom-label').textContent = `${Math.round(zoom() * 1000) / 10}%`;
}

function toPage(e) {
  const r = view.canvas.getBoundingClientRect(), z = zoom();
  return { x: view.x + (e.clientX - r.left) / z, y: view.y + (e.clientY - r.top) / z };
}

// ---- painting -------------------------------------------------------------

function brushQuery() {
  const c = $('color').value.slice(1);
  return `brush=${$('brush').value}&size=${$('size').value}&opacity=${$('opacity').value}` +
         `&density=${$('density').value}&color=${c}`;
}

// Points wait here while a batch is on its way; the next batch takes them all.
const stroke = { active: false, points: [], started: false, sending: false, ended: false };

function pressureOf(e) {
  // A mouse reports 0.5 while pressed; it paints at full size.
  if (e.pointerType === 'mouse') return 1;
  return Math.max(0.02, Math.min(1, e.pressure || 0));
}

function sendBatch() {
  if (stroke.sending) return;
  const phase = !stroke.started ? (stroke.ended ? 'dab' : 'begin') : (stroke.ended ? 'end' : 'move');
  if (phase === 'move' && stroke.points.length === 0) return;
  const body = stroke.points.map((p) => `${p.x.toFixed(2)} ${p.y.toFixed(2)} ${p.p.toFixed(3)}`).join('\n');
  stroke.points = [];
  stroke.started = true;
  stroke.sending = true;
  const last = phase === 'end' || phase === 'dab';
  const v = visibleRect();
  const query = `/api/stroke?phase=${phase}&${brushQuery()}&scale=${scale()}` +
                `&vx=${v.x}&vy=${v.y}&vw=${Math.max(1, v.w)}&vh=${Math.max(1, v.h)}`;
  enqueue(async () => {
    const t0 = performance.now();
    await drawTile(await call(query, { method: 'POST', body }));
    batchTimes.push(performance.now() - t0);
  }).finally(() => {
    stroke.sending = false;
    if (last) {
      stroke.active = false;
      refreshState();
    } else if (stroke.points.length || stroke.ended) {
      sendBatch();
    }
  });
}

function addPoints(e) {
  const events = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
  for (const ev of (events.length ? events : [e])) {
    const p = toPage(ev);
    stroke.points.push({ x: p.x, y: p.y, p: pressureOf(ev) });
  }
}

// ---- selection drag and pan ----------------------------------------------

const drag = { kind: null, x0: 0, y0: 0, vx: 0, vy: 0, cx: 0, cy: 0 };

function drawRectOverlay(a, b) {
  const c = view.octx, z = zoom();
  c.clearRect(0, 0, view.overlay.width, view.overlay.height);
  if (!a) return;
  c.setLineDash([5, 4]);
  c.strokeStyle = '#000';
  c.strokeRect((Math.min(a.x, b.x) - view.x) * z + 0.5, (Math.min(a.y, b.y) - view.y) * z + 0.5,
               Math.abs(b.x - a.x) * z, Math.abs(b.y - a.y) * z);
}

function clampPage(v, side) { return Math.max(0, Math.min(side - 1, Math.floor(v))); }

function onPointerDown(e) {
  const tool = document.querySelector('input[name=tool]:checked').value;
  view.canvas.setPointerCapture(e.pointerId);
  const p = toPage(e);
  if (e.button === 1 || tool === 'pan' || spaceHeld) {
    Object.assign(drag, { kind: 'pan', cx: e.clientX, cy: e.clientY, vx: view.x, vy: view.y });
  } else if (e.button !== 0) {
    return;
  } else if (tool === 'paint') {
    if (stroke.active) return;
    Object.assign(stroke, { active: true, points: [], started: false, sending: false, ended: false });
    addPoints(e);
    sendBatch();
  } else if (tool === 'rect') {
    Object.assign(drag, { kind: 'rect', x0: p.x, y0: p.y });
  } else if (tool === 'wand') {
    const W = view.page.width, H = view.page.height;
    if (p.x < 0 || p.y < 0 || p.x >= W || p.y >= H) return;
    const q = `kind=wand&x=${clampPage(p.x, W)}&y=${clampPage(p.y, H)}` +
              `&tolerance=${$('wand-tolerance').value}&mode=${encodeURIComponent($('wand-mode').value)}`;
    enqueue(async () => setState(await post(`/api/select?${q}`)));
    redraw();
  }
}

function onPointerMove(e) {
  if (stroke.active && !stroke.ended) {
    addPoints(e);
    sendBatch();
  } else if (drag.kind === 'pan') {
    const z = zoom();
    view.x = Math.round(drag.vx - (e.clientX - drag.cx) / z);
    view.y = Math.round(drag.vy - (e.clientY - drag.cy) / z);
    if (pending === 0) redraw();
  } else if (drag.kind === 'rect') {
    drawRectOverlay({ x: drag.x0, y: drag.y0 }, toPage(e));
  }
}

function onPointerUp(e) {
  if (stroke.active && !stroke.ended) {
    stroke.ended = true;
    sendBatch();
  } else if (drag.kind === 'pan') {
    redraw();
  } else if (drag.kind === 'rect') {
    drawRectOverlay(null);
    const p = toPage(e), W = view.page.width, H = view.page.height;
    const q = `kind=rect&x1=${clampPage(drag.x0, W)}&y1=${clampPage(drag.y0, H)}` +
              `&x2=${clampPage(p.x, W)}&y2=${clampPage(p.y, H)}`;
    enqueue(async () => setState(await post(`/api/select?${q}`)));
    redraw();
  }
  drag.kind = null;
}

// ---- panels ---------------------------------------------------------------

function fillSelect(select, names, valueOf) {
  select.replaceChildren(...names.map((n, i) => new Option(n, valueOf ? valueOf(n, i) : n)));
}

function currentLayer() { return state.layers.find((l) => l.slot === state.current); }

function showState() {
  $('undo').disabled = !state.canUndo;
  $('redo').disabled = !state.canRedo;
  const list = $('layers');
  list.replaceChildren(...state.layers.map((l) => {
    const li = document.createElement('li');
    li.dataset.slot = l.slot;
    if (l.slot === state.current) li.className = 'current';
    const eye = document.createElement('input');
    eye.type = 'checkbox';
    eye.checked = l.visible;
    eye.title = 'Visible';
    eye.addEventListener('click', (ev) => {
      ev.stopPropagation();
      setLayer(l.slot, { visible: eye.checked });
    });
    const name = document.createElement('span');
    name.textContent = l.name;
    const mode = document.createElement('span');
    mode.className = 'mode';
    mode.textContent = `${l.mode} ${l.opacity}%`;
    li.append(eye, name, mode);
    li.addEventListener('click', () => layerOp('select', l.slot));
    return li;
  }));
  const cur = currentLayer();
  if (cur) {
    $('layer-opacity').value = cur.opacity;
    $('layer-mode').value = cur.mode;
  }
}

function refreshState() {
  return enqueue(async () => setState(await call('/api/state')));
}

function layerOp(op, slot, extra = '') {
  enqueue(async () => setState(await post(`/api/layer?op=${op}&slot=${slot ?? ''}${extra}`)));
  if (op !== 'select' && op !== 'add') redraw();
}

function setLayer(slot, change) {
  const l = { ...state.layers.find((x) => x.slot === slot), ...change };
  layerOp('set', slot, `&visible=${l.visible ? 1 : 0}&opacity=${l.opacity}&mode=${encodeURIComponent(l.mode)}`);
}

function runFilter() {
  const name = $('filter').value;
  if (!name) return;
  const q = `name=${encodeURIComponent(name)}&s1=${$('filter-s1').value}` +
            `&s2=${$('filter-s2').value}&s3=${$('filter-s3').value}`;
  enqueue(async () => setState(await post(`/api/filter?${q}`)));
  redraw();
}

function history(which) {
  enqueue(async () => setState(await post(`/api/${which}`)));
  redraw();
}

async function openFile(file) {
  await enqueue(async () => setState(await call('/api/open', { method: 'POST', body: file })));
  view.page = { width: state.width, height: state.height };
  fitZoom();
  redraw();
}

let spaceHeld = false;

function bind() {
  view.canvas.addEventListener('pointerdown', onPointerDown);
  view.canvas.addEventListener('pointermove', onPointerMove);
  view.canvas.addEventListener('pointerup', onPointerUp);
  view.canvas.addEventListener('pointercancel', onPointerUp);
  view.canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  view.canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    const r = view.canvas.getBoundingClientRect();
    setZoom(view.scaleIndex + (e.deltaY < 0 ? 1 : -1), e.clientX - r.left, e.clientY - r.top);
  }, { passive: false });
  for (const id of ['size', 'opacity']) {
    $(id).addEventListener('input', () => { $(`${id}-out`).textContent = $(id).value; });
  }
  $('undo').onclick = () => history('undo');
  $('redo').onclick = () => history('redo');
  $('zoom-in').onclick = () => setZoom(view.scaleIndex + 1);
  $('zoom-out').onclick = () => setZoom(view.scaleIndex - 1);
  $('layer-add').onclick = () => layerOp('add');
  $('layer-delete').onclick = () => layerOp('delete', state.current);
  $('layer-up').onclick = () => layerOp('up', state.current);
  $('layer-down').onclick = () => layerOp('down', state.current);
  $('layer-opacity').onchange = () => setLayer(state.current, { opacity: Number($('layer-opacity').value) });
  $('layer-mode').onchange = () => setLayer(state.current, { mode: $('layer-mode').value });
  $('select-none').onclick = () => { enqueue(async () => setState(await post('/api/select?kind=none'))); redraw(); };
  $('select-invert').onclick = () => { enqueue(async () => setState(await post('/api/select?kind=invert'))); redraw(); };
  $('filter-run').onclick = runFilter;
  $('open').onchange = () => { if ($('open').files[0]) openFile($('open').files[0]); };
  window.addEventListener('resize', resize);
  window.addEventListener('keydown', (e) => {
    if (e.target.tagName === 'INPUT' && e.target.type !== 'range' && e.target.type !== 'radio') return;
    if (e.key === ' ') spaceHeld = true;
    else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'z') { e.preventDefault(); history(e.shiftKey ? 'redo' : 'undo'); }
    else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'y') { e.preventDefault(); history('redo'); }
    else if (e.key === '+' || e.key === '=') setZoom(view.scaleIndex + 1);
    else if (e.key === '-') setZoom(view.scaleIndex - 1);
  });
  window.addEventListener('keyup', (e) => { if (e.key === ' ') spaceHeld = false; });
}

async function start() {
  view.canvas = $('view');
  view.ctx = view.canvas.getContext('2d', { willReadFrequently: true });
  view.overlay = $('overlay');
  view.octx = view.overlay.getContext('2d');
  state = await (await call('/api/state')).json();
  view.page = { width: state.width, height: state.height };
  fillSelect($('brush'), state.brushes, (n, i) => String(i));
  $('brush').value = '1';
  fillSelect($('layer-mode'), state.modes);
  fillSelect($('wand-mode'), state.wandModes);
  fillSelect($('filter'), state.filters);
  showState();
  bind();
  const box = $('viewport');
  view.canvas.width = view.overlay.width = box.clientWidth;
  view.canvas.height = view.overlay.height = box.clientHeight;
  fitZoom();
  await redraw();
}

// For scripts driving the page (the browser tests): wait until every
// request has been answered and drawn.
window.studio = {
  ready: null,
  async idle() {
    for (;;) {
      await queue;
      await new Promise((r) => setTimeout(r, 0));
      if (pending === 0 && !stroke.active) return;
    }
  },
  batchTimes,
  view,
  get state() { return state; },
  setZoomIndex: (i) => setZoom(i),
  // Shows the page at SCALES[index] with page pixel (x, y) at the top-left.
  showAt(index, x, y) {
    view.scaleIndex = index;
    view.x = x;
    view.y = y;
    $('zoom-label').textContent = `${Math.round(zoom() * 1000) / 10}%`;
    return redraw();
  },
  openFile,
};
window.studio.ready = new Promise((resolve) => {
  window.addEventListener('DOMContentLoaded', () => start().then(resolve));
});
