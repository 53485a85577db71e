#include "rubrikon/signal_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace rubrikon {

namespace {

// Fixed slots, never freed: the handler may run on any thread at any time,
// and reads only a path that is whole (state Ready). A slot is Writing only
// while its thread holds the signals back (see Held), so the handler never
// runs on a thread whose slot is Writing: it waits for that slot to be done.
enum State : int { Free, Writing, Ready };
struct Slot {
  std::atomic<int> state{Free};
  char path[PATH_MAX];
};
constexpr int kSlots = 32;
Slot g_slots[kSlots];

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

extern "C" void remove_and_end(int sig) {
  for (Slot& s : g_slots) {
    // Another thread is making its file and naming it here: a moment, unless
    // its file system hangs, which must not keep the program from ending.
    for (int waited = 0; s.state.load(std::memory_order_acquire) == Writing && waited < 2000; ++waited) {
      const timespec ms{0, 1000 * 1000};
      ::nanosleep(&ms, nullptr);
    }
    if (s.state.load(std::memory_order_acquire) == Ready) ::unlink(s.path);
  }
  // The signal ends the program as it would have without this handler.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

// Holds back the signals the handler answers while it lives, on this thread;
// one that comes meanwhile is handled when it ends.
class Held {
 public:
  Held() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kSignals) sigaddset(&set, sig);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~Held() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

void install_signal_cleanup() {
  for (const int sig : kSignals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = remove_and_end;
    sigemptyset(&sa.sa_mask);
    for (const int other : kSignals) sigaddset(&sa.sa_mask, other);
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &sa, nullptr);
  }
}

RemovedOnSignal::RemovedOnSignal(const std::string& path) : RemovedOnSignal(path, [] { return true; }) {}

RemovedOnSignal::RemovedOnSignal(const std::string& path, const std::function<bool()>& make) {
  // A signal between the making of the file and its naming here would leave
  // the file behind: the two happen with the signals held back.
  const Held held;
  int i = 0;
  for (; i < kSlots; ++i) {
    int expected = Free;
    if (g_slots[i].state.compare_exchange_strong(expected, Writing, std::memory_order_acq_rel)) break;
  }
  if (!make() || path.size() >= PATH_MAX || i == kSlots) {
    if (i < kSlots) g_slots[i].state.store(Free, std::memory_order_release);
    return;
  }
  std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
  g_slots[i].state.store(Ready, std::memory_order_release);
  slot_ = i;
}

RemovedOnSignal::~RemovedOnSignal() {
  if (slot_ >= 0) g_slots[slot_].state.store(Free, std::memory_order_release);
}

}  // namespace rubrikon
