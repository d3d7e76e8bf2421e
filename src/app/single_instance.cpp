/*
 * Keeps one process per user by means of a Unix socket in a checked folder. start() first acts as
 * a client and hands its URLs over; only when that fails does it clear the path and listen. A
 * message is URL lines ended by closing the connection, so the listening side gathers bytes until
 * the disconnect and then emits them as one list. When the folder or the socket cannot be used,
 * the process runs on without the guard.
 */
#include "app/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/log.h"

namespace lw {

namespace fs = std::filesystem;

namespace {
constexpr const char* kInstanceTag = "App";
constexpr const char* kWarning = "\u26A0\uFE0F";
}  // namespace

fs::path instanceSocketFolder(const std::map<std::string, std::string>& environment) {
  if (auto it = environment.find("XDG_RUNTIME_DIR"); it != environment.end() && !it->second.empty()) {
    fs::path runtime(it->second);
    // A relative path is passed over like an unset variable.
    if (runtime.is_absolute()) return runtime / "larchwise";
  }
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  // The user id keeps users apart in a shared folder: with /tmp and id 1000 this gives
  // /tmp/larchwise-1000.
  return temp / ("larchwise-" + std::to_string(::geteuid()));
}

SocketFolderCheck prepareSocketFolder(const fs::path& folder) {
  // Creating first and accepting EEXIST leaves one path for new and old folders: both go through
  // the checks below. A missing parent makes this fail, as only the last level is created.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return {false, std::string("cannot create it: ") + std::strerror(errno)};
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails the next check.
  if (::lstat(folder.c_str(), &st) != 0) return {false, std::string("cannot read it: ") + std::strerror(errno)};
  if (!S_ISDIR(st.st_mode)) return {false, "not a folder"};
  if (st.st_uid != ::geteuid()) return {false, "owned by another user"};
  // The mask takes in the setuid, setgid and sticky bits, so 02700 is refused as well as 0755.
  if ((st.st_mode & 07777) != 0700) return {false, "open to other users"};
  return {true, {}};
}

SingleInstance::SingleInstance(fs::path folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}
SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::start(const std::vector<std::string>& urls) {
  const auto check = prepareSocketFolder(folder_);
  if (!check.ok) {
    log::event(kWarning, kInstanceTag,
               "single-instance folder refused (" + check.reason + "): " + folder_.string() +
                   "; running without URL hand-over");
    return Role::unguarded;
  }
  // Must come before the path is cleared, which would cut a running instance off from later
  // starts.
  if (forwardToRunningInstance(folder_, urls)) return Role::forwarded;
  const QString path = QString::fromStdString((folder_ / kSocketName).string());
  // Nothing answered: whatever is left at the path is a stale socket of an ended process.
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  // Takes effect only when set before listen().
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    // Another process started at the same moment may have won.
    if (forwardToRunningInstance(folder_, urls)) return Role::forwarded;
    log::event(kWarning, kInstanceTag,
               "single-instance socket unavailable: " + server_->errorString().toStdString() +
                   "; running without URL hand-over");
    return Role::unguarded;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  return Role::primary;
}

void SingleInstance::acceptConnections() {
  // One signal may stand for several waiting connections, so the queue is emptied.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    struct Incoming {
      QByteArray data;
      bool dropped = false;
    };
    // Shared, because both handlers below hold a copy of `take` and must see the same bytes and
    // flag.
    auto incoming = std::make_shared<Incoming>();
    auto take = [socket, incoming] {
      if (incoming->dropped) return;
      incoming->data.append(socket->readAll());
      if (static_cast<std::size_t>(incoming->data.size()) > kMaxMessageBytes) {
        log::event(kWarning, kInstanceTag, "a hand-over message was too long and is ignored");
        // Set before abort(), which can emit disconnected at once; that handler runs take() again
        // and must find the message dropped.
        incoming->dropped = true;
        incoming->data.clear();
        socket->abort();
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, take);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, incoming, take] {
      // Picks up bytes that came with the disconnect and had no readyRead of their own.
      take();
      socket->deleteLater();
      if (incoming->dropped) return;
      std::vector<std::string> urls;
      // The closing line break leaves an empty last piece: "a\nb\n" gives a and b. An empty
      // message still emits, with an empty list.
      for (const auto& line : incoming->data.split('\n'))
        if (!line.isEmpty()) urls.push_back(line.toStdString());
      emit messageReceived(urls);
    });
  }
}

std::string handOverMessage(const std::vector<std::string>& urls) {
  std::string message;
  for (const auto& url : urls) {
    if (url.find_first_of("\r\n") != std::string::npos) continue;
    // The 1 is the line break. A message of exactly 65536 bytes passes here and at the receiver,
    // which drops only longer ones.
    if (message.size() + url.size() + 1 > SingleInstance::kMaxMessageBytes) {
      log::event(kWarning, kInstanceTag, "too many URLs to hand over; the rest are dropped");
      break;
    }
    message += url;
    message += '\n';
  }
  return message;
}

bool forwardToRunningInstance(const fs::path& folder, const std::vector<std::string>& urls) {
  if (!prepareSocketFolder(folder).ok) return false;
  const std::string path = (folder / SingleInstance::kSocketName).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its closing zero must both fit, so a path as long as the array is already too
  // long.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A listener whose queue is full makes the connection wait; after this long it counts as absent.
  const timeval limit{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return false;
  }
  const std::string message = handOverMessage(urls);
  std::size_t sent = 0;
  while (sent < message.size()) {
    // MSG_NOSIGNAL turns a peer that has gone into an error return, where SIGPIPE would end the
    // process.
    const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // send() may take only part of the message; the loop goes on from there.
    sent += static_cast<std::size_t>(n);
  }
  // Closing is the end of the message: the instance reads until the connection ends.
  ::close(fd);
  // With no URLs this is 0 == 0, so a plain start counts as handed over once it has connected.
  return sent == message.size();
}

}  // namespace lw
