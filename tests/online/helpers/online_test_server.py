#!/usr/bin/env python3
"""A small HTTP(S) server on 127.0.0.1 for the online service tests.

Answers by the routes of a JSON file (reread for every request; the longest matching path prefix wins) and logs
every request as one JSON line. Prints its port on the first line of stdout.

Route keys: status, body, bodySize (that many 'x'), bodyFile, headers, delay (s before answering), silent (read
the request, answer nothing), redirect (Location, status 302), ranges (serve bodyFile honouring Range with 206),
chunkDelay (s between 64 KiB chunks).
"""
import argparse
import base64
import http.server
import json
import os
import ssl
import socketserver
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument('--routes', required=True)
parser.add_argument('--log', required=True)
parser.add_argument('--cert')
parser.add_argument('--key')
args = parser.parse_args()
log_lock = threading.Lock()


def load_routes():
    try:
        with open(args.routes) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *a):
        pass

    def route(self):
        routes = load_routes()
        best = None
        for prefix, route in routes.items():
            if self.path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
                best = (prefix, route)
        return best[1] if best else {}

    def record(self, body):
        entry = {'method': self.command, 'path': self.path, 'headers': {k: v for k, v in self.headers.items()},
                 'body': base64.b64encode(body).decode()}
        with log_lock:
            with open(args.log, 'a') as f:
                f.write(json.dumps(entry) + '\n')

    def answer(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length else b''
        self.record(body)
        route = self.route()
        if route.get('silent'):
            time.sleep(route.get('delay', 120))
            self.close_connection = True
            return
        if route.get('delay'):
            time.sleep(route['delay'])
        status = route.get('status', 200)
        extra = dict(route.get('headers', {}))
        if 'redirect' in route:
            status = route.get('status', 302)
            extra['Location'] = route['redirect']
        payload = b''
        if 'bodyFile' in route:
            with open(route['bodyFile'], 'rb') as f:
                payload = f.read()
        elif 'bodySize' in route:
            payload = b'x' * route['bodySize']
        elif 'body' in route:
            payload = route['body'].encode()
        rng = self.headers.get('Range')
        if route.get('ranges') and rng and rng.startswith('bytes=') and rng.endswith('-'):
            start = int(rng[6:-1])
            total = len(payload)
            payload = payload[start:]
            status = 206
            extra['Content-Range'] = 'bytes %d-%d/%d' % (start, total - 1, total)
        self.send_response(status)
        for k, v in extra.items():
            self.send_header(k, v)
        if status not in (204, 304):
            self.send_header('Content-Length', str(len(payload)))
        self.end_headers()
        if status in (204, 304) or self.command == 'HEAD':
            return
        step = 65536
        for i in range(0, len(payload), step):
            try:
                self.wfile.write(payload[i:i + step])
                self.wfile.flush()
            except OSError:
                return
            if route.get('chunkDelay'):
                time.sleep(route['chunkDelay'])

    do_GET = answer
    do_POST = answer
    do_HEAD = answer


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(('127.0.0.1', 0), Handler)
if args.cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
