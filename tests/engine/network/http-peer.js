// A loopback HTTP server for the client's tests. Prints "listening PORT" once it accepts connections.
//   /echo            the request as JSON: method, url, headers, body
//   /status/N        answers status N
//   /slow            never answers
//   /big?bytes=N     N bytes, with a length; add &chunked=1 to send them without one
//   /cut             promises 100 bytes, sends 10 and hangs up
//   /redirect?to=U   302 to U (&code=N for another status)
//   /files/NAME      a file of the folder given with --files
//   /reply/...       a long-polling peer that answers what the request's headers ask for: the first request
//                    (no sid) gets the base64 body of "x-open", later ones that of "x-reply"
// With --tls-cert FILE --tls-key FILE it speaks https.
'use strict';
const http = require('http');
const https = require('https');
const fs = require('fs');
const path = require('path');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const files = option('--files', null);

const cert = option('--tls-cert', null);
const handler = (req, res) => {
  const url = new URL(req.url, 'http://localhost');
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    const parts = url.pathname.split('/').filter(Boolean);
    if (parts[0] === 'echo') {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ method: req.method, url: req.url, headers: req.headers, body }));
    } else if (parts[0] === 'status') {
      res.writeHead(Number(parts[1]), { 'Content-Type': 'text/plain' });
      res.end('status ' + parts[1]);
    } else if (parts[0] === 'slow') {
      // never answers
    } else if (parts[0] === 'big') {
      const n = Number(url.searchParams.get('bytes'));
      const chunked = url.searchParams.get('chunked') === '1';
      res.writeHead(200, chunked ? {} : { 'Content-Length': n });
      const block = Buffer.alloc(64 * 1024, 'x');
      let left = n;
      const pump = () => {
        while (left > 0) {
          const part = block.subarray(0, Math.min(left, block.length));
          left -= part.length;
          if (!res.write(part)) return res.once('drain', pump);
        }
        res.end();
      };
      pump();
    } else if (parts[0] === 'cut') {
      res.writeHead(200, { 'Content-Length': 100 });
      res.write('0123456789', () => req.socket.destroy());
    } else if (parts[0] === 'redirect') {
      res.writeHead(Number(url.searchParams.get('code') || 302), { Location: url.searchParams.get('to') });
      res.end();
    } else if (parts[0] === 'files' && files) {
      const name = path.basename(parts.slice(1).join('/'));
      fs.readFile(path.join(files, name), (err, data) => {
        if (err) {
          res.writeHead(404);
          return res.end();
        }
        res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
        res.end(data);
      });
    } else if (parts[0] === 'reply') {
      const which = url.searchParams.has('sid') ? 'x-reply' : 'x-open';
      const text = req.headers[which];
      if (text === undefined) return; // nothing to say: the poll stays open
      res.writeHead(200, { 'Content-Type': 'text/plain; charset=UTF-8' });
      res.end(Buffer.from(text, 'base64'));
    } else {
      res.writeHead(404);
      res.end();
    }
  });
};
const server = cert
  ? https.createServer({ cert: fs.readFileSync(cert), key: fs.readFileSync(option('--tls-key')) }, handler)
  : http.createServer(handler);

// Ends with the test that started it.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();

server.listen(Number(option('--port', 0)), '127.0.0.1', () => {
  process.stdout.write('listening ' + server.address().port + '\n');
});
