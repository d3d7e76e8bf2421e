// The fatal-signal handler. Everything it touches is prepared beforehand in static storage; in the
// handler it only formats numbers by hand and calls open, write, close, clock_gettime, getpid,
// backtrace (warmed up at install so it allocates nothing later), sigaction and raise.

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/crash/crash_capture.h"

namespace lw::platform {
namespace {

// The position in this array is also the index into gPrevious.
constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kTagBytes = 4096;
constexpr std::size_t kAltStackBytes = 64 * 1024;
constexpr int kMaxFrames = 64;

char gDirectory[PATH_MAX];
// The handler reads the slot that gTagSlot names, while setTags fills the other. Being static,
// both start as empty strings.
char gTags[2][kTagBytes];
std::atomic<int> gTagSlot{0};
std::atomic<bool> gInstalled{false};
// Counts entries into the handler; only the first one writes a report.
std::atomic<int> gInside{0};
// The handler runs on this stack, since after a stack overflow the normal one has no room left for
// it.
alignas(16) char gAltStack[kAltStackBytes];
struct sigaction gPrevious[kSignals.size()];

// ---- async-signal-safe helpers ----

struct Out {
  // Text beyond the buffer is dropped without a sign. A frame line takes at most 25 bytes ("frame
  // ", "0x", 16 digits and a line break), so 64 frames need 1600.
  char buffer[8192];
  std::size_t used = 0;
  void text(const char* s) {
    while (*s && used < sizeof(buffer)) buffer[used++] = *s++;
  }
  void decimal(long long v) {
    char digits[24];
    int n = 0;
    // Negating in unsigned arithmetic also works for the smallest long long, which has no positive
    // counterpart.
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
      // Digits come out lowest first, so 305 is stored as 5, 0, 3 and then copied backwards.
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u && n < 24);
    if (v < 0) text("-");
    while (n && used < sizeof(buffer)) buffer[used++] = digits[--n];
  }
  void hex(unsigned long long u) {
    char digits[17];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[u & 0xF];
      u >>= 4;
    } while (u && n < 16);
    text("0x");
    while (n && used < sizeof(buffer)) buffer[used++] = digits[--n];
  }
};

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

// Continues after a short write and repeats an interrupted one. Any other failure gives up the
// rest, and the handler goes on with what it has.
void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  // A second fault while writing goes straight to the default action.
  if (gInside.fetch_add(1) == 0) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long pid = ::getpid();

    Out path;
    path.text(gDirectory);
    path.text("/crash-");
    path.decimal(now.tv_sec);
    path.text("-");
    path.decimal(pid);
    path.text("-");
    path.decimal(sig);
    path.text(".crash");
    // A full buffer has no room for the terminator and may hold a cut path, so no file is opened
    // then.
    if (path.used < sizeof(path.buffer)) {
      path.buffer[path.used] = '\0';
      // O_EXCL refuses a name that already exists, so an earlier report is not overwritten. Only
      // the owner can read the file.
      int fd = ::open(path.buffer, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd >= 0) {
        Out out;
        out.text("larchwise-crash 1\nsignal ");
        out.decimal(sig);
        out.text("\nname ");
        out.text(signalName(sig));
        out.text("\ncode ");
        out.decimal(info ? info->si_code : 0);
        out.text("\naddress ");
        out.hex(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0);
        out.text("\npid ");
        out.decimal(pid);
        out.text("\ntime ");
        out.decimal(now.tv_sec);
        out.text("\n");
        // This part goes out before the tags and the backtrace. If the backtrace itself faults,
        // the file already has the header and signal line that parseCrashFile requires.
        writeAll(fd, out.buffer, out.used);
        const char* tags = gTags[gTagSlot.load()];
        // The length is bounded by the slot size, so the read stays inside the slot.
        writeAll(fd, tags, ::strnlen(tags, kTagBytes));

        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        Out trace;
        for (int i = 0; i < count; ++i) {
          trace.text("frame ");
          trace.hex(reinterpret_cast<unsigned long long>(frames[i]));
          trace.text("\n");
        }
        writeAll(fd, trace.buffer, trace.used);
        ::fsync(fd);
        ::close(fd);
      }
    }
  }
  // Hand the signal to its default action: it is blocked while we run, so it fires on return (a
  // fault also recurs at the faulting instruction).
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  errno = savedErrno;
}

// Installs and removes onFatalSignal. A signal handler gets no object, so what it needs lives in
// the static variables above and the object holds only a mutex. The handler takes no lock, because
// the thread it interrupted might be holding it.
class SignalCrashCapture final : public CrashCapture {
 public:
  ~SignalCrashCapture() override { uninstall(); }

  bool install(const std::filesystem::path& directory) override {
    std::lock_guard lock(mutex_);
    // When the handler is already in place the earlier directory stays in use and the new one is
    // ignored.
    if (gInstalled.load()) return true;
    const std::string dir = directory.string();
    // The 64 bytes are room for the file name: "/crash-1700000000-12345-11.crash" takes 32.
    if (dir.empty() || dir.size() + 64 >= sizeof(gDirectory)) return false;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec && !std::filesystem::is_directory(directory)) return false;
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all, ec);
    std::memcpy(gDirectory, dir.c_str(), dir.size() + 1);

    // backtrace loads its unwinder on first use; do that now, outside any handler.
    void* warm[2];
    (void)::backtrace(warm, 2);

    // An alternate stack applies to the calling thread only. Setting it comes before any sigaction
    // call, so a failure here leaves the signal handlers unchanged.
    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof(gAltStack);
    if (::sigaltstack(&stack, nullptr) != 0) return false;

    struct sigaction action {};
    action.sa_sigaction = &onFatalSignal;
    // SA_SIGINFO selects the handler form with siginfo_t, which supplies the code and address.
    // SA_NODEFER is left out so that the signal stays blocked while its handler runs.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &gPrevious[i]);
    gInside.store(0);
    gInstalled.store(true);
    return true;
  }

  void uninstall() override {
    std::lock_guard lock(mutex_);
    // The exchange makes a repeated call do nothing, such as the destructor after an explicit
    // uninstall. Without it, gPrevious could be applied before install has filled it.
    if (!gInstalled.exchange(false)) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
  }

  bool isInstalled() const override { return gInstalled.load(); }

  void setTags(const std::map<std::string, std::string>& tags) override {
    std::lock_guard lock(mutex_);
    // One byte is kept for the terminator: 4095 bytes of text plus 1 fill the slot of 4096.
    const std::string text = formatCrashTags(tags, kTagBytes - 1);
    // Fill the slot the handler is not reading, then switch.
    const int next = 1 - gTagSlot.load();
    std::memcpy(gTags[next], text.c_str(), text.size() + 1);
    // The switch comes after the copy, so the handler finds complete text in the slot it is
    // pointed to.
    gTagSlot.store(next);
  }

 private:
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<CrashCapture> makeSignalCrashCapture() { return std::make_unique<SignalCrashCapture>(); }

}  // namespace lw::platform
