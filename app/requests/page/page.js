'use strict';
// The request page: every text from the player or a guest goes in as text
// (textContent), never as markup.
const $ = (id) => document.getElementById(id);
let token = sessionStorage.getItem('hostToken') || '';

function el(tag, text, cls) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (cls) e.className = cls;
  return e;
}

function clock(s) {
  s = Math.max(0, Math.round(s));
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

async function call(method, path, body) {
  const headers = {};
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token && path.startsWith('/api/host/')) headers['Authorization'] = 'Bearer ' + token;
  const r = await fetch(path, {method, headers, body: body === undefined ? undefined : JSON.stringify(body)});
  let data = null;
  try { data = await r.json(); } catch (e) {}
  if (!r.ok) throw new Error((data && data.error) || ('error ' + r.status));
  return data;
}

function say(text, ok) {
  $('message').textContent = text;
  $('message').className = ok ? 'ok' : '';
}

let searchTimer = 0, searchSeq = 0;
function searchSoon() {
  clearTimeout(searchTimer);
  searchTimer = setTimeout(search, 250);
}

async function search() {
  const q = $('query').value.trim();
  const seq = ++searchSeq;
  const list = $('results');
  if (!q) { list.replaceChildren(); return; }
  const params = new URLSearchParams({q});
  if ($('words-only').checked) params.set('words', '1');
  if ($('language').value) params.set('lang', $('language').value);
  try {
    const songs = await call('GET', '/api/search?' + params);
    if (seq !== searchSeq) return;
    list.replaceChildren(...songs.map((song) => {
      const li = el('li');
      li.append(el('span', song.title), ' ', el('span', song.artist, 'artist'), ' ',
                el('span', clock(song.length_s), 'time'));
      const b = el('button', 'Sing this');
      b.addEventListener('click', () => request(song));
      li.append(b);
      return li;
    }));
    if (!songs.length) list.replaceChildren(el('li', 'No song found'));
  } catch (e) { say(e.message); }
}

async function request(song) {
  const singer = $('name').value.trim();
  if (!singer) { say('Your name first, please'); $('name').focus(); return; }
  localStorage.setItem('singer', singer);
  try {
    const made = await call('POST', '/api/requests', {song: song.id, singer});
    say(made.waiting ? song.title + ': waiting for the host' : song.title + ': you are in the rotation', true);
    refresh();
  } catch (e) { say(e.message); }
}

function hostButton(text, action, body) {
  const b = el('button', text);
  b.addEventListener('click', async () => {
    try { await call('POST', '/api/host/' + action, body); refresh(); } catch (e) { say(e.message); }
  });
  return b;
}

function show(now, rotation) {
  $('now-title').textContent = now.playing ? now.title + (now.paused ? ' (paused)' : '') : 'Nothing is playing';
  $('now-singer').textContent = now.playing && now.singer ? 'Sung by ' + now.singer : '';
  $('now-line').textContent = now.playing ? (now.line || '') : '';
  const me = $('name').value.trim().toLowerCase();
  $('songs').replaceChildren(...rotation.songs.map((song) => {
    const li = el('li', '', song.singer && song.singer.toLowerCase() === me ? 'mine' : (song.away ? 'away' : ''));
    li.append(el('span', song.singer ? song.singer + ': ' : ''), el('span', song.title), ' ',
              el('span', song.start_s === null ? '' : 'in ' + clock(song.start_s), 'time'));
    if (token) {
      li.append(hostButton('Remove', 'remove', {index: song.index}));
      if (song.index > 0) li.append(hostButton('Up', 'move', {from: song.index, to: song.index - 1}));
      if (song.singer) li.append(hostButton(song.away ? 'Back' : 'Away', 'away', {singer: song.singer, away: !song.away}));
    }
    return li;
  }));
  const mine = rotation.waiting.filter((r) => r.singer.toLowerCase() === me).length;
  $('waiting').textContent = mine ? mine + ' of your songs wait for the host' : '';
  if (token) refreshHost();
}

async function refresh() {
  try {
    const [now, rotation] = await Promise.all([call('GET', '/api/now'), call('GET', '/api/rotation')]);
    show(now, rotation);
  } catch (e) { say(e.message); }
}

async function refreshHost() {
  try {
    const pending = await call('GET', '/api/host/pending');
    $('pending').replaceChildren(...pending.map((r) => {
      const li = el('li');
      li.append(el('span', r.singer + ': '), el('span', r.title),
                hostButton('Approve', 'approve', {request: r.request}),
                hostButton('Refuse', 'refuse', {request: r.request}));
      return li;
    }));
  } catch (e) {
    token = '';
    sessionStorage.removeItem('hostToken');
    showHost();
  }
}

function showHost() {
  $('controls').hidden = !token;
  $('login').hidden = !!token;
}

async function login(event) {
  event.preventDefault();
  try {
    const r = await call('POST', '/api/host/login', {pin: $('pin').value.trim()});
    token = r.token;
    sessionStorage.setItem('hostToken', token);
    $('pin').value = '';
    showHost();
    refresh();
  } catch (e) { say(e.message); }
}

async function languages() {
  try {
    const list = await call('GET', '/api/languages');
    for (const language of list) { const o = el('option', language); o.value = language; $('language').append(o); }
  } catch (e) {}
}

$('name').value = localStorage.getItem('singer') || '';
$('query').addEventListener('input', searchSoon);
$('words-only').addEventListener('change', search);
$('language').addEventListener('change', search);
$('login').addEventListener('submit', login);
$('skip').replaceWith(hostButton('Skip', 'skip', {}));
$('pause').replaceWith(hostButton('Pause / continue', 'pause', {}));
showHost();
languages();
// The player sends the rotation and the line sung as they change, at most once a second; while
// its stream is down the page asks every five seconds.
let poll = 0;
const events = new EventSource('/api/events');
events.onmessage = (event) => {
  clearInterval(poll);
  poll = 0;
  const state = JSON.parse(event.data);
  show(state.now, state.rotation);
};
events.onerror = () => { if (!poll) poll = setInterval(refresh, 5000); };
refresh();
