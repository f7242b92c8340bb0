// A loopback socket.io server for the realtime client's tests. Prints "listening PORT" when ready.
//   --port N                 listen there (a restarted peer takes its predecessor's port)
//   --no-upgrade             long-polling only
//   --ping-interval MS, --ping-timeout MS
//   --tls-cert FILE --tls-key FILE   speak https and wss
// Events: "echo" sends its arguments back; "handshake" answers the headers of the first request and of the
// WebSocket upgrade; "stats" answers the pings seen and the transport in use.
'use strict';
const fs = require('fs');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const upgrade = !args.includes('--no-upgrade');
const cert = option('--tls-cert', null);
const server = cert
  ? require('https').createServer({ cert: fs.readFileSync(cert), key: fs.readFileSync(option('--tls-key')) })
  : require('http').createServer();

const upgradeHeaders = new Map(); // sid → headers of the WebSocket upgrade
server.on('upgrade', (req) => {
  const sid = new URL(req.url, 'http://localhost').searchParams.get('sid');
  if (sid) upgradeHeaders.set(sid, req.headers);
});

const io = require('socket.io')(server, {
  pingInterval: Number(option('--ping-interval', 25000)),
  pingTimeout: Number(option('--ping-timeout', 5000)),
  transports: upgrade ? ['polling', 'websocket'] : ['polling'],
  allowUpgrades: upgrade,
});

io.on('connection', (socket) => {
  let pings = 0;
  socket.conn.on('packet', (packet) => {
    if (packet.type === 'ping') pings++;
  });
  socket.on('echo', (...values) => socket.emit('echo', ...values));
  socket.on('handshake', () =>
    socket.emit('handshake', {
      headers: socket.handshake.headers,
      upgrade: upgradeHeaders.get(socket.conn.id) || null,
    }),
  );
  socket.on('stats', () => socket.emit('stats', { pings, transport: socket.conn.transport.name }));
});

// Ends with the test that started it.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();

server.listen(Number(option('--port', 0)), '127.0.0.1', () => {
  process.stdout.write('listening ' + server.address().port + '\n');
});
