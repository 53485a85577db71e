#pragma once
// What the Qt tests share: dialogs answered from a script instead of a user,
// and a throw-away database directory that becomes the current directory, as
// the program expects its database to be.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "rubrikon/cp1251.h"

namespace rubrikon::app::test {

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
  std::optional<QString> save_file(QWidget*) override {
    ++save_calls;
    return take_name(save_answers);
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
    for (const char* name : {"udbasen.txt", "iatbasen.txt", "fbasen.txt", "vbasen.txt",
                             "wbasen.txt", "sbasen.txt", "titbasen.txt", "titbase2.txt"})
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

}  // namespace rubrikon::app::test
