#include "maintenance_commands.h"

#include <QStringList>

#include <QEventLoop>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <algorithm>
#include <exception>
#include <memory>

#include "dialogs.h"
#include "error_text.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/database.h"
#include "rubrikon/maintenance/korni.h"
#include "rubrikon/maintenance/link_bases.h"
#include "rubrikon/maintenance/sort_bases.h"
#include "ui_text.h"

namespace rubrikon::app {

namespace {

// The core's status texts and dialog title, translated.
QString from_view(std::string_view s) { return Ui::core(s); }

// The fixed words of the reports the core composes.
const char* const kReportWords[] = {
    QT_TRANSLATE_NOOP("rubrikon", "UPDATING BASES COPMLETE:"),
    QT_TRANSLATE_NOOP("rubrikon", "LINK STATISTICS: "),
    QT_TRANSLATE_NOOP("rubrikon", "Nothing linked"),
};

// The reports hold paths, which are in the file system's encoding (UTF-8), and
// otherwise the fixed words above and the counts of each base's line, "N
// records deleted" and "linked N records", which are said with their plural.
QString report_text(const std::string& report) {
  QString text = QFile::decodeName(QByteArray::fromStdString(report));
  for (const char* w : kReportWords) {
    const QString translated = Ui::tr(w);
    if (translated != QLatin1String(w)) text.replace(QLatin1String(w), translated);
  }
  struct Count {
    QRegularExpression pattern;
    const char* text;
  };
  static const Count counts[] = {
      // The context base's line: "N records deleted, their counts added to M records".
      {QRegularExpression(QStringLiteral(" (\\d+) records deleted, ")),
       QT_TRANSLATE_N_NOOP("rubrikon", " %n record(s) deleted, ")},
      {QRegularExpression(QStringLiteral("their counts added to (\\d+) records\r")),
       QT_TRANSLATE_N_NOOP("rubrikon", "their counts added to %n record(s)\r")},
      {QRegularExpression(QStringLiteral(" (\\d+) records deleted\r")),
       QT_TRANSLATE_N_NOOP("rubrikon", " %n record(s) deleted\r")},
      {QRegularExpression(QStringLiteral("  linked (\\d+) records\r")),
       QT_TRANSLATE_N_NOOP("rubrikon", "  linked %n record(s)\r")},
  };
  for (const Count& c : counts) {
    QString out;
    qsizetype from = 0;
    for (auto it = c.pattern.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      out += text.mid(from, m.capturedStart() - from) + Ui::count(c.text, m.captured(1).toLongLong());
      from = m.capturedEnd();
    }
    text = out + text.mid(from);
  }
  return text;
}

// A progress bar shows a position outside its range at the nearer end, as the
// stages' bars do; Qt would ignore it instead.
void set_bar(QProgressBar* bar, int value) {
  bar->setValue(std::clamp(value, bar->minimum(), std::max(bar->minimum(), bar->maximum())));
}

}  // namespace

// --- the workers --------------------------------------------------------------

MaintenanceWorker::MaintenanceWorker(Job job, std::function<void()> gate)
    : job_(std::move(job)), gate_(std::move(gate)) {}

void MaintenanceWorker::run() {
  if (gate_) gate_();
  const maintenance::StatusFn status = [this](const maintenance::StatusText& s) {
    Q_EMIT statusText(0, from_view(s.run_state));
    Q_EMIT statusText(1, from_view(s.activity));
  };
  std::optional<std::string> report;
  std::optional<QString> failure;
  try {
    report = job_(status);
  } catch (const std::exception& e) {
    failure = error_text(e);
  } catch (...) {
    failure = Ui::tr("Unknown error");
  }
  std::lock_guard lock(result_mutex_);
  report_ = std::move(report);
  failure_ = std::move(failure);
}

sorter::sorter(std::string base_dir, const Settings& settings, std::function<void()> gate)
    : MaintenanceWorker(
          [base_dir = std::move(base_dir), &settings](const maintenance::StatusFn& status) {
            return maintenance::sort_bases(Database(base_dir), settings, status);
          },
          std::move(gate)) {}

linker::linker(std::string link_dir, std::string base_dir, const Settings& settings, std::function<void()> gate)
    : MaintenanceWorker(
          [link_dir = std::move(link_dir), base_dir = std::move(base_dir),
           &settings](const maintenance::StatusFn& status) {
            return maintenance::link_bases(link_dir, Database(base_dir), settings, status);
          },
          std::move(gate)) {}

// --- the commands -------------------------------------------------------------

MaintenanceCommands::MaintenanceCommands(Env env, QObject* parent) : QObject(parent), env_(std::move(env)) {}

MaintenanceCommands::~MaintenanceCommands() = default;

void MaintenanceCommands::show_status(const maintenance::StatusText& s) {
  env_.set_status(0, from_view(s.run_state));
  env_.set_status(1, from_view(s.activity));
}

bool MaintenanceCommands::run_worker(MaintenanceWorker& worker) {
  connect(&worker, &MaintenanceWorker::statusText, this,
          [this](int panel, const QString& text) { env_.set_status(panel, text); });
  QEventLoop loop;
  // Queued from the worker's thread, so an end that comes before exec() is
  // still seen; and it comes after every status text the worker sent.
  connect(&worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  running_ = true;
  Q_EMIT runningChanged();
  worker.start(env_.priority ? env_.priority() : QThread::NormalPriority);
  loop.exec();
  // NOTE: quitting the application ends every event loop, this one too,
  // possibly before the worker is done; the base it writes must not be cut off.
  worker.wait();
  running_ = false;
  Q_EMIT runningChanged();
  if (const auto failure = worker.failure()) {
    env_.dialogs->error(env_.window, *failure);
    return false;
  }
  env_.dialogs->message(env_.window, report_text(worker.report().value_or(std::string())));
  return true;
}

void MaintenanceCommands::sort_bases() {
  if (env_.busy()) return;
  show_status(maintenance::kSortingStatus);
  // On the heap, not the stack: the thread's last steps inside Qt touch the
  // object after run(), and stack memory is reused at once.
  const auto worker = std::make_unique<sorter>(env_.base_dir(), *env_.settings, gate_);
  run_worker(*worker);
}

void MaintenanceCommands::link_bases() {
  if (env_.busy()) return;
  show_status(maintenance::kLinkingStatus);
  const QString title = from_view(maintenance::kLinkDialogTitle);
  // The title stays on the open dialog: "Load" shows it too from now on.
  env_.set_open_dialog_title(title);
  // The bases to link are a folder's: the dialog asks for the folder.
  const auto chosen = env_.dialogs->open_folder(env_.window, title);
  if (!chosen) {
    show_status(maintenance::kReadyStatus);
    return;
  }
  std::string folder = QFile::encodeName(*chosen).toStdString();
  if (!folder.ends_with('/')) folder += '/';
  *env_.link_dir = folder;
  const auto worker = std::make_unique<linker>(*env_.link_dir, env_.base_dir(), *env_.settings, gate_);
  run_worker(*worker);
}

void MaintenanceCommands::korni() {
  if (env_.busy()) return;
  // A copy: the message boxes run event loops, in which the editor (and so
  // the window's model) may change.
  const WorkingText text = env_.working_text();
  QProgressBar* bar = env_.current;
  bar->setMinimum(1);
  if (text.length() > 0) bar->setMaximum(text.length());
  PassContext ctx;
  ctx.settings = env_.settings;
  ctx.database = Database::open(env_.base_dir());
  ctx.progress = [bar](int position) { set_bar(bar, position); };
  try {
    // Every word's analysis in one window, a row per word and a column per
    // part, rather than a box per word that the user must close one by one.
    const auto page = [](const std::string& bytes) { return QString::fromStdString(cp1251::to_utf8(bytes)); };
    ReportTable table;
    table.title = Ui::tr("Korni");
    for (const char* h : {QT_TRANSLATE_NOOP("rubrikon", "Word"), QT_TRANSLATE_NOOP("rubrikon", "Prefix"),
                          QT_TRANSLATE_NOOP("rubrikon", "Root"), QT_TRANSLATE_NOOP("rubrikon", "Suffixes"),
                          QT_TRANSLATE_NOOP("rubrikon", "Rest")})
      table.headers << Ui::tr(h);
    maintenance::korni(text, ctx, [&](std::string_view word, const maintenance::Sostav& sostav) {
      QStringList suffixes;
      for (const std::string& s : sostav.suffixes) suffixes << page(s);
      table.rows.append({page(std::string(word)), page(sostav.prefix), page(sostav.root),
                         suffixes.join(QLatin1String(" ")), page(sostav.rest)});
    });
    if (!table.rows.isEmpty()) env_.dialogs->table(env_.window, table);
  } catch (const std::exception& e) {
    env_.dialogs->error(env_.window, error_text(e));
  }
}

}  // namespace rubrikon::app
