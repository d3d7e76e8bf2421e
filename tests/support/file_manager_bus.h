#pragma once
// A session bus of the test's own with a small org.freedesktop.FileManager1 service on it, as a file
// manager offers it: the open windows' locations (set by the test) and ShowFolders, counted. The
// service answers on the Qt event loop of the test, so the test waits with events flowing.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "support/process.h"

namespace lw::testing {

using FolderMap = QMap<QString, QStringList>;

class TestFileManagerService final : public QDBusVirtualObject {
 public:
  FolderMap windows;
  std::atomic<int> showFoldersCalls{0};

  QString introspect(const QString&) const override {
    return R"(<interface name="org.freedesktop.FileManager1">
  <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  <property name="OpenWindowsWithLocations" type="a{sas}" access="read"/>
</interface>)";
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const auto args = message.arguments();
    if (message.interface() == "org.freedesktop.DBus.Properties" && message.member() == "Get" && args.size() == 2 &&
        args[0].toString() == "org.freedesktop.FileManager1" && args[1].toString() == "OpenWindowsWithLocations") {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(windows)))));
      return true;
    }
    if (message.interface() == "org.freedesktop.FileManager1" && message.member() == "ShowFolders") {
      ++showFoldersCalls;
      connection.send(message.createReply());
      return true;
    }
    return false;
  }
};

// The bus address is the process's (and its children's) while the object lives. The bus can start
// no service: whatever the machine has installed, only what the test offers is on it.
struct PrivateSessionBus {
  files::TemporaryDirectory dir;
  std::string address = "unix:path=" + (dir.path() / "bus").string();
  std::string config = writeConfig(dir.path());
  ChildProcess daemon{{"dbus-daemon", "--config-file=" + config, "--nofork"}};
  std::string previous = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";

  PrivateSessionBus() { ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1); }
  ~PrivateSessionBus() {
    QDBusConnection::disconnectFromBus(kConnectionName);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
  }
  bool ready() {
    return waitFor([&] { return std::filesystem::exists(dir.path() / "bus"); }, std::chrono::seconds(10));
  }
  // Connects and offers the service under the file manager's name; false when that fails.
  bool offer(TestFileManagerService& service) {
    qDBusRegisterMetaType<FolderMap>();
    connection = QDBusConnection::connectToBus(QString::fromStdString(address), kConnectionName);
    return connection.isConnected() && connection.registerVirtualObject("/org/freedesktop/FileManager1", &service) &&
           connection.registerService("org.freedesktop.FileManager1");
  }

  static constexpr const char* kConnectionName = "larchwise-test-files";
  QDBusConnection connection{QString()};

 private:
  // A session bus whose only service folder is empty.
  static std::string writeConfig(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "services");
    const auto file = dir / "session.conf";
    (void)files::writeAtomically(file,
                                 R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" + (dir / "bus").string() +
                                     R"(</listen>
  <servicedir>)" + (dir / "services").string() +
                                     R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    return file.string();
  }
};

}  // namespace lw::testing
