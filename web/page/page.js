// The page: files in, pictures and records shown, PNG, MAG and ZIP files
// out. All decoding is the worker's (worker.js); this thread only shows.
'use strict';

const $ = (id) => document.getElementById(id);
const sjis = new TextDecoder('shift_jis');

const state = {
  items: [],
  selected: null,
  zoom: 'fit',
  nextId: 1,
  batch: { total: 0, done: 0 },
};

// ---- the worker, one request at a time, answered in order ----

// A page opened from a file gets no worker in some browsers; it says how
// to open it instead of failing silently.
let worker = null;
try {
  worker = new Worker('worker.js');
} catch (error) {
  // refuseToStart() below tells what to do.
}
const waiting = new Map();
let requestId = 1;

function refuseToStart() {
  document.body.classList.add('stopped');
  $('drop').querySelector('.drop-title').textContent = 'This browser runs no decoder for a page opened from a file';
  $('drop').querySelector('.drop-sub').textContent =
    'Serve this folder instead, for instance with "python3 -m http.server" in it, and open the address it gives.';
  for (const input of document.querySelectorAll('input[type=file]')) input.disabled = true;
}

if (worker) {
  worker.onmessage = (event) => {
    const reply = event.data;
    const resolve = waiting.get(reply.id);
    waiting.delete(reply.id);
    if (resolve) resolve(reply);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    for (const resolve of waiting.values())
      resolve({ description: { ok: false, reason: 'the decoder stopped: ' + (event.message || 'unknown error') } });
    waiting.clear();
  };
}

function ask(request, transfers = []) {
  if (!worker) return Promise.resolve({ description: { ok: false, reason: 'no decoder in this page' } });
  const id = requestId++;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    worker.postMessage(Object.assign({ id }, request), transfers);
  });
}

function copyOf(bytes) {
  const copy = bytes.slice();
  return copy.buffer;
}

// ---- files in ----

function baseName(path) {
  return path.split('/').pop();
}

function stem(path) {
  return path.replace(/\.[^./]*$/, '');
}

async function addFiles(entries) {
  if (entries.length === 0) return;
  $('workspace').hidden = false;
  document.body.classList.add('has-files');
  const items = entries.map(({ file, path }) => {
    const item = { id: state.nextId++, name: baseName(path), path, file, bytes: null,
      description: null, thumb: null, mag: null };
    state.items.push(item);
    item.element = listEntry(item);
    $('list').append(item.element);
    return item;
  });
  $('count').textContent = state.items.length;
  beginProgress(items.length);
  if (!state.selected) select(items[0]);
  for (const item of items) {
    try {
      item.bytes = new Uint8Array(await item.file.arrayBuffer());
    } catch (error) {
      item.bytes = new Uint8Array(0);
      item.readFailure = 'cannot read: ' + error.message;
    }
    item.file = null;
    // Each is sent at once; the worker answers in order, so the page
    // stays free while hundreds wait.
    openItem(item).then(() => stepProgress());
  }
}

async function openItem(item) {
  if (item.readFailure) {
    item.description = { ok: false, reason: item.readFailure };
  } else {
    // The picture on view comes whole with its first reading, so that a
    // large one is decoded once.
    const reply = await ask({ type: 'open', buffer: copyOf(item.bytes), colours: Number($('mag-colours').value),
      whole: state.selected === item });
    item.description = reply.description;
    item.kind = reply.kind;
    if (item.thumb) item.thumb.close();
    item.thumb = reply.thumb || null;
    item.mag = reply.mag ? new Uint8Array(reply.mag) : null;
    if (reply.whole) {
      if (state.selected === item) {
        fillEntry(item);
        show(item, reply.whole);
        return;
      }
      reply.whole.close();
    }
  }
  fillEntry(item);
  if (state.selected === item) show(item);
}

