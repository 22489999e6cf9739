#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

struct ThemeData;

// Turns a theme's colours into what Qt widgets draw with.
namespace theme_style {

inline const QColor kGrey100{0xFFF5F5F5};

// What a colour is for. Widgets ask for a role; only the theme holds the values.
enum class Role {
    DisabledFill,    // a disabled filled button
    DisabledInk,     // the caption of a disabled filled button
    FieldError,      // a field's message before the theme colours it
    Field,           // the box of a form field or picker: grey 200 in both modes
    FieldText,       // what a form field or picker shows: black
    FieldCaption,    // a field's caption and a picker's hint: grey 700
    TextSelection,   // selected text in a field
    Link,            // a link in running text: blue 800 on a light page, blue 200 on a dark one
    FocusRing,       // the outline of a focused control on a dark fill
    FocusBorder,     // the border of a focused button on the entry screen
    SideBarText,     // an entry's caption on the side bar
    ScrollHandle,    // the slim scroll bar of the side bar
    Outline,         // an empty picture's frame and caption
    Panel,           // the loading dialog's panel: white
    DialogPanel,     // the ground of every dialog: white, grey 800 in dark mode
    DialogText,      // a dialog's title and text
    DialogMutedText, // a dialog's secondary text (a question's detail)
    DialogBorder,    // the hairline around a dialog
    CardShadow,      // the faint shadow under a card
    ErrorBackground, // the bar of an error message
    PictureArea,     // behind a record's picture on a card
    StockGood,       // a product card's stock line above its alert level
    Card,            // a card of a list or grid
    OwnBubble,       // the store's own chat messages: green 800
    OtherBubble,     // the customer's chat messages
    ChatDateLine,    // the day label between chat messages: grey 700
    ChatAvatar,      // the customer's letter beside a message: grey 700
    Warning,         // a figure that needs attention (soon to expire)
    AlertChip,       // the ground of a stock chip at its alert quantity: red 50, white in dark
    StockChip,       // the stock chip of a product with enough left
    Paper,           // a printed sheet (invoice, order): white in both modes
    PaperText,       // the black text of a printed sheet
    PaperMutedText,  // a sheet's heading ("ORDER"): black at 54 %
    TableText,       // the cells and rules of an invoice table: grey 700
    TableHeading,    // the ground of an invoice table's heading row: grey 200
    StatusDone,      // a status button whose step is done: green
    StatusOpen,      // a status button whose step is still open: grey 700
    ChartSales,      // the dashboard's sales bars: blue
    ChartProfit,     // the dashboard's profit bars: green
    ChipGood,        // a chip or badge of money paid or nothing due: green 800 in both modes
    ChipDue,         // a chip or badge of money still due: red 800 in both modes
    ChipCount,       // a chip of a quantity: blue 800
    Badge,           // the count pill over a dashboard icon: red 700
    UnreadBadge,     // the unread mark of a conversation: the primary colour, teal accent in dark
    NeutralChip,     // a chip of a plain figure: the theme's background, grey 700 in dark
    DueChip,         // the ground of a "Due" chip or an order's amount: red 100, red 900 in dark
    DueInk,          // the text of a "Due" chip: red 900, white in dark mode
    AlertInk,        // the text of a stock chip at its alert quantity: red 800
    DueField,        // the ground of a due field while money is owed: red 100 (FFCDD2)
    DueFieldText,    // a due field's caption and amount on that ground: red 900
    Gain,            // a point-of-sale stock or margin that is fine: green, green 900 in light mode
    SaleCell,        // a point-of-sale cell in dark mode: grey 900 (light mode: light primary)
    StepDown,        // the point of sale's minus and "Add" buttons: red
    StepUp,          // the point of sale's plus: green 900, green in dark mode
    PaidInFull,      // "FULLY PAID": green
    // Added later:
    TileIcon,    // a dashboard tile's icon on its card: the primary colour, the accent in dark mode
    ErrorText,   // a form's error message on the page: the error colour, red 300 in dark mode
    Action,      // a primary button's fill, a ticked box, the current tab: blue
    Danger,      // a destructive button's fill: red
    ControlLine, // an empty check box's frame, a secondary button's outline at rest
    ScrollBar,   // the handle of a page's scroll bar
    FieldEdge,   // the edge of a form field: grey 600, at 3:1 or more from the pages and cards
};

// The style sheet of the shared controls (buttons by kind, icon buttons,
// check boxes, tabs, scroll bars) in the theme's colours. Each control takes
// it as its own (controls::useTheme): a sheet on a container would make the
// widgets inside it take the application's palette instead of their page's.
QString styleSheet(const ThemeData &theme);

// The body of the shared controls' :focus rule for a button of its own fill
// and horizontal padding (a done step's green): the ring stands 3:1 from the
// fill and the page alike.
QString focusRule(const QColor &fill, bool dark, int padding = 12);
// The role's colour in light or dark mode.
QColor color(Role role, bool dark = false);
QColor color(const ThemeData &theme, Role role);
// A colour as style-sheet text, its transparency included.
QString css(const QColor &color);

// Text and its ground must stand at least this far apart (WCAG AA for body text).
inline constexpr double kMinContrast = 4.5;
// The contrast ratio of two opaque colours as WCAG 2 defines it (1 to 21).
double contrast(const QColor &a, const QColor &b);
// A colour laid with its transparency over an opaque ground.
QColor over(const QColor &ink, const QColor &ground);
// Black or white, whichever reads better on the ground (text on a coloured fill).
// One of the two always stands at least 4.5:1 from any ground.
QColor readableInk(const QColor &ground);
// The preferred ink when it reads on the ground (kMinContrast), else readableInk().
QColor inkOn(const QColor &ground, const QColor &preferred);
// The page colour: the dark primary colour in dark mode, grey 100 in light mode.
QColor pageColor(const ThemeData &theme);
// Text on a page of pageColor().
QColor pageTextColor(const ThemeData &theme);
// The palette every widget of the interface inherits.
QPalette palette(const ThemeData &theme);
// Sets a widget's background colour (and turns its background filling on).
void setBackground(QWidget *widget, const QColor &color);
// The colour a widget is drawn on: the window colour of the nearest widget
// above it that fills its background (a style sheet on a parent stops its
// palette from passing down), unless the widget was given a palette itself.
QColor groundOf(const QWidget *widget);
// A pixel font size and weight on top of the widget's font.
void setFont(QWidget *widget, int pixelSize, int weight = 400);

} // namespace theme_style
