// The page's worker: every file is decoded here, off the page's thread,
// by the translator compiled to WebAssembly (halvorengraphe.wasm); PNG
// files are read and written by the platform's PNG translator compiled
// beside it, and pictures of other formats are decoded by the browser and
// written as MAG by the same translator. Requests are answered one at a
// time, in order.
'use strict';

importScripts('halvorengraphe.js');

// Pictures whose header claims more pixels are refused before anything is
// allocated, as the desktop's loaders refuse them.
const PIXEL_CEILING = 4096 * 4096;
const THUMB_SIDE = 160;
const MAG_SIGNATURE = 'MAKI0';
const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const ready = createHalvorengraphe();
let queue = Promise.resolve();

self.onmessage = (event) => {
  const request = event.data;
  queue = queue.then(() => answer(request)).catch((error) => {
    self.postMessage({ id: request.id, type: request.type, description: {
      ok: false, reason: String(error && error.message || error) } });
  });
};

async function answer(request) {
  const module = await ready;
  switch (request.type) {
    case 'settings':
      module._hg_set_read_setting(request.doubleRows ? 1 : 0);
      self.postMessage({ id: request.id, type: 'settings' });
      return;
    case 'open':
      return open(module, request);
    case 'png':
      return png(module, request);
  }
}

// MAKI and MAG files begin alike; an empty file is the translator's to
// name as such.
function isPNG(bytes) {
  return PNG_SIGNATURE.every((byte, i) => bytes[i] === byte);
}

function isTranslatorFile(bytes) {
  if (bytes.length === 0) return true;
  if (bytes.length < MAG_SIGNATURE.length) return false;
  for (let i = 0; i < MAG_SIGNATURE.length; i++)
    if (bytes[i] !== MAG_SIGNATURE.charCodeAt(i)) return false;
  return true;
}

// Runs one entry of the module on bytes copied into its memory; gives the
// description and a copy of the outcome's bytes.
function call(module, bytes, entry) {
  const where = module._malloc(Math.max(bytes.length, 1));
  if (where === 0) return { description: { ok: false, reason: 'out of memory' } };
  module.HEAPU8.set(bytes, where);
  try {
    entry(where, bytes.length);
  } finally {
    module._free(where);
  }
  const description = JSON.parse(module.UTF8ToString(module._hg_description()));
  const start = module._hg_bytes();
  const out = description.ok ? module.HEAPU8.slice(start, start + module._hg_byte_count()) : null;
  module._hg_release();
  return { description, out };
}

function decode(module, bytes) {
  const result = call(module, bytes, (where, size) => module._hg_decode(where, size, PIXEL_CEILING));
  if (result.description.ok) {
    const { width, height } = result.description;
    result.image = new ImageData(new Uint8ClampedArray(result.out.buffer), width, height);
  }
  return result;
}

async function thumbnail(image) {
  const scale = Math.min(1, THUMB_SIDE / Math.max(image.width, image.height));
  return createImageBitmap(image, {
    resizeWidth: Math.max(1, Math.round(image.width * scale)),
    resizeHeight: Math.max(1, Math.round(image.height * scale)),
    resizeQuality: scale < 1 ? 'medium' : 'pixelated',
  });
}

// A picture of another format, decoded by the browser as it is stored:
// no colour management, no premultiplied alpha where the browser allows.
async function browserPicture(bytes) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(new Blob([bytes]), {
      colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch (error) {
    return { reason: 'not a MAKI or MAG file, nor a picture this browser reads' };
  }
  const { width, height } = bitmap;
  if (width * height > PIXEL_CEILING) {
    bitmap.close();
    return { reason: `too large: ${width} x ${height} pixels, more than the limit of ${PIXEL_CEILING}` };
  }
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return { image: context.getImageData(0, 0, width, height) };
}

// A picture written as MAG: a PNG file by the platform's PNG translator,
// others as the browser decodes them.
async function magOf(module, bytes, colours) {
  if (isPNG(bytes))
    return call(module, bytes, (where, size) => module._hg_encode_png(where, size, colours, PIXEL_CEILING));
  const picture = await browserPicture(bytes);
  if (!picture.image) return { description: { ok: false, reason: picture.reason } };
  const { width, height, data } = picture.image;
  return call(module, data, (where) => module._hg_encode_pixels(where, width, height, colours));
}

async function open(module, request) {
  const bytes = new Uint8Array(request.buffer);
  if (isTranslatorFile(bytes)) {
    const decoded = decode(module, bytes);
    const reply = { id: request.id, type: 'open', kind: 'translator', description: decoded.description };
    const transfers = [];
    if (decoded.image) {
      reply.thumb = await thumbnail(decoded.image);
      transfers.push(reply.thumb);
      if (request.whole) {
        reply.whole = await createImageBitmap(decoded.image);
        transfers.push(reply.whole);
      }
    }
    self.postMessage(reply, transfers);
    return;
  }

  const encoded = await magOf(module, bytes, request.colours);
  if (!encoded.description.ok) {
    self.postMessage({ id: request.id, type: 'open', kind: 'picture', description: encoded.description });
    return;
  }
  // What the MAG file holds, read back: the picture as the old machines
  // show it, after any reduction.
  const written = decode(module, encoded.out);
  const description = Object.assign({}, written.description, {
    notice: encoded.description.notice, sourceWidth: encoded.description.sourceWidth,
    sourceHeight: encoded.description.sourceHeight });
  const reply = { id: request.id, type: 'open', kind: 'picture', description, mag: encoded.out.buffer };
  const transfers = [reply.mag];
  if (written.image) {
    reply.thumb = await thumbnail(written.image);
    transfers.push(reply.thumb);
  }
  self.postMessage(reply, transfers);
}

// The full picture, as an ImageBitmap for the viewer and, when asked, as a
// PNG file, written by the platform's PNG translator with the record the
// file tells, as the command writes it.
async function png(module, request) {
  const bytes = new Uint8Array(request.buffer);
  const reply = { id: request.id, type: 'png' };
  const transfers = [];
  if (request.bitmap) {
    const decoded = decode(module, bytes);
    reply.description = decoded.description;
    if (decoded.image) {
      reply.bitmap = await createImageBitmap(decoded.image);
      transfers.push(reply.bitmap);
    }
  }
  if (request.file) {
    const written = call(module, bytes, (where, size) => module._hg_png(where, size, PIXEL_CEILING));
    reply.description = written.description;
    if (written.out) reply.file = new Blob([written.out], { type: 'image/png' });
  }
  self.postMessage(reply, transfers);
}
