#include "app/single_instance.h"

#include <sys/stat.h>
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
    if (runtime.is_absolute()) return runtime / "larchwise";
  }
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / ("larchwise-" + std::to_string(::geteuid()));
}

SocketFolderCheck prepareSocketFolder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return {false, std::string("cannot create it: ") + std::strerror(errno)};
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return {false, std::string("cannot read it: ") + std::strerror(errno)};
  if (!S_ISDIR(st.st_mode)) return {false, "not a folder"};
  if (st.st_uid != ::geteuid()) return {false, "owned by another user"};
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
  if (forward(urls)) return Role::forwarded;
  const QString path = QString::fromStdString((folder_ / kSocketName).string());
  // Nothing answered: whatever is left at the path is a stale socket of an ended process.
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    // Another process started at the same moment may have won.
    if (forward(urls)) return Role::forwarded;
    log::event(kWarning, kInstanceTag,
               "single-instance socket unavailable: " + server_->errorString().toStdString() +
                   "; running without URL hand-over");
    return Role::unguarded;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  return Role::primary;
}

bool SingleInstance::forward(const std::vector<std::string>& urls) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString((folder_ / kSocketName).string()));
  if (!socket.waitForConnected(2000)) return false;
  QByteArray message;
  for (const auto& url : urls) {
    // A line break would split a URL in two; such a text is no URL.
    if (url.find_first_of("\r\n") != std::string::npos) continue;
    if (static_cast<std::size_t>(message.size()) + url.size() + 1 > kMaxMessageBytes) {
      log::event(kWarning, kInstanceTag, "too many URLs to hand over; the rest are dropped");
      break;
    }
    message.append(url.data(), static_cast<qsizetype>(url.size()));
    message.append('\n');
  }
  socket.write(message);
  socket.flush();
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(2000);
  return true;
}

void SingleInstance::acceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    struct Incoming {
      QByteArray data;
      bool dropped = false;
    };
    auto incoming = std::make_shared<Incoming>();
    auto take = [socket, incoming] {
      if (incoming->dropped) return;
      incoming->data.append(socket->readAll());
      if (static_cast<std::size_t>(incoming->data.size()) > kMaxMessageBytes) {
        log::event(kWarning, kInstanceTag, "a hand-over message was too long and is ignored");
        incoming->dropped = true;
        incoming->data.clear();
        socket->abort();
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, take);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, incoming, take] {
      take();
      socket->deleteLater();
      if (incoming->dropped) return;
      std::vector<std::string> urls;
      for (const auto& line : incoming->data.split('\n'))
        if (!line.isEmpty()) urls.push_back(line.toStdString());
      emit messageReceived(urls);
    });
  }
}

}  // namespace lw