// Folders dropped: every file under them, with its path.
async function entriesOfDrop(dataTransfer) {
  const found = [];
  const roots = [];
  for (const item of dataTransfer.items || []) {
    const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
    if (entry) roots.push(entry);
  }
  if (roots.length === 0) {
    for (const file of dataTransfer.files) found.push({ file, path: file.name });
    return found;
  }
  async function walk(entry) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      found.push({ file, path: entry.fullPath.replace(/^\//, '') });
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const child of batch) await walk(child);
      }
    }
  }
  for (const root of roots) await walk(root);
  found.sort((a, b) => a.path.localeCompare(b.path));
  return found;
}

function picked(input) {
  const files = Array.from(input.files).map((file) => ({ file, path: file.webkitRelativePath || file.name }));
  files.sort((a, b) => a.path.localeCompare(b.path));
  input.value = '';
  addFiles(files);
}

// ---- progress ----

function beginProgress(count) {
  if (state.batch.done >= state.batch.total) state.batch = { total: 0, done: 0 };
  state.batch.total += count;
  $('progress').hidden = false;
  $('progress').classList.remove('finished');
  updateProgress();
}

function stepProgress() {
  state.batch.done++;
  updateProgress();
}

function updateProgress() {
  const { total, done } = state.batch;
  $('progress-bar').max = total;
  $('progress-bar').value = done;
  $('progress-count').textContent = `${done} of ${total}`;
  const failed = state.items.filter((item) => item.description && !item.description.ok).length;
  if (done >= total) {
    $('progress-label').textContent = failed ? `Done — ${failed} could not be read` : 'Done';
    $('progress').classList.add('finished');
  } else {
    $('progress-label').textContent = 'Reading…';
  }
}

// ---- the list ----

function listEntry(item) {
  const li = document.createElement('li');
  li.className = 'entry pending';
  li.tabIndex = 0;
  li.innerHTML = '<div class="thumb"><canvas width="1" height="1"></canvas></div>' +
    '<div class="caption"><span class="name"></span><span class="facts">reading…</span></div>';
  li.querySelector('.name').textContent = item.name;
  li.title = item.path;
  li.addEventListener('click', () => select(item, { reveal: true }));
  li.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') { event.preventDefault(); select(item); }
    if (event.key === 'ArrowDown' || event.key === 'ArrowRight') { event.preventDefault(); move(item, 1); }
    if (event.key === 'ArrowUp' || event.key === 'ArrowLeft') { event.preventDefault(); move(item, -1); }
  });
  return li;
}

function move(item, step) {
  const index = state.items.indexOf(item) + step;
  if (index < 0 || index >= state.items.length) return;
  select(state.items[index]);
  state.items[index].element.focus();
}

function summary(description, kind) {
  if (!description.ok) return description.reason;
  const size = `${description.width} × ${description.height}`;
  if (kind === 'picture') return `${size} → MAG, ${description.colours} colours`;
  return `${description.format} · ${description.colours} colours · ${size}`;
}

function fillEntry(item) {
  const li = item.element;
  const d = item.description;
  li.classList.remove('pending');
  li.classList.toggle('failed', !d.ok);
  li.classList.toggle('made', item.kind === 'picture' && d.ok);
  li.querySelector('.facts').textContent = summary(d, item.kind);
  const canvas = li.querySelector('canvas');
  if (item.thumb) {
    canvas.width = item.thumb.width;
    canvas.height = item.thumb.height;
    canvas.getContext('2d').drawImage(item.thumb, 0, 0);
  } else {
    canvas.width = canvas.height = 1;
  }
}

// ---- the viewer ----

// reveal: chosen by hand, so that on a narrow window, where the picture
// stands below the list, it comes into view.
async function select(item, { reveal = false } = {}) {
  if (state.selected) state.selected.element.classList.remove('selected');
  state.selected = item;
  item.element.classList.add('selected');
  item.element.scrollIntoView({ block: 'nearest' });
  if (reveal && window.matchMedia('(max-width: 820px)').matches)
    $('viewer').scrollIntoView({ behavior: 'smooth', block: 'start' });
  await show(item);
}

function textOf(bytes) {
  return sjis.decode(Uint8Array.from(bytes)).replace(/[\0\s]+$/, '');
}

