// The web page in a real browser: the corpus through it, PNG files out
// of it read back by other programs, MAG files made by it against the
// command's, damaged and huge files, a large batch, and the requests it
// makes. Needs HG_WEB_SITE (the built page), HG_WEB_TOOLS (its npm
// packages), HG_COMMAND (the native command) and HG_CORPUS.
'use strict';

const { test, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { openPage, pick, settled } = require('./browser.cjs');

const corpus = process.env.HG_CORPUS;
const command = process.env.HG_COMMAND;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'hg-web-test-'));

// Every corpus file with the bitmap stream it must decode to.
function corpusFiles() {
  const files = [];
  for (const name of fs.readdirSync(path.join(corpus, 'mag')).sort())
    files.push({ file: path.join(corpus, 'mag', name), expected: path.join(corpus, 'expected', name.replace(/\.mag$/, '.bits')) });
  for (const name of fs.readdirSync(path.join(corpus, 'made')).sort()) {
    if (name.endsWith('.bits')) continue;
    files.push({ file: path.join(corpus, 'made', name), expected: path.join(corpus, 'made', name.replace(/\.[^.]+$/, '.bits')) });
  }
  return files;
}

// The expected stream's pixels as RGB rows, with its size.
function expectedRGB(bitsFile) {
  const bits = fs.readFileSync(bitsFile);
  const width = bits.readFloatBE(12) - bits.readFloatBE(4) + 1;
  const height = bits.readFloatBE(16) - bits.readFloatBE(8) + 1;
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) {
    rgb[3 * i] = bits[32 + 4 * i + 2];
    rgb[3 * i + 1] = bits[32 + 4 * i + 1];
    rgb[3 * i + 2] = bits[32 + 4 * i];
  }
  return { width, height, rgb };
}

// A PNG file checked by pngcheck and read by netpbm's reader, a program
// of its own, into RGB rows.
function pngRGB(pngFile) {
  execFileSync('pngcheck', ['-q', pngFile]);
  const ppm = execFileSync('sh', ['-c', 'pngtopnm "$1" | ppmtoppm', 'sh', pngFile],
    { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'pipe'] });
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.toString('latin1', 0, 64));
  assert.ok(header, `${pngFile} is not read as a colour picture`);
  return { width: Number(header[1]), height: Number(header[2]), rgb: ppm.subarray(header[0].length) };
}

function samePicture(actual, expected, label) {
  assert.equal(`${actual.width}x${actual.height}`, `${expected.width}x${expected.height}`, label);
  assert.ok(Buffer.compare(Buffer.from(actual.rgb), expected.rgb) === 0, `${label}: the pixels differ`);
}

// The command's PNG file of a picture, with the settings given.
function commandPNG(source, settings = []) {
  const png = path.join(work, `command-${path.basename(source)}-${settings.join('')}.png`);
  execFileSync(command, ['convert', ...settings, source, png]);
  return png;
}

function unzip(zipFile, folder) {
  execFileSync('python3', ['-m', 'zipfile', '-e', zipFile, folder]);
}

// Fixtures made from corpus files: the damaged kinds a collection holds.
function fixture(name, bytes) {
  const file = path.join(work, name);
  fs.writeFileSync(file, bytes);
  return file;
}

function pngChunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A PNG file of the size, colour type and depth given, whose rows (without
// their filter bytes) pixel(x, y) fills with the bytes of each pixel.
function makePNG(width, height, colourType, depth, pixel, claimed = null) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(claimed ? claimed[0] : width, 0);
  header.writeUInt32BE(claimed ? claimed[1] : height, 4);
  header.set([depth, colourType, 0, 0, 0], 8);
  const rows = [];
  for (let y = 0; y < height; y++) {
    rows.push(Buffer.from([0]));
    for (let x = 0; x < width; x++) rows.push(Buffer.from(pixel(x, y)));
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header), pngChunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    pngChunk('IEND', Buffer.alloc(0))]);
}

// A PNG file that claims 65535 x 65535 pixels and holds a few bytes.
function hugePNG() {
  return makePNG(4, 4, 2, 8, () => [0, 0, 0], [65535, 65535]);
}

// A MAG file's header follows its comment, which ends with the first 0x1A
// after the signature and the machine fields.
function magHeaderAt(bytes) {
  return bytes.indexOf(0x1a, 31) + 1;
}

