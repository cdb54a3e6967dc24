// pmview.js: the page's behaviour. Three loops keep it live: the screen (a long poll of
// /api/frame for the tiles changed since the last frame), the window tree (/api/tree, drawn
// again when it changed) and the event log (/api/events). Hovering a tree node outlines its
// window on the screen; clicking a node, or a point of the screen, selects the window and shows
// its properties and the script lines the server computes for it. Every request carries the
// page's token. window.pmview holds counters that tests and benchmarks read.
'use strict';
const token = new URLSearchParams(location.search).get('token') || '';
const $ = (id) => document.getElementById(id);
const canvas = $('screen'), ctx = canvas.getContext('2d');
const state = { width: 0, height: 0, windows: new Map(), treeText: '', selected: 0, hover: 0 };
window.pmview = { frames: 0, frame: 0, lastUpdate: 0, wallAt: 0, tree: 0, selected: 0 };

function url(path, params) {
  const q = new URLSearchParams(params || {});
  q.set('token', token);
  return path + '?' + q.toString();
}
async function getJson(path, params) {
  const r = await fetch(url(path, params));
  if (!r.ok) throw new Error(path + ': ' + r.status);
  return r.json();
}
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// ---- the screen ---------------------------------------------------------------------------
function applyUpdate(buf) {
  const v = new DataView(buf);
  const frame = v.getUint32(0, true), w = v.getUint32(4, true), h = v.getUint32(8, true);
  const tiles = v.getUint32(12, true);
  if (w !== state.width || h !== state.height) {
    state.width = canvas.width = w;
    state.height = canvas.height = h;
  }
  let at = 16;
  for (let t = 0; t < tiles; t++) {
    const x = v.getUint32(at, true), y = v.getUint32(at + 4, true);
    const tw = v.getUint32(at + 8, true), th = v.getUint32(at + 12, true);
    at += 16;
    const pels = new Uint8ClampedArray(buf, at, tw * th * 4);
    ctx.putImageData(new ImageData(pels, tw, th), x, y);
    at += tw * th * 4;
  }
  window.pmview.frame = frame;
  window.pmview.frames++;
  window.pmview.lastUpdate = performance.now();
  if (tiles > 0) window.pmview.wallAt = Date.now();   // when the last change was drawn
  return frame;
}

async function screenLoop() {
  let since = 0;
  for (;;) {
    try {
      const r = await fetch(url('/api/frame', { since: since, wait: 1000 }));
      if (!r.ok) throw new Error('frame: ' + r.status);
      const frame = applyUpdate(await r.arrayBuffer());
      if (frame !== since) { since = frame; placeOutlines(); }
      $('status').textContent = 'frame ' + frame;
    } catch (e) {
      $('status').textContent = 'no connection (' + e.message + ')';
      await sleep(1000);
    }
  }
}

// ---- outlines -----------------------------------------------------------------------------
function place(el, hwnd) {
  const w = state.windows.get(hwnd);
  if (!w || !state.width || !w.shown) { el.style.display = 'none'; return; }
  const scale = canvas.clientWidth / state.width;
  el.style.left = (w.sx * scale) + 'px';
  el.style.top = ((state.height - w.sy - w.cy) * scale) + 'px';
  el.style.width = Math.max(2, w.cx * scale) + 'px';
  el.style.height = Math.max(2, w.cy * scale) + 'px';
  el.style.display = 'block';
}
function placeOutlines() {
  place($('outline-hover'), state.hover);
  place($('outline-sel'), state.selected);
}
window.addEventListener('resize', placeOutlines);

// ---- the tree -----------------------------------------------------------------------------
function label(w) {
  let s = w.class + ' id=' + w.id;
  if (w.text) s += ' "' + (w.text.length > 40 ? w.text.slice(0, 40) + '...' : w.text) + '"';
  return s;
}

