"""A private SMTP server on a free loopback port for the mail tests.

    smtp_server.py MODE STATE_DIR

MODE: plain, starttls, tls (implicit TLS), auth (STARTTLS, then AUTH with
the user "mailuser" and password "secret"), greet421 (answers every
connection with 421 and closes: the error-path double) or silent (accepts
and never answers). Every message received is written to
STATE_DIR/messages/NNNN.eml with its envelope in NNNN.env ("from" line,
then one "to" line per recipient). A recipient containing "refused" is
answered 550. The port goes to STATE_DIR/port once the server listens.
"""
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

USER = b"mailuser"
PASSWORD = b"secret"


class Keeper:
    def __init__(self, state):
        self.directory = os.path.join(state, "messages")
        os.makedirs(self.directory, exist_ok=True)
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "refused" in address:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.directory, "%04d" % self.count)
        with open(base + ".tmp", "wb") as out:
            out.write(envelope.original_content)
        with open(base + ".env", "w") as out:
            out.write("from %s\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                out.write("to %s\n" % rcpt)
        os.rename(base + ".tmp", base + ".eml")
        return "250 Message accepted"


def check_login(server, session, envelope, mechanism, auth_data):
    ok = getattr(auth_data, "login", None) == USER and auth_data.password == PASSWORD
    # handled=False: the server answers a refusal with 535 itself.
    return AuthResult(success=ok, handled=False)


def tls_context(state):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(os.path.join(state, "cert.pem"), os.path.join(state, "key.pem"))
    return context


class Doubles(asyncio.Protocol):
    def __init__(self, mode):
        self.mode = mode

    def connection_made(self, transport):
        if self.mode == "greet421":
            transport.write(b"421 Service not available, closing channel\r\n")
            transport.close()


def factory(mode, state, keeper):
    if mode in ("greet421", "silent"):
        return lambda: Doubles(mode)
    options = {}
    if mode in ("starttls", "auth"):
        options["tls_context"] = tls_context(state)
    if mode == "auth":
        options.update(authenticator=check_login, auth_require_tls=True)
    return lambda: SMTP(keeper, hostname="vesk-test", **options)


async def serve(mode, state):
    keeper = Keeper(state)
    secure = tls_context(state) if mode == "tls" else None
    server = await asyncio.get_running_loop().create_server(
        factory(mode, state, keeper), "127.0.0.1", 0, ssl=secure)
    port = server.sockets[0].getsockname()[1]
    with open(os.path.join(state, "port.tmp"), "w") as out:
        out.write("%d\n" % port)
    os.rename(os.path.join(state, "port.tmp"), os.path.join(state, "port"))
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(serve(sys.argv[1], sys.argv[2]))
