#pragma once

class QKeyEvent;
class QWidget;

// One rule for the Enter key on every screen and dialog:
// - on a focused button it presses the button, as Space does (Qt by itself
//   does so only inside dialogs);
// - in a field it does the field's own action (the field's returnPressed)
//   or nothing: inside a dialog it never goes on to the dialog's default
//   button (DialogFrame drops it), so a typed amount is never taken as "FULLY
//   PAID" or a question's answer.
namespace enter_key {

// Puts the button rule in force for the whole application; once is enough,
// later calls do nothing. The application calls it at start, screens and
// dialogs when they are made.
void install();

// Return or Enter (the keypad's too), without other modifiers.
bool isEnter(const QKeyEvent *event);

// What presses a focused card: Enter as above or a plain Space. A card opens
// on the first press only, not on the repeats of a held key.
bool pressesCard(const QKeyEvent *event);

// A control that takes typing or a choice rather than a press: a line of
// text, a number box, a drop-down.
bool isField(const QWidget *widget);

} // namespace enter_key
