// The request page's first load on a phone-sized screen over a slow
// connection: the bytes of the page, its script and its style, and the time
// until the search box takes typing (the page's deferred script has run).
// Argument: the page's address. Prints the figures beside their targets.
import { launchPhone } from '../../tests/app/requests/browser/phone.mjs';

const [address] = process.argv.slice(2);
// A slow mobile connection: 400 kbit/s each way, 400 ms round trip.
const kSlow = { offline: false, latency: 400, downloadThroughput: 400 * 1000 / 8, uploadThroughput: 400 * 1000 / 8 };
const kTargetBytes = 100 * 1024;
const kTargetMs = 1000;

const { browser, page } = await launchPhone();
let failed = false;
try {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', kSlow);
  const urls = new Map();
  const bytes = new Map();
  cdp.on('Network.requestWillBeSent', (e) => urls.set(e.requestId, e.request.url));
  cdp.on('Network.loadingFinished', (e) => bytes.set(urls.get(e.requestId), e.encodedDataLength));

  const started = performance.now();
  await page.goto(address, { waitUntil: 'domcontentloaded' });
  const query = page.locator('#query');
  await query.waitFor({ state: 'visible' });
  if (!(await query.isEditable())) throw new Error('the search box does not take typing');
  const interactiveMs = performance.now() - started;
  await page.waitForLoadState('load');

  let first = 0;
  for (const [url, size] of bytes) {
    const path = new URL(url).pathname;
    if (path.startsWith('/api/')) continue;  // the live data, not the page
    console.log(`  ${path.padEnd(12)} ${size} bytes on the wire`);
    first += size;
  }
  console.log(`first page (page, script, style): ${(first / 1024).toFixed(1)} KB  (target <= ${kTargetBytes / 1024} KB)`);
  console.log(`interactive (search box usable): ${interactiveMs.toFixed(0)} ms  (target <= ${kTargetMs} ms)` +
              ` at ${kSlow.downloadThroughput * 8 / 1000} kbit/s, ${kSlow.latency} ms latency`);
} catch (e) {
  console.log('request page load: ' + e.message);
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
