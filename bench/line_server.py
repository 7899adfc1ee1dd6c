#!/usr/bin/env python3
"""Memory per connection and CPU per key of examples/line-server.

usage: line_server.py LINE_SERVER [CLIENTS]

Connects CLIENTS raw TCP clients (200 by default), reads the server's
resident memory before and after, then has every client type lines of 40
characters and Enter, a key a send, round-robin, and reads the server's CPU
time (user + system) over them: the figures are per connection and per key.
"""
import os
import re
import socket
import subprocess
import sys
import time


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def drain(socks):
    for s in socks:
        try:
            while s.recv(65536, socket.MSG_DONTWAIT):
                pass
        except BlockingIOError:
            pass


def main():
    server = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    proc = subprocess.Popen([server, "0"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
    port = int(re.search(r"(\d+)\s*$", proc.stdout.readline()).group(1))
    time.sleep(0.2)
    before = rss_kib(proc.pid)
    socks = [socket.create_connection(("127.0.0.1", port)) for _ in range(count)]
    time.sleep(0.5)
    drain(socks)
    after = rss_kib(proc.pid)
    lines, width = 5, 40
    keys = count * lines * (width + 1)
    start = cpu_seconds(proc.pid)
    began = time.monotonic()
    for line in range(lines):
        text = ("line %d " % line).ljust(width, "x").encode()
        for k in range(width + 1):
            key = text[k:k + 1] if k < width else b"\r"
            for s in socks:
                s.sendall(key)
            drain(socks)
    logged = 0
    while logged < count * lines:
        if re.match(r"\d+: ", proc.stdout.readline()):
            logged += 1
    used = cpu_seconds(proc.pid) - start
    took = time.monotonic() - began
    print("connections: %d" % count)
    print("memory per connection: %.1f KiB (resident %d KiB idle, %d KiB connected)"
          % ((after - before) / count, before, after))
    print("keys: %d in %.2f s; server CPU per key: %.1f us" % (keys, took, used / keys * 1e6))
    for s in socks:
        s.close()
    proc.kill()
    proc.wait()


if __name__ == "__main__":
    main()