let session;
before(async () => { session = await openPage(); });
after(async () => {
  if (session) await session.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// Each test begins with an empty list.
beforeEach(async () => {
  await session.page.evaluate(() => document.getElementById('clear').click());
});

test('every corpus file shows exactly, and downloads as valid and equal PNG files', async () => {
  const { page } = session;
  const files = corpusFiles();
  await pick(page, files.map((f) => f.file));
  const items = await settled(page, files.length);
  for (const item of items) assert.equal(item.description.ok, true, `${item.name}: ${item.description.reason}`);

  // The picture shown large is drawn pixel for pixel.
  const shown = files.findIndex((f) => f.file.endsWith('wizard_256.mag'));
  await page.evaluate((i) => window.halvorengraphe.select(i), shown);
  await page.waitForFunction(() => document.getElementById('picture').width === 480);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('picture');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rgb = [];
    for (let i = 0; i < data.length; i += 4) rgb.push(data[i], data[i + 1], data[i + 2]);
    return { width: c.width, height: c.height, rgb };
  });
  samePicture(canvas, expectedRGB(files[shown].expected), 'the picture shown');

  // One PNG by its button, all of them in one ZIP.
  const single = await session.download(() => page.click('#download-png'));
  assert.equal(path.basename(single), 'wizard_256.png');
  samePicture(pngRGB(single), expectedRGB(files[shown].expected), 'the PNG downloaded');

  const zip = await session.download(() => page.click('#download-all'));
  const folder = path.join(work, 'zip');
  unzip(zip, folder);
  for (const { file, expected } of files) {
    const png = path.join(folder, path.basename(file).replace(/\.[^.]+$/, '.png'));
    samePicture(pngRGB(png), expectedRGB(expected), path.basename(file));
    // Written by the same translator as the command's, the file is the
    // command's byte for byte, record included.
    assert.ok(Buffer.compare(fs.readFileSync(png), fs.readFileSync(commandPNG(file))) === 0,
      `${path.basename(file)}: the PNG file is not the command's`);
  }
});

test('a picture becomes the MAG file the command makes of it', async () => {
  const { page } = session;
  // PNG files from the command itself, holding what it writes there (the
  // record's texts, a position, tall pixels), and what it makes of them
  // with each colour setting.
  const lines200 = Buffer.from(fs.readFileSync(path.join(corpus, 'mag', 'lsp_MOYO.mag')));
  lines200[magHeaderAt(lines200) + 3] |= 0x01;
  const cases = [
    { source: path.join(corpus, 'mag', 'pctv_nako.mag'), colours: '256' },
    { source: path.join(corpus, 'mag', 'pctv_sasa4.mag'), colours: '256' },
    { source: fixture('tall.mag', lines200), read: ['--aspect', 'normal'], colours: '256' },
    { source: path.join(corpus, 'mag', 'lsp_MOYO.mag'), read: ['--user-name', 'やまだ〜太郎', '--comment', '①全角のテスト「謎」～'],
      colours: '256' },
    { source: path.join(corpus, 'made', 'wizard_256.mag'), colours: '256' },
    { source: path.join(corpus, 'made', 'wizard_256.mag'), colours: '16', reduced: true },
  ];
  // PNG files the browser's own decoder would not read as stored: 16 bits
  // a channel, and colours under transparent pixels.
  const sixteen = makePNG(32, 16, 2, 16, (x, y) => [x * 8, x * 3, y * 16, y * 5, (x ^ y) * 7, 200]);
  const alpha = makePNG(32, 16, 6, 8, (x, y) => [200, 30 + (x & 7), 30 + (y & 3), x < 8 ? 0 : x < 16 ? 128 : 255]);
  cases.push({ png: fixture('sixteen.png', sixteen), colours: '256', reduced: true },
    { png: fixture('alpha.png', alpha), colours: '256' });
  for (const [i, c] of cases.entries()) {
    const png = c.png || path.join(work, `picture${i}.png`);
    const mag = path.join(work, `picture${i}.mag`);
    if (!c.png) execFileSync(command, ['convert', ...(c.read || []), c.source, png]);
    // What the command tells of the colours lost is what the page tells.
    const said = spawnSync(command, ['--colors', c.colours, 'convert', png, mag], { encoding: 'utf8' });
    assert.equal(said.status, 0, said.stderr);
    const notice = said.stderr.trim().replace(/^halvorengraphe: [^:]*: /, '');
    assert.equal(notice !== '', Boolean(c.reduced), `${path.basename(png)}: ${notice}`);
    await page.select('#mag-colours', c.colours);
    await pick(page, [png]);
    const [item] = await settled(page, 1);
    assert.equal(item.kind, 'picture');
    assert.equal(item.description.ok, true, item.description.reason);
    assert.equal(item.description.notice, notice);
    await page.evaluate(() => window.halvorengraphe.select(0));
    const made = await session.download(() => page.click('#download-mag'));
    assert.ok(Buffer.compare(fs.readFileSync(made), fs.readFileSync(mag)) === 0,
      `${path.basename(c.source || c.png)} at ${c.colours} colours: the MAG files differ`);
    const shown = await page.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));
    // Nothing lost, nothing told.
    if (notice === '') assert.equal(shown, '');
    else assert.equal(shown.startsWith(notice), true, shown);
    await page.evaluate(() => document.getElementById('clear').click());
    }
  await page.select('#mag-colours', '256');
});

