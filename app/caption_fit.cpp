#include "caption_fit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

namespace rubrikon::app {

namespace {

// A caption as drawn: its text without the mnemonic marks.
QString shown_text(QString text) {
  text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0xE000), QLatin1Char('&'));
  return text;
}

QSize text_size(const QWidget& w, const QString& text) {
  const QFontMetrics fm = w.fontMetrics();
  int width = 0, lines = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    width = std::max(width, fm.horizontalAdvance(line));
    ++lines;
  }
  return {width, fm.height() + (lines - 1) * fm.lineSpacing()};
}

struct Caption {
  QString text;
  QRect rect;  // where it is drawn, in the parent's coordinates, at its full size
  QRect room;  // where it may be drawn without being cut, likewise
};

std::optional<Caption> caption_of(const QWidget& w) {
  const QRect g = w.geometry();
  if (const auto* b = qobject_cast<const QAbstractButton*>(&w)) {
    const QString text = shown_text(b->text());
    if (text.isEmpty()) return std::nullopt;
    const QSize ts = text_size(w, text);
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = text;
    const bool check = qobject_cast<const QCheckBox*>(b) != nullptr;
    const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
    if (check || radio) {
      const QRect contents =
          w.style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, &w);
      // The indicator and the text from the control's left edge.
      const QRect indicator =
          w.style()->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opt, &w);
      const QRect words(contents.left(), (g.height() - ts.height()) / 2, ts.width(), ts.height());
      const QRect drawn = (indicator | words).translated(g.topLeft());
      return Caption{text, drawn, g};
    }
    const QRect contents = w.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &w).translated(g.topLeft());
    QRect drawn(QPoint(0, 0), ts);
    drawn.moveCenter(contents.center());
    return Caption{text, drawn, contents};
  }
  if (const auto* l = qobject_cast<const QLabel*>(&w)) {
    const QString text = l->text();
    if (text.isEmpty()) return std::nullopt;
    const QRect room = l->contentsRect().translated(g.topLeft());
    const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QSize ts;
    if (l->wordWrap())
      ts = QSize(room.width(), l->heightForWidth(g.width()) - (g.height() - room.height()));
    else if (rich)
      ts = l->sizeHint() - (g.size() - room.size());
    else
      ts = text_size(w, text);
    QRect drawn(room.topLeft(), ts);
    const Qt::Alignment a = l->alignment();
    if (a & Qt::AlignHCenter) drawn.moveLeft(room.left() + (room.width() - ts.width()) / 2);
    if (a & Qt::AlignRight) drawn.moveRight(room.right());
    if (a & Qt::AlignVCenter) drawn.moveTop(room.top() + (room.height() - ts.height()) / 2);
    if (a & Qt::AlignBottom) drawn.moveBottom(room.bottom());
    return Caption{text, drawn, room};
  }
  if (const auto* gb = qobject_cast<const QGroupBox*>(&w)) {
    const QString text = shown_text(gb->title());
    if (text.isEmpty()) return std::nullopt;
    const QSize ts = text_size(w, text);
    // The title is drawn in the frame's top edge, a little in from its left.
    const QRect drawn(g.x() + 4, g.y(), ts.width() + 4, ts.height());
    return Caption{text, drawn, g};
  }
  return std::nullopt;
}

// Controls whose insides are their own business (scroll bars, viewports).
bool looked_into(const QWidget& w) {
  return !(qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w) ||
           qobject_cast<const QComboBox*>(&w) || qobject_cast<const QLineEdit*>(&w) ||
           qobject_cast<const QProgressBar*>(&w) || qobject_cast<const QAbstractButton*>(&w) ||
           qobject_cast<const QLabel*>(&w));
}

QString name_of(const QWidget& w) {
  return w.objectName().isEmpty() ? QString::fromUtf8(w.metaObject()->className()) : w.objectName();
}

QString size_text(const QRect& r) { return QStringLiteral("%1 x %2").arg(r.width()).arg(r.height()); }

