/*
 * Drives the sync settings page and its server dialog through their widgets, found by object name,
 * and checks the results in the settings file, the password file and the fake server's request
 * counts. The fixture joins a SyncEngine and the page over shared settings, clock and executor.
 * Work queued on that executor waits until a test drains it, and widgets then catch up in
 * processEvents(), so most steps are an action followed by both calls. One test swaps the fake
 * cloud for the PostgreSQL factory and a local TLS listener, and the last one exercises the log
 * sheet alone.
 */
#include "ui/settings/sync_settings_view.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "platform/cloud/fake_sync_server.h"
#include "platform/cloud/postgres/postgres_sync_container.h"
#include "platform/cloud/sync_key_wrap.h"
#include "platform/cloud/sync_passphrase.h"
#include "platform/cloud/sync_password_file.h"
#include "platform/cloud/sync_server_settings.h"
#include "support/qt_application.h"
#include "support/store_service_fakes.h"
#include "support/sync_fakes.h"
#include "support/telemetry_fakes.h"
#include "support/view_texts.h"
#include "sync/sync_engine.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

using Request = FakeSyncContainer::Request;

// Pending events run first, so a box opened by the preceding click can be found. Null means that
// no box of that name hangs below the parent, which the reset test uses to show that the second
// question was not asked.
QMessageBox* openBox(QWidget* parent, const char* name) {
  QApplication::processEvents();
  return parent->findChild<QMessageBox*>(name);
}

// Finds buttons that have their own label and so no standard button code to ask for. The match is
// exact: a mnemonic ampersand or another wording gives null.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
  for (auto* button : box->buttons())
    if (button->text() == text) return button;
  return nullptr;
}

// Member order matters here. The engine and the view are handed references or pointers to members
// declared above them, so those are built first, and the view, declared last, is destroyed before
// everything it uses.
class SyncSettingsPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }

  SyncSettingsPage() {
    // The members, engine included, already exist when this body runs, but the view does not.
    // Storing the switch now means that the page is built with sync enabled.
    settings->setBool(SyncEngine::kEnabledKey, true);
    view = std::make_unique<SyncSettingsView>(SyncSettingsView::Dependencies{
        *settings, engine, log, factory, analytics, clock, dir.path() / "config", &passphrase});
    view->show();
    // Runs what construction has queued and then lets the widgets settle, so that every test
    // starts from a page at rest.
    main.runUntilIdle();
    QApplication::processEvents();
  }

  // Reads the file itself and not the Settings object, so the tests see what really reached the
  // disk. A missing file gives an empty string, so a check that some text is absent proves
  // something only beside a check that other text is present.
  std::string defaultsText() const {
    std::ifstream in(dir.path() / "config" / "defaults.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  FakeClock clock{Date::fromUnixSeconds(1741356309)};
  ManualExecutor main{clock};
  files::TemporaryDirectory dir;
  // The backend writes to the path that defaultsText() reads, in the same config folder that the
  // view gets for its password file.
  std::unique_ptr<Settings> settings =
      std::make_unique<Settings>(std::make_unique<JsonFileSettingsBackend>(dir.path() / "config" / "defaults.json"));
  SyncLogBuffer log{clock};
  testing::RecordingAnalytics analytics;
  testing::RecordingCrashReporter crashes;
  testing::FakeSyncProfileStore store;
  FakeSyncServer server;
  // The conflict test makes a second container with these same arguments to play another computer
  // of the same user.
  std::shared_ptr<FakeSyncContainer> container = server.makeContainer("user", std::string(32, 'k'), main);
  FakeSyncContainerFactory factory{container};
  SyncEngine engine{SyncEngine::Dependencies{*settings,
                                             clock,
                                             main,
                                             store,
                                             factory,
                                             log,
                                             analytics,
                                             [](const std::string&) { return false; },
                                             crashes,
                                             dir.path() / "data",
                                             "1.0",
                                             {},
                                             {}}};
  SyncPassphrase passphrase;
  std::unique_ptr<SyncSettingsView> view;
};

// The page and its server dialog in this desktop's words, every text whole in the pane of a settings
// window 800 wide.
TEST_F(SyncSettingsPage, SpeaksOfWorkspacesAndFitsItsPane) {
  // The resize takes effect in the layout only after events have run. Measuring for cut texts
  // before that would judge the old geometry.
  view->resize(540, 560);
  QApplication::processEvents();
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(*view)), testing::Texts{});
  EXPECT_EQ(testing::cutTexts(*view), testing::Texts{});
  // The new status does not reach the page by itself: retry() asks again, the executor delivers
  // the answer, and the event pass updates the widgets.
  container->setAccountStatus(SyncAccountStatus::noAccount);
  view->model().retry();
  main.runUntilIdle();
  QApplication::processEvents();
  view->findChild<QPushButton*>("accountServerSettings")->click();
  QApplication::processEvents();
  auto* dialog = view->findChild<QDialog*>("syncServerSettings");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(*dialog)), testing::Texts{});
  EXPECT_EQ(testing::cutTexts(*dialog), testing::Texts{});
  // Closes the dialog without saving, so nothing typed or preset in it is stored.
  dialog->reject();
}

