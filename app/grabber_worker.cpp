#include "grabber_worker.h"

#include <algorithm>

#include "error_text.h"
#include "rubrikon/database.h"

namespace rubrikon::app {

namespace {

// About this many progress reports per scan, whatever its length.
constexpr int kReportsPerScan = 400;

}  // namespace

GrabbingWorker::GrabbingWorker(SharedText text, grabber::NoneAccents none, std::optional<LearnRequest> learn,
                               QObject* parent)
    : QThread(parent), text_(std::move(text)), none_(none), learn_(std::move(learn)) {}

GrabbingWorker::~GrabbingWorker() {
  requestInterruption();
  wait();
}

void GrabbingWorker::run() {
  const int length = text_->length();
  const int step = std::max(1, length / kReportsPerScan);
  int reported = 0;
  grabber::GrabControl control;
  control.progress = [&](int position, int n) {
    if (position - reported < step && position < n) return;
    reported = position;
    Q_EMIT progress(position, n);
  };
  control.stop_requested = [this] { return isInterruptionRequested(); };
  try {
    grabbed_ = grabber::grabbing(*text_, none_, control);
    if (!learn_ || isInterruptionRequested()) return;
    Q_EMIT learning();
    std::vector<const WorkingText*> documents;
    for (const SharedText& d : learn_->documents) documents.push_back(d.get());
    learning::LearnControl lc;
    lc.settings = learn_->settings;
    lc.stop_requested = [this] { return isInterruptionRequested(); };
    learnt_ = learning::learn(documents, Database(learn_->base_dir), lc);
  } catch (const std::exception& e) {
    // The window shows the error; a worker never ends the program.
    failure_ = error_text(e);
  }
}

}  // namespace rubrikon::app
