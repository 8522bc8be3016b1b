// Apache with mod_dav for the browser's sharing tests, started on free loopback ports with a
// configuration of its own (as root: it serves as www-data). One port serves the site and the
// family's WebDAV folder together (one origin); the other serves only the folder, answering
// CORS for the origin given (a site served elsewhere).
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

export const USER = "anna";
export const PASSWORD = "pass-word-4321";
const MODULES = "/usr/lib/apache2/modules";

// Why Apache cannot be started here, or nothing when it can.
export function davUnavailable() {
  if (process.getuid?.() !== 0) return "Apache serves the folder as www-data, which needs root";
  if (!fs.existsSync("/usr/sbin/apache2")) return "apache2 is not installed (scripts/setup)";
  if (!fs.existsSync(`${MODULES}/mod_dav_fs.so`)) return "mod_dav_fs is missing";
  if (!fs.existsSync(`${MODULES}/mod_headers.so`)) return "mod_headers is missing";
  if (!fs.existsSync("/usr/bin/htpasswd")) return "htpasswd is missing (apache2-utils, scripts/setup)";
  return "";
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on("error", reject);
    s.listen(0, "127.0.0.1", () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

function answers(port) {
  return new Promise((resolve) => {
    const c = net.connect(port, "127.0.0.1", () => { c.destroy(); resolve(true); });
    c.on("error", () => resolve(false));
  });
}

// The lines a family's Apache needs for a site on another origin (README, "Sharing from the
// browser"): the preflight answered without the password, the headers the sync sends allowed,
// the ETag shown to the page.
export function corsLines(origin) {
  return [
    `Header always set Access-Control-Allow-Origin "${origin}"`,
    `Header always set Access-Control-Allow-Methods "GET, PUT, DELETE, MKCOL, PROPFIND, OPTIONS"`,
    `Header always set Access-Control-Allow-Headers "Authorization, Depth, Content-Type, If-Match, If-None-Match"`,
    `Header always set Access-Control-Expose-Headers "ETag"`,
    `Header always set Vary "Origin"`,
  ];
}

// Starts the server: `site` is the directory of the site; `corsOrigin` the origin the second
// port answers CORS for. Resolves with the two addresses and the folder's directory on disk.
export async function startDav(site, corsOrigin) {
  const dir = fs.mkdtempSync(path.join(fs.realpathSync(os.tmpdir()), "larkspur-webdav-"));
  fs.chmodSync(dir, 0o755);
  for (const d of ["dav", "run"]) fs.mkdirSync(path.join(dir, d));
  execFileSync("chown", ["www-data:www-data", path.join(dir, "dav"), path.join(dir, "run")]);
  execFileSync("htpasswd", ["-bcm", path.join(dir, "users"), USER, PASSWORD], { stdio: "ignore" });
  fs.chmodSync(path.join(dir, "users"), 0o644);
  const same = await freePort(), other = await freePort();
  const folder = (extra) => [
    `Alias /dav ${dir}/dav`,
    `<Directory ${dir}/dav>`,
    "  Dav On",
    "  DavDepthInfinity On",
    "  AuthType Basic",
    '  AuthName "family"',
    `  AuthUserFile ${dir}/users`,
    "  <LimitExcept OPTIONS>",
    "    Require valid-user",
    "  </LimitExcept>",
    ...extra.map((l) => "  " + l),
    "</Directory>",
  ];
  const conf = [
    `ServerRoot "${dir}"`,
    "ServerName 127.0.0.1",
    `Listen 127.0.0.1:${same}`,
    `Listen 127.0.0.1:${other}`,
    `PidFile ${dir}/run/httpd.pid`,
    `DefaultRuntimeDir ${dir}/run`,
    `ErrorLog ${dir}/error.log`,
    "LogLevel warn",
    ...["mpm_event", "authz_core", "authn_core", "authn_file", "auth_basic", "authz_user", "dav", "dav_fs",
        "dav_lock", "alias", "headers", "mime", "dir"].map((m) => `LoadModule ${m}_module ${MODULES}/mod_${m}.so`),
    "User www-data", "Group www-data",
    "StartServers 1", "ServerLimit 2", "ThreadsPerChild 8", "MaxRequestWorkers 16", "KeepAliveTimeout 2",
    `DavLockDB ${dir}/run/DavLock`,
    "TypesConfig /etc/mime.types",
    "AddType application/wasm .wasm",
    "AddType application/manifest+json .webmanifest",
    "DirectoryIndex index.html",
    `<VirtualHost 127.0.0.1:${same}>`,
    `  DocumentRoot ${site}`,
    `  <Directory ${site}>`,
    "    Require all granted",
    "  </Directory>",
    ...folder([]).map((l) => "  " + l),
    "</VirtualHost>",
    `<VirtualHost 127.0.0.1:${other}>`,
    `  DocumentRoot ${dir}/run`,
    ...folder(corsLines(corsOrigin)).map((l) => "  " + l),
    "</VirtualHost>",
  ];
  fs.writeFileSync(path.join(dir, "server.conf"), conf.join("\n") + "\n");
  const out = fs.openSync(path.join(dir, "server.out"), "a");
  const server = spawn("/usr/sbin/apache2", ["-f", path.join(dir, "server.conf"), "-DFOREGROUND"],
                       { stdio: ["ignore", out, out] });
  for (let i = 0; i < 100 && !((await answers(same)) && (await answers(other))); i++) {
    await new Promise((r) => setTimeout(r, 50));
  }
  return {
    sameOrigin: `http://127.0.0.1:${same}`,
    otherOrigin: `http://127.0.0.1:${other}`,
    folderDir: path.join(dir, "dav"),
    stop() {
      server.kill("SIGTERM");
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}
