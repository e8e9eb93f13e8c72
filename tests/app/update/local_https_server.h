/*
 * Runs a small HTTPS server in a child process for as long as an object lives. The constructor
 * does all the work in a fixed order: it makes the folder, the key and certificate, writes the
 * script, starts it and waits for the file in which the script reports its port. That port is the
 * only sign of success, so a test should ask running() before it uses a URL. The destructor ends
 * the child.
 */
#pragma once
// A local HTTPS server for the updater's tests: python3 with ssl on
// 127.0.0.1, a certificate of its own made with openssl, the files of a
// folder, plus "/redirect-to-http" (a redirect to plain http) and "/endless"
// (a body without end). Stopped with the object.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace quillmere::native::testing {

class LocalHttpsServer {
 public:
  explicit LocalHttpsServer(const std::filesystem::path& folder) : folder_(folder) {
    namespace fs = std::filesystem;
    // Also creates folder_ itself, which the key, certificate, script and port file need.
    fs::create_directories(folder_ / "www");
    const std::string key = (folder_ / "key.pem").string();
    cert_ = folder_ / "cert.pem";
    const std::string make_cert = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                  "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                  key + "' -out '" + cert_.string() + "' >/dev/null 2>&1";
    // Without openssl no child is started: port_ stays 0 and the destructor has nothing to stop.
    if (std::system(make_cert.c_str()) != 0) return;
    const fs::path script = folder_ / "server.py";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the child reads it. The script binds port 0 to get a free port and renames the finished port
    // file into place, so no half-written number can be read. It ends by itself after about 120
    // seconds.
    std::ofstream(script) << R"PY(
import http.server, os, ssl, sys, time
root, cert, key, port_file = sys.argv[1:5]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def log_message(self, *a):
        pass
    def do_GET(self):
        if self.path == "/redirect-to-http":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/downloads/latest.json" % self.server.server_port)
            self.end_headers()
            return
        if self.path == "/endless":
            self.send_response(200)
            self.end_headers()
            try:
                for _ in range(4096):
                    self.wfile.write(b"x" * 65536)
            except Exception:
                pass
            return
        return super().do_GET()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_port))
os.rename(port_file + ".tmp", port_file)
deadline = time.time() + 120
server.timeout = 0.5
while time.time() < deadline:
    server.handle_request()
)PY";
    const fs::path port_file = folder_ / "port";
    child_ = ::fork();
    if (child_ == 0) {
      ::execlp("python3", "python3", script.c_str(), (folder_ / "www").c_str(), cert_.c_str(), key.c_str(),
               port_file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Waits at most 600 * 50 ms = 30 seconds. If the file never comes, the read below fails and
    // port_ stays 0.
    for (int i = 0; i < 600 && !fs::exists(port_file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream(port_file) >> port_;
  }
  ~LocalHttpsServer() {
    // The test matters: a process id of -1 would make kill signal every process it may reach. The
    // wait collects the dead child.
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }
  // A copy would stop the same child a second time.
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  bool running() const { return port_ > 0; }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return origin() + path; }
  std::filesystem::path www() const { return folder_ / "www"; }
  // The certificate is signed by its own key, so a client has to be given this file to accept the
  // server.
  const std::filesystem::path& certificate() const { return cert_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path cert_;
  pid_t child_ = -1;
  int port_ = 0;
};

}  // namespace quillmere::native::testing
