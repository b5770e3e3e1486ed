#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
"""Attacks a mirelo-server on 127.0.0.1 that this script starts itself, under a file
descriptor limit, and prints what the server held and whom it still answered.

  slow-bodies  CONNECTIONS clients each send a report's header and its body of 1 MiB but
               its last byte, and wait; the server's peak and current memory are printed,
               with how many were refused (503) and whether a good report still gets in.
  slowloris    CONNECTIONS clients each send a request's first line and then one header
               byte a second, reconnecting when they are cut off; meanwhile GOOD clients,
               one a second, post a report, and the answered ones are counted.

Everything is bounded: the attack stops by itself after at most --duration seconds.

Usage: bench/server/attack.py --server PATH [--fd-limit 1024] [--connections 2000]
                              [--good 8] [--duration 60] {slow-bodies,slowloris} [-- SERVER-ARGS]
"""

import argparse
import os
import re
import resource
import selectors
import socket
import subprocess
import sys
import tempfile
import time

PRODUCT = "org.example.attack"
SUBMIT = f"/receiver/submit/{PRODUCT}"
MIB = 1024 * 1024


def start_server(path, fd_limit, extra, work):
    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (fd_limit, fd_limit))

    database = f"sqlite://{work}/attack.db"
    process = subprocess.Popen(
        [path, "serve", "--listen", "127.0.0.1:0", "--database", database, "--accept-any-product", *extra],
        stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, preexec_fn=limit, text=True,
        # It reads no configuration file of this machine's.
        env=dict(os.environ, MIRELO_CONFIG="/dev/null"))
    deadline = time.monotonic() + 20
    seen = ""
    while time.monotonic() < deadline:
        line = process.stderr.readline()
        if not line:
            break
        seen += line
        match = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", line)
        if match:
            # Keep reading the log so that the server never blocks on a full pipe.
            os.set_blocking(process.stderr.fileno(), False)
            return process, int(match.group(1))
    process.kill()
    sys.exit(f"the server did not start:\n{seen}")


def memory(pid):
    figures = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                figures[key] = int(value.split()[0]) * 1024
    return figures


def drain(process):
    try:
        process.stderr.read()
    except (OSError, TypeError):
        pass


