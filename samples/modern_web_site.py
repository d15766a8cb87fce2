#!/usr/bin/python3
"""Serves a small modern web site on 127.0.0.1, to try Kelvane's modern web mode without the net.

Two servers: a plain http front whose every page answers 301 with the same address on the https
server, and the https server with the site itself. The https certificate is signed by a
certificate authority made afresh at start (the openssl command) in a temporary folder that is
removed at exit; trust it with SSL_CERT_FILE=<the printed ca-file>.

What the site holds:
  - pages compressed with gzip (when the request offers it), minified to a few long lines with
    many links each; tags in any letter case, values in double, single or no quotes, character
    references in addresses, a <base href>, fragments, "./?page=2";
  - links to the http front (followed through its redirect), a protocol-relative link ("//host/"),
    and a redirect loop (/loop/a -> /loop/b -> /loop/a ...);
  - a robots.txt on each server whose "kelvane" group disallows /private/ (the "*" group
    disallows everything), with links and a picture in that folder;
  - pictures at addresses without endings: PNG (made here with zlib), one transparent PNG, a
    1 x 1 tracking pixel, WebP (samples/modern/, made once by make_modern_pictures.py), reached
    through src, data-src, srcset and <source srcset>; GIF and JPEG from the classic sample web.

Standard output, one record a line, fields separated by a TAB: first
    ca-file  PATH
    http     http://127.0.0.1:PORT/
    https    https://127.0.0.1:PORT/
    ready
then one line per request, as it is answered:
    request  http|https  METHOD  PATH  STATUS  gzip|-

    /usr/bin/python3 samples/modern_web_site.py [--http-port N] [--https-port N]
Port 0 (the default) lets the system choose. SIGINT or SIGTERM stops the servers.
"""
import argparse
import gzip
import http.server
import os
import shutil
import signal
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

HOST = "127.0.0.1"
HERE = os.path.dirname(os.path.abspath(__file__))
WEBP_FOLDER = os.path.join(HERE, "modern")
CLASSIC_PICTURES = os.path.join(HERE, "web", "images", "shared")

# The "*" group refuses everything, so a crawl gets anywhere only by picking its own group.
ROBOTS = """# Lantern Street
User-agent: *
Disallow: /

User-agent: kelvane
Disallow: /private/
"""


def make_authority(folder):
    """A certificate authority and a certificate for 127.0.0.1 that it signed; returns the paths
    of the authority's certificate, the server's certificate and the server's key."""
    def path(name):
        return os.path.join(folder, name)

    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    new_key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *new_key, "-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2",
            "-subj", "/CN=Lantern Street Sample Authority",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *new_key, "-keyout", path("server.key"), "-out", path("server.csr"), "-subj", "/CN=" + HOST)
    with open(path("server.ext"), "w") as ext:
        ext.write("subjectAltName = IP:%s\nbasicConstraints = CA:FALSE\n"
                  "keyUsage = critical, digitalSignature\nextendedKeyUsage = serverAuth\n" % HOST)
    openssl("x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
            "-CAcreateserial", "-CAserial", path("ca.srl"), "-days", "2", "-extfile", path("server.ext"),
            "-out", path("server.pem"))
    return path("ca.pem"), path("server.pem"), path("server.key")


