// Headless chromium with one page on a phone-sized screen, as the request
// page's browser test and its load benchmark open it.
import { createRequire } from 'module';
const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

export async function launchPhone() {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
                                           args: ['--no-sandbox'] });
  const page = await browser.newPage({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
                                       deviceScaleFactor: 2 });
  return { browser, page };
}