TEST_F(SyncSettingsPage, ThePasswordGoesToItsOwnFileAndThePassphraseNowhereButTheDefaultsKeepTheCaFile) {
  // Brings the page into the state in which it offers the server settings button, which is checked
  // for visibility below.
  container->setAccountStatus(SyncAccountStatus::noAccount);
  view->model().retry();
  main.runUntilIdle();
  QApplication::processEvents();
  auto* open = view->findChild<QPushButton*>("accountServerSettings");
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->isVisibleTo(view.get()));
  open->click();
  QApplication::processEvents();
  auto* dialog = view->findChild<QDialog*>("syncServerSettings");
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QLineEdit*>("host")->setText("sync.example.org");
  dialog->findChild<QLineEdit*>("user")->setText("alice");
  dialog->findChild<QLineEdit*>("password")->setText("correct horse");
  dialog->findChild<QLineEdit*>("caCertificate")->setText("/etc/ssl/private-ca.pem");
  dialog->findChild<QLineEdit*>("syncPassphrase")->setText("battery staple");
  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
  QApplication::processEvents();

  // This positive check comes first for a reason: it proves that the save reached the file,
  // without which the searches for absent secrets would pass on empty text.
  EXPECT_NE(defaultsText().find("sync.example.org"), std::string::npos);
  EXPECT_EQ(defaultsText().find("correct horse"), std::string::npos);
  EXPECT_EQ(SyncPasswordFile::read(dir.path() / "config").value(), "correct horse");
  EXPECT_EQ(SyncServerSettings::read(*settings).caCertificate, "/etc/ssl/private-ca.pem");
  // The passphrase is held in memory for the sync key, and written nowhere.
  EXPECT_EQ(passphrase.get(), "battery staple");
  EXPECT_EQ(defaultsText().find("battery staple"), std::string::npos);
  // Walks the whole temporary folder, which holds both the config and the engine's data directory,
  // so a passphrase written under any file name in either would be found.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(files::readWholeFile(entry.path()).value().find("battery staple"), std::string::npos) << entry.path();
  }
}

// Three rounds: cancel at the first question, cancel at the second, then confirm both. The request
// count must stay level through the first two and rise by exactly one in the third.
TEST_F(SyncSettingsPage, ResetRunsOnlyAfterBothConfirmations) {
  auto* reset = view->findChild<QPushButton*>("resetSyncData");
  ASSERT_NE(reset, nullptr);
  // A reset shows on the server as one modifyRecordZones request. Counting from a starting value
  // leaves out those that were sent while the fixture was set up.
  const auto zoneRequests = [&] { return container->requestCount(Request::modifyRecordZones); };
  const auto before = zoneRequests();

  reset->click();
  auto* first = openBox(view.get(), "resetConfirmation");
  ASSERT_NE(first, nullptr);
  first->button(QMessageBox::Cancel)->click();
  // Draining before the check matters: a reset that was wrongly queued would otherwise not have
  // run yet and would go unnoticed.
  main.runUntilIdle();
  EXPECT_EQ(openBox(view.get(), "finalResetConfirmation"), nullptr);
  EXPECT_EQ(zoneRequests(), before);

  reset->click();
  first = openBox(view.get(), "resetConfirmation");
  ASSERT_NE(first, nullptr);
  buttonNamed(first, "Continue")->click();
  auto* second = openBox(view.get(), "finalResetConfirmation");
  ASSERT_NE(second, nullptr);
  second->button(QMessageBox::Cancel)->click();
  main.runUntilIdle();
  EXPECT_EQ(zoneRequests(), before);

  reset->click();
  buttonNamed(openBox(view.get(), "resetConfirmation"), "Continue")->click();
  // Both boxes must be accepted by their own labels, 'Continue' and then 'Reset Sync Data', before
  // the request is sent.
  buttonNamed(openBox(view.get(), "finalResetConfirmation"), "Reset Sync Data")->click();
  main.runUntilIdle();
  EXPECT_EQ(zoneRequests(), before + 1);
}

