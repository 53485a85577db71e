#pragma once
// Whether every caption of a window can be read: a caption wider or taller
// than its control is clipped, and one that another control covers, or whose
// text runs into another caption, is hidden in part. The windows are laid out
// by fixed places grown by a factor; they grow the factor until no caption
// is clipped or covered (in English and in Russian alike), and the tests
// check each window with the same measure.

#include <QRect>
#include <QStringList>
#include <optional>

class QWidget;

namespace rubrikon::app {

// The part of `w` (in its parent's coordinates) that its caption takes,
// indicator included for check boxes and radio buttons: where the text is
// drawn, as wide as the text is. nullopt for a control without a caption.
std::optional<QRect> caption_rect(const QWidget& w);

// What is wrong with the captions of the controls inside `window`, one line
// per fault ("stage_iat_auto: \"ять\" needs 21 px, has 17"). Controls hidden
// on purpose are left out unless `with_hidden` (a prompt shown later).
// The controls inside `left_out`, if given, are not looked at.
QStringList caption_faults(const QWidget& window, bool with_hidden = false, const QWidget* left_out = nullptr);

}  // namespace rubrikon::app