function recordRows(item) {
  const d = item.description;
  const rows = [];
  if (item.kind === 'picture') {
    rows.push(['Made from', `${item.path}, ${d.sourceWidth} × ${d.sourceHeight} pixels`]);
    rows.push(['MAG file', `${d.colours} colours, ${item.mag.length.toLocaleString()} bytes`]);
  } else {
    rows.push(['Format', d.format]);
    rows.push(['Colours', String(d.colours)]);
  }
  const stored = `${d.storedWidth} × ${d.storedHeight}`;
  const shown = `${d.width} × ${d.height}`;
  rows.push(['Size', stored === shown ? shown : `${stored}, shown ${shown} (rows doubled)`]);
  rows.push(['Position', `${d.left}, ${d.top}`]);
  rows.push(['200-line screen', d.lines200 ? 'yes' : 'no']);
  let machine = textOf(d.machine);
  if (d.machineCode !== null)
    machine += `${machine ? ', ' : ''}code 0x${d.machineCode.toString(16).toUpperCase().padStart(2, '0')}`;
  rows.push(['Machine', machine]);
  rows.push(['User', textOf(d.user)]);
  if (d.format === 'MAG') rows.push(['Comment', textOf(d.comment)]);
  if (item.kind !== 'picture') rows.push(['File', `${item.path} (${item.bytes.length.toLocaleString()} bytes)`]);
  return rows;
}

// whole: the picture already decoded, when its reading brought it.
async function show(item, whole = null) {
  $('viewer-name').textContent = item.name;
  $('viewer-name').title = item.path;
  const d = item.description;
  const record = $('record');
  record.replaceChildren();
  $('notice').hidden = true;
  $('download-mag').hidden = true;
  $('download-png').hidden = false;
  const canvas = $('picture');
  if (!d) {
    canvas.hidden = true;
    $('failure').hidden = false;
    $('failure').textContent = 'Reading…';
    $('download-png').disabled = true;
    return;
  }
  if (!d.ok) {
    canvas.hidden = true;
    $('failure').hidden = false;
    $('failure').textContent = `${item.name}: ${d.reason}`;
    $('download-png').hidden = true;
    return;
  }
  $('failure').hidden = true;
  $('download-png').disabled = false;
  for (const [name, value] of recordRows(item)) {
    const dt = document.createElement('dt');
    dt.textContent = name;
    const dd = document.createElement('dd');
    dd.textContent = value || '—';
    record.append(dt, dd);
  }
  if (item.kind === 'picture') {
    $('download-mag').hidden = false;
    $('download-png').hidden = true;
    if (d.notice) {
      $('notice').hidden = false;
      $('notice').textContent = `${d.notice}, dithered (the MAG file holds at most ${d.colours}).`;
    }
  }
  const bitmap = whole || (await ask({ type: 'png', buffer: copyOf(item.mag || item.bytes), bitmap: true })).bitmap;
  if (!bitmap) return;
  if (state.selected !== item) {
    bitmap.close();
    return;
  }
  canvas.hidden = false;
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  applyZoom();
}

function applyZoom() {
  const canvas = $('picture');
  const stage = $('stage');
  let scale;
  if (state.zoom === 'fit') {
    const room = Math.max(1, stage.clientWidth - 24);
    const tall = Math.max(200, Math.min(window.innerHeight * 0.75, 1200));
    scale = Math.min(room / canvas.width, tall / canvas.height);
    // Whole multiples keep every pixel the same size when there is room.
    if (scale >= 1) scale = Math.floor(scale);
  } else {
    scale = Number(state.zoom);
  }
  canvas.style.width = `${Math.max(1, Math.round(canvas.width * scale))}px`;
  canvas.style.height = `${Math.max(1, Math.round(canvas.height * scale))}px`;
  stage.classList.toggle('scrolls', state.zoom !== 'fit');
}

// ---- files out ----

