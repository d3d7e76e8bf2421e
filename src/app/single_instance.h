#pragma once
// One running application per user: the first process listens on a local socket in a private
// folder; a later one hands its URLs to it and exits. The folder is the user's own with mode 0700,
// or it is not used.

#include <QObject>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLocalServer;

namespace lw {

// "$XDG_RUNTIME_DIR/larchwise" when the variable holds an absolute path, else "larchwise-<uid>" in
// the system temporary folder.
std::filesystem::path instanceSocketFolder(const std::map<std::string, std::string>& environment);

// Creates the folder (mode 0700) when it is missing; answers it only when it is a real folder (not
// a link) owned by this user with mode exactly 0700, else the reason for refusing it.
struct SocketFolderCheck {
  bool ok = false;
  std::string reason;
};
SocketFolderCheck prepareSocketFolder(const std::filesystem::path& folder);

class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  // What one connection may send: every URL on a line of its own.
  static constexpr std::size_t kMaxMessageBytes = 64 * 1024;
  static constexpr const char* kSocketName = "instance";

  enum class Role { primary, forwarded, unguarded };

  explicit SingleInstance(std::filesystem::path folder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Hands `urls` to a running instance (forwarded), or starts listening (primary). When the folder
  // is refused or the socket cannot be opened the application runs unguarded.
  Role start(const std::vector<std::string>& urls);

 signals:
  // In the primary: what a later process sent (possibly nothing, when it was started plainly).
  void messageReceived(const std::vector<std::string>& urls);

 private:
  bool forward(const std::vector<std::string>& urls);
  void acceptConnections();

  std::filesystem::path folder_;
  QLocalServer* server_ = nullptr;
};

}  // namespace lw
