#pragma once
// What the Qt tests share: dialogs answered from a script instead of a user,
// a throw-away database directory that becomes the current directory, as
// the program expects its database to be, and the program built on both.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "main_window.h"
#include "program.h"
#include "rubrikon/char_format.h"
#include "rubrikon/cp1251.h"
#include "rubrikon/working_text.h"

namespace rubrikon::app::test {

// A small document built run by run: each piece's letters (UTF-8, read as
// code page 1251) in its face and, if given, its colour.
struct TextPiece {
  const char* utf8;
  const char* face;
  std::optional<Rgb> color = std::nullopt;
};

template <std::size_t N>
WorkingText text_of_pieces(const TextPiece (&pieces)[N]) {
  WorkingText t;
  for (const TextPiece& p : pieces) {
    CharFormat f;
    f.face = p.face;
    f.color = p.color;
    t.append_bytes(cp1251::from_utf8(p.utf8), t.formats().intern(f));
  }
  return t;
}

// The working text as a comparable value: every character with its face,
// size, style and colour.
inline QString format_fingerprint(const WorkingText& t) {
  QString out;
  for (int p = 1; p <= t.length(); ++p) {
    const CharFormat& f = t.format_at(p);
    out += QString::number(t.unicode_at(p)) + ':' + QString::fromStdString(f.face) + ':' +
           QString::number(f.half_points) + (f.bold ? "b" : "") + (f.italic ? "i" : "") +
           (f.color ? QStringLiteral("#%1%2%3").arg(f.color->r).arg(f.color->g).arg(f.color->b) : "") + ';';
  }
  return out;
}

// Types `text` key by key as a keyboard does, Cyrillic letters included
// (QTest::keyClicks knows Latin keys only): the key code of a letter is its
// capital, the text the letter itself.
inline void type_into(QWidget* target, const QString& text) {
  for (const QChar c : text) {
    const int key = c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode());
    for (auto action : {QTest::Press, QTest::Release})
      QTest::sendKeyEvent(action, target, static_cast<Qt::Key>(key), QString(c), Qt::NoModifier);
  }
}

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray file_bytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

// Counts the emissions of a signal that a stage worker emits. QSignalSpy
// records in the emitting thread, so a spy on such a signal appends to its
// list in the worker while the test reads it: a data race. The counter lives
// in the test's thread, so the signal reaches it queued, after the window has
// taken in everything the worker emitted before it.
class QueuedCounter : public QObject {
 public:
  template <class Sender, class Signal>
  QueuedCounter(const Sender* sender, Signal signal) {
    QObject::connect(sender, signal, this, [this] { ++count_; });
  }
  qsizetype size() const { return count_; }

 private:
  qsizetype count_ = 0;
};

// Every dialog the program opens is answered from these queues; a dialog
// nobody scripted is answered "cancel" / "No" and counted, so a test sees
// questions it did not expect.
class ScriptedDialogs final : public Dialogs {
 public:
  std::deque<std::optional<QString>> open_answers;
  std::deque<std::optional<QString>> save_answers;
  std::deque<Answer> confirm_answers;

  QStringList open_titles;
  int save_calls = 0;
  QStringList confirms;
  QStringList messages;
  QStringList errors;

  std::optional<QString> open_file(QWidget*, const QString& title) override {
    open_titles << title;
    return take_name(open_answers);
  }
  // The folder dialog's titles and answers.
  std::deque<std::optional<QString>> folder_answers;
  QStringList folder_titles;
  std::optional<QString> open_folder(QWidget*, const QString& title) override {
    folder_titles << title;
    return take_name(folder_answers);
  }
  std::optional<QString> save_file(QWidget*) override {
    ++save_calls;
    return take_name(save_answers);
  }
  // The folders the document dialogs opened in, and the names Save suggested.
  QStringList document_folders;
  QStringList suggested_names;
  std::optional<QString> open_document(QWidget* parent, const QString& title, const QString& folder) override {
    document_folders << folder;
    return open_file(parent, title);
  }
  std::optional<QString> save_document(QWidget* parent, const QString& folder, const QString& name) override {
    document_folders << folder;
    suggested_names << name;
    return save_file(parent);
  }
  Answer confirm(QWidget*, const QString& text) override {
    confirms << text;
    if (confirm_answers.empty()) return Answer::No;
    const Answer a = confirm_answers.front();
    confirm_answers.pop_front();
    return a;
  }
  void message(QWidget*, const QString& text) override { messages << text; }
  void error(QWidget*, const QString& text) override { errors << text; }
  // The tables shown ("Korni"), each as given.
  QList<ReportTable> tables;
  void table(QWidget*, const ReportTable& t) override { tables << t; }

