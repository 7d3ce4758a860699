"""A private FTP server on a free loopback port for the FTP tests.

    ftp_server.py MODE STATE_DIR

User "ftpuser", password "secret", home STATE_DIR/home with every right.
MODE "normal" is pyftpdlib as it comes (MLSD, passive and active);
"size-over" and "size-under" answer SIZE with more or fewer bytes than the
file has, as a lying server would; "no-mlsd" names MLST in FEAT but
refuses MLSD (a line in STATE_DIR/mlsd-refused each time); "silent"
accepts connections, writes STATE_DIR/connected and never says a word. The port goes to STATE_DIR/port
once the server listens.
"""
import os
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def lying_handler(extra):
    class Liar(FTPHandler):
        def ftp_SIZE(self, path):
            try:
                size = os.path.getsize(path)
            except OSError as error:
                self.respond("550 %s." % error.strerror)
                return
            self.respond("213 %d" % max(0, size + extra))
    return Liar


def mark(state, event):
    """Appends a line to STATE_DIR/<event> for the test to see."""
    with open(os.path.join(state, event), "a") as out:
        out.write(event + "\n")


def refusing_mlsd_handler(state):
    class RefusesMlsd(FTPHandler):
        def ftp_MLSD(self, path):
            mark(state, "mlsd-refused")
            self.respond("502 Command not implemented.")
    return RefusesMlsd


def write_port(state, port):
    with open(os.path.join(state, "port.tmp"), "w") as out:
        out.write("%d\n" % port)
    os.rename(os.path.join(state, "port.tmp"), os.path.join(state, "port"))


def serve_silently(state):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    write_port(state, listener.getsockname()[1])
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)
        mark(state, "connected")


def main():
    mode, state = sys.argv[1], sys.argv[2]
    if mode == "silent":
        serve_silently(state)
        return
    home = os.path.join(state, "home")
    os.makedirs(home, exist_ok=True)
    authorizer = DummyAuthorizer()
    authorizer.add_user("ftpuser", "secret", home, perm="elradfmwMT")
    handler = {"normal": FTPHandler, "size-over": lying_handler(1000),
               "size-under": lying_handler(-5), "no-mlsd": refusing_mlsd_handler(state)}[mode]
    handler.authorizer = authorizer
    handler.permit_foreign_addresses = False
    handler.banner = "test server ready"
    server = FTPServer(("127.0.0.1", 0), handler)
    write_port(state, server.socket.getsockname()[1])
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