function drawTree(tree) {
  state.windows = new Map(tree.windows.map((w) => [w.hwnd, w]));
  const root = document.createElement('ul');
  const lists = new Map([[0, root]]);
  for (const w of tree.windows) {
    const li = document.createElement('li');
    const node = document.createElement('span');
    node.className = 'node' + (w.shown ? '' : ' hidden') + (w.hwnd === state.selected ? ' selected' : '');
    node.dataset.hwnd = w.hwnd;
    node.textContent = label(w);
    node.title = 'hwnd ' + w.hwnd.toString(16);
    node.addEventListener('mouseenter', () => { state.hover = w.hwnd; placeOutlines(); });
    node.addEventListener('mouseleave', () => { state.hover = 0; placeOutlines(); });
    node.addEventListener('click', () => select(w.hwnd));
    li.appendChild(node);
    const ul = document.createElement('ul');
    li.appendChild(ul);
    lists.set(w.hwnd, ul);
    (lists.get(w.parent) || root).appendChild(li);
  }
  const panel = $('tree'), scroll = panel.scrollTop;
  panel.replaceChildren(root);
  panel.scrollTop = scroll;
  if (state.selected && !state.windows.has(state.selected)) select(0);
  else if (state.selected) showProps(state.windows.get(state.selected));
  placeOutlines();
  window.pmview.tree++;
}

async function treeLoop() {
  for (;;) {
    try {
      const r = await fetch(url('/api/tree'));
      const text = await r.text();
      if (r.ok && text !== state.treeText) {
        state.treeText = text;
        drawTree(JSON.parse(text));
      }
    } catch (e) { /* the screen loop reports the connection */ }
    await sleep(300);
  }
}

// ---- the selection ------------------------------------------------------------------------
function hex(n) { return '0x' + (n >>> 0).toString(16).toUpperCase().padStart(8, '0'); }

function showProps(w) {
  const rows = w ? [
    ['handle', hex(w.hwnd) + ' (' + w.hwnd + ')'], ['class', w.class], ['id', w.id],
    ['text', JSON.stringify(w.text)], ['style', hex(w.style) + ' ' + w.styleNames],
    ['position', w.x + ', ' + w.y + ' (on the screen ' + w.sx + ', ' + w.sy + ')'],
    ['size', w.cx + ' x ' + w.cy], ['visible', w.visible + (w.shown ? '' : ' (not shown: a parent is hidden)')],
    ['enabled', w.enabled], ['owner', w.owner ? hex(w.owner) : 'none'],
    ['parent', w.parent ? hex(w.parent) : 'none'], ['process', w.pid + ' thread ' + w.tid],
  ] : [];
  const t = $('props');
  t.replaceChildren();
  for (const [k, v] of rows) {
    const tr = t.insertRow();
    tr.insertCell().textContent = k;
    tr.insertCell().textContent = String(v);
  }
}

async function select(hwnd) {
  state.selected = hwnd;
  window.pmview.selected = hwnd;
  for (const n of document.querySelectorAll('.node.selected')) n.classList.remove('selected');
  const node = document.querySelector('.node[data-hwnd="' + hwnd + '"]');
  if (node) { node.classList.add('selected'); node.scrollIntoView({ block: 'nearest' }); }
  showProps(state.windows.get(hwnd));
  placeOutlines();
  $('script-select').textContent = $('script-control').textContent = $('script-note').textContent = '';
  $('copy').disabled = true;
  if (!hwnd) return;
  const s = await getJson('/api/script', { hwnd: hwnd });
  if (state.selected !== hwnd) return;
  $('script-select').textContent = s.select;
  $('script-control').textContent = s.control;
  $('script-note').textContent = s.note;
  $('copy').disabled = !s.select;
}

$('copy').addEventListener('click', () => {
  const text = [$('script-select').textContent, $('script-control').textContent]
      .filter((s) => s).map((s) => 'call ' + s).join('\n') + '\n';
  if (navigator.clipboard) navigator.clipboard.writeText(text);
});

canvas.addEventListener('click', async (ev) => {
  if (!state.width) return;
  const scale = canvas.clientWidth / state.width;
  const x = Math.floor(ev.offsetX / scale), y = state.height - 1 - Math.floor(ev.offsetY / scale);
  const at = await getJson('/api/at', { x: x, y: y });
  select(at.hwnd);
});

// ---- the event log ------------------------------------------------------------------------
async function eventLoop() {
  let last = '';
  for (;;) {
    try {
      const e = await getJson('/api/events');
      const text = e.lines.join('\n');
      if (text !== last) {
        const p = $('events'), atEnd = p.scrollTop + p.clientHeight >= p.scrollHeight - 4;
        p.textContent = last = text;
        if (atEnd) p.scrollTop = p.scrollHeight;
      }
    } catch (e) { /* as above */ }
    await sleep(1000);
  }
}

getJson('/api/info').then((i) => { $('desk').textContent = 'desktop ' + i.desktop; }).catch(() => {});
screenLoop();
treeLoop();
eventLoop();
