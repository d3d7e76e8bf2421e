// The companion's background script against a stand-in for the browser's extension API.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const companion = require(path.join(__dirname, "../../extension/background.js"));

function fakeBrowser(windows) {
  const port = {
    sent: [],
    listeners: { message: [], disconnect: [] },
    postMessage(m) { this.sent.push(m); },
    onMessage: { addListener(fn) { port.listeners.message.push(fn); } },
    onDisconnect: { addListener(fn) { port.listeners.disconnect.push(fn); } },
  };
  const api = {
    connected: [],
    runtime: { connectNative(name) { api.connected.push(name); return port; } },
    windows: {
      async getAll(options) {
        assert.deepStrictEqual(options, { populate: true, windowTypes: ["normal"] });
        if (windows instanceof Error) throw windows;
        return windows;
      },
    },
  };
  return { api, port };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

test("says hello to the host and answers a capture with web tabs only", async () => {
  const { api, port } = fakeBrowser([
    { incognito: false, tabs: [{ index: 1, url: "about:blank" }, { index: 0, url: "https://a.example/" }, { index: 2, url: "HTTP://B.EXAMPLE/" }] },
    { incognito: false, tabs: [{ index: 0, url: "file:///home/me/x.html" }, { index: 1, url: "moz-extension://id/page.html" }] },
  ]);
  companion.connect(api, () => {});
  assert.deepStrictEqual(api.connected, ["app.larchwise.firefox"]);
  assert.deepStrictEqual(port.sent, [{ type: "hello", version: 1 }]);

  port.listeners.message.forEach((fn) => fn({ type: "capture", id: "ID-1" }));
  await settle();
  assert.deepStrictEqual(port.sent[1], {
    type: "capture",
    id: "ID-1",
    windows: [["https://a.example/", "HTTP://B.EXAMPLE/"], []],
    excluded: 3,
  });
});

test("private windows are never reported, not even counted", async () => {
  const { api, port } = fakeBrowser([
    { incognito: true, tabs: [{ index: 0, url: "https://secret.example/" }, { index: 1, url: "about:blank" }] },
    { incognito: false, tabs: [{ index: 0, url: "https://open.example/" }] },
    { tabs: [{ index: 0, url: "https://unknown.example/" }] },
  ]);
  companion.connect(api, () => {});
  port.listeners.message.forEach((fn) => fn({ type: "capture", id: "ID-P" }));
  await settle();
  assert.deepStrictEqual(port.sent[1], { type: "capture", id: "ID-P", windows: [["https://open.example/"]], excluded: 0 });
});

test("reports an error when the tabs cannot be read", async () => {
  const { api, port } = fakeBrowser(new Error("no windows"));
  companion.connect(api, () => {});
  port.listeners.message.forEach((fn) => fn({ type: "capture", id: "ID-2" }));
  await settle();
  assert.deepStrictEqual(port.sent[1], { type: "capture", id: "ID-2", error: "no windows" });
});

test("ignores other messages and reconnects after the host goes away", async () => {
  const { api, port } = fakeBrowser([]);
  const scheduled = [];
  companion.connect(api, (fn, ms) => scheduled.push({ fn, ms }));
  port.listeners.message.forEach((fn) => fn({ type: "capture" }));
  port.listeners.message.forEach((fn) => fn({ type: "status", id: "x" }));
  await settle();
  assert.strictEqual(port.sent.length, 1);

  port.listeners.disconnect.forEach((fn) => fn());
  assert.strictEqual(scheduled.length, 1);
  scheduled[0].fn();
  assert.strictEqual(api.connected.length, 2);
});

test("web URLs are http and https only", () => {
  for (const url of ["https://a.example", "http://b.example/x?y#z", "HTTPS://C.EXAMPLE"]) {
    assert.ok(companion.isWebUrl(url), url);
  }
  for (const url of ["about:blank", "about:newtab", "file:///x", "view-source:https://a.example", "not a url", undefined]) {
    assert.ok(!companion.isWebUrl(url), String(url));
  }
});

test("accepts exactly the web addresses the application accepts", () => {
  const fs = require("node:fs");
  const table = JSON.parse(fs.readFileSync(path.join(__dirname, "../fixtures/web_tab_urls.json"), "utf8"));
  for (const { url, web } of table) assert.strictEqual(companion.isWebUrl(url), web, url);
  assert.strictEqual(companion.isWebUrl(undefined), false);
});

test("the Chromium manifest's key gives the extension id the host and its manifests allow", () => {
  const crypto = require("node:crypto");
  const fs = require("node:fs");
  const manifest = JSON.parse(fs.readFileSync(path.join(__dirname, "../../extension/chromium/manifest.json"), "utf8"));
  const digest = crypto.createHash("sha256").update(Buffer.from(manifest.key, "base64")).digest("hex").slice(0, 32);
  const id = [...digest].map((c) => String.fromCharCode(97 + parseInt(c, 16))).join("");
  assert.strictEqual(id, process.env.LARCHWISE_CHROMIUM_EXTENSION_ID || "lgfnfpkjneemgcbilbbhkihcdoicghmg");
  assert.strictEqual(manifest.manifest_version, 3);
  assert.strictEqual(manifest.background.service_worker, "background.js");
});
