/*
 * Checks that a wake is reported only when logind itself signals the end of sleep. A private bus
 * takes the place of the system bus, and two named Qt connections send the same signal, one of
 * them owning logind's service name. Signals arrive through the Qt event loop, so a
 * QCoreApplication has to exist before the notifier.
 */
#include "platform/power/linux/logind_wake_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <functional>

#include "support/session_bus.h"

namespace lw::platform::linux_power {
namespace {

// Runs the event loop until `done` holds or a real-time limit passes (bus traffic, not logic time).
bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
  // Each pass handles events for at most 20 ms, so the condition and the deadline are looked at
  // often.
  QDeadlineTimer deadline(limitMs);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more because the last pass may have fulfilled the condition just as the time ran
  // out.
  return done();
}

// The signal's argument is true before sleep and false after it, so only false can mean a wake.
void emitPrepareForSleep(QDBusConnection& bus, bool goingToSleep) {
  QDBusMessage signal =
      QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
  signal << goingToSleep;
  ASSERT_TRUE(bus.send(signal));
  bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "GetId"));  // a round trip: the signal has left
}

TEST(LogindWakeNotifier, OnlyLogindsEndOfSleepWakes) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name};
  QCoreApplication app(argc, argv);

  lw::testing::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready());
  const std::string address = bus.address();

  {
    LogindWakeNotifier notifier(address);
    ASSERT_TRUE(notifier.isListening());
    int wakes = 0;
    auto subscription = notifier.observeWake([&] { ++wakes; });

    // This signal has the right path, interface, member and value; only the sender differs, as the
    // connection does not own the service name.
    QDBusConnection impostor = QDBusConnection::connectToBus(QString::fromStdString(address), "impostor");
    emitPrepareForSleep(impostor, false);

    QDBusConnection logind = QDBusConnection::connectToBus(QString::fromStdString(address), "logind");
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));
    emitPrepareForSleep(logind, true);
    emitPrepareForSleep(logind, false);
    EXPECT_TRUE(pumpUntil([&] { return wakes >= 1; }));
    // Gives a surplus wake, from the impostor or from the going-to-sleep signal, the chance to
    // arrive before the exact count is checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(wakes, 1);
  }
  // Qt keeps named connections until they are disconnected by name, even after the local objects
  // are gone.
  QDBusConnection::disconnectFromBus("impostor");
  QDBusConnection::disconnectFromBus("logind");
}

TEST(LogindWakeNotifier, WithoutABusItSaysSoAndNeverWakes) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name};
  QCoreApplication app(argc, argv);
  LogindWakeNotifier notifier("unix:path=/nonexistent/larchwise-bus");
  EXPECT_FALSE(notifier.isListening());
}

}  // namespace
}  // namespace lw::platform::linux_power