test('damaged, foreign and huge files say why, and the rest still show', async () => {
  const { page } = session;
  const good = fs.readFileSync(path.join(corpus, 'mag', 'lsp_MOYO.mag'));
  const header = magHeaderAt(good);
  const huge = Buffer.from(good);
  huge.writeUInt16LE(0xffff, header + 8);   // the right edge
  huge.writeUInt16LE(0xffff, header + 10);  // the bottom edge
  // Damaged inside: what the reader found wrong, as the command says it.
  const flagB = Buffer.from(good);
  flagB.writeUInt32LE(good.readUInt32LE(header + 12) - 4, header + 16);  // flag B before flag A
  const pixels = Buffer.from(good);
  pixels.writeUInt32LE(3, header + 28);  // three bytes of pixel data
  const cases = [
    ['1-ends-early.mag', good.subarray(0, 300), /^the file ends early$/],
    ['1-flag-b.mag', flagB, /^flag B starts before flag A$/],
    ['1-pixels.mag', pixels, /^the pixel data run out$/],
    ['2-empty.mag', Buffer.alloc(0), /^the file is empty$/],
    ['3-huge.mag', huge, /^too large: 65536 x 65536 pixels, more than the limit of 16777216$/],
    ['4-foreign.mag', Buffer.from('MAKI03  '.padEnd(64, '.')), /^not a MAKI or MAG file$/],
    ['4-short.mki', Buffer.from('MAKI01A short'), /^the file ends early$/],
    ['5-text.txt', Buffer.from('hello'), /^not a MAKI or MAG file, nor a picture this browser reads$/],
    ['6-huge.png', hugePNG(), /^too large: 65535 x 65535 pixels, more than the limit of 16777216$/],
    ['7-good.mag', good, null],
  ];
  await pick(page, cases.map(([name, bytes]) => fixture(name, bytes)));
  const items = await settled(page, cases.length);
  for (const [i, [name, , reason]] of cases.entries()) {
    if (reason === null) {
      assert.equal(items[i].description.ok, true, name);
      continue;
    }
    assert.equal(items[i].description.ok, false, name);
    assert.match(items[i].description.reason, reason, name);
  }
  // The damaged ones are told as the command tells them.
  for (const [name] of cases.filter(([name]) => name.startsWith('1-'))) {
    const said = spawnSync(command, ['convert', path.join(work, name), path.join(work, 'out.png')], { encoding: 'utf8' });
    const item = items.find((entry) => entry.name === name);
    assert.equal(said.stderr.trim(), `halvorengraphe: ${path.join(work, name)}: ${item.description.reason}`);
  }
  // The reason is what the viewer shows of a damaged file.
  await page.evaluate(() => window.halvorengraphe.select(0));
  const failure = await page.$eval('#failure', (e) => (e.hidden ? '' : e.textContent));
  assert.equal(failure, '1-ends-early.mag: the file ends early');
});

test('pictures made for 200-line screens are doubled, unless the switch says not', async () => {
  const { page } = session;
  const bytes = Buffer.from(fs.readFileSync(path.join(corpus, 'mag', 'pctv_nako.mag')));
  bytes[magHeaderAt(bytes) + 3] |= 0x01;
  await pick(page, [fixture('lines200.mag', bytes)]);
  let [item] = await settled(page, 1);
  assert.deepEqual([item.description.width, item.description.height, item.description.lines200], [640, 800, true]);
  await page.click('.switch');
  await page.waitForFunction(() => window.halvorengraphe.items()[0].description.height === 400,
    { timeout: 30000 });
  // Kept as stored, the pixels are twice as tall as wide, as the PNG says.
  await page.evaluate(() => window.halvorengraphe.select(0));
  const png = await session.download(() => page.click('#download-png'));
  const stored = commandPNG(path.join(work, 'lines200.mag'), ['--aspect', 'normal']);
  assert.ok(Buffer.compare(fs.readFileSync(png), fs.readFileSync(stored)) === 0, 'the PNG file is not the command\'s');
  await page.click('.switch');
  await page.waitForFunction(() => window.halvorengraphe.items()[0].description.height === 800,
    { timeout: 30000 });
});

