#pragma once

#include "widget/app_icons.h"

#include <QIcon>
#include <QList>
#include <QString>

class QAbstractButton;
struct ThemeData;
class QLabel;
class QPushButton;
class QWidget;

// The buttons every screen uses. They carry no colours of their own: the
// application style sheet (theme_style::styleSheet) paints them by kind in
// the theme in force, so a screen only picks the kind.
enum class ButtonKind {
    Primary,     // the screen's main action: filled with the theme's button colour
    Secondary,   // a further action: outlined in the same colour
    Destructive, // deletes or cancels something: filled red
};

// What a captioned button stands on. Most stand on the page and take their
// kind's colours in the theme in force; one on a ground that is light in both
// themes (a white report sheet) takes the colours its kind has in the light
// theme, so that it stands out from it in either theme.
enum class ButtonGround {
    Page,
    Light,
};

namespace controls {

// One height for every captioned button, and the side of an icon button's target.
constexpr int kButtonHeight = 44;
// The drawn size of an icon button's icon.
constexpr int kIconSize = 24;

// The dynamic property that names a control's kind for the style sheet.
inline constexpr char kControlProperty[] = "control";
// Set on a field while the keyboard focus is in it (its style draws the ring).
inline constexpr char kFieldFocusProperty[] = "focusWithin";

// A captioned button of the given kind, kButtonHeight high; its caption is
// its accessible name.
QPushButton *button(ButtonKind kind, const QString &text, QWidget *parent = nullptr);
// Turns an existing push or tool button into a themed button of the kind.
void setKind(QAbstractButton *button, ButtonKind kind);
// Sets the ground a themed button of a kind stands on.
void setGround(QAbstractButton *button, ButtonGround ground);
// A button showing only an icon: a kButtonHeight square target, named for
// screen readers (and shown as a tool tip) by toolTip.
QPushButton *iconButton(const QIcon &icon, const QString &toolTip, QWidget *parent = nullptr);
// Turns an existing push or tool button into a themed icon button.
void setIconKind(QAbstractButton *button, const QIcon &icon, const QString &toolTip);
// The same with one of the program's icons drawn in the text colour of the
// button's page, light or dark: it follows the theme by itself.
void setIconKind(QAbstractButton *button, app_icons::Role icon, const QString &toolTip);
QPushButton *iconButton(app_icons::Role icon, const QString &toolTip, QWidget *parent = nullptr);
// A bare icon button on a card (a stepper's − and +, a card's delete), its
// icon in a colour of its own: ringed in `ink`, the card's text colour,
// while it has the focus (a tint alone did not show), tinted under the pointer.
void setCardButton(QAbstractButton *button, const QColor &ink);
// Shows one of the program's icons on a button, drawn in the button's
// caption colour (white or black on a filled kind, the page's text colour on
// an icon button) and redrawn when the theme changes.
void setIcon(QAbstractButton *button, app_icons::Role icon);
// Keeps `gap` pixels clear between a button's icon (setIcon) and its caption,
// where the style would set them almost touching.
void setIconGap(QAbstractButton *button, int gap);

// The actions every screen offers in one look each: the caption, the icon
// and the kind of button.
enum class Action {
    Add,  // "Add" with a plus: a primary button
    Edit, // "Edit" with a pencil: a secondary (outlined) button
    // "Logout" with the sign-out icon: outlined in white (setOnPicture), as
    // it stands on a dark ground in both themes
    Logout,
};
// The sign-out icon's size and the room after it; a button beside Logout
// takes the same to be drawn alike.
constexpr int kLogoutIconSize = 20;
constexpr int kLogoutIconGap = 4;
// Turns a push or tool button into the action's button; a button repeated on
// the cards of a list is then named for its record (accessibility::forRecord).
void setAction(QAbstractButton *button, Action action);
QPushButton *actionButton(Action action, QWidget *parent = nullptr);
// What a link's caption warns of. An Alert link (stock is low: add stock)
// takes the theme's warning red in the shade that reads on its page or card.
enum class LinkTone {
    Plain,
    Alert,
};
// Turns a push button into a link: its caption in the theme's link colour,
// underlined, weight 600, on no ground of its own (a card's "View all"),
// ringed in its caption's colour while it has the focus.
void setLink(QPushButton *button, LinkTone tone = LinkTone::Plain);
// The search toggle of a list's title bar: an icon button showing a
// magnifier, or a cross (named "Close search") while the search is open.
void setSearchToggle(QAbstractButton *button, bool searching);
// A screen opened to type in (a search): the field takes the keyboard focus
// the first time it shows, so that the keys typed next reach it.
void focusWhenFirstShown(QWidget *field);
// Joins checkable buttons, side by side with no room between them, into one
// switch of outlined segments: the chosen one filled, only the outer corners
// round. The caller keeps one of them checked.
void setSegments(const QList<QAbstractButton *> &buttons);
// Gives a control the look it has on a picture under a dark shade (the
// store's banner) or another ground dark in both themes (the side bar), the
// same in both themes: white caption, icon and edge.
void setOnPicture(QWidget *control);

// The size and weight of a screen's title in its title bar.
constexpr int kScreenTitleSize = 24;
constexpr int kScreenTitleWeight = 600;
void setScreenTitle(QLabel *title);
// The room between a screen's title bar and the first card of its list.
constexpr int kTitleGap = 16;

// Puts the theme in force for the controls: every button of a kind, icon
// button, check box, tab bar and scroll bar of the application, shown now
// or later, takes the theme's style sheet as its own.
void useTheme(const ThemeData &theme);

// Gives a box the field style: the light field ground with black text and
// round corners, the same in both themes, so that it reads as a field that
// takes input on the dark pages too. For a field's frame (with its caption
// and input inside), a line of text that a picker fills, a button that
// shows a picked value (a date), a bare drop-down, or a text box.
// A text box (QPlainTextEdit, QTextEdit) takes kMaxTextLength characters at
// most, as a line takes its maxLength.
inline constexpr int kMaxTextLength = 1 << 20;
void setField(QWidget *field);

// Reads the widget's style sheet rules again, after a property that one of
// its selectors names has changed.
void reapplyStyle(QWidget *widget);

// Counts a box that styles itself as a field: the picture checks look at its
// edge, and it carries kFieldFocusProperty while the focus is in it.
void markAsField(QWidget *box);

} // namespace controls
