#include "widget/controls.h"

#include "constants/theme_style.h"
#include "controllers/theme_provider.h"
#include "widget/focus_ring.h"
#include "widget/form_drop_down.h"
#include "widget/theme_in_force.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace controls {
namespace {
// A control on a shaded picture (setOnPicture).
constexpr char kOnPicture[] = "onPicture";
// The room after a button's icon (setIconGap).
constexpr char kIconGap[] = "iconGap";

// The dark theme's sheet with white ink and edges: a picture under a shade
// can be as light as mid grey, where only white reads.
QString pictureSheet()
{
    QString sheet = theme_style::styleSheet(ThemeData::darkTheme());
    for (const char *type : {"QPushButton", "QToolButton"}) {
        sheet += QStringLiteral("%1[control=\"secondary\"] { color: white; border-color: white; }"
                                " %1[control=\"secondary\"]:hover,"
                                " %1[control=\"secondary\"]:focus"
                                " { background: rgba(0, 0, 0, 120); }\n")
                     .arg(QLatin1String(type));
    }
    return sheet;
}

const char *kindName(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::Primary:
        return "primary";
    case ButtonKind::Secondary:
        return "secondary";
    case ButtonKind::Destructive:
        return "destructive";
    }
    return "primary";
}

// Draws a button's icon in its page's text colour, again whenever the
// palette (the theme) changes.
class IconInk : public QObject
{
public:
    IconInk(QAbstractButton *button, app_icons::Role role)
        : QObject(button)
        , m_role(role)
    {
        setObjectName(QStringLiteral("iconInk"));
        button->installEventFilter(this);
        paint(button);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == kIconGap)
            m_ink = QColor();
        if (event->type() == QEvent::PaletteChange ||
            event->type() == QEvent::DynamicPropertyChange)
            paint(static_cast<QAbstractButton *>(watched));
        return false;
    }

private:
    void paint(QAbstractButton *button)
    {
        const QColor ink = button->palette().color(QPalette::WindowText);
        if (ink == m_ink)
            return;
        m_ink = ink;
        const int gap = button->property(kIconGap).toInt();
        if (gap <= 0) {
            button->setIcon(app_icons::icon(m_role, ink));
            return;
        }
        // The glyph at the left of a wider picture: the style sets the
        // caption right after the picture, so the clear strip keeps the two
        // apart.
        const int side = button->iconSize().height();
        const QIcon glyph = app_icons::icon(m_role, ink, side);
        QIcon icon;
        for (const int scale : {1, 2}) {
            QPixmap pixmap((side + gap) * scale, side * scale);
            pixmap.setDevicePixelRatio(scale);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            glyph.paint(&painter, QRect(0, 0, side, side));
            painter.end();
            icon.addPixmap(pixmap);
        }
        button->setIcon(icon);
    }

    app_icons::Role m_role;
    QColor m_ink;
};

// Gives the themed controls the style sheet of the theme in force, as each
// is polished (shown for the first time) and again when the theme changes.
class ThemeHook : public QObject
{
public:
    static ThemeHook &instance()
    {
        static auto *hook = new ThemeHook(qApp);
        return *hook;
    }

    // Styles a control whose kind was set after it was first shown.
    bool adopt(QWidget *widget) const
    {
        if (m_sheet.isEmpty())
            return false;
        restyle(widget);
        return true;
    }

    void setSheet(const QString &sheet)
    {
        m_sheet = sheet;
        if (m_pictureSheet.isEmpty())
            m_pictureSheet = pictureSheet();
        for (QWidget *widget : QApplication::allWidgets()) {
            if (isThemed(widget))
                restyle(widget);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (isThemed(widget))
                restyle(widget);
        }
        return false;
    }

private:
    explicit ThemeHook(QObject *parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }

