// Two real socket.io clients play a short match through the server: one upgrades to WebSocket, the other
// stays on long polling. Arguments come from the environment; the exit code is the verdict.
const io = require('socket.io-client');

const url = process.env.SERVER_URL;
const players = [
  {id: Number(process.env.A_ID), token: process.env.A_TOKEN, transports: ['polling', 'websocket']},
  {id: Number(process.env.B_ID), token: process.env.B_TOKEN, transports: ['polling']},
];
const note = 'سلام😀';

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}
setTimeout(() => fail('timed out'), 20000);

function waitFor(p, event, test = () => true) {
  return new Promise((resolve) => {
    const check = () => {
      const i = p.inbox.findIndex((m) => m.event === event && test(m.data));
      if (i >= 0) return resolve(p.inbox.splice(i, 1)[0].data);
      p.waiters.push(check);
    };
    check();
  });
}

function emit(p, event, payload) {
  p.socket.emit(event, {payload, token: p.realtimeToken || ''});
}

async function main() {
  for (const p of players) {
    p.inbox = [];
    p.waiters = [];
    p.socket = io(url, {transports: p.transports, extraHeaders: {token: p.token}, reconnection: false});
    for (const event of ['register', 'err', 'find-match', 'action', 'get-ticks', 'end-match', 'cancel-match']) {
      p.socket.on(event, (data) => {
        p.inbox.push({event, data});
        const waiters = p.waiters.splice(0);
        waiters.forEach((w) => w());
      });
    }
    p.socket.on('connect', () => p.socket.emit('register', {payload: {userID: p.id, token: null}, token: ''}));
  }
  for (const p of players) {
    const r = await waitFor(p, 'register');
    if (r.userID !== p.id || !r.token) fail('bad register reply ' + JSON.stringify(r));
    p.realtimeToken = r.token;
  }
  // An event with a wrong realtime token is refused.
  players[0].socket.emit('find-match', {payload: {userID: players[0].id, matchName: 'normal'}, token: 'wrong'});
  await waitFor(players[0], 'err');

  for (const p of players) emit(p, 'find-match', {userID: p.id, matchName: 'normal'});
  const starts = await Promise.all(players.map((p) => waitFor(p, 'find-match')));
  const room = starts[0].roomID;
  if (starts[1].roomID !== room || starts[0].userMatch.isBot) fail('not one match of two people');
  const one = players.find((p) => p.id === starts[0].playerOne.ID);
  const two = players.find((p) => p !== one);
  if (!one || starts[0].playerOne.deck.length === 0) fail('no player one or no deck');

  const shot = (degree) => ({ClassType: 'Visual.GunnerUnit+ShootCommand', Side: 0, Type: 1, ShooterID: 3, Degree: degree, Note: note});
  const tick = (p, n, degree) => emit(p, 'action', {userID: p.id, roomID: room, turnNumber: n, type: 1, Command: shot(degree)});
  const relayed = (n) => Promise.all(players.map((p) => waitFor(p, 'action', (t) => t.turnNumber === n)));

  tick(one, 0, 35);
  let got = await relayed(1);
  if (got.some((t) => t.userID !== one.id || t.Command.Degree !== 35 || t.Command.Note !== note)) fail('tick 1 ' + JSON.stringify(got));
  tick(two, 0, 10); // stale
  await waitFor(two, 'err');
  tick(one, 1, 20); // out of turn
  await waitFor(one, 'err');
  tick(two, 1, 145);
  got = await relayed(2);
  if (got.some((t) => t.userID !== two.id || t.Command.Degree !== 145)) fail('tick 2');

  emit(two, 'get-ticks', {userID: two.id, roomID: room, turnNumber: 2, type: 1, Command: null});
  const log = await waitFor(two, 'get-ticks');
  if (!Array.isArray(log) || log.map((t) => t.turnNumber).join() !== '1,2') fail('ticks ' + JSON.stringify(log));

  // The loser's report ends the match at once.
  emit(two, 'end-match', {playerOneID: one.id, playerTwoID: two.id, userMatchUUID: starts[0].userMatch.UUID, winnerID: one.id});
  const verdicts = await Promise.all(players.map((p) => waitFor(p, 'end-match')));
  for (const v of verdicts) {
    if (v.winnerID !== one.id) fail('verdict ' + JSON.stringify(v));
    const winnerFlag = v.flags.find((f) => f.userID === one.id);
    if (!winnerFlag || winnerFlag.flag <= 0) fail('no flags for the winner');
  }
  const names = players.map((p) => p.socket.io.engine.transport.name);
  if (names[0] !== 'websocket' || names[1] !== 'polling') fail('transports ' + names.join());
  for (const p of players) p.socket.close();
  console.log('match played: ' + names.join(' and '));
  process.exit(0);
}

main().catch((e) => fail(e.stack || String(e)));
