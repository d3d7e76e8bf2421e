// larchwise: the desktop application.

#include <QApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/larchwise_app.h"
#include "app/single_instance.h"
#include "base/log.h"
#include "platform/system/termination_signals.h"

extern char** environ;

namespace {

std::map<std::string, std::string> processEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
  }
  return env;
}

std::string variable(const std::map<std::string, std::string>& env, const std::string& name) {
  auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else, so a logout's SIGTERM during the start is not lost either.
  lw::platform::TerminationSignals terminationSignals;
  auto env = processEnvironment();
  // Every platform layer speaks X11: under Wayland the application runs through XWayland or not at
  // all. The offscreen platform stays available for tests.
  if (variable(env, "QT_QPA_PLATFORM") != "offscreen") {
    if (variable(env, "DISPLAY").empty()) {
      if (!variable(env, "WAYLAND_DISPLAY").empty()) {
        lw::log::event("\u274C", "App", "Wayland session without XWayland: larchwise needs an X11 display");
      } else {
        lw::log::event("\u274C", "App", "no X11 display ($DISPLAY is not set)");
      }
      return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    env["QT_QPA_PLATFORM"] = "xcb";
  }

  // A later start hands its URLs to the running instance before it builds an application of its
  // own, which would cost it a display connection and every plugin first. Options go to Qt, which
  // takes some of them out of the arguments: with any, the hand-over waits for Qt's own list.
  const std::vector<std::string> plainArguments(argv + std::min(argc, 1), argv + argc);
  const bool onlyURLs = std::none_of(plainArguments.begin(), plainArguments.end(),
                                     [](const std::string& a) { return a.starts_with('-'); });
  if (onlyURLs && lw::forwardToRunningInstance(lw::instanceSocketFolder(env), plainArguments)) return 0;

  QApplication application(argc, argv);
  QApplication::setApplicationName("larchwise");
  QApplication::setApplicationDisplayName("Larchwise");
  QApplication::setDesktopFileName("larchwise");
  // The tray keeps the application running when its windows close.
  QApplication::setQuitOnLastWindowClosed(false);

  std::vector<std::string> urls;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) urls.push_back(arguments[i].toStdString());

  lw::SingleInstance instance(lw::instanceSocketFolder(env));
  if (instance.start(urls) == lw::SingleInstance::Role::forwarded) return 0;

  lw::LarchwiseApp app(lw::LarchwiseApp::Options{env});
  QObject::connect(&instance, &lw::SingleInstance::messageReceived, &app,
                   [&app](const std::vector<std::string>& forwarded) { app.openURLs(forwarded); });

  // A termination signal ends the application as an ordinary quit, between two events.
  std::unique_ptr<QSocketNotifier> signalNotifier;
  if (terminationSignals.ok()) {
    signalNotifier = std::make_unique<QSocketNotifier>(terminationSignals.readDescriptor(), QSocketNotifier::Read);
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [&terminationSignals, &signalNotifier] {
      const auto received = terminationSignals.takeSignal();
      if (!received) return;
      signalNotifier->setEnabled(false);
      lw::log::event("\U0001F6D1", "App", lw::platform::TerminationSignals::name(*received) + " received: quitting");
      QCoreApplication::quit();
    });
  } else {
    lw::log::event("\u26A0\uFE0F", "App", "termination signals not handled: " + terminationSignals.failure());
  }

  app.finishLaunching(urls);
  const int status = QApplication::exec();
  app.finishPendingWork();
  return status;
}
