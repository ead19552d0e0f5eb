// What a PNG file tells besides its pixels, read as the platform's PNG
// translator reads it for the command: the Author, Comment and Source
// (the machine) texts (the first of each, keywords in any case), the position (oFFs, in pixels)
// and the shape of a pixel (pHYs). The browser's own decoder drops them.
'use strict';

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const utf8 = new TextDecoder('utf-8', { fatal: true });
const latin1 = new TextDecoder('latin1');
const FIELD_OF_KEYWORD = new Map([['author', 'author'], ['comment', 'comment'], ['source', 'machine']]);

function isPNG(bytes) {
  return PNG_SIGNATURE.every((byte, i) => bytes[i] === byte);
}

// tEXt and zTXt hold Latin-1, though some writers put UTF-8 there: valid
// UTF-8 is taken as it stands.
function plainText(bytes) {
  try {
    return utf8.decode(bytes);
  } catch (error) {
    return latin1.decode(bytes);
  }
}

async function inflated(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function gcd(a, b) {
  while (b) [a, b] = [b, a % b];
  return a;
}

// The text of a text chunk, or null when it is not one to keep.
async function chunkText(type, data) {
  const end = data.indexOf(0);
  if (end <= 0) return null;
  const keyword = latin1.decode(data.subarray(0, end)).toLowerCase();
  if (!FIELD_OF_KEYWORD.has(keyword)) return null;
  let text;
  if (type === 'tEXt') {
    text = plainText(data.subarray(end + 1));
  } else if (type === 'zTXt') {
    text = plainText(await inflated(data.subarray(end + 2)));
  } else {
    const compressed = data[end + 1] === 1;
    const language = data.indexOf(0, end + 3);
    const translated = language < 0 ? -1 : data.indexOf(0, language + 1);
    if (translated < 0) return null;
    const body = data.subarray(translated + 1);
    text = utf8.decode(compressed ? await inflated(body) : body);
  }
  return { field: FIELD_OF_KEYWORD.get(keyword), text };
}

// The size a PNG file's header claims, read before anything is decoded;
// null for a file that is not PNG.
function pngSize(bytes) {
  if (bytes.length < 24 || !isPNG(bytes)) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return { width: view.getUint32(16), height: view.getUint32(20) };
}

async function pngRecord(bytes) {
  const record = { author: '', comment: '', machine: '', left: 0, top: 0, pixelWidth: 1, pixelHeight: 1 };
  if (!isPNG(bytes)) return record;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = view.getUint32(at);
    const type = latin1.decode(bytes.subarray(at + 4, at + 8));
    const data = bytes.subarray(at + 8, Math.min(bytes.length, at + 8 + length));
    const fields = new DataView(data.buffer, data.byteOffset, data.byteLength);
    at += 12 + length;
    if (type === 'IEND') break;
    try {
      if (type === 'tEXt' || type === 'zTXt' || type === 'iTXt') {
        const found = await chunkText(type, data);
        if (found && !record[found.field]) record[found.field] = found.text;
      } else if (type === 'oFFs' && data.length >= 9 && data[8] === 0) {
        const x = fields.getInt32(0), y = fields.getInt32(4);
        if (x >= 0 && y >= 0) [record.left, record.top] = [x, y];
      } else if (type === 'pHYs' && data.length >= 9) {
        const x = fields.getUint32(0), y = fields.getUint32(4);
        if (x > 0 && y > 0) {
          const common = gcd(x, y);
          [record.pixelWidth, record.pixelHeight] = [y / common, x / common];
        }
      }
    } catch (error) {
      // A damaged chunk tells nothing; the pixels still count.
    }
  }
  return record;
}

// ---- the record into a PNG file the browser made ----

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

// An international text, uncompressed, with no language.
function textChunk(keyword, text) {
  const key = new TextEncoder().encode(keyword);
  const body = new TextEncoder().encode(text);
  const data = new Uint8Array(key.length + 5 + body.length);
  data.set(key, 0);
  data.set(body, key.length + 5);
  return chunk('iTXt', data);
}

function twoNumbers(first, second, unit, signed) {
  const data = new Uint8Array(9);
  const view = new DataView(data.buffer);
  if (signed) {
    view.setInt32(0, first);
    view.setInt32(4, second);
  } else {
    view.setUint32(0, first);
    view.setUint32(4, second);
  }
  data[8] = unit;
  return data;
}

// The PNG file with the chunks the platform's PNG translator writes for a
// picture's record: its position (oFFs, in pixels) when it is placed, the
// shape of its pixels (pHYs, in no unit) when they are not square, and
// the Author, Comment and Source texts that are not empty. They go right
// after the header, before the image data.
function withRecordChunks(png, record) {
  const added = [];
  if (record.left !== 0 || record.top !== 0) added.push(chunk('oFFs', twoNumbers(record.left, record.top, 0, true)));
  if (record.pixelWidth !== record.pixelHeight)
    added.push(chunk('pHYs', twoNumbers(record.pixelHeight, record.pixelWidth, 0, false)));
  for (const [keyword, text] of [['Author', record.author], ['Comment', record.comment], ['Source', record.machine]])
    if (text) added.push(textChunk(keyword, text));
  const headerEnd = 8 + 12 + new DataView(png.buffer, png.byteOffset).getUint32(8);
  const size = png.length + added.reduce((sum, piece) => sum + piece.length, 0);
  const out = new Uint8Array(size);
  out.set(png.subarray(0, headerEnd), 0);
  let at = headerEnd;
  for (const piece of added) {
    out.set(piece, at);
    at += piece.length;
  }
  out.set(png.subarray(headerEnd), at);
  return out;
}