TEST_F(SyncSettingsPage, AConflictIsNamedInTheStatusUntilDismissed) {
  auto& local = store;
  BrowserProfile falcon = testing::namedProfile("Falcon");
  local.list = {falcon};
  engine.start();
  // This pass has to put Falcon on the server, because the stored record is looked up further down
  // for its change tag.
  main.runUntilIdle();
  // Renamed here while the server does not answer; a later edit from another computer wins.
  local.list[0].name = "Falcon here";
  // Only the next modifyRecords request fails. The rename therefore stays local while the server
  // keeps the old name, which sets up the two diverging versions.
  container->failNextRequest(Request::modifyRecords, {SyncDatabaseError::Code::networkFailure, "down"});
  engine.requestSync(local.list);
  main.runUntilIdle();
  // Time has to pass between the two edits, so that the record built from this clock below is the
  // later one and wins.
  clock.advance(Seconds(60));
  BrowserProfile theirs = falcon;
  theirs.name = "Falcon there";
  SyncRecord record = testing::recordFromOtherMachine(theirs, "other-desk", clock, SyncRecordZoneID{"ProfilesZone"}, 2);
  // Carries the tag of the version now on the server, so the write is presented as an edit of that
  // version and not as one based on older data.
  record.setChangeTag(server.storedRecord("user", record.recordID())->changeTag());
  // Plays the other computer. It shares the server, user and key string with the fixture's
  // container, so its write lands among the records that the engine syncs.
  auto other = server.makeContainer("user", std::string(32, 'k'), main);
  other->privateDatabase()->modifyRecords({record}, {}, [](auto) {});
  // No sync is requested by hand after the foreign write; draining the executor is enough for the
  // engine to meet it and report the conflict.
  main.runUntilIdle();
  QApplication::processEvents();

  auto* notice = view->findChild<QLabel*>("syncNoticeText");
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(notice->isVisibleTo(view.get()));
  // The text is compared only up to 'kept in'; the place named after that is left open. The local
  // name is quoted, although the other edit won.
  EXPECT_TRUE(notice->text().startsWith("'Falcon here' was changed on two computers; the other version is kept in "))
      << notice->text().toStdString();
  view->findChild<QPushButton*>("dismissSyncNotice")->click();
  // No events are processed after the click, so the notice has to disappear within the click
  // itself.
  EXPECT_FALSE(notice->isVisibleTo(view.get()));
}

