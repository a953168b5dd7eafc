"""A stand-in update server for the address-family scenario: listens on port 80 of every address
of its namespace, both families on one socket, answers a challenge with two salts and every
authorisation with an acknowledgement that registers the peer address it saw (or, while the file
named by its second argument exists, the address that file holds), and writes the peer address,
Host header and page of each request, one a line, to the log file named by its first argument."""
import http.server
import os
import socket
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        peer = self.client_address[0]
        if peer.startswith("::ffff:"):
            peer = peer[len("::ffff:"):]
        with open(sys.argv[1], "a", encoding="ascii") as log:
            log.write("%s %s %s\n" % (peer, self.headers.get("Host", ""), self.path.split("?")[0]))
        if self.path.startswith("/challenge.php"):
            body = "salt1\nsalt2\n"
        else:
            registered = peer
            if os.path.exists(sys.argv[2]):
                with open(sys.argv[2], encoding="ascii") as f:
                    registered = f.read().strip()
            body = "ack\n%s\n%s\n" % (registered, "host.example")
        data = body.encode("ascii")
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


class DualStackServer(http.server.HTTPServer):
    address_family = socket.AF_INET6

    def server_bind(self):
        self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        super().server_bind()


DualStackServer(("::", 80), Handler).serve_forever()
