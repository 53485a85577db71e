#include "preview_document.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <algorithm>
#include <memory>

#include "rubrikon/unicode/church_slavonic.h"

namespace rubrikon::app {

QString UnicodeTextView::selected_characters() const { return characters_of(textCursor()); }

QString characters_of(const QTextCursor& selection) {
  QString text = selection.selection().toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  text.remove(QChar(0xFDD0));  // the marks of a frame's start and end
  text.remove(QChar(0xFDD1));
  return text;
}

QMimeData* UnicodeTextView::createMimeDataFromSelection() const {
  // QTextEdit's own data writes its plain text when it is read, over any set
  // before: a fresh one takes its HTML and these characters.
  const std::unique_ptr<QMimeData> own(QTextEdit::createMimeDataFromSelection());
  auto* data = new QMimeData;
  if (own && own->hasHtml()) data->setHtml(own->html());
  data->setText(selected_characters());
  return data;
}

namespace {

bool is_line_end(char32_t ch) { return ch == U'\r' || ch == U'\n'; }

// The start of the paragraph after the one starting at `p`, or length() + 1.
int next_start(const WorkingText& text, int p) {
  const int n = text.length();
  while (p <= n && !is_line_end(text.unicode_at(p))) ++p;
  if (p > n) return n + 1;
  if (text.unicode_at(p) == U'\r' && p < n && text.unicode_at(p + 1) == U'\n') return p + 2;
  return p + 1;
}

// For every format id of `now`, the id of the equal format in `before`, or -1.
std::vector<long> same_formats(const FormatTable& now, const FormatTable& before) {
  std::vector<long> out(now.size(), -1);
  for (FormatId i = 0; i < now.size(); ++i) {
    if (i < before.size() && before.get(i) == now.get(i)) {
      out[i] = static_cast<long>(i);
      continue;
    }
    for (FormatId j = 0; j < before.size(); ++j)
      if (before.get(j) == now.get(i)) {
        out[i] = static_cast<long>(j);
        break;
      }
  }
  return out;
}

}  // namespace

void PreviewDocument::insert_paragraph(QTextCursor& cursor, const WorkingText& text, int start) const {
  for (const unicode::Run& r : unicode::paragraph_at(text, start).runs)
    cursor.insertText(QString::fromStdString(r.utf8), format_of_(text.formats().get(r.format)));
}

std::vector<int> PreviewDocument::utf16_starts(int block) const {
  if (!drawn_ || block < 0 || block >= static_cast<int>(starts_.size())) return {0};
  return unicode::utf16_starts(shown_, starts_[static_cast<std::size_t>(block)]);
}

int PreviewDocument::draw_all(QTextDocument& doc, WorkingText text) {
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  starts_.clear();
  for (const unicode::Paragraph& p : unicode::paragraphs(text)) {
    if (!starts_.empty()) cursor.insertBlock();
    starts_.push_back(p.first);
    for (const unicode::Run& r : p.runs)
      cursor.insertText(QString::fromStdString(r.utf8), format_of_(text.formats().get(r.format)));
  }
  cursor.endEditBlock();
  shown_ = std::move(text);
  drawn_ = true;
  return static_cast<int>(starts_.size());
}

int PreviewDocument::update(QTextDocument& doc, WorkingText text) {
  if (!drawn_) {
    doc.clear();
    return draw_all(doc, std::move(text));
  }
  const int lo = shown_.length(), ln = text.length();
  const std::vector<long> same = same_formats(text.formats(), shown_.formats());
  const auto equal = [&](int pn, int po) {
    return text.unicode_at(pn) == shown_.unicode_at(po) && same[text.format_id_at(pn)] == shown_.format_id_at(po);
  };
  // The unchanged head [1, head] and tail (the last `tail` characters).
  const int shorter = std::min(lo, ln);
  int head = 0;
  while (head < shorter && equal(head + 1, head + 1)) ++head;
  if (head == lo && head == ln) {
    shown_ = std::move(text);  // the same characters and formats, under the new table's ids
    return 0;
  }
  int tail = 0;
  while (tail < shorter - head && equal(ln - tail, lo - tail)) ++tail;

  // Old paragraphs [first, last) are redrawn: those before `first` end, with
  // the start of the next one, inside the head; those from `last` on start
  // after the tail's first character.
  const int n = static_cast<int>(starts_.size());
  // A paragraph start right after the head stays one when the head ends in
  // LF, whatever follows; after CR it depends on the next character.
  const int kept_until = head >= 1 && shown_.unicode_at(head) == U'\n' ? head + 1 : head;
  const int first =
      n == 0
          ? 0
          : static_cast<int>(std::upper_bound(starts_.begin() + 1, starts_.end(), kept_until) - (starts_.begin() + 1));
  const int last = static_cast<int>(std::lower_bound(starts_.begin(), starts_.end(), lo - tail + 2) - starts_.begin());
  const int delta = ln - lo;
  const int from = n == 0 ? 1 : starts_[static_cast<std::size_t>(first)];
  const int until = last < n ? starts_[static_cast<std::size_t>(last)] + delta : ln + 1;
  std::vector<int> middle;
  for (int p = from; p < until && p <= ln; p = next_start(text, p)) middle.push_back(p);

  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  const auto block_start = [&](int i) { return doc.findBlockByNumber(i).position(); };
  const auto block_end = [&](int i) {
    const QTextBlock b = doc.findBlockByNumber(i);
    return b.position() + b.length() - 1;
  };
  const int removed = last - first;
  if (removed > 0) {
    int a = block_start(first), b = block_end(last - 1);
    if (middle.empty()) {
      // The blocks go with one of their separators.
      if (first > 0)
        --a;
      else if (last < n)
        ++b;
    }
    cursor.setPosition(a);
    cursor.setPosition(b, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (std::size_t k = 0; k < middle.size(); ++k) {
      if (k > 0) cursor.insertBlock();
      insert_paragraph(cursor, text, middle[k]);
    }
  } else if (!middle.empty()) {
    if (n == 0) {  // the one empty block stands for no paragraph
      cursor.setPosition(0);
      for (std::size_t k = 0; k < middle.size(); ++k) {
        if (k > 0) cursor.insertBlock();
        insert_paragraph(cursor, text, middle[k]);
      }
    } else if (first < n) {
      cursor.setPosition(block_start(first));
      for (int p : middle) {
        insert_paragraph(cursor, text, p);
        cursor.insertBlock();
      }
    } else {
      cursor.setPosition(block_end(n - 1));
      for (int p : middle) {
        cursor.insertBlock();
        insert_paragraph(cursor, text, p);
      }
    }
  }
  cursor.endEditBlock();

  std::vector<int> starts(starts_.begin(), starts_.begin() + first);
  starts.insert(starts.end(), middle.begin(), middle.end());
  for (int k = last; k < n; ++k) starts.push_back(starts_[static_cast<std::size_t>(k)] + delta);
  starts_ = std::move(starts);
  shown_ = std::move(text);
  return static_cast<int>(middle.size());
}

}  // namespace rubrikon::app
