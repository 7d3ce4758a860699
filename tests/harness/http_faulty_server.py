"""An HTTP server on a free loopback port that misbehaves on request, for
the download tests. It writes its port to STATE_DIR/port once it listens.
With --tls it speaks HTTPS with STATE_DIR/cert.pem and key.pem.

  /ok/N          N bytes of the test pattern
  /stall/N       announces 2N bytes, sends N, then sends nothing more
  /drop/N        announces 2N bytes, sends N, then resets the connection
  /short/N       announces 2N bytes, sends N, then closes cleanly
  /status/CODE   answers CODE with a small error page as its body
  /redirect/K    K redirects in a row, then /ok/1000
  /loop          redirects to itself for ever
  /to-file       redirects to a file: URL

The pattern is bytes(range(256)) repeated, so the tests can rebuild it.
"""
import http.server
import os
import select
import signal
import socket
import ssl
import struct
import sys
import threading

STOPPING = threading.Event()
# A stalled answer waits for the client to give up; never longer than this.
STALL_LIMIT_SECONDS = 300
PATTERN = bytes(range(256))


def pattern(size):
    whole, rest = divmod(size, len(PATTERN))
    return PATTERN * whole + PATTERN[:rest]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("%s\n" % (fmt % args))

    def send_body_head(self, code, length):
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def wait_for_client_to_leave(self):
        waited = 0
        while not STOPPING.is_set() and waited < STALL_LIMIT_SECONDS:
            readable, _, _ = select.select([self.connection], [], [], 1)
            waited += 1
            if readable and not self.connection.recv(1):
                return

    def half_body(self, size):
        self.send_body_head(200, 2 * size)
        self.wfile.write(pattern(size))
        self.wfile.flush()

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        kind = parts[0]
        number = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
        if kind == "ok":
            self.send_body_head(200, number)
            self.wfile.write(pattern(number))
        elif kind == "stall":
            self.half_body(number)
            self.wait_for_client_to_leave()
            self.close_connection = True
        elif kind == "drop":
            self.half_body(number)
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
        elif kind == "short":
            self.half_body(number)
            self.close_connection = True
        elif kind == "status":
            body = b"<html>error page</html>"
            self.send_body_head(number, len(body))
            self.wfile.write(body)
        elif kind == "redirect":
            self.redirect("/redirect/%d" % (number - 1) if number > 0 else "/ok/1000")
        elif kind == "loop":
            self.redirect("/loop")
        elif kind == "to-file":
            self.redirect("file:///etc/hostname")
        else:
            self.send_body_head(404, 0)


def main():
    state = sys.argv[1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if "--tls" in sys.argv[2:]:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(state, "cert.pem"), os.path.join(state, "key.pem"))
        server.socket = context.wrap_socket(server.socket, server_side=True)

    def stop(*_):
        STOPPING.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    with open(os.path.join(state, "port.tmp"), "w") as out:
        out.write("%d\n" % server.server_address[1])
    os.rename(os.path.join(state, "port.tmp"), os.path.join(state, "port"))
    server.serve_forever()


if __name__ == "__main__":
    main()
