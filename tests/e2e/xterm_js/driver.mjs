// xterm.js in Chromium, driven by playwright-core, its output and input
// relayed to a pseudo-terminal over a WebSocket on 127.0.0.1.
//
//   node driver.mjs XTERM_PACKAGE KITTY PTY_FD
//
// XTERM_PACKAGE is the folder of the xterm.js version under node_modules,
// KITTY 1 turns on its kitty keyboard option, PTY_FD is the master side of
// the program's terminal. Commands, one JSON object a line on standard input,
// each answered by one line on standard output:
//   {"press": ["ArrowUp", ...], "delay": 40}   keys, as page.keyboard names them
//   {"type": "text"}                         characters, as typed
//   {"screen": true}                         {"lines": [...], "cursor": [row, column]}
// "ready" comes first, once the page's terminal is connected.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { WebSocketServer } from "ws";

const here = path.dirname(fileURLToPath(import.meta.url));
const [xtermPackage, kitty, ptyArgument] = process.argv.slice(2);
const pty = Number(ptyArgument);
const xterm = path.join(here, "node_modules", xtermPackage);

const server = http.createServer((request, response) => {
  const url = new URL(request.url, "http://localhost");
  const file = url.pathname === "/" ? path.join(here, "page.html")
    : url.pathname.startsWith("/xterm/") ? path.join(xterm, url.pathname.slice("/xterm/".length)) : null;
  if (!file || !fs.existsSync(file)) {
    response.writeHead(404).end();
    return;
  }
  const type = file.endsWith(".html") ? "text/html" : file.endsWith(".css") ? "text/css" : "text/javascript";
  response.writeHead(200, { "content-type": type }).end(fs.readFileSync(file));
});
const sockets = new WebSocketServer({ server, path: "/pty" });
sockets.on("connection", (socket) => {
  const output = fs.createReadStream(null, { fd: pty, autoClose: false, highWaterMark: 65536 });
  output.on("data", (chunk) => socket.send(chunk));
  output.on("error", () => {}); // the program has gone and its terminal with it
  socket.on("message", (data) => {
    try {
      fs.writeSync(pty, data);
    } catch {
      // the terminal has gone
    }
  });
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));

const browser = await chromium.launch({
  executablePath: process.env.FURNITURE_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});
const page = await browser.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/?kitty=${kitty}`);
await page.waitForFunction(() => window.ready === true);
process.stdout.write("ready\n");

for await (const line of readline.createInterface({ input: process.stdin })) {
  const command = JSON.parse(line);
  let answer = {};
  if (command.press) {
    for (const key of command.press) {
      await page.keyboard.press(key);
      await page.waitForTimeout(command.delay ?? 40);
    }
  } else if (command.type !== undefined) {
    await page.keyboard.type(command.type, { delay: 20 });
  } else if (command.screen) {
    await page.evaluate(() => window.settled());
    answer = await page.evaluate(() => window.screenNow());
  }
  process.stdout.write(JSON.stringify(answer) + "\n");
}
await browser.close();
server.close();
process.exit(0);