def png(width, height, pixel, alpha=False):
    """A PNG of 8-bit RGB or RGBA samples; pixel(x, y) gives a tuple of 3 or 4 values."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type None
        for x in range(width):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def make_pictures():
    """Address -> (content type, bytes). Pictures under /pictures/ have no file ending."""
    def sky(x, y):
        return (60 + y, 110 + y, 255 - x // 2)

    def moss(x, y):
        return (70 + (x * y) % 60, 130 + (x ^ y) % 90, 40)

    def glass(x, y):
        inside = (x - 75) ** 2 + (y - 75) ** 2 < 70 ** 2
        return (30 + x, 90, 200 - y // 2, 150 if inside and (x // 15 + y // 15) % 2 else 255 if inside else 0)

    pictures = {
        "/pictures/sky": ("image/png", png(180, 120, sky)),
        "/pictures/moss.png": ("image/png", png(120, 160, moss)),
        "/pictures/glass": ("image/png", png(150, 150, glass, alpha=True)),
        "/pictures/pixel": ("image/png", png(1, 1, lambda x, y: (0, 0, 0, 0), alpha=True)),
        "/private/badge": ("image/png", png(64, 64, lambda x, y: (200, 30, 30))),
    }
    for name in ("leaf", "dusk", "moth"):
        with open(os.path.join(WEBP_FOLDER, name + ".webp"), "rb") as f:
            pictures["/pictures/" + name] = ("image/webp", f.read())
    for name, kind in (("meadow-117.gif", "image/gif"), ("kite-121.jpg", "image/jpeg"),
                       ("harbour-115.jpg", "image/jpeg"), ("spinner-anim.gif", "image/gif")):
        with open(os.path.join(CLASSIC_PICTURES, name), "rb") as f:
            pictures["/images/" + name] = (kind, f.read())
    return pictures


def make_pages(front, site):
    """Address (path and query) -> HTML. front is the http server's origin, site the https one's;
    the site's host and port without a scheme stand in protocol-relative links."""
    net = site.split("://", 1)[1]
    head = '<!doctype html><html lang=en><head><meta charset=utf-8><title>%s</title></head><body>'
    tail = "</body></html>"
    pages = {
        "/": head % "Lantern Street" +
        '<header><a href="#main">Skip</a> <a href="%s/gallery/">Gallery</a> <a href="/articles/">Articles</a> '
        "<a href='/private/'>Members</a> <a href=/loop/a>Old archive</a> <a href=\"//%s/far/\">Friends</a></header>\n"
        '<main id=main><img src="/pictures/sky" alt="Evening sky" width=180 height=120>'
        '<img class=lazy data-src="/pictures/leaf" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" alt="">'
        '<picture><source type=image/webp srcset="/pictures/dusk 1x, /pictures/dusk-large 2x">'
        '<img src="/images/kite-121.jpg" alt="Kite"></picture>'
        '<img srcset="/pictures/glass 150w, /pictures/glass-large 300w" sizes="50vw" src="/images/meadow-117.gif">'
        '<img src="/pictures/pixel" width=1 height=1 alt=""></main>\n'
        '<footer><a href="%s/about?from=home&amp;lang=en">About</a></footer>' % (front, net, front) + tail,
        "/gallery/": head % "Gallery" +
        '<h1>Gallery</h1><a href="./?page=2">Next page</a> <A HREF="../articles/?sort=new&amp;page=1">News</A> '
        '<a href="/private/plans">Plans</a> <a href="/pictures/moss.png">Moss, full size</a> '
        '<a href="/images/harbour-115.jpg">Harbour</a>'
        '<img src=/pictures/moth alt=Moth><img src="/private/badge" alt="Members only">' + tail,
        "/gallery/?page=2": head % "Gallery, page 2" +
        '<a href="./">First page</a> <a href="/">Home</a> <a href="#top">Top</a>'
        "<img src='/images/spinner-anim.gif'><img data-src=\"/pictures/sky\">" + tail,
        "/articles/": head % "Articles" +
        '<base href="/articles/2024/"><a href="spring">Spring</a> <a href="autumn#notes">Autumn</a> '
        '<a href="/">Home</a>' + tail,
        "/articles/?sort=new&page=1": head % "Articles, newest first" +
        '<a href="/articles/2024/autumn">Autumn</a><img src="/pictures/leaf">' + tail,
        "/articles/2024/spring": head % "Spring" +
        '<p>Blossom on the <a href="%s/gallery/">gallery</a> wall.<img src="/pictures/glass"></p>' % front + tail,
        "/articles/2024/autumn": head % "Autumn" +
        '<p id=notes>Leaves.</p><IMG SRC="/pictures/dusk"><a href="../../private/autumn">Members</a>' + tail,
        "/far/": head % "Friends" +
        '<p>Reached by a link without a scheme.</p><img src="//%s/images/harbour-115.jpg">' % net + tail,
        "/about?from=home&lang=en": head % "About" + '<p>A sample site.</p><a href="/">Home</a>' + tail,
        "/private/": head % "Members" + '<a href="/private/plans">Plans</a>' + tail,
        "/private/plans": head % "Plans" + "<p>Nobody polite reads this.</p>" + tail,
        "/private/autumn": head % "Members' autumn" + "<p>Nobody polite reads this.</p>" + tail,
    }
    return {path: html.encode() for path, html in pages.items()}