// A server that starts TLS the way a PostgreSQL server does (it accepts the SSL request, then
// shakes hands) with a certificate that nothing on this computer vouches for. It listens on
// 127.0.0.2, an address that counts as remote: the connection checks the certificate.
class UntrustedTlsServer {
 public:
  // If binding or listening fails, the constructor returns early with port_ still 0 and no thread
  // running. The test checks the port first and stops there.
  UntrustedTlsServer() {
    key_ = EVP_EC_gen("P-256");
    certificate_ = selfSigned(key_);
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context_, certificate_);
    SSL_CTX_use_PrivateKey(context_, key_);
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so the system picks a free one. getsockname() then reads it back,
    // and ntohs() turns it from network to host byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.2");
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 4) != 0) return;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the listener and the TLS context from its first round on.
    thread_ = std::thread([this] { serve(); });
  }
  // The thread must be joined before the socket and the context go, since serve() uses both. An
  // idle thread notices the flag within one poll timeout of 50 ms. After a failed start there is
  // no thread to join, and only the cleanup remains.
  ~UntrustedTlsServer() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
    SSL_CTX_free(context_);
    X509_free(certificate_);
    EVP_PKEY_free(key_);
  }

  int port() const { return port_; }

  // Another self-signed certificate, as a CA file that does not vouch for this server.
  static void writeUnrelatedCa(const std::filesystem::path& file) {
    // The key is generated afresh for each call. The certificate written here has the same subject
    // as the server's, but its key cannot verify the server's signature.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* other = selfSigned(key);
    FILE* out = std::fopen(file.c_str(), "w");
    PEM_write_X509(out, other);
    std::fclose(out);
    X509_free(other);
    EVP_PKEY_free(key);
  }

 private:
  // Subject and issuer are the same name and the certificate is signed with its own key. The
  // caller owns the result and frees it with X509_free(); the key stays the caller's as well.
  static X509* selfSigned(EVP_PKEY* key) {
    X509* certificate = X509_new();
    // The version field counts from zero, so 2 means an X.509 version 3 certificate.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from now for 3600 seconds, one hour, by the system's time and not the FakeClock. The
    // dates are thus in order, which leaves missing trust as the reason for refusal.
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    // The common name is the address that the server listens on. The first -1 takes the length
    // from the terminating null, the second appends the entry at the end of the name.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.2"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    // Signing comes last because the signature covers the fields set above; changing one
    // afterwards would make it invalid.
    X509_sign(certificate, key, EVP_sha256());
    return certificate;
  }

  // Handles one client at a time on the server's own thread, and looks at stopping_ between
  // clients.
  void serve() {
    while (!stopping_) {
      pollfd wait{listener_, POLLIN, 0};
      // Zero is a timeout and a negative value an error. Both go back to the loop condition, and
      // without the timeout the destructor's join could wait forever.
      if (::poll(&wait, 1, 50) <= 0) continue;
      int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      char request[8];
      // PostgreSQL's SSL request is eight bytes long, and MSG_WAITALL waits for all of them. The
      // content is not examined. The single byte 'S' tells the client to begin the TLS handshake.
      if (::recv(client, request, sizeof request, MSG_WAITALL) == sizeof request && ::send(client, "S", 1, 0) == 1) {
        SSL* tls = SSL_new(context_);
        // SSL_set_fd() leaves the socket in the caller's hands: SSL_free() does not close it, so
        // it is closed separately below. The handshake result is dropped, as the client is
        // expected to break off over the certificate.
        SSL_set_fd(tls, client);
        (void)SSL_accept(tls);
        SSL_free(tls);
      }
      ::close(client);
    }
  }

  EVP_PKEY* key_ = nullptr;
  X509* certificate_ = nullptr;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor sets it on the test's thread while serve() reads it on its own.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

TEST_F(SyncSettingsPage, AServerWhoseCertificateIsNotTrustedIsNamedOnThePage) {
  UntrustedTlsServer tls;
  ASSERT_GT(tls.port(), 0);
  UntrustedTlsServer::writeUnrelatedCa(dir.path() / "other-ca.pem");
  PostgresSyncContainerFactory postgres(
      PostgresSyncDependencies{*settings, clock, main, dir.path() / "config", dir.path() / "data"});
  // Both ways of not trusting the server must end in the same message: no CA file named at all,
  // and a CA file that is present but belongs to another key.
  struct Case {
    const char* what;
    std::string caCertificate;
  } cases[] = {{"the CA field blank", ""}, {"a CA that does not vouch for it", (dir.path() / "other-ca.pem").string()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SyncServerSettings server;
    server.host = "127.0.0.2";
    server.port = tls.port();
    server.user = "alice";
    server.caCertificate = c.caCertificate;
    server.write(*settings);
    // Each case gets a page of its own, built after its settings are written and with the
    // PostgreSQL factory in place of the fixture's fake one.
    SyncSettingsView page(SyncSettingsView::Dependencies{*settings, engine, log, postgres, analytics, clock,
                                                         dir.path() / "config", &passphrase});
    page.show();
    auto* problem = page.findChild<QLabel*>("accountProblem");
    ASSERT_NE(problem, nullptr);
    // The answer comes from a real socket, so the executor may be idle before it arrives and
    // runUntilIdle() would not do. accountAvailable() stays empty until the check has an outcome.
    ASSERT_TRUE(main.runUntil([&] { return page.model().accountAvailable().has_value(); }));
    EXPECT_EQ(page.findChild<QLabel*>("accountText")->text(), "Not signed in to the sync server");
    EXPECT_TRUE(problem->isVisibleTo(&page));
    EXPECT_EQ(problem->text().toStdString(), kUntrustedCertificateText);
  }

  // The dialog says what a blank CA field means on the libpq in use.
  view->findChild<QPushButton*>("accountServerSettings")->click();
  auto* dialog = view->findChild<QDialog*>("syncServerSettings");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->findChild<QLineEdit*>("caCertificate")->placeholderText().contains("~/.postgresql/root.crt"));
}