def report_request(body):
    return (f"POST {SUBMIT} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            f"Content-Length: {len(body)}\r\n\r\n").encode() + body


class Client:
    """A non-blocking connection with bytes to send and the answer read so far."""

    def __init__(self, port, outgoing=b"", at_once=False):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.outgoing = memoryview(outgoing)
        if at_once:
            # As a real client does: the request follows the connection's handshake at once.
            self.socket.settimeout(5)
            try:
                self.socket.connect(("127.0.0.1", port))
                self.socket.sendall(self.outgoing)
                self.outgoing = memoryview(b"")
            except OSError:
                pass
        self.socket.setblocking(False)
        if not at_once:
            self.socket.connect_ex(("127.0.0.1", port))
        self.received = b""
        self.closed = False
        self.started = time.monotonic()
        self.selector = None

    def watch(self, selector, events):
        self.selector = selector
        selector.register(self.socket, events, self)

    def status(self):
        match = re.match(rb"HTTP/1\.[01] (\d{3})", self.received)
        return int(match.group(1)) if match else 0

    def pump(self):
        """Sends what it can and reads what there is; False once the connection is gone."""
        if self.closed:
            return False
        try:
            while self.outgoing:
                sent = self.socket.send(self.outgoing[:256 * 1024])
                self.outgoing = self.outgoing[sent:]
        except (BlockingIOError, InterruptedError):
            pass
        except OSError:
            # Refused while still sending: the answer may have come before the reset.
            self.outgoing = memoryview(b"")
            self.read_what_came()
            return self.close()
        try:
            while True:
                data = self.socket.recv(65536)
                if not data:
                    return self.close()
                self.received += data
        except (BlockingIOError, InterruptedError):
            pass
        except OSError:
            return self.close()
        return True

    def read_what_came(self):
        try:
            while data := self.socket.recv(65536):
                self.received += data
        except OSError:
            pass

    def close(self):
        if not self.closed:
            self.closed = True
            if self.selector:
                self.selector.unregister(self.socket)
            self.socket.close()
        return False


def pump_all(clients, seconds):
    """Pumps \a clients until none has bytes left to send or no progress is made for \a seconds."""
    selector = selectors.DefaultSelector()
    for client in clients:
        client.watch(selector, selectors.EVENT_READ | selectors.EVENT_WRITE)
    quiet_since = time.monotonic()
    while time.monotonic() - quiet_since < seconds:
        if not any(c.outgoing and not c.closed for c in clients):
            break
        for key, _ in selector.select(timeout=0.2):
            client = key.data
            before = (len(client.outgoing), len(client.received), client.closed)
            client.pump()
            if (len(client.outgoing), len(client.received), client.closed) != before:
                quiet_since = time.monotonic()
    for client in clients:
        client.pump()


def good_request(port, timeout):
    client = Client(port, report_request(b'{"attack":"good"}'), at_once=True)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and not client.closed and b"\r\n\r\n" not in client.received:
        client.pump()
        time.sleep(0.01)
    client.close()
    return client.status()


def slow_bodies(process, port, args):
    body = b'{"a":"' + b"x" * (MIB - 8) + b'"}'
    head = report_request(body)[:-len(body)]
    clients = [Client(port, head + body[:-1]) for _ in range(args.connections)]
    pump_all(clients, seconds=5)
    held = memory(process.pid)
    descriptors = len(os.listdir(f"/proc/{process.pid}/fd"))
    refused = sum(1 for c in clients if c.status() == 503)
    with_retry = sum(1 for c in clients if c.status() == 503 and b"\r\nretry-after:" in c.received.lower())
    sent_whole = sum(1 for c in clients if not c.outgoing and not c.closed and c.status() == 0)
    cut_off = sum(1 for c in clients if c.closed and c.status() == 0)
    good = good_request(port, timeout=5)
    print(f"slow bodies: {args.connections} connections of 1 MiB but a byte, fd limit {args.fd_limit}")
    print(f"  server memory: peak {held['VmHWM'] / MIB:.0f} MiB, now {held['VmRSS'] / MIB:.0f} MiB,"
          f" with {descriptors} descriptors open")
    print(f"  held unanswered with their body sent: {sent_whole}; refused with 503: {refused}"
          f" ({with_retry} with Retry-After); closed without an answer (evicted at the cap as the slowest): {cut_off};"
          f" still sending: {args.connections - sent_whole - refused - cut_off}")
    print(f"  a good report during the attack: {good or 'no answer'}")
    for client in clients:
        client.close()


def slowloris(process, port, args):
    first_line = f"POST {SUBMIT} HTTP/1.1\r\nHost: 127.0.0.1\r\n".encode()
    selector = selectors.DefaultSelector()

    def open_slow():
        client = Client(port, first_line)
        client.watch(selector, selectors.EVENT_READ)
        return client

    slow = [open_slow() for _ in range(args.connections)]
    started = time.monotonic()
    stop = started + args.duration
    next_trickle = started + 1
    next_good = started + 2
    good = []
    answered = 0
    reconnects = 0
    peak = 0
    while time.monotonic() < stop and (len(good) < args.good or any(not g.closed for g in good)):
        now = time.monotonic()
        if now >= next_trickle:
            next_trickle = now + 1
            for client in slow:
                client.outgoing = memoryview(b"x")
                client.pump()
        if now >= next_good and len(good) < args.good:
            next_good = now + 1
            client = Client(port, report_request(b'{"attack":"good"}'), at_once=True)
            client.watch(selector, selectors.EVENT_READ)
            good.append(client)
        for key, _ in selector.select(timeout=0.05):
            client = key.data
            client.pump()
            if client in good and not client.closed:
                if b"\r\n\r\n" in client.received:
                    answered += client.status() == 200
                    client.close()
        for client in good:
            if not client.closed and now - client.started > 5:
                client.close()
        for i, client in enumerate(slow):
            if client.closed:
                reconnects += 1
                slow[i] = open_slow()
        peak = max(peak, memory(process.pid)["VmRSS"])
    print(f"slowloris: {args.connections} slow connections, fd limit {args.fd_limit}, {args.good} good requests")
    print(f"  good requests answered 200 within 5 s: {answered} of {len(good)}")
    print(f"  slow connections cut off (and reopened): {reconnects}; server memory at most {peak / MIB:.0f} MiB")
    for client in slow:
        client.close()
    selector.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", required=True)
    parser.add_argument("--fd-limit", type=int, default=1024)
    parser.add_argument("--connections", type=int, default=2000)
    parser.add_argument("--good", type=int, default=8)
    parser.add_argument("--duration", type=int, default=60)
    parser.add_argument("scenario", choices=["slow-bodies", "slowloris"])
    parser.add_argument("server_args", nargs="*")
    args = parser.parse_args()
    if not (0 < args.connections <= 20000 and 0 < args.duration <= 300):
        sys.exit("--connections must be 1..20000 and --duration 1..300")
    # The attack needs more descriptors than the server it attacks.
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if hard < args.connections + 100:
        sys.exit(f"this shell allows {hard} descriptors; the attack needs {args.connections + 100}")

    with tempfile.TemporaryDirectory(prefix="mirelo-attack.") as work:
        process, port = start_server(args.server, args.fd_limit, args.server_args, work)
        try:
            (slow_bodies if args.scenario == "slow-bodies" else slowloris)(process, port, args)
        finally:
            process.terminate()
            try:
                process.wait(15)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            drain(process)


if __name__ == "__main__":
    main()