    static bool isThemed(const QWidget *widget)
    {
        if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QTabBar *>(widget))
            return true;
        if (qobject_cast<const QScrollBar *>(widget)) {
            // The side bar draws its own slim bar.
            for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
                if (up->styleSheet().contains(QLatin1String("QScrollBar")))
                    return false;
            }
            return true;
        }
        const QString kind = widget->property(kControlProperty).toString();
        return !kind.isEmpty() && kind != QLatin1String("field");
    }

    void restyle(QWidget *widget) const
    {
        const QString &sheet = widget->property(kOnPicture).toBool() ? m_pictureSheet : m_sheet;
        // A scroll bar or tab bar that a screen styles itself keeps its look.
        if (widget->styleSheet() == sheet ||
            (!widget->styleSheet().isEmpty() && !widget->property("themedSheet").toBool()))
            return;
        widget->setProperty("themedSheet", true);
        widget->setStyleSheet(sheet);
    }

    QString m_sheet;
    QString m_pictureSheet;
};

// A property read by a style sheet selector counts only after a new polish.
void repolish(QWidget *widget)
{
    if (ThemeHook::instance().adopt(widget))
        return;
    reapplyStyle(widget);
}
// A text box takes kMaxTextLength characters at most, as a line's
// maxLength does: what goes beyond is cut from the end of what was just
// typed or pasted. A text longer than that could not be backed up and
// restored (a backup record holds its texts up to a bound). A text the
// program fills in (a record's, which the service may hold longer) is kept
// whole, and typing adds nothing to it while it is over.
//
// Undo and redo bring back a text the box held before (a record's long text
// with some of it deleted, the text before a paste): they are never cut, so
// they keep their steps. An edit that went beyond is taken back and made
// again within the limit as one step, so that Ctrl+Z takes back the paste
// or the typing as the user made it, not the cut alone.
class TextLimit : public QObject
{
public:
    using PlaceCursor = std::function<void(int)>;

    TextLimit(QObject *box, QTextDocument *document, PlaceCursor placeCursor)
        : QObject(box)
        , m_document(document)
        , m_placeCursor(std::move(placeCursor))
        , m_length(length())
    {
        connect(document, &QTextDocument::undoCommandAdded, this, [this] { m_newStep = true; });
        connect(document, &QTextDocument::contentsChange, this,
                [this](int position, int taken, int added) {
                    m_insertedEnd = position + added;
                    m_removed = taken;
                    m_lastChange = {position, taken, added};
                });
        connect(document, &QTextDocument::contentsChanged, this, &TextLimit::changed);
    }

private:
    int length() const { return m_document->characterCount() - 1; } // less the closing separator

    void changed()
    {
        const int now = length();
        const int end = std::exchange(m_insertedEnd, -1);
        const int before = std::exchange(m_length, now);
        const int removed = std::exchange(m_removed, 0);
        const bool newStep = std::exchange(m_newStep, false);
        const int steps = std::exchange(m_undoSteps, m_document->availableUndoSteps());
        // setPlainText fills with undo turned off: the program's text.
        if (!m_document->isUndoRedoEnabled())
            return;
        // An edit adds a step or joins the last one (typing on), which leaves
        // the count of steps as it was; undo and redo only move along them.
        if (!newStep && steps != m_undoSteps)
            return;
        // Only what makes the text longer can go beyond (a move within it or
        // a replaced selection changes nothing over the limit).
        if (now <= before)
            return;
        // What was there and stays may be over (a record's long text); what
        // is typed or pasted adds nothing beyond the limit then.
        const int excess = now - std::max(kMaxTextLength, before - removed);
        if (excess > 0)
            makeAgainWithin(excess, end >= excess && end <= now ? end : now);
    }