class Site:
    """What both servers answer with, and the one place their log lines are written."""

    def __init__(self):
        self.front = self.origin = ""
        self.pages = {}
        self.pictures = make_pictures()
        self.lock = threading.Lock()

    def log(self, *fields):
        with self.lock:
            sys.stdout.write("\t".join(str(f) for f in fields) + "\n")
            sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LanternStreet/1.0"
    timeout = 30  # a silent client does not hold its thread for ever

    def log_message(self, format, *args):
        pass  # the site writes its own log

    def do_HEAD(self):
        self.do_GET(with_body=False)

    def do_GET(self, with_body=True):
        site = self.server.site
        status, headers, body = self.answer(site)
        encoding = "-"
        if body is not None and headers.get("Content-Type", "").startswith("text/html") and \
                "gzip" in self.headers.get("Accept-Encoding", ""):
            body = gzip.compress(body, mtime=0)
            headers["Content-Encoding"] = encoding = "gzip"
        body = body or b""
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        # Logged before the answer leaves, so that a client that has its answer finds it logged.
        site.log("request", self.server.scheme, self.command, self.path, status, encoding)
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def answer(self, site):
        """(status, headers, body) for self.path."""
        if self.path == "/robots.txt":
            return 200, {"Content-Type": "text/plain"}, ROBOTS.encode()
        if self.server.scheme == "http":
            return 301, {"Location": site.origin + self.path}, None
        if self.path in ("/loop/a", "/loop/b"):
            return 302, {"Location": "/loop/b" if self.path == "/loop/a" else "/loop/a"}, None
        if self.path in site.pages:
            return 200, {"Content-Type": "text/html; charset=utf-8", "Vary": "Accept-Encoding"}, site.pages[self.path]
        if self.path in site.pictures:
            kind, data = site.pictures[self.path]
            return 200, {"Content-Type": kind}, data
        return 404, {"Content-Type": "text/html"}, b"<!doctype html><title>Not found</title>"


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port, site, scheme, context=None):
        super().__init__((HOST, port), Handler)
        self.site, self.scheme, self.context = site, scheme, context

    def finish_request(self, request, client_address):
        # The TLS handshake runs on the connection's own thread, so a slow client blocks no other.
        if self.context:
            try:
                request = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Serve the modern sample site on 127.0.0.1.")
    parser.add_argument("--http-port", type=int, default=0)
    parser.add_argument("--https-port", type=int, default=0)
    args = parser.parse_args()

    stop = threading.Event()
    for number in (signal.SIGINT, signal.SIGTERM):
        signal.signal(number, lambda *_: stop.set())

    folder = tempfile.mkdtemp(prefix="kelvane-modern-site-")
    try:
        ca_file, cert_file, key_file = make_authority(folder)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert_file, key_file)
        site = Site()
        front = Server(args.http_port, site, "http")
        secure = Server(args.https_port, site, "https", context)
        site.front = "http://%s:%d" % (HOST, front.server_address[1])
        site.origin = "https://%s:%d" % (HOST, secure.server_address[1])
        site.pages = make_pages(site.front, site.origin)
        threads = [threading.Thread(target=s.serve_forever, daemon=True) for s in (front, secure)]
        for thread in threads:
            thread.start()
        site.log("ca-file", ca_file)
        site.log("http", site.front + "/")
        site.log("https", site.origin + "/")
        site.log("ready")
        while not stop.wait(0.5):
            pass
        for server in (front, secure):
            server.shutdown()
            server.server_close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
