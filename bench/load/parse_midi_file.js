// Parses a MIDI file RUNS times with the npm package midi-file and prints
// "<best s> <median s> <events>". Each run reads the file and parses it, as the
// other readers of the benchmark do.
'use strict';
const fs = require('fs');
const path = require('path');
const { parseMidi } = require(path.join(__dirname, 'node_modules', 'midi-file'));

const [file, runsText] = process.argv.slice(2);
const runs = Number(runsText);
const times = [];
let events = 0;
for (let i = 0; i < runs; i++) {
  const start = process.hrtime.bigint();
  const bytes = fs.readFileSync(file);
  const song = parseMidi(bytes);
  times.push(Number(process.hrtime.bigint() - start) / 1e9);
  events = song.tracks.reduce((n, t) => n + t.length, 0);
}
times.sort((a, b) => a - b);
const median = runs % 2 ? times[(runs - 1) / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
console.log(`${times[0].toFixed(6)} ${median.toFixed(6)} ${events}`);
