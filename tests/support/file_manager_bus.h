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

#include "support/session_bus.h"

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

// A private session bus (support/session_bus.h), the process's (and its children's) while the
// object lives, on which the test offers its file manager service. Whatever the machine has
// installed, only what the test offers is on it.
struct FileManagerBus {
  PrivateSessionBus bus;

  FileManagerBus() { bus.useAsSessionBus(); }
  ~FileManagerBus() { QDBusConnection::disconnectFromBus(kConnectionName); }
  bool ready() { return bus.ready(); }
  // Connects and offers the service under the file manager's name; false when that fails.
  bool offer(TestFileManagerService& service) {
    qDBusRegisterMetaType<FolderMap>();
    connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), kConnectionName);
    return connection.isConnected() && connection.registerVirtualObject("/org/freedesktop/FileManager1", &service) &&
           connection.registerService("org.freedesktop.FileManager1");
  }

  static constexpr const char* kConnectionName = "larchwise-test-files";
  QDBusConnection connection{QString()};
};

}  // namespace lw::testing
