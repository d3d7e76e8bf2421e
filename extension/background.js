// Larchwise companion: reports this browser's open tabs to the Larchwise application through its
// native-messaging host. One script for Firefox (a background page) and the Chromium family (a
// service worker). The host asks with {"type": "capture", "id"}; we answer with the web tabs of
// every normal window, counting what we leave out. Private (incognito) windows are never reported,
// not even as a count: the user allowed us there only to run, not to tell.

"use strict";

const HOST_NAME = "app.larchwise.firefox";
const PROTOCOL_VERSION = 1;
// The host is restarted with the connection; a host that cannot start yet (the application has
// not installed its manifest) is tried again later.
const RECONNECT_DELAY_MS = 10000;

// The application applies the same rule to what we send: the scheme http or https in any letter
// case, "://", a host, and only printable ASCII other than '"', '<' and '>'.
function isWebUrl(url) {
  if (typeof url !== "string") return false;
  const match = /^https?:\/\//i.exec(url);
  if (!match || url.length === match[0].length || "/?#".includes(url[match[0].length])) return false;
  for (let i = 0; i < url.length; i++) {
    const c = url.charCodeAt(i);
    if (c <= 0x20 || c >= 0x7f || c === 0x22 || c === 0x3c || c === 0x3e) return false;
  }
  return true;
}

// One array of URLs per normal window that is not private, in window and tab order, and the count
// of tabs left out.
async function collectTabs(api) {
  const windows = await api.windows.getAll({ populate: true, windowTypes: ["normal"] });
  const result = { windows: [], excluded: 0 };
  for (const win of windows) {
    if (win.incognito !== false) continue;  // private, or a browser that does not say
    const tabs = (win.tabs || []).slice().sort((a, b) => a.index - b.index);
    const urls = [];
    for (const tab of tabs) {
      if (isWebUrl(tab.url)) urls.push(tab.url);
      else result.excluded += 1;
    }
    result.windows.push(urls);
  }
  return result;
}

async function answerCapture(api, port, id) {
  try {
    const tabs = await collectTabs(api);
    port.postMessage({ type: "capture", id, windows: tabs.windows, excluded: tabs.excluded });
  } catch (e) {
    port.postMessage({ type: "capture", id, error: String(e && e.message ? e.message : e) });
  }
}

function connect(api, schedule) {
  const port = api.runtime.connectNative(HOST_NAME);
  port.onMessage.addListener((message) => {
    if (message && message.type === "capture" && typeof message.id === "string") {
      answerCapture(api, port, message.id);
    }
  });
  port.onDisconnect.addListener(() => {
    schedule(() => connect(api, schedule), RECONNECT_DELAY_MS);
  });
  port.postMessage({ type: "hello", version: PROTOCOL_VERSION });
  return port;
}

if (typeof module !== "undefined" && module.exports) {
  module.exports = { isWebUrl, collectTabs, connect, HOST_NAME, PROTOCOL_VERSION };
} else {
  const api = typeof browser !== "undefined" ? browser : chrome;
  // A Chromium service worker starts only for an event it listens to: the browser's start is one.
  if (api.runtime.onStartup) api.runtime.onStartup.addListener(() => {});
  connect(api, (fn, ms) => setTimeout(fn, ms));
}
