#!/usr/bin/env python3
"""Peak memory of kelvane-crawl over a long crawl of one endless loopback site.

Every page of the site links to three pages of the same host with numbers drawn from a hash of
its own, so that each crawl step adds one visited URL of the same length to that host for as
long as the crawl runs. The crawler is run for a short and a
long crawl; the figure is the long crawl's peak RSS as a ratio to the short one's, measured
in the same run (1.0 means flat).

usage: crawl_memory.py KELVANE_CRAWL [SHORT_STEPS [LONG_STEPS]]   (defaults 10000, 100000)
"""

import http.server
import os
import subprocess
import sys
import threading
import time


class SiteHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, as the crawler's session expects
    disable_nagle_algorithm = True  # headers and body go out apart

    def do_GET(self):
        try:
            n = int(self.path[len("/p/"):-len(".html")])
        except ValueError:
            self.send_error(404)
            return
        lines = ["<HTML><BODY>"]
        for k in range(1, 4):
            link = (n * 2654435761 + k * 40503) % 10**12
            lines.append('<P><A HREF="%d.html">page %d</A>' % (link, link))
        lines.append('<IMG SRC="../pictures/%d.gif">' % n)
        lines.append("</BODY></HTML>")
        body = ("\r\n".join(lines) + "\r\n").encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def crawl(tool, port, steps):
    """Runs one crawl; returns (peak RSS in KiB, seconds, last step line)."""
    env = dict(os.environ, no_proxy="127.0.0.1", NO_PROXY="127.0.0.1")
    start = time.monotonic()
    child = subprocess.Popen(
        [tool, "--steps", str(steps), "http://127.0.0.1:%d/p/0.html" % port],
        stdout=subprocess.PIPE, env=env)
    last_step = b""
    for line in child.stdout:
        if line.startswith(b"step\t"):
            last_step = line
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit("kelvane-crawl failed: status %d" % status)
    return usage.ru_maxrss, time.monotonic() - start, last_step.decode().rstrip("\n")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    short_steps = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    long_steps = int(sys.argv[3]) if len(sys.argv) > 3 else 100000

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SiteHandler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    try:
        results = {}
        for steps in (short_steps, long_steps):
            rss, seconds, last = crawl(tool, port, steps)
            results[steps] = rss
            print("steps %d\tpeak RSS %d KiB\t%.1f s\tlast: %s" % (steps, rss, seconds, last))
        print("ratio %d/%d steps: %.2f" % (long_steps, short_steps,
                                           results[long_steps] / results[short_steps]))
    finally:
        server.shutdown()


if __name__ == "__main__":
    main()