 private:
  // An empty string stands for a cancelled dialog in the queue.
  static std::optional<QString> take_name(std::deque<std::optional<QString>>& q) {
    if (q.empty()) return std::nullopt;
    const bool given = q.front().has_value();
    const QString name = given ? *q.front() : QString();
    q.pop_front();
    if (!given) return std::nullopt;
    return name;
  }
};

// A database directory with the bases every run needs (empty unless a test
// writes them), made the current directory for as long as it lives.
class BaseDir {
 public:
  BaseDir() : old_(QDir::currentPath()) {
    for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt", "wbasen.txt", "sbasen.txt",
                             "titbasen.txt", "titbase2.txt"})
      write(name, {});
    QDir::setCurrent(dir_.path());
  }
  ~BaseDir() { QDir::setCurrent(old_); }
  BaseDir(const BaseDir&) = delete;
  BaseDir& operator=(const BaseDir&) = delete;

  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }
  // UTF-8 lines written as page-1251 lines ending in CR LF.
  void write(const QString& name, const std::vector<std::string>& lines) const {
    std::string data;
    for (const auto& l : lines) data += cp1251::from_utf8(l) + "\r\n";
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(name));
    f.write(data.data(), static_cast<qint64>(data.size()));
  }
  // The file's lines, decoded from page 1251 (CR LF split).
  QStringList lines(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing>")};
    const QByteArray bytes = f.readAll();
    const std::string utf8 = cp1251::to_utf8(std::string_view(bytes.constData(), bytes.size()));
    QStringList out = QString::fromStdString(utf8).split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.constLast().isEmpty()) out.removeLast();
    return out;
  }

 private:
  QString old_;
  QTemporaryDir dir_;
};

// A control of `parent` by its object name. A missing one ends the test
// program: every later step would only report the same absence.
template <class W>
W* find_child(QWidget& parent, const char* name) {
  W* w = parent.findChild<W*>(QString::fromUtf8(name));
  if (!w) qFatal("no control %s", name);
  return w;
}

// What the program's main window must reach before a test drives it.
enum class WindowWait { Exposed, Active };

// The program as a test runs it: a fresh database directory, scripted dialogs
// and the program on them. Held by pointer so that every test function starts
// from scratch and stop() tears down in the order the parts depend on each
// other (the program uses the dialogs, both live in the directory).
class ProgramFixture {
 public:
  ProgramFixture() = default;
  ProgramFixture(const ProgramFixture&) = delete;
  ProgramFixture& operator=(const ProgramFixture&) = delete;
  ~ProgramFixture() { stop(); }

  // The directory and the dialogs only, for a test that writes its bases or
  // fills its dialogs before the program reads them at start-up.
  void prepare() {
    dir_ = std::make_unique<BaseDir>();
    dialogs_ = std::make_unique<ScriptedDialogs>();
  }
  // Builds the program on the prepared parts and shows its main window;
  // false when the window never arrives. The caller checks it with QVERIFY so
  // that the failure ends the caller, not just this helper.
  [[nodiscard]] bool launch(WindowWait wait = WindowWait::Exposed) {
    build_program();
    form().show();
    return wait == WindowWait::Active ? QTest::qWaitForWindowActive(&form()) : QTest::qWaitForWindowExposed(&form());
  }
  [[nodiscard]] bool start(WindowWait wait = WindowWait::Exposed) {
    prepare();
    return launch(wait);
  }
  // The program alone, on the same directory and dialogs: for a test that
  // changes the bases between two start-ups. The new window is not shown.
  void end_program() { program_.reset(); }
  void build_program() { program_ = std::make_unique<Program>(*dialogs_); }
  void stop() {
    program_.reset();
    dialogs_.reset();
    dir_.reset();
  }

  BaseDir& dir() { return *dir_; }
  ScriptedDialogs& dialogs() { return *dialogs_; }
  Program& program() { return *program_; }
  MainWindow& form() { return program_->main_window(); }
  template <class W>
  W* child(const char* name) {
    return find_child<W>(form(), name);
  }

 private:
  std::unique_ptr<BaseDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<Program> program_;
};

}  // namespace rubrikon::app::test
