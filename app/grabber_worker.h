#pragma once
// The grabber's scan (the `grabbing` worker) and, when the window asks for
// it, learning by majority over every document grabbed so far.
//
// The worker reads its own copy of the grabbed text and touches no widget:
// its progress travels through a queued signal, thinned out to a few hundred
// reports a scan so that a long document does not flood the event loop. Its
// results are read by the window once the thread has ended.

#include <QString>
#include <QThread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rubrikon/grabber/grabbing.h"
#include "rubrikon/learning/learning.h"
#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon::app {

using SharedText = std::shared_ptr<const WorkingText>;

// What learning needs: every document grabbed so far (the one just grabbed
// last) and the database it proposes lines for.
struct LearnRequest {
  std::vector<SharedText> documents;
  std::string base_dir;  // ending in '/'
  const Settings* settings = nullptr;
};

class GrabbingWorker : public QThread {
  Q_OBJECT
 public:
  GrabbingWorker(SharedText text, grabber::NoneAccents none, std::optional<LearnRequest> learn,
                 QObject* parent = nullptr);
  ~GrabbingWorker() override;

  // Read these only after the thread has ended.
  const grabber::Grabbed& grabbed() const { return grabbed_; }
  const std::optional<learning::Learnt>& learnt() const { return learnt_; }
  // The error that stopped the learning, put into words.
  const std::optional<QString>& failure() const { return failure_; }

 signals:
  // The position just past the last word scanned, and the text's length.
  void progress(int position, int length);
  // Learning has begun (it runs after the scan).
  void learning();

 protected:
  void run() override;

 private:
  SharedText text_;
  grabber::NoneAccents none_;
  std::optional<LearnRequest> learn_;
  grabber::Grabbed grabbed_;
  std::optional<learning::Learnt> learnt_;
  std::optional<QString> failure_;
};

}  // namespace rubrikon::app