    // Takes back the last step and makes it again less `excess` characters
    // ending at `cutEnd` (or at the end of what the step put in). What the
    // undo changed is what the step did: a paste, or a run of typing with the
    // key that went beyond.
    void makeAgainWithin(int excess, int cutEnd)
    {
        // No step to take back (the steps were cleared): the excess is cut
        // as it stands, so that the text never stays beyond.
        if (!m_document->isUndoAvailable()) {
            QTextCursor cursor(m_document);
            cursor.setPosition(cutEnd - excess);
            cursor.setPosition(cutEnd, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            m_placeCursor(cutEnd - excess);
            return;
        }
        const QString edited = m_document->toPlainText();
        m_document->undo();
        const Change undone = m_lastChange;
        QString put = edited.mid(undone.position, undone.taken);
        const int cut = std::min(excess, int(put.size()));
        const int cutTo = std::clamp(cutEnd - undone.position, cut, int(put.size()));
        put.remove(cutTo - cut, cut);
        QTextCursor cursor(m_document);
        cursor.beginEditBlock();
        cursor.setPosition(undone.position);
        cursor.setPosition(undone.position + undone.added, QTextCursor::KeepAnchor);
        cursor.insertText(put);
        cursor.endEditBlock();
        // The step taken back waits to be made again by redo; a step cut
        // whole puts nothing back and takes no new step that would drop it.
        m_document->clearUndoRedoStacks(QTextDocument::RedoStack);
        m_placeCursor(undone.position + int(put.size()));
    }

    struct Change
    {
        int position = 0;
        int taken = 0;
        int added = 0;
    };

    QTextDocument *m_document;
    PlaceCursor m_placeCursor;
    int m_length;
    int m_insertedEnd = -1;
    int m_removed = 0;
    int m_undoSteps = 0;
    bool m_newStep = false;
    Change m_lastChange;
};

template<typename Box>
void limitText(Box *box)
{
    new TextLimit(box, box->document(), [box](int at) {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(at);
        box->setTextCursor(cursor);
    });
}

class FocusWhenShown : public QObject
{
public:
    explicit FocusWhenShown(QWidget *field)
        : QObject(field)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            static_cast<QWidget *>(watched)->setFocus(Qt::OtherFocusReason);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void focusWhenFirstShown(QWidget *field)
{
    new FocusWhenShown(field);
}

void reapplyStyle(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void useTheme(const ThemeData &theme)
{
    theme_in_force::set(theme);
    ThemeHook::instance().setSheet(theme_style::styleSheet(theme));
}

QPushButton *button(ButtonKind kind, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    setKind(b, kind);
    return b;
}

void setKind(QAbstractButton *button, ButtonKind kind)
{
    button->setProperty(kControlProperty, QString::fromLatin1(kindName(kind)));
    button->setFixedHeight(kButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    theme_style::setFont(button, 16, 500);
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        tool->setAutoRaise(false);
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    repolish(button);
}

void setGround(QAbstractButton *button, ButtonGround ground)
{
    button->setProperty("ground",
                        ground == ButtonGround::Light ? QStringLiteral("light") : QString());
    repolish(button);
    // The sheet may be the button's already: its rules are read again.
    reapplyStyle(button);
}

QPushButton *iconButton(const QIcon &icon, const QString &toolTip, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    setIconKind(b, icon, toolTip);
    return b;
}

void setIconKind(QAbstractButton *button, const QIcon &icon, const QString &toolTip)
{
    // A fixed icon replaces one that followed the theme.
    delete button->findChild<QObject *>(QStringLiteral("iconInk"), Qt::FindDirectChildrenOnly);
    button->setProperty(kControlProperty, QStringLiteral("icon"));
    button->setIcon(icon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setFixedSize(kButtonHeight, kButtonHeight);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    if (auto *tool = qobject_cast<QToolButton *>(button))
        tool->setAutoRaise(true);
    repolish(button);
}

void setIconKind(QAbstractButton *button, app_icons::Role icon, const QString &toolTip)
{
    setIconKind(button, QIcon(), toolTip);
    setIcon(button, icon);
}

void setIcon(QAbstractButton *button, app_icons::Role icon)
{
    delete button->findChild<QObject *>(QStringLiteral("iconInk"), Qt::FindDirectChildrenOnly);
    new IconInk(button, icon);
}

void setIconGap(QAbstractButton *button, int gap)
{
    const int side = button->iconSize().height();
    button->setIconSize(QSize(side + gap, side));
    button->setProperty(kIconGap, gap);
}

QPushButton *iconButton(app_icons::Role icon, const QString &toolTip, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    setIconKind(b, icon, toolTip);
    return b;
}

void setLink(QPushButton *button, LinkTone tone)
{
    button->setProperty(kControlProperty, QStringLiteral("link"));
    button->setProperty("tone", tone == LinkTone::Alert ? QStringLiteral("alert") : QString());
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    theme_style::setFont(button, 14, 600);
    QFont font = button->font();
    font.setUnderline(true);
    button->setFont(font);
    repolish(button);
}

void setAction(QAbstractButton *button, Action action)
{
    QString caption;
    ButtonKind kind = ButtonKind::Primary;
    app_icons::Role icon = app_icons::Role::Add;
    switch (action) {
    case Action::Add:
        caption = QStringLiteral("Add");
        break;
    case Action::Edit:
        caption = QStringLiteral("Edit");
        kind = ButtonKind::Secondary;
        icon = app_icons::Role::Edit;
        break;
    case Action::Logout:
        caption = QStringLiteral("Logout");
        kind = ButtonKind::Secondary;
        icon = app_icons::Role::SignOut;
        break;
    }
    button->setText(caption);
    button->setAccessibleName(caption);
    setKind(button, kind);
    setIcon(button, icon);
    if (action == Action::Logout) {
        // It stands only on grounds that are dark in both themes (the side
        // bar, the store's shaded banner): white caption, icon and edge.
        setOnPicture(button);
        button->setIconSize(QSize(kLogoutIconSize, kLogoutIconSize));
        setIconGap(button, kLogoutIconGap);
    }
    // As wide as its caption, wherever it stands.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QPushButton *actionButton(Action action, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    setAction(b, action);
    return b;
}

void setSearchToggle(QAbstractButton *button, bool searching)
{
    const QString name = searching ? QStringLiteral("Close search") : QStringLiteral("Search");
    if (button->property(kControlProperty).toString() != QLatin1String("icon"))
        setIconKind(button, QIcon(), name);
    button->setText(QString());
    button->setToolTip(name);
    button->setAccessibleName(name);
    setIcon(button, searching ? app_icons::Role::Close : app_icons::Role::Search);
}

void setSegments(const QList<QAbstractButton *> &buttons)
{
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QAbstractButton *button = buttons.at(i);
        button->setCheckable(true);
        setKind(button, ButtonKind::Secondary);
        const char *place = i == 0 ? "first" : i == buttons.size() - 1 ? "last" : "middle";
        button->setProperty("segment", QString::fromLatin1(place));
        repolish(button);
    }
}

void setOnPicture(QWidget *control)
{
    control->setProperty(kOnPicture, true);
    repolish(control);
}

void setScreenTitle(QLabel *title)
{
    theme_style::setFont(title, kScreenTitleSize, kScreenTitleWeight);
}

void markAsField(QWidget *box)
{
    box->setProperty(kControlProperty, QStringLiteral("field"));
    focus_ring::attachField(box, false);
}

void setField(QWidget *field)
{
    using theme_style::Role;
    field->setProperty(kControlProperty, QStringLiteral("field"));
    field->setAttribute(Qt::WA_StyledBackground, true);
    // A text input takes its ink from the palette: a colour in the sheet would
    // also make its placeholder that colour at half strength, which does not
    // read on the field's grey.
    const bool input = qobject_cast<QLineEdit *>(field) || qobject_cast<QTextEdit *>(field) ||
                       qobject_cast<QPlainTextEdit *>(field);
    if (auto *box = qobject_cast<QPlainTextEdit *>(field))
        limitText(box);
    else if (auto *rich = qobject_cast<QTextEdit *>(field))
        limitText(rich);
    if (input) {
        QPalette p = field->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::Text, theme_style::color(Role::FieldText));
            p.setColor(group, QPalette::PlaceholderText, theme_style::color(Role::FieldCaption));
        }
        field->setPalette(p);
    }
    // The selector names the field alone: the widgets inside keep their own looks.
    // Its edge stands out from the page in both modes; with the keyboard focus
    // in it the edge turns thicker (the inside keeps its place) and takes the
    // ink of the field's light ground, as the focus ring of a card does: both
    // of its pixels change at 3:1, from the grey edge and from the grey ground
    // (a blue 800 edge stood 1.25:1 from that grey, so only one pixel did).
    // On a dark ground the focus ring goes round that edge (focus_ring::attachField).
    const bool frame = qobject_cast<QFrame *>(field) && field->layout();
    // A style sheet names a class of a namespace as "space--Class".
    const QString type = QString::fromLatin1(field->metaObject()->className())
                             .replace(QStringLiteral("::"), QStringLiteral("--"));
    field->setStyleSheet(
        QStringLiteral(
            "%1[control=\"field\"] { background: %2; %6"
            " border: 1px solid %7; border-radius: 5px; padding: %4;"
            " selection-background-color: %5; selection-color: %3; }"
            " %1[control=\"field\"][%8=\"true\"] { border: 2px solid %10; padding: %9; }")
            .arg(type, theme_style::css(theme_style::color(Role::Field)),
                 theme_style::css(theme_style::color(Role::FieldText)),
                 frame ? QStringLiteral("1px") : QStringLiteral("5px 11px"),
                 theme_style::css(theme_style::color(Role::TextSelection)),
                 input ? QString()
                       : QStringLiteral("color: %1;")
                             .arg(theme_style::css(theme_style::color(Role::FieldText))),
                 theme_style::css(theme_style::color(Role::FieldEdge)),
                 QLatin1String(kFieldFocusProperty),
                 frame ? QStringLiteral("0px") : QStringLiteral("4px 10px"),
                 theme_style::css(theme_style::readableInk(theme_style::color(Role::Field)))) +
        // A drop-down's arrow inside the field, not Qt's own box beside it.
        (qobject_cast<QComboBox *>(field)
             ? QStringLiteral(" %1[control=\"field\"] { %2 }"
                              " %1[control=\"field\"]::drop-down { border: none; width: 32px; }"
                              " %1[control=\"field\"]::down-arrow {"
                              " image: url(:/assets/images/arrow_down_black.png);"
                              " width: 12px; height: 8px; }")
                   .arg(type, FormDropDown::kPlainListRule)
             : QString()));
    if (auto *dropDown = qobject_cast<QComboBox *>(field))
        FormDropDown::usePlainList(dropDown);
    // Marked while focused; on a dark ground the one focus ring goes round that edge.
    focus_ring::attachField(field, true);
    // A one-line input, or a picker's button, is as high as the buttons beside it.
    if (qobject_cast<QLineEdit *>(field) || qobject_cast<QAbstractButton *>(field) ||
        qobject_cast<QComboBox *>(field)) {
        field->setFixedHeight(kButtonHeight);
        field->setCursor(qobject_cast<QLineEdit *>(field) ? Qt::IBeamCursor
                                                          : Qt::PointingHandCursor);
    }
}

void setCardButton(QAbstractButton *button, const QColor &ink)
{
    QColor hover = ink;
    hover.setAlpha(24);
    button->setStyleSheet(
        QStringLiteral("QToolButton, QPushButton { background: transparent;"
                       " border: 2px solid transparent; border-radius: 4px; padding: 1px; }"
                       " QToolButton:hover, QPushButton:hover { background: %1; }"
                       " QToolButton:focus, QPushButton:focus { border-color: %2; }")
            .arg(theme_style::css(hover), theme_style::css(ink)));
}

} // namespace controls
