#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 with the self-signed certificate beside this script.

Prints the port it listens on as its first line, then answers every GET with 200 "OK" until
its standard input closes. Used to check that clients refuse a certificate they cannot verify.
"""
import http.server
import os
import ssl
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"secret"
        self.send_response(200, "OK")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(HERE, "loopback-cert.pem"), os.path.join(HERE, "loopback-key.pem"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    os._exit(0)  # no orderly shut-down: the serving thread may be inside a request


if __name__ == "__main__":
    main()