function save(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function pngOf(item) {
  const reply = await ask({ type: 'png', buffer: copyOf(item.bytes), file: true });
  return reply.file || null;
}

// One name per file inside the ZIP: the folders the files came from keep
// their many TITLE.MAG apart.
function zipNames(items, extension) {
  const used = new Set();
  return items.map((item) => {
    let name = stem(item.path) + extension;
    for (let n = 2; used.has(name.toLowerCase()); n++) name = `${stem(item.path)}-${n}${extension}`;
    used.add(name.toLowerCase());
    return name;
  });
}

async function zipAll() {
  const pictures = state.items.filter((item) => item.description && item.description.ok);
  const decoded = pictures.filter((item) => item.kind !== 'picture');
  const made = pictures.filter((item) => item.kind === 'picture');
  const files = {};
  beginProgress(decoded.length);
  $('progress-label').textContent = 'Making PNG files…';
  const pngNames = zipNames(decoded, '.png');
  for (let i = 0; i < decoded.length; i++) {
    const blob = await pngOf(decoded[i]);
    if (blob) files[pngNames[i]] = [new Uint8Array(await blob.arrayBuffer()), { level: 0 }];
    stepProgress();
  }
  const magNames = zipNames(made, '.mag');
  made.forEach((item, i) => { files[magNames[i]] = [item.mag, { level: 6 }]; });
  const zipped = fflate.zipSync(files);
  return new Blob([zipped], { type: 'application/zip' });
}

// ---- wiring ----

function setUp() {
  $('pick-files').addEventListener('change', (event) => picked(event.target));
  $('pick-folder').addEventListener('change', (event) => picked(event.target));

  const drop = document.documentElement;
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  drop.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) document.body.classList.remove('dragging');
  });
  drop.addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    addFiles(await entriesOfDrop(event.dataTransfer));
  });

  $('double-rows').addEventListener('change', async () => {
    await ask({ type: 'settings', doubleRows: $('double-rows').checked });
    reopenAll((item) => item.kind !== 'picture');
  });
  $('mag-colours').addEventListener('change', () => reopenAll((item) => item.kind === 'picture'));

  for (const button of document.querySelectorAll('[data-zoom]')) {
    button.addEventListener('click', () => {
      state.zoom = button.dataset.zoom;
      for (const other of document.querySelectorAll('[data-zoom]'))
        other.classList.toggle('pressed', other === button);
      applyZoom();
    });
  }
  window.addEventListener('resize', () => { if (state.zoom === 'fit') applyZoom(); });

  $('download-png').addEventListener('click', async () => {
    const item = state.selected;
    if (!item) return;
    const blob = await pngOf(item);
    if (blob) save(blob, stem(item.name) + '.png');
  });
  $('download-mag').addEventListener('click', () => {
    const item = state.selected;
    if (item && item.mag) save(new Blob([item.mag], { type: 'image/x-mag' }), stem(item.name) + '.mag');
  });
  $('download-all').addEventListener('click', async () => {
    $('download-all').disabled = true;
    try {
      save(await zipAll(), 'pictures.zip');
    } finally {
      $('download-all').disabled = false;
    }
  });
  $('clear').addEventListener('click', () => {
    for (const item of state.items) if (item.thumb) item.thumb.close();
    state.items = [];
    state.selected = null;
    $('list').replaceChildren();
    $('count').textContent = '0';
    $('workspace').hidden = true;
    $('progress').hidden = true;
    document.body.classList.remove('has-files');
  });
}

function reopenAll(which) {
  const items = state.items.filter((item) => item.bytes && item.description && which(item));
  if (items.length === 0) return;
  beginProgress(items.length);
  for (const item of items) openItem(item).then(() => stepProgress());
}

setUp();
if (worker) ask({ type: 'settings', doubleRows: $('double-rows').checked });
else refuseToStart();

// For scripts that drive the page (its tests among them): the same
// functions its buttons call.
window.halvorengraphe = {
  items: () => state.items.map((item) => ({ name: item.name, path: item.path, kind: item.kind,
    description: item.description })),
  png: async (index) => {
    const blob = await pngOf(state.items[index]);
    return blob ? Array.from(new Uint8Array(await blob.arrayBuffer())) : null;
  },
  mag: (index) => (state.items[index].mag ? Array.from(state.items[index].mag) : null),
  select: (index) => select(state.items[index]),
  idle: () => ask({ type: 'settings', doubleRows: $('double-rows').checked }).then(() => true),
};
