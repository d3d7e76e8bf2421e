#include "platform/power/linux/logind_wake_notifier.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QString>
#include <atomic>

#include "base/log.h"

namespace lw::platform::linux_power {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");
}  // namespace

class LogindWakeNotifier::Receiver : public QObject {
  Q_OBJECT

 public:
  explicit Receiver(ObserverList<>& observers) : observers_(observers) {}

 public slots:
  void prepareForSleep(bool goingToSleep) {
    if (!goingToSleep) observers_.notify();
  }

 private:
  ObserverList<>& observers_;
};

LogindWakeNotifier::LogindWakeNotifier(const std::string& busAddress)
    : receiver_(std::make_unique<Receiver>(observers_)) {
  static std::atomic<int> next{0};
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!busAddress.empty()) {
    connectionName_ = "larchwise-wake-" + std::to_string(next++);
    bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), QString::fromStdString(connectionName_));
  }
  if (!bus.isConnected()) {
    log::event("\u26A0\uFE0F", "WAKE",
               "No system bus: wake from sleep is not noticed (" + bus.lastError().message().toStdString() + ")");
    return;
  }
  // Only the owner of logind's name is heard (QtDBus matches the sender against it).
  listening_ = bus.connect(kService, kPath, kInterface, kSignal, receiver_.get(), SLOT(prepareForSleep(bool)));
  if (!listening_) log::event("\u26A0\uFE0F", "WAKE", "Cannot listen for logind's PrepareForSleep signal");
}

LogindWakeNotifier::~LogindWakeNotifier() {
  receiver_.reset();
  if (!connectionName_.empty()) QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
}

Subscription LogindWakeNotifier::observeWake(std::function<void()> callback) {
  return observers_.add(std::move(callback));
}

}  // namespace lw::platform::linux_power

#include "logind_wake_notifier.moc"
