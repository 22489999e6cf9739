#pragma once

class QString;

// Tool tips show their text as typed. Qt takes a tool tip that looks like
// markup as rich text, so a name such as "<b>Bold</b><img src=...>" would
// show bold with a picture laid out; names, addresses and the service's
// texts reach tool tips, so every tool tip is shown as plain text.
namespace plain_tool_tip {

// Puts the rule in force for the whole application; once is enough, later
// calls do nothing. The application calls it at start, screens and dialogs
// when they are made.
void install();

// The text a tool tip is shown with, so that it reads as `text` itself.
QString shown(const QString &text);

} // namespace plain_tool_tip