TEST_F(SyncSettingsPage, AShortPassphraseIsRefusedAndAStoredPasswordCanBeForgotten) {
  // Has to exist before the dialog opens: the box for forgetting a password is shown only when one
  // is stored, as the end of this test confirms.
  ASSERT_TRUE(SyncPasswordFile::write(dir.path() / "config", "old secret"));
  container->setAccountStatus(SyncAccountStatus::noAccount);
  view->model().retry();
  main.runUntilIdle();
  auto openDialog = [&] {
    // processEvents() does not deliver deferred deletions here. Without this line the lookup by
    // name could return the closed dialog and not the new one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a closed dialog goes
    view->findChild<QPushButton*>("accountServerSettings")->click();
    QApplication::processEvents();
    return view->findChild<QDialog*>("syncServerSettings");
  };
  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QLineEdit*>("host")->setText("sync.example.org");
  // One character is refused, and the refusal covers the whole form: the valid host typed above
  // must not be stored either.
  dialog->findChild<QLineEdit*>("syncPassphrase")->setText("x");
  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
  auto* error = dialog->findChild<QLabel*>("error");
  EXPECT_TRUE(error->isVisibleTo(dialog));
  EXPECT_EQ(error->text().toStdString(), SyncKeyWrap::kShortPassphraseText);
  EXPECT_FALSE(passphrase.get());
  EXPECT_FALSE(SyncServerSettings::read(*settings).configured()) << "nothing is saved";

  // The same dialog is still open and keeps its host. With the passphrase empty the save goes
  // through, so a blank field is not treated as a short one.
  dialog->findChild<QLineEdit*>("syncPassphrase")->clear();
  auto* forget = dialog->findChild<QCheckBox*>("forgetPassword");
  ASSERT_TRUE(forget->isVisibleTo(dialog));
  forget->setChecked(true);
  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
  QApplication::processEvents();
  // value() unwraps a successful read, and the nullopt inside it means that no password is stored,
  // which differs from a read that failed.
  EXPECT_EQ(SyncPasswordFile::read(dir.path() / "config").value(), std::nullopt);
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->findChild<QCheckBox*>("forgetPassword")->isVisibleTo(dialog)) << "nothing left to forget";
}

// Has no fixture to create the application, so it does so itself before building any widget. The
// button must follow the log at once, since no events are processed between the append and the
// check.
TEST(SyncLogSheetTest, CopyWaitsForEntriesAndCopiesTheExport) {
  ensureApplication();
  FakeClock clock{Date::fromUnixSeconds(1741356309)};
  SyncLogBuffer log{clock};
  SyncLogSheet sheet(log);
  auto* copy = sheet.findChild<QPushButton*>("copyLog");
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isEnabled());

  log.append("Sync engine starting", SyncLogEntry::Level::info);
  EXPECT_TRUE(copy->isEnabled());
  copy->click();
  // Searches for a part of the clipboard text, so whatever the export puts around the level and
  // the message does not matter.
  EXPECT_NE(QGuiApplication::clipboard()->text().indexOf("[info] Sync engine starting"), -1);
}

}  // namespace
}  // namespace lw
