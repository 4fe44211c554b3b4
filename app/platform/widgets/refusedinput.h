#pragma once
#include <QString>

#include <functional>

class QLineEdit;

// Boxes whose text must keep to a rule (no ";" where ";" separates a file's
// fields): a typed or pasted text that would break it is refused, and a
// note below the box says why, so that nothing vanishes silently. The note
// stays while the user types on (a tooltip would close at the next key) and
// goes after a few seconds, or when the box loses the focus or is hidden.
namespace RefusedInput {

// accepts(text) tells whether the box may hold text; why is shown when it
// may not. The box keeps its maximum length and other settings.
void guard(QLineEdit *edit, std::function<bool(const QString &)> accepts, const QString &why);

// The note's object name, a child of the box.
constexpr const char *noteName = "refusedInputNote";
constexpr int noteMs = 6000;

} // namespace RefusedInput
