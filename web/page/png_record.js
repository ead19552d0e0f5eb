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
