#!/usr/bin/env python3
"""A static web server for the resource-update tests: serves an update folder (made by
brindle-pack --update-folder) on 127.0.0.1 with range requests, and fails on demand.

    update_server.py --root DIR --port-file FILE --log FILE [--control FILE]

The port the system picked is written to --port-file once the server listens. Every request is
appended to --log as one JSON line: {"path", "range", "status"}. Before each request the control
file (JSON) is read again, so a test can change the failure mode between launches:

    {"mode": "drop", "match": "Level.bytes", "once": false}

mode: "ok" | "drop" (half the body, then the connection closes) | "wrong-bytes" (the body with its
bytes changed, same length) | "404" | "500" | "stall" (half the body, then silence for 30 s) |
"bad-signature" (version.json announces a version list whose signature is broken).
A mode applies to paths that contain "match" (all when empty); with "once" only to the first
such request. Only Python's standard library is used.
"""

import argparse
import binascii
import json
import os
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote

LOCK = threading.Lock()
USED_ONCE = set()


def crc32_signed(data):
    value = binascii.crc32(data) & 0xFFFFFFFF
    return value - (1 << 32) if value >= (1 << 31) else value


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):  # the JSON log replaces the default one
        pass

    def control(self):
        path = self.server.control_file
        if not path or not os.path.exists(path):
            return {"mode": "ok"}
        try:
            with open(path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {"mode": "ok"}

    def record(self, status):
        line = json.dumps({"path": self.path, "range": self.headers.get("Range"), "status": status})
        with LOCK, open(self.server.log_file, "a", encoding="utf-8") as f:
            f.write(line + "\n")
            f.flush()

    def failing_mode(self, control):
        mode = control.get("mode", "ok")
        if mode == "ok" or control.get("match", "") not in self.path:
            return "ok"
        if control.get("once"):
            key = (json.dumps(control, sort_keys=True), self.path)
            with LOCK:
                if key in USED_ONCE:
                    return "ok"
                USED_ONCE.add(key)
        return mode

    def tampered_list(self, folder):
        """The version list of the update folder `folder` with a broken signature, and the version
        information announcing it."""
        with open(os.path.join(folder, "version.json"), encoding="utf-8") as f:
            info = json.load(f)
        name = "VersionList.%08x.z" % (info["VersionListZipHashCode"] & 0xFFFFFFFF)
        with open(os.path.join(folder, name), "rb") as f:
            plain = bytearray(zlib.decompress(f.read()))
        plain[-1] ^= 0x55  # the last byte belongs to the signature
        zipped = zlib.compress(bytes(plain), 9)
        info["VersionListLength"] = len(plain)
        info["VersionListHashCode"] = crc32_signed(bytes(plain))
        info["VersionListZipLength"] = len(zipped)
        info["VersionListZipHashCode"] = crc32_signed(zipped)
        tampered_name = "VersionList.%08x.z" % (info["VersionListZipHashCode"] & 0xFFFFFFFF)
        return (json.dumps(info).encode(), tampered_name, zipped)

    def do_GET(self):
        control = self.control()
        mode = self.failing_mode(control)
        relative = unquote(self.path.split("?", 1)[0]).lstrip("/")
        body = None
        if control.get("mode") == "bad-signature":
            folder = os.path.realpath(os.path.join(self.server.root, os.path.dirname(relative)))
            if not folder.startswith(self.server.root) or not os.path.isfile(os.path.join(folder, "version.json")):
                self.record(404)
                self.send_error(404)
                return
            info, tampered_name, zipped = self.tampered_list(folder)
            if relative.endswith("version.json"):
                body = info
            elif relative.endswith(tampered_name):
                body = zipped
            mode = "ok"
        if mode in ("404", "500"):
            self.record(int(mode))
            self.send_error(int(mode))
            return
        if body is None:
            full = os.path.realpath(os.path.join(self.server.root, relative))
            if not full.startswith(self.server.root + os.sep) or not os.path.isfile(full):
                self.record(404)
                self.send_error(404)
                return
            with open(full, "rb") as f:
                body = f.read()

        start = 0
        status = 200
        requested = self.headers.get("Range")
        if requested and requested.startswith("bytes=") and requested.endswith("-"):
            try:
                start = int(requested[len("bytes="):-1])
            except ValueError:
                start = 0
            if start >= len(body):
                self.record(416)
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % len(body))
                self.end_headers()
                return
            status = 206
        part = body[start:]
        if mode == "wrong-bytes":
            part = bytes(b ^ 0xA5 for b in part)
        self.record(status)
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(part)))
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1, len(body)))
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
        if mode in ("drop", "stall"):
            self.wfile.write(part[: len(part) // 2])
            self.wfile.flush()
            if mode == "stall":
                time.sleep(30)
            self.close_connection = True
            return
        self.wfile.write(part)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--control")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = os.path.realpath(args.root)
    server.log_file = args.log
    server.control_file = args.control
    temp = args.port_file + ".tmp"
    with open(temp, "w", encoding="utf-8") as f:
        f.write(str(server.server_address[1]))
    os.replace(temp, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
