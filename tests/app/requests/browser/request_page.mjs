// The request page in headless chromium on a phone-sized screen: a guest
// searches, asks for a song and sees it in the rotation; the host unlocks
// with the PIN and skips to it, and the line sung changes as it plays. Arguments: the page's address, the PIN, the
// song's search words, and where to put a screenshot ("" for none).
// Exits 0 when every step was seen, else 1 with the step that was not.
import { launchPhone } from './phone.mjs';

const [address, pin, words, screenshot] = process.argv.slice(2);
const limit = 60000;  // generous: the machine may be busy

const { browser, page } = await launchPhone();
let failed = false;
try {
  const blocked = [];
  page.on('request', (r) => { if (!r.url().startsWith(address)) blocked.push(r.url()); });
  await page.goto(address);
  await page.fill('#name', 'Ann <b>');
  // The library's scan may still run: typing again until the song is there.
  const found = page.locator('#results li button');
  const deadline = Date.now() + limit;
  for (;;) {
    await page.fill('#query', '');
    await page.type('#query', words, { delay: 30 });
    try { await found.first().waitFor({ timeout: 2000 }); break; } catch (e) {
      if (Date.now() > deadline) throw new Error('the search found nothing');
    }
  }
  await found.first().click();
  await page.locator('#songs li.mine', { hasText: 'Ann <b>' }).first().waitFor({ timeout: limit });
  if (screenshot) await page.screenshot({ path: screenshot, fullPage: true });

  await page.fill('#pin', pin);
  await page.click('#login button');
  await page.locator('#controls').waitFor({ state: 'visible', timeout: limit });
  await page.locator('#controls button', { hasText: 'Skip' }).click();
  await page.locator('#now-title', { hasNotText: 'Nothing is playing' }).waitFor({ timeout: limit });
  await page.locator('#now-singer', { hasText: 'Sung by Ann <b>' }).waitFor({ timeout: limit });
  // The line sung follows the song (read from here: the page's policy forbids evaluated script).
  const line = page.locator('#now-line');
  const lineOtherThan = async (was) => {
    const until = Date.now() + limit;
    for (;;) {
      const now = (await line.textContent()).trim();
      if (now !== '' && now !== was) return now;
      if (Date.now() > until) throw new Error('the line sung stayed "' + was + '"');
      await page.waitForTimeout(200);
    }
  };
  await lineOtherThan(await lineOtherThan(''));
  if (blocked.length) throw new Error('the page asked elsewhere: ' + blocked.join(' '));
  console.log('request page: all steps seen');
} catch (e) {
  console.log('request page: ' + e.message);
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
