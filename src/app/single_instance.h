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
  void acceptConnections();

  std::filesystem::path folder_;
  QLocalServer* server_ = nullptr;
};

// What a later process sends: every URL on a line of its own, at most
// SingleInstance::kMaxMessageBytes; a text with a line break is no URL and is left out, and the URLs
// past the limit are dropped with a line.
std::string handOverMessage(const std::vector<std::string>& urls);

// Hands `urls` to the instance listening in `folder` over a plain socket, with no Qt object: a
// later start does this before it builds an application of its own, so a link reaches the running
// one at once. False when the folder is refused, nothing listens, or the message did not all go.
bool forwardToRunningInstance(const std::filesystem::path& folder, const std::vector<std::string>& urls);

}  // namespace lw
