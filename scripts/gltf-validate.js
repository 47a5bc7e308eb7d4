#!/usr/bin/env node
// Runs the Khronos glTF validator (npm package gltf-validator, fetched by
// scripts/install-deps.sh into the cache folder) on one .gltf or .glb file.
//   node scripts/gltf-validate.js FILE
// Prints one line "errors=N warnings=N infos=N hints=N", then one line per error
// and warning. Exit status: 0 without errors, 1 with errors, 2 when the validator
// is missing or cannot read the file.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const VERSION = '2.0.0-dev.3.10';

function findValidator() {
  const cacheRoot = process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache');
  const dir = path.join(cacheRoot, 'vistrada-designer', 'gltf-validator-' + VERSION, 'package');
  if (!fs.existsSync(path.join(dir, 'package.json'))) return null;
  return require(dir);
}

const file = process.argv[2];
if (!file) {
  console.error('usage: gltf-validate.js FILE');
  process.exit(2);
}
const validator = findValidator();
if (!validator) {
  console.error('gltf-validator ' + VERSION + ' is missing: run scripts/install-deps.sh');
  process.exit(2);
}

let bytes;
try {
  bytes = new Uint8Array(fs.readFileSync(file));
} catch (e) {
  console.error('cannot read ' + file + ': ' + e.message);
  process.exit(2);
}

validator.validateBytes(bytes, {
  uri: path.basename(file),
  maxIssues: 0,
  writeTimestamp: false,
  externalResourceFunction: (uri) => new Promise((resolve, reject) => {
    fs.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri)), (err, data) => {
      if (err) reject(err.toString()); else resolve(new Uint8Array(data));
    });
  }),
}).then((report) => {
  const issues = report.issues;
  console.log('errors=' + issues.numErrors + ' warnings=' + issues.numWarnings +
              ' infos=' + issues.numInfos + ' hints=' + issues.numHints);
  for (const m of issues.messages) {
    if (m.severity <= 1) {
      console.log((m.severity === 0 ? 'error ' : 'warning ') + m.code + ' ' + (m.pointer || '') + ' ' + m.message);
    }
  }
  process.exit(issues.numErrors === 0 ? 0 : 1);
}, (failure) => {
  console.error('validation failed: ' + failure);
  process.exit(2);
});