// A hidden control that a layout places has no place until it is shown.
// Where the controls inside `parent` may draw: a group box's frame and title
// are its own.
QRect inner_rect(const QWidget& parent) {
  const auto* gb = qobject_cast<const QGroupBox*>(&parent);
  if (!gb) return parent.rect();
  QStyleOptionGroupBox opt;
  opt.initFrom(gb);
  opt.text = gb->title();
  opt.lineWidth = 1;
  opt.midLineWidth = 0;
  opt.textAlignment = gb->alignment();
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (gb->isFlat()) opt.features |= QStyleOptionFrame::Flat;
  // Clear of the frame's lines by a pixel: a control drawn on a line seems
  // to sit on the frame.
  const QRect frame = gb->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, gb);
  return gb->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, gb) &
         frame.adjusted(2, 2, -2, -2);
}

bool counted(const QWidget& w, const QWidget& window, bool with_hidden) {
  if (w.isWindow()) return false;
  if (w.isVisibleTo(&window)) return true;
  return with_hidden && !(w.parentWidget() && w.parentWidget()->layout());
}

// The outermost row and column of a line's box are its leading, never ink:
// boxes that share only them do not overlap on the screen.
QRect ink(const QRect& r) { return r.adjusted(1, 1, -1, -1); }

// The controls drawn over the caption of `w` (`drawn`, in the window's
// coordinates): at every level up to the window, the siblings stacked above.
void covering(const QWidget& window, const QWidget& w, const QRect& drawn, bool with_hidden, const QString& who,
              QStringList& faults) {
  for (const QWidget* x = &w; x != &window && x->parentWidget(); x = x->parentWidget()) {
    const QObjectList& siblings = x->parentWidget()->children();
    for (qsizetype k = siblings.indexOf(const_cast<QWidget*>(x)) + 1; k < siblings.size(); ++k) {
      const auto* s = qobject_cast<const QWidget*>(siblings[k]);
      if (!s || !counted(*s, window, with_hidden)) continue;
      const QRect over(s->mapTo(&window, QPoint(0, 0)), s->size());
      if (over.intersects(ink(drawn))) faults << QStringLiteral("%1: is under %2").arg(who, name_of(*s));
    }
  }
}

void check_children(const QWidget& window, const QWidget& parent, bool with_hidden, const QWidget* left_out,
                    QStringList& faults) {
  std::vector<const QWidget*> kids;  // in stacking order, the lowest first
  for (const QObject* o : parent.children())
    if (const auto* w = qobject_cast<const QWidget*>(o); w && w != left_out && counted(*w, window, with_hidden))
      kids.push_back(w);
  const QRect inside = inner_rect(parent);
  const QPoint origin = parent.mapTo(&window, QPoint(0, 0));
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const QWidget& w = *kids[i];
    if (const auto c = caption_of(w)) {
      const QString who = QStringLiteral("%1 \"%2\"").arg(name_of(w), c->text);
      if (!c->room.contains(c->rect))
        faults << QStringLiteral("%1: is cut, needs %2, has %3").arg(who, size_text(c->rect), size_text(c->room));
      else if (!inside.contains(c->rect))
        faults << QStringLiteral("%1: runs out of %2").arg(who, name_of(parent));
      covering(window, w, c->rect.translated(origin), with_hidden, who, faults);
      for (std::size_t j = 0; j < i; ++j) {
        const auto oc = caption_of(*kids[j]);
        if (oc && ink(oc->rect).intersects(ink(c->rect)))
          faults << QStringLiteral("%1: runs into %2").arg(who, name_of(*kids[j]));
      }
    }
    if (looked_into(w)) check_children(window, w, with_hidden, left_out, faults);
  }
}

}  // namespace

std::optional<QRect> caption_rect(const QWidget& w) {
  if (const auto c = caption_of(w)) return c->rect;
  return std::nullopt;
}

QStringList caption_faults(const QWidget& window, bool with_hidden, const QWidget* left_out) {
  QStringList faults;
  check_children(window, window, with_hidden, left_out, faults);
  return faults;
}

}  // namespace rubrikon::app
