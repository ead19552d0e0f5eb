// The page served from 127.0.0.1 by a static server of its own, in a
// headless Chromium driven through its DevTools protocol, with every
// request the page and its worker make written down and every download
// kept in a private folder.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const tools = process.env.HG_WEB_TOOLS;
const puppeteer = require(path.join(tools, 'node_modules', 'puppeteer-core'));

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (error) {
      // not this one
    }
  }
  throw new Error('no Chromium on PATH (set CHROMIUM)');
}

// python3's static server on a port the system picks, so that runs side
// by side never collide.
function startServer(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '-d', folder, '0'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '';
    const timer = setTimeout(() => reject(new Error('the static server did not start: ' + said)), 15000);
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const match = /port (\d+)/.exec(said);
      if (match) {
        clearTimeout(timer);
        resolve({ server, origin: `http://127.0.0.1:${match[1]}` });
      }
    });
    server.stderr.on('data', () => {});
    server.on('exit', (code) => reject(new Error(`the static server stopped (${code}): ${said}`)));
  });
}

async function openPage({ width = 1280, height = 900 } = {}) {
  const site = process.env.HG_WEB_SITE;
  const { server, origin } = await startServer(site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hg-web-profile-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'hg-web-downloads-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
    userDataDir: profile, defaultViewport: { width, height } });
  const page = await browser.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  const finished = [];
  const names = new Map();
  cdp.on('Browser.downloadProgress', (event) => {
    if (event.state === 'completed') finished.push(event.guid);
  });
  cdp.on('Browser.downloadWillBegin', (event) => { names.set(event.guid, event.suggestedFilename); });
  await page.goto(origin + '/index.html', { waitUntil: 'load' });

  return {
    page, origin, requests, problems,
    // Runs action, then waits for the one download it starts; its path.
    async download(action) {
      const before = finished.length;
      await action();
      const deadline = Date.now() + 60000;
      while (finished.length === before) {
        if (Date.now() > deadline) throw new Error('no download finished');
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return path.join(downloads, names.get(finished[finished.length - 1]));
    },
    async close() {
      await browser.close();
      server.kill();
      fs.rmSync(profile, { recursive: true, force: true });
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  };
}

// Picks files through the page's own file input, as a person does.
async function pick(page, files) {
  const input = await page.$('#pick-files');
  await input.uploadFile(...files);
}

// Waits until every file listed has been read.
async function settled(page, count) {
  await page.waitForFunction((n) => {
    const items = window.halvorengraphe.items();
    return items.length === n && items.every((item) => item.description);
  }, { timeout: 120000, polling: 100 }, count);
  return page.evaluate(() => window.halvorengraphe.items());
}

module.exports = { openPage, pick, settled };