test('200 files at once are all listed, with progress', async () => {
  const { page } = session;
  const folder = path.join(work, 'many');
  fs.mkdirSync(folder);
  const sources = corpusFiles().map((f) => f.file);
  const files = [];
  for (let i = 0; i < 200; i++) {
    const file = path.join(folder, `P${String(i).padStart(3, '0')}.MAG`);
    fs.copyFileSync(sources[i % sources.length], file);
    files.push(file);
  }
  await pick(page, files);
  assert.equal(await page.$eval('#progress', (e) => e.hidden), false);
  const items = await settled(page, 200);
  assert.equal(items.filter((item) => item.description.ok).length, 200);
  await page.waitForFunction(() => document.getElementById('progress-count').textContent === '200 of 200');
  assert.equal(await page.$$eval('#list .entry', (entries) => entries.length), 200);
  assert.equal(await page.$eval('#progress-bar', (e) => e.value === e.max && e.max === 200), true);
});

test('a folder picked whole keeps its files apart by their folders, in the list and in the ZIP', async () => {
  const { page } = session;
  const disks = path.join(work, 'disks');
  const titles = [['A', 'pctv_nako'], ['B/sub', 'lsp_title']];
  for (const [folder, name] of titles) {
    fs.mkdirSync(path.join(disks, folder), { recursive: true });
    fs.copyFileSync(path.join(corpus, 'mag', `${name}.mag`), path.join(disks, folder, 'TITLE.MAG'));
  }
  const input = await page.$('#pick-folder');
  await input.uploadFile(disks);
  const items = await settled(page, titles.length);
  assert.deepEqual(items.map((item) => item.path), titles.map(([folder]) => `disks/${folder}/TITLE.MAG`));
  const zip = await session.download(() => page.click('#download-all'));
  const folder = path.join(work, 'folders');
  unzip(zip, folder);
  for (const [sub, name] of titles)
    samePicture(pngRGB(path.join(folder, 'disks', sub, 'TITLE.png')), expectedRGB(path.join(corpus, 'expected', `${name}.bits`)), sub);
});

test('dropped files are read as picked ones are', async () => {
  const { page } = session;
  const bytes = Array.from(fs.readFileSync(path.join(corpus, 'mag', 'lsp_title.mag')));
  await page.evaluate((content) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], 'dropped.mag'));
    document.documentElement.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  const [item] = await settled(page, 1);
  assert.equal(item.name, 'dropped.mag');
  assert.deepEqual([item.description.ok, item.description.width, item.description.height], [true, 384, 100]);
});

test('nothing is asked of any other host', async () => {
  const { page, origin } = session;
  // The page's own policy refuses what a script might try.
  const refused = await page.evaluate(async () => {
    const violation = new Promise((resolve) => document.addEventListener('securitypolicyviolation',
      (event) => resolve(event.violatedDirective), { once: true }));
    const attempt = fetch('http://127.0.0.2:9/').then(() => 'sent', () => 'refused');
    return [await attempt, await violation];
  });
  assert.deepEqual(refused, ['refused', 'connect-src']);
  const elsewhere = session.requests.filter((url) => !url.startsWith(origin + '/') && !url.startsWith('blob:')
    && !url.startsWith('data:') && url !== 'http://127.0.0.2:9/');
  assert.deepEqual(elsewhere, []);
  assert.ok(session.requests.some((url) => url.endsWith('/halvorengraphe.wasm')), 'the worker\'s module was seen');
  assert.deepEqual(session.problems, []);
});

test('opened from a file, where Chromium runs no worker, the page says how to open it', async () => {
  const page = await session.page.browser().newPage();
  try {
    await page.goto('file://' + path.join(process.env.HG_WEB_SITE, 'index.html'), { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.classList.contains('stopped'), { timeout: 10000 });
    assert.match(await page.$eval('.drop-sub', (e) => e.textContent), /python3 -m http.server/);
    assert.equal(await page.$eval('#pick-files', (e) => e.disabled), true);
  } finally {
    await page.close();
  }
});
